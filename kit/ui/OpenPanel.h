#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kit {

// The modal panel that lets the user pick one file or folder to open, or, made by
// savePanel(), a file to write (which may not exist yet).
class OpenPanel {
public:
    enum Response { Cancel = 0, OK = 1 };

    static OpenPanel openPanel() { return {}; }
    static OpenPanel savePanel() {
        OpenPanel panel;
        panel.saves_ = true;
        return panel;
    }

    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    // Extensions without the dot; empty allows every file.
    void setAllowedFileTypes(const QStringList& types) { allowedFileTypes_ = types; }
    void setDirectoryURL(const QString& folder) { directoryURL_ = folder; }
    void setNameFieldStringValue(const QString& name) { nameFieldStringValue_ = name; }

    bool saves() const { return saves_; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    const QStringList& allowedFileTypes() const { return allowedFileTypes_; }
    const QString& directoryURL() const { return directoryURL_; }
    const QString& nameFieldStringValue() const { return nameFieldStringValue_; }

    // Shows the panel and waits for the user: Cancel or OK.
    int runModal();
    // The chosen file or folder as a local path; empty until the user confirmed one.
    const QString& URL() const { return url_; }

    // Test hook: while set, runModal asks it instead of showing a panel. It gets the panel
    // as configured and returns the response and the chosen path.
    struct Answer {
        int response = Cancel;
        QString path;
    };
    using Script = std::function<Answer(const OpenPanel&)>;
    static void setTestScript(Script script);

private:
    bool saves_ = false;
    bool canChooseDirectories_ = false;
    QStringList allowedFileTypes_;
    QString directoryURL_;
    QString nameFieldStringValue_;
    QString url_;
};

}  // namespace kit
