/*
 * Keeps a toolbar's arrangement as a list of item identifiers and turns it into Qt actions. Each
 * change (insert, remove, move, reset) edits identifiers_, then rebuild deletes every action and
 * makes one per identifier from the delegate, then save writes the list and display mode to user
 * defaults if autosaving is on. setDelegate comes first: it loads the saved or default list, and
 * insertion refuses every item while no delegate is set.
 */
#include "kit/ui/Toolbar.h"

#include "kit/core/UserDefaults.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>
#include <array>

namespace kit {

namespace {

struct DisplayModeEntry {
    Toolbar::DisplayMode mode;
    int savedValue;  // the platform's own numbering in saved arrangements
    Qt::ToolButtonStyle style;
    const char* title;
};

// One row per display mode, so entryFor's unchecked dereference always finds a match; savedValue
// 1, 2 or 3 is what save writes and setDelegate reads back.
constexpr std::array<DisplayModeEntry, 3> kDisplayModes{{
    {Toolbar::DisplayMode::IconAndLabel, 1, Qt::ToolButtonTextUnderIcon, "Icon and Text"},
    {Toolbar::DisplayMode::IconOnly, 2, Qt::ToolButtonIconOnly, "Icon Only"},
    {Toolbar::DisplayMode::LabelOnly, 3, Qt::ToolButtonTextOnly, "Text Only"},
}};

const DisplayModeEntry& entryFor(Toolbar::DisplayMode mode) {
    return *std::find_if(kDisplayModes.begin(), kDisplayModes.end(), [mode](const auto& e) { return e.mode == mode; });
}

// Appended to configurationKey(): for identifier "Main" the list lives under "NSToolbar
// Configuration Main/TB Item Identifiers".
const QString kItemsKey = QStringLiteral("/TB Item Identifiers");
const QString kDisplayModeKey = QStringLiteral("/TB Display Mode");

bool isSpace(const QString& identifier) {
    return identifier == Toolbar::spaceItemIdentifier || identifier == Toolbar::flexibleSpaceItemIdentifier;
}

QWidget* makeSpace(const QString& identifier) {
    auto* space = new QWidget;
    if (identifier == Toolbar::flexibleSpaceItemIdentifier)
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        space->setFixedWidth(16);
    return space;
}

}  // namespace

Toolbar::Toolbar(QString identifier, QWidget* parent) : QToolBar(parent), identifier_(std::move(identifier)) {
    setObjectName(identifier_);
    setMovable(false);
    // The mode is still the default IconAndLabel here, so buttons show text under the icon until
    // setDelegate reads a saved mode.
    setToolButtonStyle(entryFor(displayMode_).style);
}

QString Toolbar::configurationKey() const { return QStringLiteral("NSToolbar Configuration ") + identifier_; }

void Toolbar::setDelegate(ToolbarDelegate* delegate) {
    delegate_ = delegate;
    identifiers_.clear();
    if (!delegate_) {
        rebuild();
        return;
    }
    const UserDefaults& defaults = UserDefaults::standard();
    // Without autosaving the delegate's defaults are used. canInsert also drops a second copy of a
    // non-space item, because identifiers_ grows while the loop runs.
    const QVariant saved = autosaves_ ? defaults.objectForKey(configurationKey() + kItemsKey) : QVariant();
    // A saved arrangement may name items that this version no longer allows.
    for (const QString& id : saved.isValid() ? saved.toStringList() : delegate_->toolbarDefaultItemIdentifiers(*this))
        if (canInsert(id))
            identifiers_.append(id);
    // A missing key reads as 0, which matches no row, so the earlier mode stays; a stored 2
    // selects IconOnly.
    const int savedMode = autosaves_ ? defaults.objectForKey(configurationKey() + kDisplayModeKey).toInt() : 0;
    for (const DisplayModeEntry& e : kDisplayModes)
        if (e.savedValue == savedMode)
            displayMode_ = e.mode;
    setToolButtonStyle(entryFor(displayMode_).style);
    rebuild();
}

QAction* Toolbar::itemAction(int index) const {
    // actions_ is kept in step with identifiers_ by rebuild; a space's entry is null, and so is
    // any index out of range.
    return index >= 0 && index < static_cast<int>(actions_.size()) ? actions_[index] : nullptr;
}

bool Toolbar::canInsert(const QString& identifier) {
    if (!delegate_ || !delegate_->toolbarAllowedItemIdentifiers(*this).contains(identifier))
        return false;
    return isSpace(identifier) || !identifiers_.contains(identifier);
}

void Toolbar::insertItemWithItemIdentifier(const QString& identifier, int index) {
    if (!canInsert(identifier))
        return;
    // Out-of-range positions are clamped, not refused: with 4 items, index 9 appends at 4 and -3
    // inserts at 0.
    identifiers_.insert(std::clamp(index, 0, static_cast<int>(identifiers_.size())), identifier);
    rebuild();
    save();
}

void Toolbar::removeItemAtIndex(int index) {
    if (index < 0 || index >= identifiers_.size())
        return;
    identifiers_.removeAt(index);
    rebuild();
    save();
}

void Toolbar::moveItem(int from, int to) {
    const int n = static_cast<int>(identifiers_.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    // QList::move leaves the item at index `to`: moving 0 to 2 in [a, b, c] gives [b, c, a].
    identifiers_.move(from, to);
    rebuild();
    save();
}

void Toolbar::setDisplayMode(DisplayMode mode) {
    displayMode_ = mode;
    setToolButtonStyle(entryFor(mode).style);
    save();
}

void Toolbar::resetToDefaultItems() {
    identifiers_.clear();
    if (delegate_)
        for (const QString& id : delegate_->toolbarDefaultItemIdentifiers(*this))
            if (canInsert(id))
                identifiers_.append(id);
    rebuild();
    save();
}

void Toolbar::rebuild() {
    // Space widget actions are deleted too; actions_ is then refilled in identifiers_ order, which
    // itemAction and indexAt rely on.
    qDeleteAll(actions());
    actions_.clear();
    for (const QString& id : identifiers_) {
        if (isSpace(id)) {
            addWidget(makeSpace(id));
            actions_.push_back(nullptr);
            continue;
        }
        // Reached only with a delegate: identifiers_ is empty whenever delegate_ is null, since
        // setDelegate clears it and canInsert admits nothing without one.
        const ToolbarItem item = delegate_->toolbarItemForItemIdentifier(*this, id, true);
        QAction* action = addAction(item.image, item.label);
        action->setObjectName(id);
        action->setToolTip(item.toolTip);
        if (item.action)
            connect(action, &QAction::triggered, this, item.action);
        actions_.push_back(action);
    }
}

void Toolbar::save() const {
    if (!autosaves_)
        return;
    UserDefaults& defaults = UserDefaults::standard();
    defaults.setObject(identifiers_, configurationKey() + kItemsKey);
    defaults.setObject(entryFor(displayMode_).savedValue, configurationKey() + kDisplayModeKey);
    defaults.synchronize();
}

QString Toolbar::paletteLabel(const QString& identifier) {
    if (identifier == spaceItemIdentifier)
        return tr("Space");
    if (identifier == flexibleSpaceItemIdentifier)
        return tr("Flexible Space");
    return delegate_->toolbarItemForItemIdentifier(*this, identifier, false).paletteLabel;
}

QMenu* Toolbar::customizationMenu(int index, QWidget* parent) {
    auto* menu = new QMenu(parent);
    for (const DisplayModeEntry& e : kDisplayModes) {
        // The lambda captures its own mode by value; the checkmark shows the mode as it was when
        // the menu was built.
        QAction* a = menu->addAction(tr(e.title), this, [this, mode = e.mode] { setDisplayMode(mode); });
        a->setCheckable(true);
        a->setChecked(e.mode == displayMode_);
    }
    menu->addSeparator();
    // Item commands appear only over an item; Move Left is disabled on the first and Move Right on
    // the last.
    if (index >= 0 && index < identifiers_.size()) {
        menu->addAction(tr("Move Left"), this, [this, index] { moveItem(index, index - 1); })->setEnabled(index > 0);
        menu->addAction(tr("Move Right"), this, [this, index] { moveItem(index, index + 1); })
            ->setEnabled(index + 1 < identifiers_.size());
        menu->addAction(tr("Remove Item"), this, [this, index] { removeItemAtIndex(index); });
    }
    QMenu* add = menu->addMenu(tr("Add Item"));
    // New items go just after the item under the pointer, or at the end: over item 2 of 5 they
    // insert at 3, over no item at 5.
    const int at = index >= 0 ? index + 1 : static_cast<int>(identifiers_.size());
    if (delegate_)
        for (const QString& id : delegate_->toolbarAllowedItemIdentifiers(*this))
            add->addAction(paletteLabel(id), this, [this, id, at] { insertItemWithItemIdentifier(id, at); })
                ->setEnabled(canInsert(id));
    menu->addSeparator();
    menu->addAction(tr("Use Default Set"), this, [this] { resetToDefaultItems(); });
    return menu;
}

int Toolbar::indexAt(QPoint position) const {
    // Positions in actions() match positions in identifiers_, because rebuild adds one action per
    // identifier; -1 when the point is over no item's widget.
    const QWidget* under = childAt(position);
    const QList<QAction*> items = actions();
    for (int i = 0; under && i < items.size(); ++i)
        if (widgetForAction(items[i]) == under)
            return i;
    return -1;
}

void Toolbar::contextMenuEvent(QContextMenuEvent* event) {
    if (!allowsUserCustomization() || !delegate_)
        return;
    QMenu* menu = customizationMenu(indexAt(event->pos()), this);
    // popup returns at once and nothing else holds the menu, so it deletes itself on close.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

}  // namespace kit
