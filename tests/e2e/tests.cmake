# End-to-end tests: Python unittest files driving the built game through `salon --drive`, in
# its build with the driver's test fixtures.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND TARGET salon_e2e)
  add_test(NAME e2e_driver
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR} -p "*_test.py")
  set_tests_properties(e2e_driver PROPERTIES LABELS e2e
    ENVIRONMENT "SALON_BIN=$<TARGET_FILE:salon_e2e>")
endif()
