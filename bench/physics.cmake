# Box2D from the system, for the side-by-side contact benchmark only.
find_package(box2d CONFIG QUIET)
if(box2d_FOUND AND TARGET bench_physics)
  target_link_libraries(bench_physics PRIVATE box2d::box2d)
  target_compile_definitions(bench_physics PRIVATE SALON_HAVE_BOX2D=1)
endif()
