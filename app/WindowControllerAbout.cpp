/*
 * Fills the About window once it has loaded: the generated form on a new child widget, the version
 * from QX_VERSION, light text over the class's translucent grey, and Esc bound to closing.
 */
#include "app/WindowControllerAbout.h"

#include "kit/ui/Window.h"

#include "ui_WindowControllerAbout.h"

#include <QShortcut>

void WindowControllerAbout::windowDidLoad() {
    kit::WindowController::windowDidLoad();
    kit::Window* w = window();
    w->setBackgroundColor(backgroundColor);
    w->setWindowTitle(QStringLiteral("About QX viewer"));
    auto* content = new QWidget(w);
    // A local is enough: the widgets setupUi creates belong to content, and ui only points at
    // them.
    Ui::WindowControllerAbout ui;
    ui.setupUi(content);
    ui.versionLabel->setText(QStringLiteral("Version " QX_VERSION));
    QPalette palette = content->palette();
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    content->setPalette(palette);
    w->setCentralWidget(content);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), w);
    QObject::connect(close, &QShortcut::activated, w, &QWidget::close);
}
