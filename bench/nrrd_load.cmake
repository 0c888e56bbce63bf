add_executable(nrrd_load_bench ${CMAKE_CURRENT_LIST_DIR}/NRRDLoadBench.cpp)
target_link_libraries(nrrd_load_bench PRIVATE loading ZLIB::ZLIB benchmark::benchmark)
target_compile_definitions(nrrd_load_bench PRIVATE QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}")
add_dependencies(nrrd_load_bench sample_volume)
