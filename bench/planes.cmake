add_executable(planes_bench ${CMAKE_CURRENT_LIST_DIR}/PlanesBench.cpp)
target_link_libraries(planes_bench PRIVATE viewer2d benchmark::benchmark)
add_dependencies(planes_bench sample_volume)
