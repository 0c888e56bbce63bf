# qx_add_test(NAME SOURCES src... LIBS lib... [GL] [TSAN] [ALONE])
#   GL:    the test draws with OpenGL and needs the X server that ./test starts.
#   TSAN:  the test also runs in the ThreadSanitizer build.
#   ALONE: the test needs its window to stay the active one (hover, the first click), so it
#          runs with no other test beside it: without a window manager, every window that
#          another test shows on the same X server takes the input focus.
# Tests without GL run on Qt's offscreen platform; every test gets a private
# XDG_CONFIG_HOME so that user defaults never leak between tests or into the user's.
#
# In the AddressSanitizer tree, GL tests preload Mesa's driver (after the sanitizer's runtime,
# which must come first) so that it stays loaded to the end. Mesa unloads it when the display
# closes, leaving blocks that only the driver's own data pointed to: LeakSanitizer would
# report them with stacks that name no library, which no suppression can match.
if(QX_ASAN)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE QX_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${QX_ASAN_RUNTIME}")
        message(FATAL_ERROR "QX_ASAN needs GCC's shared AddressSanitizer runtime (libasan.so)")
    endif()
    find_file(QX_MESA_DRIVER swrast_dri.so PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri
              NO_DEFAULT_PATH REQUIRED)
endif()

function(qx_add_test name)
    cmake_parse_arguments(T "GL;TSAN;ALONE" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}"
        QX_PYDICOM_TEST_FILES="/usr/lib/python3/dist-packages/pydicom/data/test_files")
    add_test(NAME ${name} COMMAND ${name})
    set(labels "")
    set(env "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}")
    if(T_GL)
        list(APPEND labels gl)
        if(QX_ASAN)
            list(APPEND env "LD_PRELOAD=${QX_ASAN_RUNTIME} ${QX_MESA_DRIVER}")
        endif()
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(T_TSAN)
        list(APPEND labels tsan)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 600)
    if(T_ALONE)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
endfunction()
