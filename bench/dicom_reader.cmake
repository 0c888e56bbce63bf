# initWithDCMFile3 against GDCM's reader on one 512 x 512 CT slice per syntax: uncompressed
# (make_ct_series), JPEG-LS lossless (DCMTK's dcmcjpls) and JPEG 2000 lossless (GDCM's
# gdcmconv --j2k). GDCM is a peer installed by scripts/bootstrap-bench; without it the
# benchmark is skipped. Run:
#   bin/dicom_reader_bench --benchmark_repetitions=25 --benchmark_enable_random_interleaving=true
# and compare the medians (wall time: GDCM lets OpenJPEG use threads of its own).
find_package(GDCM CONFIG QUIET)
find_program(QX_DCMCJPLS dcmcjpls)
find_program(QX_GDCMCONV gdcmconv)
if(NOT TARGET gdcmMSFF OR NOT QX_DCMCJPLS OR NOT QX_GDCMCONV)
    message(STATUS "dicom_reader_bench skipped: GDCM not installed (scripts/bootstrap-bench)")
    return()
endif()

set(QX_BENCH_SLICES ${CMAKE_BINARY_DIR}/bench-dicom)
add_custom_command(
    OUTPUT ${QX_BENCH_SLICES}/slice0001.dcm ${QX_BENCH_SLICES}/jpeg-ls.dcm ${QX_BENCH_SLICES}/jpeg2000.dcm
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QX_BENCH_SLICES}
    COMMAND make_ct_series ${QX_BENCH_SLICES} 1 180
    COMMAND ${QX_DCMCJPLS} ${QX_BENCH_SLICES}/slice0001.dcm ${QX_BENCH_SLICES}/jpeg-ls.dcm
    COMMAND ${QX_GDCMCONV} --j2k ${QX_BENCH_SLICES}/slice0001.dcm ${QX_BENCH_SLICES}/jpeg2000.dcm
    DEPENDS make_ct_series ${QX_SAMPLE_VOLUME}
    COMMENT "Writing the CT slices of the DICOM reader benchmark")
add_custom_target(dicom_reader_bench_slices DEPENDS ${QX_BENCH_SLICES}/slice0001.dcm)

# GDCM lives in a module of its own, loaded apart from DCMTK (see GdcmPeer.cpp).
add_library(dicom_reader_gdcm_peer MODULE ${CMAKE_CURRENT_LIST_DIR}/GdcmPeer.cpp)
target_link_libraries(dicom_reader_gdcm_peer PRIVATE gdcmMSFF)

add_executable(dicom_reader_bench ${CMAKE_CURRENT_LIST_DIR}/DicomReaderBench.cpp)
target_link_libraries(dicom_reader_bench PRIVATE loading benchmark::benchmark ${CMAKE_DL_LIBS})
target_compile_definitions(dicom_reader_bench PRIVATE QX_BENCH_SLICES="${QX_BENCH_SLICES}"
    QX_GDCM_PEER="$<TARGET_FILE:dicom_reader_gdcm_peer>")
add_dependencies(dicom_reader_bench dicom_reader_bench_slices dicom_reader_gdcm_peer)
