# The 3D view's frame rate on the sample (bench/volume_rendering.sh runs it beside VTK).
add_executable(volume_rendering_bench ${CMAKE_CURRENT_LIST_DIR}/VolumeRenderingBench.cpp)
target_link_libraries(volume_rendering_bench PRIVATE viewer3d benchmark::benchmark Qt6::Widgets)
add_dependencies(volume_rendering_bench sample_volume)
