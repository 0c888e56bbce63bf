#pragma once

#include "loading/VolumeLoad.h"
#include "network/ArchiveSettings.h"

#include <QString>

#include <optional>

class QWidget;

// Retrieves and loads the series an archive address names, as `loadArchiveVolume` does,
// while a modal dialog over `parent` counts the images and megabytes that have arrived; its
// Cancel ends the retrieve at once. Nothing when the user cancelled: they know, and the
// document keeps its volume. Shown only once the retrieve has taken a moment, so that a
// quick one does not flash a dialog.
std::optional<VolumeLoad> retrieveWithProgress(const QString& url, const ArchiveSettings& settings,
                                               QWidget* parent);
