#include "clut/editor/PointEntryDialog.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

// The dialog starts from the point, names the unit, keeps the opacity within what a point may
// have, and gives back what was typed, or nothing when cancelled.
TEST(PointEntryDialogTest, GivesBackWhatWasTypedOrNothing) {
    struct Case {
        const char* name;
        double value;
        double opacity;
        bool accept;
        std::optional<QPointF> expected;
    };
    const Case cases[] = {
        {"typed", -512.5, 0.25, true, QPointF(-512.5, 0.25)},
        {"an opacity past the top", 40, 1.5, true, QPointF(40, 0.999)},
        {"cancelled", 40, 0.5, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointEntryDialog shown(QPointF(130, 0.371), "HU");
        EXPECT_EQ(shown.point(), QPointF(130, 0.371));
        EXPECT_EQ(shown.valueBox().suffix(), " HU");

        QTimer::singleShot(0, [&c] {
            auto* dialog = qobject_cast<PointEntryDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->valueBox().setValue(c.value);
            dialog->opacityBox().setValue(c.opacity);
            c.accept ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(PointEntryDialog::ask(QPointF(130, 0.371), "HU", nullptr), c.expected);
    }
}
