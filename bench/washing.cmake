# The washing benchmarks: Box2D from the system (libbox2d-dev), for the side-by-side contact
# benchmark only.
find_package(box2d CONFIG QUIET)
if(box2d_FOUND AND TARGET bench_washing)
  target_link_libraries(bench_washing PRIVATE box2d::box2d)
  target_compile_definitions(bench_washing PRIVATE SALON_HAVE_BOX2D=1)
endif()
