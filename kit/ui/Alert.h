#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kit {

// A modal message with a headline, a longer text and its buttons.
class Alert {
public:
    // The response of the first button; the n-th answers FirstButtonReturn + n - 1.
    static constexpr int FirstButtonReturn = 1000;

    void setMessageText(const QString& text) { messageText_ = text; }
    void setInformativeText(const QString& text) { informativeText_ = text; }
    void addButtonWithTitle(const QString& title) { buttons_ << title; }

    const QString& messageText() const { return messageText_; }
    const QString& informativeText() const { return informativeText_; }
    const QStringList& buttons() const { return buttons_; }

    // Shows the alert application-modally and returns the pressed button's response.
    int runModal() const;

    // Test hook: while set, runModal hands the alert to it instead of showing it, and
    // returns its answer.
    using Script = std::function<int(const Alert&)>;
    static void setTestScript(Script script);

private:
    QString messageText_;
    QString informativeText_;
    QStringList buttons_;
};

}  // namespace kit
