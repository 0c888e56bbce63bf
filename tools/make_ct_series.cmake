# Writes slices of the sample phantom as uncompressed CT DICOM files, the benchmarks'
# fixtures: make_ct_series <folder> [count] [first slice] [volume.raw].
add_executable(make_ct_series ${CMAKE_CURRENT_LIST_DIR}/make_ct_series.cpp)
target_link_libraries(make_ct_series PRIVATE DCMTK::dcmdata)
target_compile_definitions(make_ct_series PRIVATE QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}")
