/*
 * The editor's widget owns the model, the side bar, the mouse and keyboard handlers and the cursor
 * label. Each paint creates a CLUTDrawing that lays out sideBar_, which the mouse handler then
 * hit-tests. Pointer and key events go to CLUTMouse and CLUTKeyboard, and the widget keeps the
 * floating label in step with them. The model's displayNeeded signal asks for a repaint. A
 * double-click on a point opens the point-entry dialog after the release. Menu commands and hot
 * spots reach curves through the model or through responder-chain actions.
 */
#include "clut/editor/CLUTOpacityView.h"

#include "clut/editor/CLUTDrawing.h"
#include "clut/editor/CursorLabel.h"
#include "clut/editor/Localized.h"
#include "clut/editor/PointEntryDialog.h"
#include "clut/editor/SavedCurves.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Canvas.h"
#include "kit/ui/Event.h"
#include "kit/ui/Font.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/WidgetResponderChain.h"

#include <QCursor>
#include <QKeyEvent>

#include <array>

namespace {

constexpr qreal kLabelFontSize = 12;

// Selector names that tryToPerform accepts, each bound to a member that takes the sender.
const std::array<kit::Action<CLUTOpacityView>, 2> kActions{{
    {"newCurve", &CLUTOpacityView::newCurve},
    {"delete:", &CLUTOpacityView::deleteSelectedCurve},
}};

}  // namespace

// Uses the main thread's delayed calls.
CLUTOpacityView::CLUTOpacityView(QWidget* parent) : CLUTOpacityView(kit::DelayedCall::mainThread(), parent) {}

CLUTOpacityView::CLUTOpacityView(kit::DelayedCall& delayedCalls, QWidget* parent)
    : kit::View(parent),
      model_(std::make_unique<CLUTOpacityModel>(delayedCalls)),
      mouse_(*model_, sideBar_, [this](CLUTSideBar::HotSpot spot) { hotSpotReleased(spot); }),
      keyboard_(*model_),
      cursorLabel_(std::make_unique<CursorLabel>()),
      pointEntry_([this](QPointF point, const QString& unit) { return PointEntryDialog::ask(point, unit, this); }) {
    // Tab reaches the editor too; inside it Tab moves between points.
    setFocusPolicy(Qt::StrongFocus);
    const QVariant logarithmic = kit::UserDefaults::standard().objectForKey(QLatin1String(kLogarithmicHistogramKey));
    // The logarithmic histogram is on unless the user defaults hold the key with a false value.
    model_->appearance().logarithmicHistogram = !logarithmic.isValid() || logarithmic.toBool();
    setAcceptsMouseMovedEvents(true);
    // Model changes reach the widget only through this signal.
    connect(model_.get(), &CLUTOpacityModel::displayNeeded, this, [this] { setNeedsDisplay(); });
    createContextualMenu();
    model_->updateView();
}

CLUTOpacityView::~CLUTOpacityView() = default;

void CLUTOpacityView::createContextualMenu() {
    QAction* item = contextualMenu_.addAction(localized("New Curve"));
    // The action travels the responder chain from the editor, as the platform's menu item
    // without a target does.
    connect(item, &QAction::triggered, this, [this, item] { kit::sendAction("newCurve", item, this); });
    // What the selected curve drives: a new curve drives no channel until it is given one.
    // With an opacity curve the channel curves give the colour alone.
    static constexpr std::array<std::pair<const char*, const char*>, 4> kChannels{{{"Drive Red", "driveRed"},
                                                                                  {"Drive Green", "driveGreen"},
                                                                                  {"Drive Blue", "driveBlue"},
                                                                                  {"Drive Opacity", "driveOpacity"}}};
    // The channel's position in kChannels is the number passed to setSelectedCurveChannel: red 0
    // up to opacity 3.
    for (int channel = 0; channel < int(kChannels.size()); ++channel) {
        QAction* drive = contextualMenu_.addAction(localized(kChannels[std::size_t(channel)].first));
        drive->setObjectName(QString::fromLatin1(kChannels[std::size_t(channel)].second));
        connect(drive, &QAction::triggered, this, [this, channel] { model_->setSelectedCurveChannel(channel); });
    }
    contextualMenu_.addSeparator();
    logarithmicHistogram_ = contextualMenu_.addAction(localized("Logarithmic Histogram"));
    logarithmicHistogram_->setObjectName(QStringLiteral("logarithmicHistogram"));
    logarithmicHistogram_->setCheckable(true);
    logarithmicHistogram_->setChecked(model_->appearance().logarithmicHistogram);
    // The check box, the model and the user defaults are kept in step by setLogarithmicHistogram.
    connect(logarithmicHistogram_, &QAction::toggled, this, [this](bool on) { setLogarithmicHistogram(on); });
    contextualMenu_.addSeparator();
    QAction* help = contextualMenu_.addAction(localized("Editing Help"));
    help->setObjectName(QStringLiteral("editingHelp"));
    connect(help, &QAction::triggered, this, [] { showEditingHelp(); });
}

