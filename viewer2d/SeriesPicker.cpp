/*
 * Builds and runs the modal dialog in which the user picks one of several stacks. Rows are added
 * in the order of the copied summaries, so a row's index is also its index in stacks_.
 * selectedStack relies on this to map the current row back to its stack, and pickStack wraps
 * construction, exec and that lookup.
 */
#include "viewer2d/SeriesPicker.h"

#include "loading/dicom/QXDicomFile.h"
#include "loading/VolumeSource.h"
#include "viewer2d/SliceThumbnail.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString seriesText(const SeriesSummary& s) {
    // An empty series number shows as a dash.
    const QString number = s.number.isEmpty() ? QStringLiteral("—") : s.number;
    return s.description.isEmpty() ? number : number + QStringLiteral("  ") + s.description;
}

QStringList columns(const SeriesSummary& s) {
    // The first column has no text and carries only the thumbnail; a missing modality reads OT.
    return {QString(),
            readablePersonName(s.patient),
            seriesText(s),
            s.modality.isEmpty() ? QStringLiteral("OT") : s.modality,
            QString::number(s.slices),
            QStringLiteral("%1 x %2").arg(s.width).arg(s.height),
            QStringLiteral("%1 x %2 mm").arg(s.spacingX).arg(s.spacingY)};
}

// "The files hold 2 series in 3 stacks. Which one should open?"
QString question(const std::vector<SeriesSummary>& stacks) {
    // Series are counted by distinct uid: with uids A, A, B the text says 2 series in 3 stacks,
    // and with A, B it says only 2 series.
    QStringList series;
    for (const SeriesSummary& s : stacks)
        if (!series.contains(s.uid))
            series << s.uid;
    const QString held = series.size() == static_cast<qsizetype>(stacks.size())
                             ? QStringLiteral("The files hold %1 series.").arg(series.size())
                             : QStringLiteral("The files hold %1 series in %2 stacks.").arg(series.size()).arg(stacks.size());
    return held + QStringLiteral(" Which one should open?");
}

}  // namespace

SeriesPicker::SeriesPicker(const std::vector<SeriesSummary>& stacks, QWidget* parent)
    : QDialog(parent), stacks_(stacks) {
    setWindowTitle(QStringLiteral("Choose a Series"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(question(stacks_), this));
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    list_->setHeaderLabels({QString(), QStringLiteral("Patient"), QStringLiteral("Series"), QStringLiteral("Modality"),
                            QStringLiteral("Slices"), QStringLiteral("Size"), QStringLiteral("Spacing")});
    QTreeWidgetItem* selected = nullptr;
    for (const SeriesSummary& s : stacks_) {
        auto* item = new QTreeWidgetItem(list_, columns(s));
        // A stack without a middle slice, or whose thumbnail comes back null, gets a row without a
        // picture.
        if (s.middle) {
            const QImage picture = sliceThumbnail(*s.middle, kThumbnailSide);
            if (!picture.isNull()) {
                // The picture keeps its greys in the selected row too.
                QIcon icon;
                icon.addPixmap(QPixmap::fromImage(picture), QIcon::Normal);
                icon.addPixmap(QPixmap::fromImage(picture), QIcon::Selected);
                item->setIcon(0, icon);
            }
        }
        // The one that opens without a choice, else the first.
        if (s.opened || !selected)
            selected = item;
    }
    // selected is the last row marked opened, or the first row when none is.
    list_->setCurrentItem(selected);
    for (int column = 0; column < list_->columnCount(); ++column)
        list_->resizeColumnToContents(column);
    // The list is made at least as wide as its sized columns plus a small margin.
    list_->setMinimumWidth(list_->header()->length() + 24);
    layout->addWidget(list_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click on a row accepts like Open.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    list_->setFocus();
}

std::optional<QString> SeriesPicker::selectedStack() const {
    // With no current item the row is -1, and no stack is returned.
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0 || static_cast<std::size_t>(row) >= stacks_.size())
        return std::nullopt;
    return stacks_[static_cast<std::size_t>(row)].stack;
}

std::optional<QString> SeriesPicker::pickStack(const std::vector<SeriesSummary>& stacks, QWidget* parent) {
    SeriesPicker picker(stacks, parent);
    // Cancel, Escape or closing the dialog all give no stack.
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.selectedStack();
}
