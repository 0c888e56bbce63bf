#pragma once

#include <QDialog>
#include <QPointF>

#include <optional>

class QDoubleSpinBox;

// The exact value and opacity of a point, typed: what a double click on a point opens.
class PointEntryDialog : public QDialog {
    Q_OBJECT

public:
    // Starts from `point` (curve coordinates); the value's field names the unit when there is one.
    PointEntryDialog(QPointF point, const QString& valueUnit, QWidget* parent = nullptr);

    QPointF point() const;
    QDoubleSpinBox& valueBox() { return *value_; }
    QDoubleSpinBox& opacityBox() { return *opacity_; }

    // Runs the dialog modally: the point typed, none when cancelled.
    static std::optional<QPointF> ask(QPointF point, const QString& valueUnit, QWidget* parent);

private:
    QDoubleSpinBox* value_;
    QDoubleSpinBox* opacity_;
};
