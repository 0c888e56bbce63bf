/*
 * Builds a modal form of two spin boxes seeded from a point's value and opacity; ask creates, runs
 * and reads it in one call and gives nothing when the user cancels.
 */
#include "clut/editor/PointEntryDialog.h"

#include "clut/CLUTCurves.h"
#include "clut/editor/Localized.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

namespace {

// Wider than any stored value; the curve keeps the point between its neighbours anyway.
constexpr double kValueLimit = 1e6;

}  // namespace

PointEntryDialog::PointEntryDialog(QPointF point, const QString& valueUnit, QWidget* parent)
    : QDialog(parent), value_(new QDoubleSpinBox(this)), opacity_(new QDoubleSpinBox(this)) {
    setWindowTitle(localized("Point"));
    value_->setObjectName(QStringLiteral("value"));
    value_->setRange(-kValueLimit, kValueLimit);
    // One decimal: a seed of 12.34 shows and comes back as 12.3, because the spin box rounds to
    // its decimals and clamps to its range.
    value_->setDecimals(1);
    value_->setValue(point.x());
    if (!valueUnit.isEmpty())
        value_->setSuffix(QLatin1Char(' ') + valueUnit);
    opacity_->setObjectName(QStringLiteral("opacity"));
    // Opacity is clamped to 0 through the curves' maximum, shown to three decimals, and the arrows
    // step it by 0.01.
    opacity_->setRange(0, CLUTCurves::kMaximumOpacity);
    opacity_->setDecimals(3);
    opacity_->setSingleStep(0.01);
    opacity_->setValue(point.y());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(localized("Value:"), value_);
    form->addRow(localized("Opacity:"), opacity_);
    form->addRow(buttons);
    // Selected so that typing replaces the value instead of adding to it.
    value_->selectAll();
}

QPointF PointEntryDialog::point() const {
    return {value_->value(), opacity_->value()};
}

std::optional<QPointF> PointEntryDialog::ask(QPointF point, const QString& valueUnit, QWidget* parent) {
    PointEntryDialog dialog(point, valueUnit, parent);
    // Cancel, Escape and closing the window all end exec with Rejected.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.point();
}
