// Test entry for tests that need a Qt application (and, for GL tests, OpenGL 3.3).
#include "kit/gpu/GLDevice.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
