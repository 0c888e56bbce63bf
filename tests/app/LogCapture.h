/*
 * Collects one logging category's debug messages for as long as the object lives. The constructor
 * turns that category's debug output on through filter rules, records itself in a function-local
 * static and installs a message handler, keeping the handler it replaced. The static handler keeps
 * matching debug lines and passes every other message to the replaced handler. The destructor
 * undoes all three steps.
 */
#pragma once

#include <QLoggingCategory>
#include <QStringList>

// Turns a log category's debug lines on and collects them while it lives.
class LogCapture {
public:
    explicit LogCapture(const char* category) : category_(category) {
        QLoggingCategory::setFilterRules(QStringLiteral("%1.debug=true").arg(QLatin1String(category)));
        // Set before the handler is installed, so the first message the handler receives already
        // finds this capture.
        active() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        active() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& messages() const { return messages_; }

private:
    static LogCapture*& active() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        LogCapture* capture = active();
        // Matches by the category's name, comparing the stored bytes with the context's category
        // string, and only for debug messages.
        if (capture && type == QtDebugMsg && context.category && capture->category_ == context.category)
            capture->messages_ << message;
        else if (capture && capture->previous_)
            capture->previous_(type, context, message);
    }

    QByteArray category_;
    QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};
