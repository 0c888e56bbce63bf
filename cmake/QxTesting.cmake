# Tests are built as one program per layer (tests/<layer>/): every test file is compiled into
# it once, and the layer links once instead of once per file. CTest still sees one test per
# file, named as before: it runs the layer's program with `--qx_source=FILE`, which keeps the
# tests defined in that file, in a process of its own with its own environment.
#
# qx_test_program(NAME [GUI] LIBS lib...)
#   Starts the layer's program; the qx_add_test calls that follow in the same folder add to it.
#   GUI: the program runs its tests under a QApplication (with OpenGL prepared), otherwise under
#   a QCoreApplication. Every test of the layer carries the layer's name (the first folder
#   below tests/) as a CTest label, so that `ctest -L loading` runs one layer.
#
# qx_add_test(NAME SOURCES src... [LIBS lib...] [DEFINES def...] [DEPENDS target...] [GL] [TSAN] [ALONE])
#   The test NAME is made of the tests defined in the first source; the others are helpers
#   compiled into the program. LIBS, DEFINES and DEPENDS apply to the whole program.
#   GL:    the test draws with OpenGL and needs the X server that ./test starts.
#   TSAN:  the test also runs in the ThreadSanitizer build (which builds nothing else).
#   ALONE: the test needs its window to stay the active one (hover, the first click), so it
#          runs with no other test beside it: without a window manager, every window that
#          another test shows on the same X server takes the input focus.
# Tests without GL run on Qt's offscreen platform; every test gets a private
# XDG_CONFIG_HOME so that user defaults never leak between tests or into the user's.
#
# In the AddressSanitizer tree, the tests of GUI programs preload Mesa's driver (after the sanitizer's runtime,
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

function(qx_test_program name)
    cmake_parse_arguments(P "GUI" "" "LIBS" ${ARGN})
    # The layer is the first folder below tests/ (tests/kit/core is kit).
    file(RELATIVE_PATH layer ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "/.*" "" layer "${layer}")
    # The ThreadSanitizer build holds only the tests that carry TSAN; Debian's Qt is not
    # instrumented, so none of them may run Qt's GUI.
    if(QX_TSAN)
        set(P_GUI FALSE)
    endif()
    add_executable(${name})
    # No test declares Q_OBJECT classes or uses interface documents: no generator step.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest)
    target_compile_definitions(${name} PRIVATE
        QX_SAMPLE_VOLUME="${QX_SAMPLE_VOLUME}"
        QX_PYDICOM_TEST_FILES="/usr/lib/python3/dist-packages/pydicom/data/test_files")
    if(P_GUI)
        target_link_libraries(${name} PRIVATE qx_test_main_gui qx_test_support)
    else()
        target_link_libraries(${name} PRIVATE qx_test_main)
    endif()
    set(QX_TEST_PROGRAM ${name} PARENT_SCOPE)
    set(QX_TEST_GUI ${P_GUI} PARENT_SCOPE)
    set(QX_TEST_LAYER ${layer} PARENT_SCOPE)
endfunction()

function(qx_add_test name)
    cmake_parse_arguments(T "GL;TSAN;ALONE" "" "SOURCES;LIBS;DEFINES;DEPENDS" ${ARGN})
    if(NOT QX_TEST_PROGRAM)
        message(FATAL_ERROR "qx_add_test(${name}): call qx_test_program first in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    if(QX_TSAN AND NOT T_TSAN)
        return()
    endif()
    target_sources(${QX_TEST_PROGRAM} PRIVATE ${T_SOURCES})
    target_link_libraries(${QX_TEST_PROGRAM} PRIVATE ${T_LIBS})
    if(T_DEFINES)
        target_compile_definitions(${QX_TEST_PROGRAM} PRIVATE ${T_DEFINES})
    endif()
    if(T_DEPENDS)
        add_dependencies(${QX_TEST_PROGRAM} ${T_DEPENDS})
    endif()

    list(GET T_SOURCES 0 testFile)
    get_filename_component(testFile ${testFile} NAME)
    add_test(NAME ${name} COMMAND ${QX_TEST_PROGRAM} --qx_source=${testFile})
    set(labels ${QX_TEST_LAYER})
    set(env "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}")
    # Under an X server Qt's offscreen platform draws OpenGL through GLX too: every test of a
    # GUI program may load the driver.
    if(QX_ASAN AND (T_GL OR QX_TEST_GUI))
        list(APPEND env "LD_PRELOAD=${QX_ASAN_RUNTIME} ${QX_MESA_DRIVER}")
    endif()
    if(T_GL)
        list(APPEND labels gl)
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
