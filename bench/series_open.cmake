# Opening a whole series: `qxviewer --info` against dcm2niix and against the floor reader
# (SeriesFloorReader.cpp), in one hyperfine run per folder: bench/series_open.sh. The series
# (uncompressed, JPEG-LS, JPEG 2000, High-Throughput JPEG 2000; written by other programs' encoders, which only
# scripts/bootstrap-bench installs) are made by the target series_open_fixtures, which is
# therefore not part of the default build.
add_executable(series_floor_reader ${CMAKE_CURRENT_LIST_DIR}/SeriesFloorReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloorDecodersViewer.cpp)
target_link_libraries(series_floor_reader PRIVATE loading DCMTK::dcmdata PkgConfig::XXHASH)
# The same reader on DCMTK's JPEG-LS decoder (CharLS 1), which the viewer used before CharLS 2:
# without the loading library, which links CharLS 2.
add_executable(series_floor_reader_charls1 ${CMAKE_CURRENT_LIST_DIR}/SeriesFloorReader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FloorDecodersCharLS1.cpp)
target_link_libraries(series_floor_reader_charls1 PRIVATE DCMTK::dcmdata DCMTK::dcmjpls PkgConfig::XXHASH)

# High-Throughput JPEG 2000 slices, encoded by grk_compress and wrapped by the tests' writer.
add_executable(htj2k_series_writer ${CMAKE_CURRENT_LIST_DIR}/Htj2kSeriesWriter.cpp)
target_link_libraries(htj2k_series_writer PRIVATE loading DCMTK::dcmdata PkgConfig::OPENJP2 Qt6::Core)
target_include_directories(htj2k_series_writer PRIVATE ${GTEST_INCLUDE_DIRS})

add_custom_target(series_open_fixtures
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/series_fixtures.sh $<TARGET_FILE:make_ct_series>
            $<TARGET_FILE:htj2k_series_writer> ${CMAKE_BINARY_DIR}/bench-series
    COMMENT "Writing the series of the series-opening benchmark (once)"
    USES_TERMINAL)
add_dependencies(series_open_fixtures make_ct_series htj2k_series_writer sample_volume)
