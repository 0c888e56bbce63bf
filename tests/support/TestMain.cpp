// Test entry of every layer's test program. The tests of one layer are linked into one program,
// but CTest still runs each test file in a process of its own: `--qx_source=NAME.cpp` keeps the
// tests defined in that file and nothing else, so that every file starts from a fresh process
// (singletons, user defaults, the GL device) as it would in a program of its own.
#ifdef QX_TEST_GUI
#include "kit/gpu/GLDevice.h"

#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSourceFlag = "--qx_source=";

// Takes `--qx_source=NAME` out of the arguments; empty when it was not given.
std::string takeSourceFlag(int& argc, char** argv) {
    std::string source;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with(kSourceFlag))
            source = argument.substr(kSourceFlag.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return source;
}

bool definedIn(const testing::TestInfo& test, std::string_view source) {
    const std::string_view file = test.file();
    return file == source || file.ends_with("/" + std::string(source));
}

// The gtest filter that runs exactly the tests defined in `source`, or nothing.
std::string filterForSource(std::string_view source) {
    std::string filter;
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!definedIn(test, source))
                continue;
            if (!filter.empty())
                filter += ':';
            filter += std::string(suite.name()) + '.' + test.name();
        }
    }
    return filter;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string source = takeSourceFlag(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    if (!source.empty()) {
        const std::string filter = filterForSource(source);
        if (filter.empty()) {
            std::fprintf(stderr, "No test is defined in %s\n", source.c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, filter);
    }
#ifdef QX_TEST_GUI
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
