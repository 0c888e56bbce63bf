// The real program, run as a user runs it from a shell.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

Outcome qxviewer(const QStringList& arguments) {
    QProcess p;
    p.start(QStringLiteral(QXVIEWER), arguments);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

}  // namespace

TEST(QxviewerCommandLineTest, HelpVersionAndMistakes) {
    const Outcome help = qxviewer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--snapshot2d")) << help.out.toStdString();
    const Outcome version = qxviewer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("qxviewer ")) << version.out.toStdString();
    for (const QStringList& wrong : {QStringList{"--no-such-option"}, QStringList{"--snapshot2d", "x.png", "--size", "0x5"},
                                     QStringList{"--snapshot2d", "x.png", "--size", "wide"}}) {
        const Outcome r = qxviewer(wrong);
        EXPECT_EQ(r.status, 2) << wrong.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("qxviewer: ")) << r.err.toStdString();
    }
}

TEST(QxviewerCommandLineTest, SnapshotShowsSliceZeroOfThePhantom) {
    QTemporaryDir dir;
    const QString png = dir.filePath("first.png");
    const Outcome r = qxviewer({"--snapshot2d", png, "--size", "640x480"});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage image(png);
    ASSERT_EQ(image.size(), QSize(640, 480));
    // Letterboxed square slice: black margins, air black in the slice's corner, the skull
    // white at window 50/350 and brain grey in the middle.
    EXPECT_EQ(qGray(image.pixel(10, 240)), 0);
    EXPECT_EQ(qGray(image.pixel(90, 10)), 0);
    int white = 0, grey = 0;
    for (int x = 80; x < 560; ++x) {
        const int g = qGray(image.pixel(x, 240));
        white += g == 255;
        grey += g > 80 && g < 180;
    }
    EXPECT_GT(white, 8);
    EXPECT_GT(grey, 100);

    const Outcome unwritable = qxviewer({"--snapshot2d", dir.filePath("missing/dir/x.png")});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.contains("cannot write")) << unwritable.err.toStdString();
}
