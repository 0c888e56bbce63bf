#pragma once

#include "clut/CLUTOpacityModel.h"
#include "clut/editor/CLUTKeyboard.h"
#include "clut/editor/CLUTMouse.h"
#include "clut/editor/CLUTSideBar.h"
#include "kit/core/DelayedCall.h"
#include "kit/core/Responder.h"
#include "kit/ui/View.h"

#include <QMenu>

#include <functional>
#include <memory>

class ClutOpacityViewDelegate;
class CursorLabel;
class QXData;

// The transfer-function editor: the lower pane of the 3D window. It draws its curves over
// the volume's histogram, edits them with the mouse and sends the selected curve to its
// delegate, the volume renderer, as it changes. It answers the Edit menu's Undo and Redo
// (one step per gesture) and the actions "newCurve" (its contextual menu) and "delete:".
// Its side bar's Close sends "hideCLUT" up the responder chain, to the 3D window's
// controller; Save keeps the curves in the user defaults, and a new editor's volume
// hand-over starts from them. The keyboard moves through and edits the points (see
// CLUTKeyboard); a double click on a point asks for its exact value and opacity.
class CLUTOpacityView : public kit::View, public kit::Responder {
    Q_OBJECT

public:
    explicit CLUTOpacityView(QWidget* parent = nullptr);
    // With the scheduler of the deferred final export (tests step its clock).
    explicit CLUTOpacityView(kit::DelayedCall& delayedCalls, QWidget* parent = nullptr);
    ~CLUTOpacityView() override;

    CLUTOpacityModel& model() { return *model_; }
    const CLUTOpacityModel& model() const { return *model_; }
    const CLUTSideBar& sideBar() const { return sideBar_; }

    ClutOpacityViewDelegate* delegate() const { return model_->delegate(); }
    // Not owned.
    void setDelegate(ClutOpacityViewDelegate* delegate) { model_->setDelegate(delegate); }
    // The live list of curves.
    const QList<CurvePoints>& curves2() const { return model_->curves2(); }

    // The volume hand-over: the value axis and histogram of the volume, and the curves given
    // (the document's), else those saved with Save, or else the red, green and blue presets,
    // all sent to the delegate at once. The starting curves are not a step that Undo takes back.
    void updateVolumeDataWithQXData(const QXData& data, const std::optional<CurveSet>& startingCurves = std::nullopt);

    // "newCurve": a new curve in front of the others (the contextual menu, Add).
    void newCurve(QObject* sender);
    // "delete:": removes the selected curve when enough remain; see
    // CLUTOpacityModel::removeSelectedCurve.
    void deleteSelectedCurve(QObject* sender);
    // Keeps the curves in the user defaults for the next 3D window (Save).
    void saveCurves();
    // Shows the text in the label that follows the pointer; empty hides it.
    void setCursorLabelWithText(const QString& text);
    // The stored values' unit ("HU" for CT) that the labels name, or none.
    void setValueUnit(const QString& unit);
    // The histogram's counts compressed logarithmically or as counted: the menu's toggle,
    // kept in the user defaults under kLogarithmicHistogramKey.
    static constexpr const char* kLogarithmicHistogramKey = "CLUTLogarithmicHistogram";
    void setLogarithmicHistogram(bool logarithmic);
    // What a double click on a point asks: the point typed (curve coordinates) or none when
    // cancelled. The dialog by default; tests answer in its place.
    using PointEntry = std::function<std::optional<QPointF>(QPointF point, const QString& valueUnit)>;
    void setPointEntry(PointEntry entry) { pointEntry_ = std::move(entry); }
    QMenu& contextualMenu() { return contextualMenu_; }
    const CursorLabel& cursorLabel() const { return *cursorLabel_; }

    bool tryToPerform(std::string_view selector, QObject* sender) override;
    kit::UndoHistory* undoManager() const override { return model_.get(); }

    void mouseDown(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void mouseUp(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void rightMouseDown(const kit::Event&) override {}
    bool acceptsFirstMouse(const kit::Event&) const override { return true; }
    QMenu* menuForEvent(const kit::Event&) override { return &contextualMenu_; }

protected:
    void drawRect(kit::Canvas& canvas) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createContextualMenu();
    // "Editing Help" of the menu: the gestures, Shift beside Alt among them.
    static void showEditingHelp();
    void hotSpotReleased(CLUTSideBar::HotSpot spot);
    QPointF location(const kit::Event& event) const;
    // The exact entry for the point a double click selected.
    void enterSelectedPoint();

    std::unique_ptr<CLUTOpacityModel> model_;
    CLUTSideBar sideBar_;
    CLUTMouse mouse_;
    CLUTKeyboard keyboard_;
    QMenu contextualMenu_;
    QAction* logarithmicHistogram_ = nullptr;  // the menu's toggle, owned by the menu
    std::unique_ptr<CursorLabel> cursorLabel_;
    QString valueUnit_;
    PointEntry pointEntry_;
    bool entryPending_ = false;
};
