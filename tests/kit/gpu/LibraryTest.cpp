// Shader functions read from a folder, with and without function constants: the constants
// go after the #version line that GLSL wants first, and a file that is not there gives none.
#include "kit/gpu/Library.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(LibraryTest, ConstantsAreDefinedAfterTheVersionLine) {
    QTemporaryDir dir;
    const auto write = [&dir](const char* name, const QByteArray& source) {
        QFile file(dir.filePath(QString::fromLatin1(name) + ".glsl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(source);
    };
    write("versioned", "#version 330 core\nvoid main() {}\n");
    write("bare", "void main() {}\n");
    const gpu::Library library(dir.path() + "/");

    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> constants;
        QByteArray source;
    };
    const Case cases[] = {
        {"versioned", {}, "#version 330 core\nvoid main() {}\n"},
        {"versioned", {{"SHADING", 1}, {"STEPS", -2}},
         "#version 330 core\n#define SHADING 1\n#define STEPS -2\nvoid main() {}\n"},
        {"bare", {{"SHADING", 0}}, "#define SHADING 0\nvoid main() {}\n"},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<const gpu::Function> f = library.newFunctionWithName(c.name, c.constants);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->name, c.name);
        EXPECT_EQ(f->source, c.source) << c.name;
    }
    EXPECT_EQ(library.newFunctionWithName("absent", {{"SHADING", 1}}), nullptr);
}
