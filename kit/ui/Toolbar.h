#pragma once

#include <QIcon>
#include <QStringList>
#include <QToolBar>

#include <functional>
#include <vector>

class QMenu;

namespace kit {

class Toolbar;

// What a toolbar's delegate sets on an item it makes.
struct ToolbarItem {
    QString itemIdentifier;
    QString label;
    QString paletteLabel;
    QString toolTip;
    QIcon image;
    std::function<void()> action;
};

class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual ToolbarItem toolbarItemForItemIdentifier(Toolbar& toolbar, const QString& identifier,
                                                     bool willBeInsertedIntoToolbar) = 0;
    virtual QStringList toolbarDefaultItemIdentifiers(Toolbar& toolbar) = 0;
    virtual QStringList toolbarAllowedItemIdentifiers(Toolbar& toolbar) = 0;
};

// A window's toolbar, filled by its delegate. With autosaving on, the arrangement (items
// and display mode) is kept in the user defaults under the toolbar's identifier and comes
// back the next time; with user customisation on, its context menu adds, removes and
// moves the allowed items and chooses icons, text or both.
class Toolbar : public QToolBar {
    Q_OBJECT

public:
    static inline const QString spaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
    static inline const QString flexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");

    enum class DisplayMode { IconAndLabel, IconOnly, LabelOnly };

    explicit Toolbar(QString identifier, QWidget* parent = nullptr);

    const QString& identifier() const { return identifier_; }
    // The user defaults key of the saved arrangement.
    QString configurationKey() const;

    void setAutosavesConfiguration(bool autosaves) { autosaves_ = autosaves; }
    bool autosavesConfiguration() const { return autosaves_; }
    void setAllowsUserCustomization(bool allows) { allowsCustomization_ = allows; }
    bool allowsUserCustomization() const { return allowsCustomization_; }
    // Fills the toolbar with the saved arrangement, or the default items when none is saved.
    void setDelegate(ToolbarDelegate* delegate);

    const QStringList& itemIdentifiers() const { return identifiers_; }
    // The action of the item at `index`; null for spaces.
    QAction* itemAction(int index) const;
    DisplayMode displayMode() const { return displayMode_; }

    // The customisations; each is saved when autosaving is on. Identifiers that the
    // delegate does not allow, and a second copy of an item other than a space, are refused.
    void insertItemWithItemIdentifier(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    void moveItem(int from, int to);
    void setDisplayMode(DisplayMode mode);
    void resetToDefaultItems();

    // The context menu for the item at `index` (-1: over no item).
    QMenu* customizationMenu(int index, QWidget* parent);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool canInsert(const QString& identifier);
    QString paletteLabel(const QString& identifier);
    int indexAt(QPoint position) const;
    void rebuild();
    void save() const;

    QString identifier_;
    ToolbarDelegate* delegate_ = nullptr;
    bool autosaves_ = false;
    bool allowsCustomization_ = false;
    DisplayMode displayMode_ = DisplayMode::IconAndLabel;
    QStringList identifiers_;
    std::vector<QAction*> actions_;  // one per item, in order; owned by the toolbar
};

}  // namespace kit
