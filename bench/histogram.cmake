# The editor's volume hand-over (value counters) against the float reference on the sample
# volume, side by side in one run; peak memory of each in its own process. Run:
#   bin/histogram_bench                    time of both, in one run
#   bin/histogram_bench --peak=none        resident peak after reading the sample (baseline)
#   bin/histogram_bench --peak=counters    ... and one hand-over with the value counters
#   bin/histogram_bench --peak=float       ... and one hand-over with the float reference
add_executable(histogram_bench ${CMAKE_CURRENT_LIST_DIR}/HistogramBench.cpp)
target_link_libraries(histogram_bench PRIVATE clut benchmark::benchmark)
target_compile_definitions(histogram_bench PRIVATE QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}")
add_dependencies(histogram_bench sample_volume)
