/*
 * Runs a file dialog configured from the panel's settings, or a test script in its place, and
 * stores the chosen path. The script lives in one function-local static shared by every panel;
 * setTestScript replaces it, and runModal consults it first.
 */
#include "kit/ui/OpenPanel.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace kit {

namespace {

OpenPanel::Script& openPanelTestScript() {
    static OpenPanel::Script script;
    return script;
}

// Qt's folder mode lists files but will not accept one; this dialog takes either.
class FileOrFolderDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    // In Directory mode QFileDialog rejects a file; a single chosen file skips that check through
    // QDialog::accept.
    void accept() override {
        const QStringList chosen = selectedFiles();
        if (chosen.size() == 1 && QFileInfo(chosen.first()).isFile()) {
            QDialog::accept();
            return;
        }
        QFileDialog::accept();
    }
};

// The extensions {"png", "jpg"} give the filter "*.png *.jpg".
QString nameFilter(const QStringList& types) {
    QStringList patterns;
    for (const QString& type : types)
        patterns << QStringLiteral("*.") + type;
    return patterns.join(QLatin1Char(' '));
}

}  // namespace

void OpenPanel::setTestScript(Script script) { openPanelTestScript() = std::move(script); }

int OpenPanel::runModal() {
    url_.clear();
    if (const Script& script = openPanelTestScript()) {
        const Answer answer = script(*this);
        // The path is kept only on OK, so a script's Cancel leaves URL() empty.
        if (answer.response == OK)
            url_ = answer.path;
        return answer.response;
    }
    FileOrFolderDialog dialog(QApplication::activeWindow());
    // Qt's own dialog: the native one cannot offer files and folders at once.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Saving takes precedence over choosing directories; Directory mode, combined with the dialog
    // class above, also accepts files.
    dialog.setFileMode(saves_                  ? QFileDialog::AnyFile
                       : canChooseDirectories_ ? QFileDialog::Directory
                                               : QFileDialog::ExistingFile);
    dialog.setAcceptMode(saves_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    if (!allowedFileTypes_.isEmpty())
        dialog.setNameFilter(nameFilter(allowedFileTypes_));
    if (!directoryURL_.isEmpty())
        dialog.setDirectory(directoryURL_);
    if (!nameFieldStringValue_.isEmpty())
        dialog.selectFile(nameFieldStringValue_);
    // An accepted dialog with no selection still counts as Cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return Cancel;
    url_ = dialog.selectedFiles().first();
    return OK;
}

}  // namespace kit
