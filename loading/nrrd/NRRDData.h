#pragma once

#include "loading/nrrd/NRRDHeader.h"

#include <QString>

#include <optional>

// Reads the voxels that the header describes from dataPath: the whole file, or with attached
// data the header's own file from the data's offset. Inflates gzip, puts big-endian samples
// into the machine's order and checks the size. Returns exactly width x height x depth signed
// 16-bit samples (raw data in the machine's order are mapped, not copied), or null with
// *error naming the file and the reason.
VoxelBuffer readNRRDData(const NRRDHeader& header, const QString& dataPath, QString* error);

// Where the header at headerPath finds its voxels: the data file it names (relative to the
// header's folder), or the header's own file when the data follow it.
QString nrrdDataPath(const NRRDHeader& header, const QString& headerPath);

// The header at headerPath and the voxels of the data file that it names (relative to the
// header's folder) or that follow it; the record's data are set. Empty with *error set when
// either cannot be used.
std::optional<NRRDfmt> loadNRRDVolume(const QString& headerPath, QString* error);
