add_executable(slice_display_bench ${CMAKE_CURRENT_LIST_DIR}/SliceDisplayBench.cpp)
target_link_libraries(slice_display_bench PRIVATE viewer2d benchmark::benchmark)
target_compile_definitions(slice_display_bench PRIVATE QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}")
add_dependencies(slice_display_bench sample_volume)
