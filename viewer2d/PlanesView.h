#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// How the 2D window arranges its planes: the stored slices alone (the slice view), one large
// (the stored slices) beside two small, or three equal.
enum class PlaneLayout { Single, OneLargeTwoSmall, ThreeEqual };

// "single", "large-small", "equal": the names the settings keep.
QString planeLayoutKey(PlaneLayout layout);
std::optional<PlaneLayout> planeLayoutNamed(const QString& key);

// The 2D window's content: the slice view and the two other planes' views, placed by the
// layout. The slice view fills it in the single layout, where the other two are hidden. A
// footer, while it is not hidden, takes the full width under them, as high as its text needs.
class PlanesView : public QWidget {
public:
    PlanesView();

    // The views it places (made children here): the slice view first.
    void setViews(QWidget& primary, QWidget& second, QWidget& third);
    PlaneLayout layout() const { return layout_; }
    void setLayout(PlaneLayout layout);
    // The line under the planes (made a child here); shown and hidden by its owner.
    void setFooter(QWidget& footer);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Places again when the footer is shown or hidden.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    PlaneLayout layout_ = PlaneLayout::Single;
    std::array<QPointer<QWidget>, 3> views_;
    QPointer<QWidget> footer_;
};
