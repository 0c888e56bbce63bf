// The open panel and the alert as a user meets them: real Qt dialogs, answered by finding
// the modal dialog and acting on it as a user would.
#include "kit/ui/Alert.h"
#include "kit/ui/OpenPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the modal dialog once it is up.
void whenModal(std::function<void(QWidget&)> act) {
    QTimer::singleShot(50, qApp, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(*modal);
    });
}

// Clicks the entry in the dialog's list once the dialog has listed its folder (it lists in
// the background), then presses the dialog's default button.
void choose(const QString& path, int tries = 200) {
    whenModal([path, tries](QWidget& modal) {
        auto& dialog = dynamic_cast<QFileDialog&>(modal);
        auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
        auto* files = dialog.findChild<QFileSystemModel*>();
        const QModelIndex entry = files ? files->index(path) : QModelIndex();
        if (list && entry.isValid() && list->model() == files) {
            list->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QMetaObject::invokeMethod(&dialog, "accept");
            // A dialog that refused the choice stays open: close it, so the test fails
            // rather than waits.
            QTimer::singleShot(2000, &dialog, [d = QPointer<QFileDialog>(&dialog)] {
                if (d && d->isVisible())
                    d->reject();
            });
        } else if (tries > 0) {
            choose(path, tries - 1);
        } else {
            dialog.reject();
        }
    });
}

}  // namespace

TEST(OpenPanelTest, APanelThatMayChooseFoldersTakesAFileOrAFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("series"));
    QFile file(dir.filePath("series/one.dcm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const QString& path : {dir.filePath("series/one.dcm"), dir.filePath("series")}) {
        kit::OpenPanel panel = kit::OpenPanel::openPanel();
        panel.setCanChooseDirectories(true);
        panel.setDirectoryURL(QFileInfo(path).absolutePath());
        choose(path);
        EXPECT_EQ(panel.runModal(), kit::OpenPanel::OK) << path.toStdString();
        EXPECT_EQ(QFileInfo(panel.URL()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    }

    kit::OpenPanel cancelled = kit::OpenPanel::openPanel();
    whenModal([](QWidget& modal) { dynamic_cast<QFileDialog&>(modal).reject(); });
    EXPECT_EQ(cancelled.runModal(), kit::OpenPanel::Cancel);
    EXPECT_TRUE(cancelled.URL().isEmpty());
}

TEST(OpenPanelTest, AnAlertAnswersWithThePressedButton) {
    kit::Alert alert;
    alert.setMessageText(QStringLiteral("It is a .zip file"));
    alert.setInformativeText(QStringLiteral("Unzip this file before importing"));
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.addButtonWithTitle(QStringLiteral("Cancel"));
    QString shown;
    whenModal([&shown](QWidget& modal) {
        auto& box = dynamic_cast<QMessageBox&>(modal);
        shown = box.text() + QLatin1Char('/') + box.informativeText();
        for (QAbstractButton* button : box.buttons())
            if (button->text() == QLatin1String("Cancel"))
                button->click();
    });
    EXPECT_EQ(alert.runModal(), kit::Alert::FirstButtonReturn + 1);
    EXPECT_EQ(shown, QStringLiteral("It is a .zip file/Unzip this file before importing"));
}
