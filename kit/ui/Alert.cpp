/*
 * Shows an alert as a warning message box with its buttons and maps the clicked button to
 * FirstButtonReturn plus its index, unless a script set through setTestScript answers instead.
 */
#include "kit/ui/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace kit {

namespace {

// One function-local script, shared by every alert until replaced; an empty function means none.
Alert::Script& alertTestScript() {
    static Alert::Script script;
    return script;
}

}  // namespace

void Alert::setTestScript(Script script) { alertTestScript() = std::move(script); }

int Alert::runModal() const {
    if (const Script& script = alertTestScript())
        return script(*this);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(messageText_);
    box.setInformativeText(informativeText_);
    const QStringList titles = buttons_.isEmpty() ? QStringList{QStringLiteral("OK")} : buttons_;
    QList<QAbstractButton*> made;
    for (const QString& title : titles)
        made << box.addButton(title, made.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    box.exec();
    const auto pressed = made.indexOf(box.clickedButton());
    // When the clicked button is none of these, indexOf gives -1 and the answer is the first
    // button's.
    return FirstButtonReturn + static_cast<int>(pressed < 0 ? 0 : pressed);
}

}  // namespace kit
