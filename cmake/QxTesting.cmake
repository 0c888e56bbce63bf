# qx_add_test(NAME SOURCES src... LIBS lib... [GL] [TSAN])
#   GL:   the test draws with OpenGL and needs the X server that ./test starts.
#   TSAN: the test also runs in the ThreadSanitizer build.
# Tests without GL run on Qt's offscreen platform; every test gets a private
# XDG_CONFIG_HOME so that user defaults never leak between tests or into the user's.
function(qx_add_test name)
    cmake_parse_arguments(T "GL;TSAN" "" "SOURCES;LIBS" ${ARGN})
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
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(T_TSAN)
        list(APPEND labels tsan)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