// Shows the gestures and keys as a modal alert.
void CLUTOpacityView::showEditingHelp() {
    kit::Alert alert;
    alert.setMessageText(localized("Editing the curves"));
    alert.setInformativeText(localized(
        "Drag a point to move it. Drag a curve's square to move the whole curve.\n"
        "Shift-drag (or Alt-drag) the square to stretch the curve about its middle, "
        "or an end point to stretch the curve from its other end. Some window managers "
        "take Alt-drags for themselves: Shift always reaches the editor.\n"
        "Drag empty space to pan along the values. Edit > Undo takes back a whole drag.\n"
        "Double-click a point to type its value and opacity. Tab and Shift-Tab go from point "
        "to point, the arrow keys move the point (with Shift ten times as far), Delete "
        "takes it out.\n"
        "A curve drives the red, green or blue channel, or the opacity (Drive ... in this "
        "menu): without an opacity curve the opacity is the largest channel.\n"
        "In the 3D view, drag with the right button to move (up and down) and widen "
        "(left and right) all curves together."));
    alert.addButtonWithTitle(localized("OK"));
    alert.runModal();
}

void CLUTOpacityView::updateVolumeDataWithQXData(const QXData& data, const std::optional<CurveSet>& startingCurves) {
    // Curves passed in win; otherwise the curves saved in the user defaults are loaded. The undo
    // history is cleared only when the model reports that it took the data.
    if (model_->updateVolumeDataWithQXData(data, startingCurves ? startingCurves
                                                                : SavedCurves::load(kit::UserDefaults::standard())))
        model_->curves().undoManager().removeAllActions();
}

void CLUTOpacityView::newCurve(QObject*) {
    model_->newCurve();
}

void CLUTOpacityView::deleteSelectedCurve(QObject*) {
    model_->removeSelectedCurve();
}

void CLUTOpacityView::saveCurves() {
    SavedCurves::save(model_->curves(), kit::UserDefaults::standard());
}

void CLUTOpacityView::setCursorLabelWithText(const QString& text) {
    cursorLabel_->showText(text, QCursor::pos());
}

// Kept here for the point-entry dialog and passed on for the hover labels.
void CLUTOpacityView::setValueUnit(const QString& unit) {
    valueUnit_ = unit;
    mouse_.setValueUnit(unit);
}

void CLUTOpacityView::setLogarithmicHistogram(bool logarithmic) {
    model_->appearance().logarithmicHistogram = logarithmic;
    kit::UserDefaults::standard().setObject(logarithmic, QLatin1String(kLogarithmicHistogramKey));
    // QAction::setChecked emits toggled only on a change, so calling it from the toggled handler
    // does not loop.
    logarithmicHistogram_->setChecked(logarithmic);
    setNeedsDisplay();
}

bool CLUTOpacityView::tryToPerform(std::string_view selector, QObject* sender) {
    return kit::performAction<CLUTOpacityView>(*this, kActions, selector, sender);
}

