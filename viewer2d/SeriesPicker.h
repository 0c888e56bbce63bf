#pragma once

#include "loading/series/SeriesSummary.h"

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>

#include <optional>
#include <vector>

// The modal list of the stacks a load's files hold, one row each: a picture of its middle
// slice, patient, series number and description, modality, slices, size and pixel spacing.
// The stack marked opened (the largest) starts selected; Enter, a double click or Open takes
// the selected one, Escape or Cancel none.
class SeriesPicker : public QDialog {
    Q_OBJECT

public:
    // The side of the pictures, in pixels.
    static constexpr int kThumbnailSide = 64;

    explicit SeriesPicker(const std::vector<SeriesSummary>& stacks, QWidget* parent = nullptr);

    // The `stack` of the selected row; none when no row is.
    std::optional<QString> selectedStack() const;
    QTreeWidget* list() const { return list_; }

    // Shows the picker over `parent` and waits: the `stack` to open, or none when the user
    // keeps the current volume.
    static std::optional<QString> pickStack(const std::vector<SeriesSummary>& stacks, QWidget* parent);

private:
    std::vector<SeriesSummary> stacks_;
    QPointer<QTreeWidget> list_;
};
