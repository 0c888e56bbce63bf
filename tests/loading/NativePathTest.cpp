// File names as bytes and as QString paths: every name leads back to its own bytes.
#include "loading/NativePath.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(NativePathTest, EveryNameLeadsBackToItsBytesAndValidNamesReadAsQtReadsThem) {
    const struct {
        const char* what;
        QByteArray bytes;
        bool valid;  // UTF-8, read as Qt reads it
    } cases[] = {
        {"ASCII", "/disc/IMG/IM000001", true},
        {"UTF-8", "/Größe/schädel ü.dcm", true},
        {"four-byte UTF-8", "/scan \xf0\x9f\x98\x80", true},
        {"Latin-1 bytes", "/sch\xe4" "del/IM\xfc", false},
        {"bytes that never begin UTF-8", "/IM\xff\xfe" "2", false},
        {"a sequence cut short", "/IM\xe2\x82", false},
        {"an overlong slash", "/a\xc0\xaf" "b", false},
        {"an encoded surrogate", "/a\xed\xa0\x80" "b", false},
        {"a continuation byte alone", "/\x80" "x", false},
        {"valid after invalid", "/\xff" "ü", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = pathFromNative(std::string_view(c.bytes.constData(), c.bytes.size()));
        EXPECT_EQ(nativePath(path), c.bytes);
        EXPECT_EQ(path == QFile::decodeName(c.bytes), c.valid);
        EXPECT_TRUE(path.startsWith(QLatin1Char('/')));
    }
}