// Close is sent as the hideCLUT action through the responder chain.
void CLUTOpacityView::hotSpotReleased(CLUTSideBar::HotSpot spot) {
    switch (spot) {
    case CLUTSideBar::HotSpot::Add: newCurve(this); break;
    case CLUTSideBar::HotSpot::Remove: deleteSelectedCurve(this); break;
    case CLUTSideBar::HotSpot::Save: saveCurves(); break;
    case CLUTSideBar::HotSpot::Close: kit::sendAction("hideCLUT", this, this); break;
    }
}

// Converts from window coordinates into the view's own.
QPointF CLUTOpacityView::location(const kit::Event& event) const {
    return kit::convertPointFromWindow(this, event.locationInWindow);
}

void CLUTOpacityView::mouseDown(const kit::Event& event) {
    mouse_.mouseDown(event, location(event));
    // A double-click that leaves a point selected asks for entry, but the dialog waits for the
    // release so the press's undo group is closed first.
    entryPending_ = event.clickCount >= 2 && model_->selectedPointIndex().has_value();
    // The label shows only in the active window.
    if (model_->selectedPointIndex() && isActiveWindow())
        setCursorLabelWithText(mouse_.dragLabel(location(event)));
}

void CLUTOpacityView::mouseDragged(const kit::Event& event) {
    mouse_.mouseDragged(event, location(event));
    if (isActiveWindow())
        setCursorLabelWithText(mouse_.dragLabel(location(event)));
}

void CLUTOpacityView::mouseUp(const kit::Event& event) {
    const QPointF at = location(event);
    mouse_.mouseUp(event, at);
    // A release beyond the editor leaves no label behind.
    if (!bounds().contains(at))
        setCursorLabelWithText(QString());
    // Clears the flag as it reads it, so one double-click opens one dialog.
    if (std::exchange(entryPending_, false))
        enterSelectedPoint();
}

// Hides the label, asks with the point's current value and the unit, and moves the point only when
// the dialog returns one.
void CLUTOpacityView::enterSelectedPoint() {
    const auto index = model_->selectedPointIndex();
    if (!index)
        return;
    setCursorLabelWithText(QString());
    const QPointF point = model_->curves().curves()[index->curve][index->point];
    if (const auto typed = pointEntry_(point, valueUnit_))
        model_->movePointAtIndex(*index, *typed);
}

void CLUTOpacityView::mouseMoved(const kit::Event& event) {
    // Hover belongs to the window that the user works in; a label of an earlier hover goes.
    if (!window()->isVisible() || !isActiveWindow()) {
        setCursorLabelWithText(QString());
        return;
    }
    setCursorLabelWithText(mouse_.mouseMoved(location(event)));
}

// Tab is taken only when the keyboard handler uses it. With no points it declines, and focus moves
// on as usual.
bool CLUTOpacityView::event(QEvent* event) {
    // Tab would move the focus on before keyPressEvent saw it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            keyboard_.keyDown(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return kit::View::event(event);
}

void CLUTOpacityView::keyPressEvent(QKeyEvent* event) {
    if (keyboard_.keyDown(event->key(), event->modifiers())) {
        // A key that moved or removed a point would leave the label with old values.
        setCursorLabelWithText(QString());
        event->accept();
        return;
    }
    kit::View::keyPressEvent(event);
}

void CLUTOpacityView::drawRect(kit::Canvas& canvas) {
    // A new drawing with the 12-point system font each paint; its drawRect lays out sideBar_,
    // which the mouse handler reads.
    CLUTDrawing(*model_, sideBar_, canvas, kit::systemFontOfSize(kLabelFontSize)).drawRect(bounds());
}

// Pointer leaving, the widget hiding and the window losing focus all drop the label.
void CLUTOpacityView::leaveEvent(QEvent* event) {
    mouse_.mouseExited();
    setCursorLabelWithText(QString());
    kit::View::leaveEvent(event);
}

// Hiding the widget drops the label as well.
void CLUTOpacityView::hideEvent(QHideEvent* event) {
    setCursorLabelWithText(QString());
    kit::View::hideEvent(event);
}

void CLUTOpacityView::changeEvent(QEvent* event) {
    // Only deactivation clears the label; other changes pass straight on.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        setCursorLabelWithText(QString());
    kit::View::changeEvent(event);
}
