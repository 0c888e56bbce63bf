// The series picker: a row for each stack of a load with a picture of its middle slice, the
// largest selected; keys and clicks choose a stack, or none.
#include "loading/series/SeriesArrangement.h"
#include "viewer2d/SeriesPicker.h"

#include "../loading/SeriesFixture.h"

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Series 1 in three slices, listed and numbered against their positions, with a window that
// tells the slices apart (instance k reads k * 100: grey 64 k), and one wider slice; series 7
// in five slices.
struct ThreeStacks {
    // Holds the written files for as long as the fixture lives, and removes them when the fixture
    // is destroyed.
    QTemporaryDir dir;
    // One read per written file, in writing order, each carrying its index k as its position in
    // the load.
    std::vector<SeriesDictionary::FileRead> reads;
    // The stacks that seriesStacks finds in the reads; the tests expect three of them.
    std::vector<SeriesSummary> stacks;

    ThreeStacks() {
        // A null name makes the loop below generate a name from the file's index.
        struct Written {
            const char* name;
            series::Slice slice;
        };
        std::vector<Written> files;
        // Series 1 is written out of position order (instance 1 at z 4, 2 at z 0, 3 at z 2), so
        // sorted by position it runs 2, 3, 1 and its middle is instance 3, not the middle file or
        // number.
        for (const auto& [name, instance, z] : {std::tuple{"a.dcm", 1, 4.0}, {"b.dcm", 2, 0.0}, {"c.dcm", 3, 2.0}}) {
            series::Slice s;
            s.instance = instance;
            s.z = z;
            files.push_back({name, s});
        }
        // A different width, 6, keeps this slice out of the three-slice stack; it becomes a stack
        // of its own, shown as "6 x 3" with one slice.
        series::Slice wide;
        wide.instance = 9;
        wide.width = 6;
        files.push_back({"wide.dcm", wide});
        // Series 7 has five slices at z 2, 4, 6, 8 and 10, which makes it the largest stack.
        for (int k = 1; k <= 5; ++k) {
            series::Slice s;
            s.instance = k;
            s.z = 2.0 * k;
            s.seriesUID = "1.2.826.0.1.3680043.10.1143.9.7";
            s.seriesNumber = "7";
            files.push_back({nullptr, s});
        }
        QStringList windowed;
        for (std::size_t k = 0; k < files.size(); ++k) {
            // Unnamed files are called other4.dcm to other8.dcm from their index, so no two paths
            // collide.
            const QString path = files[k].name ? dir.filePath(QString::fromLatin1(files[k].name))
                                               : dir.filePath(QStringLiteral("other%1.dcm").arg(k));
            EXPECT_TRUE(series::write(path, files[k].slice));
            // Only the first three files, series 1's slices, get the window.
            if (k < 3)
                windowed << path;
            // The record stays null here and is filled only after dcmodify, so the read sees the
            // window.
            reads.push_back({path, nullptr, static_cast<qsizetype>(k), 0, {}});
        }
        // A single dcmodify run changes all three windowed files; an exit code other than 0 fails
        // the test.
        EXPECT_EQ(QProcess::execute(QStringLiteral("dcmodify"),
                                    QStringList{"-nb", "-i", "(0028,1050)=200", "-i", "(0028,1051)=400"} + windowed),
                  0);
        for (auto& read : reads)
            read.record = QXDicomFile::initWithDCMFile3(read.path);
        stacks = seriesStacks(reads);
    }
};

}  // namespace

TEST(SeriesPickerTest, EachStackHasARowWithAPictureOfItsMiddleSliceAndTheLargestIsSelected) {
    ThreeStacks f;
    // The three stacks: series 1's three slices, the wide slice alone, and series 7.
    ASSERT_EQ(f.stacks.size(), 3u);
    SeriesPicker picker(f.stacks);
    const QTreeWidget& list = *picker.list();
    ASSERT_EQ(list.topLevelItemCount(), 3);
    const QStringList expected[] = {
        {"", "Series Fixture", "—  Fixture 1", "CT", "3", "4 x 3", "0.5 x 0.5 mm"},
        {"", "Series Fixture", "—  Fixture 1", "CT", "1", "6 x 3", "0.5 x 0.5 mm"},
        {"", "Series Fixture", "7  Fixture 7", "CT", "5", "4 x 3", "0.5 x 0.5 mm"},
    };
    // Column 0 holds only the picture, so the text check starts at column 1 and expected[row][0]
    // is never compared.
    for (int row = 0; row < 3; ++row)
        for (int column = 1; column < list.columnCount(); ++column)
            EXPECT_EQ(list.topLevelItem(row)->text(column), expected[row][column]) << row << ", " << column;
    ASSERT_TRUE(picker.findChild<QLabel*>());
    EXPECT_EQ(picker.findChild<QLabel*>()->text(), QStringLiteral("The files hold 2 series in 3 stacks. Which one should open?"));
    // The five-slice stack is row 2, so it starts current and is the one selectedStack returns.
    EXPECT_EQ(list.currentItem(), list.topLevelItem(2));
    EXPECT_EQ(picker.selectedStack(), f.stacks[2].stack);

    // The middle of series 1 by position is instance 3 (grey 191), not the middle file or
    // number (instance 2, grey 128).
    const QImage picture = list.topLevelItem(0)->icon(0).pixmap(QSize(64, 64)).toImage();
    // A 4 x 3 slice fitted into 64 points keeps its shape: 64 x 48.
    ASSERT_EQ(picture.size(), QSize(64, 48));
    EXPECT_NEAR(qGray(picture.pixel(1, 1)), 191, 4);
    // The other rows are only checked for having a picture at all.
    for (int row = 1; row < 3; ++row)
        EXPECT_FALSE(list.topLevelItem(row)->icon(0).isNull()) << row;
}

TEST(SeriesPickerTest, KeysAndClicksChooseAStackOrNone) {
    ThreeStacks f;
    // Builds an action that presses the given keys on the list in turn.
    const auto keys = [](std::vector<Qt::Key> pressed) {
        return [pressed](QTreeWidget& list) {
            for (const Qt::Key key : pressed)
                QTest::keyClick(&list, key);
        };
    };
    const struct Case {
        const char* what;
        std::function<void(QTreeWidget&)> act;
        int chosen;  // the stack taken; -1 none
    } cases[] = {
        {"Enter", keys({Qt::Key_Return}), 2},
        {"the keypad's Enter", keys({Qt::Key_Enter}), 2},
        {"Up, Enter", keys({Qt::Key_Up, Qt::Key_Return}), 1},
        {"Home, Enter", keys({Qt::Key_Home, Qt::Key_Return}), 0},
        {"Escape", keys({Qt::Key_Escape}), -1},
        {"Up, Escape", keys({Qt::Key_Up, Qt::Key_Escape}), -1},
        {"a double click",
         [](QTreeWidget& list) {
             // A click, then the second press that makes it a double click.
             const QPoint at = list.visualItemRect(list.topLevelItem(0)).center();
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh picker for each case, shown and exposed first, so key and mouse input reach a
        // visible window and no earlier result carries over.
        SeriesPicker picker(f.stacks);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        c.act(*picker.list());
        EXPECT_FALSE(picker.isVisible()) << "the picker closed";
        // Any chosen index of 0 or more must accept the dialog; -1 must reject it.
        EXPECT_EQ(picker.result(), c.chosen >= 0 ? QDialog::Accepted : QDialog::Rejected);
        if (c.chosen >= 0) {
            EXPECT_EQ(picker.selectedStack(), f.stacks[static_cast<std::size_t>(c.chosen)].stack);
        }
    }
}
