# End-to-end tests: Python unittest files driving the built game through `salon --drive`, in
# its build with the driver's test fixtures.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND AND TARGET salon_e2e)
  add_test(NAME e2e_driver
    COMMAND ${Python3_EXECUTABLE} -m unittest discover -s ${CMAKE_CURRENT_LIST_DIR} -p "*_test.py")
  set_tests_properties(e2e_driver PROPERTIES LABELS e2e
    ENVIRONMENT "SALON_BIN=$<TARGET_FILE:salon_e2e>")
endif()

# The random player: ten seeds a line on the shipped game, a minute of game time each. Frame
# times are the benchmarks' business; here only a frame of seconds counts as a hang.
if(Python3_FOUND AND TARGET salon)
  foreach(line salon levels)
    add_test(NAME monkey_${line}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/monkey/monkey.py 1 --seeds 10
        --line ${line} --seconds 60 --frame-ms 5000 --load-ms 10000)
    set_tests_properties(monkey_${line} PROPERTIES LABELS monkey
      ENVIRONMENT "SALON_BIN=$<TARGET_FILE:salon>")
  endforeach()
endif()
