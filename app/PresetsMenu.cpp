/*
 * Builds the 3D window's Presets menu and applies curve files to a 3D view controller. Preset
 * files are read once, when the menu is built, only for their titles; the user's own files are
 * listed again each time the menu opens. Every entry goes through applyFileAt, which reads the
 * file and either shows an alert or hands the curves to applyCurveFile with the editor's model and
 * the renderer's state. The controller is held by a QPointer, so once it is deleted each entry
 * receives null and does nothing.
 */
#include "app/PresetsMenu.h"

#include "app/MainMenu.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "clut/CurveLibrary.h"
#include "clut/editor/CLUTOpacityView.h"
#include "kit/ui/Alert.h"
#include "kit/ui/OpenPanel.h"
#include "viewer3d/ApplyCurveFile.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// Blocks until the user dismisses the alert with its single OK button.
void refuse(const QString& headline, const QString& reason) {
    kit::Alert alert;
    alert.setMessageText(headline);
    alert.setInformativeText(reason);
    alert.addButtonWithTitle(QStringLiteral("OK"));
    alert.runModal();
}

void applyFileAt(const QString& path, ViewController3D* vc) {
    // Without a controller, curve editor or renderer there is nothing to apply to, so the call
    // returns without an alert.
    if (!vc || !vc->clutopacityview() || !vc->renderer())
        return;
    std::variant<CurveFile, QString> file = CurveFile::read(path);
    // CurveFile::read returns either the file or the reason it was refused; on a refusal nothing
    // is applied.
    if (const QString* refusal = std::get_if<QString>(&file)) {
        refuse(QStringLiteral("The curves could not be opened."), *refusal);
        return;
    }
    applyCurveFile(std::get<CurveFile>(file), vc->clutopacityview()->model(), vc->renderer()->state());
}

void saveCurves(ViewController3D* vc) {
    if (!vc || !vc->clutopacityview() || !vc->renderer())
        return;
    // Creates the user folder first, so the save panel can open in it.
    QDir().mkpath(CurveLibrary::userFolder());
    kit::OpenPanel panel = kit::OpenPanel::savePanel();
    panel.setAllowedFileTypes({QStringLiteral("json")});
    panel.setDirectoryURL(CurveLibrary::userFolder());
    panel.setNameFieldStringValue(QStringLiteral("Curves.json"));
    if (panel.runModal() != kit::OpenPanel::OK)
        return;
    QString path = panel.URL();
    // A name typed without a suffix gets ".json": "Bone" is saved as "Bone.json", and
    // completeBaseName names the curves "Bone" inside the file.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".json");
    const CurveFile file =
        curveFileOf(QFileInfo(path).completeBaseName(), vc->clutopacityview()->model(), vc->renderer()->state());
    if (const std::optional<QString> error = file.write(path))
        refuse(QStringLiteral("The curves could not be saved."), *error);
}

}  // namespace

void addPresetsMenu(QMenuBar& menuBar, QPointer<ViewController3D> viewController) {
    auto* menu = new QMenu(QStringLiteral("&Presets"), &menuBar);
    insertBeforeWindowMenu(menuBar, *menu);
    for (const QString& key : CurveLibrary::presetKeys()) {
        const QString path = CurveLibrary::presetPath(key);
        const std::variant<CurveFile, QString> preset = CurveFile::read(path);
        const auto* file = std::get_if<CurveFile>(&preset);
        // An unreadable preset is still listed under its key; choosing it reads the file again,
        // and the refusal then shows in an alert.
        QAction* action = menu->addAction(file ? file->name : key);
        action->setObjectName(QStringLiteral("preset-") + key);
        QObject::connect(action, &QAction::triggered, menu, [path, viewController] { applyFileAt(path, viewController); });
    }
    menu->addSeparator();
    // The user's files are inserted before this second separator, which places them between the
    // two separators.
    QAction* filesSeparator = menu->addSeparator();
    QAction* open = menu->addAction(QStringLiteral("&Open Curves..."));
    open->setObjectName(QStringLiteral("openCurves"));
    QObject::connect(open, &QAction::triggered, menu, [viewController] {
        kit::OpenPanel panel = kit::OpenPanel::openPanel();
        panel.setAllowedFileTypes({QStringLiteral("json")});
        panel.setDirectoryURL(CurveLibrary::userFolder());
        if (panel.runModal() == kit::OpenPanel::OK)
            applyFileAt(panel.URL(), viewController);
    });
    QAction* save = menu->addAction(QStringLiteral("&Save Curves As..."));
    save->setObjectName(QStringLiteral("saveCurves"));
    QObject::connect(save, &QAction::triggered, menu, [viewController] { saveCurves(viewController); });
    // The user's files as they are now, between the presets and the file actions.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, filesSeparator, viewController] {
        // Removes the entries added at the last opening, found by their userCurves property, so
        // that files added or deleted since then are reflected.
        for (QAction* action : menu->actions())
            if (action->property("userCurves").toBool())
                delete action;
        for (const CurveLibrary::UserFile& file : CurveLibrary::userFiles()) {
            auto* action = new QAction(file.title, menu);
            action->setProperty("userCurves", true);
            menu->insertAction(filesSeparator, action);
            QObject::connect(action, &QAction::triggered, menu,
                             [path = file.path, viewController] { applyFileAt(path, viewController); });
        }
    });
}
