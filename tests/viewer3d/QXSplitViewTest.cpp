// The 3D window's split view: panes stacked, the divider filled with its own grey at 0.9
// opacity, whatever the palette says.
#include "viewer3d/QXSplitView.h"

#include <QImage>
#include <QSplitterHandle>

#include <gtest/gtest.h>

TEST(QXSplitViewTest, TheDividerIsGreyAtNineTenthsOverWhatLiesBeneath) {
    QXSplitView split;
    EXPECT_EQ(split.orientation(), Qt::Vertical);
    split.addWidget(new QWidget);
    split.addWidget(new QWidget);
    split.setDividerThickness(6);
    QPalette loud = split.palette();
    loud.setColor(QPalette::Mid, Qt::red);
    split.setPalette(loud);
    split.resize(300, 400);
    split.setPosition(200, 0);

    // 0.5 grey is 128; at alpha 0.9 over black 0.9 * 128, over white that plus 0.1 * 255.
    struct Case {
        QColor beneath;
        int expected;
    };
    for (const Case& c : {Case{Qt::black, 115}, Case{Qt::white, 141}}) {
        QSplitterHandle* divider = split.handle(1);
        QImage image(divider->size(), QImage::Format_ARGB32);
        image.fill(c.beneath);
        divider->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (const QPoint p : {QPoint(0, 0), QPoint(150, 3), QPoint(299, 5)}) {
            const QRgb pixel = image.pixel(p);
            EXPECT_NEAR(qRed(pixel), c.expected, 1) << c.beneath.name().toStdString();
            EXPECT_EQ(qRed(pixel), qGreen(pixel));
            EXPECT_EQ(qGreen(pixel), qBlue(pixel));
        }
    }
}
