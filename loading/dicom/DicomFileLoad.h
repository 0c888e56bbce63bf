#pragma once

#include <QString>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>

// Loads the file at `path` into `file` when it is a regular file that begins as DICOM
// (canStartDicomFile): the toolkit would wait for ever on a pipe and parse a file of zeros
// for minutes. Values longer than `maxReadLength` stay in the file until first used. False
// when the file is not loaded; *unopened then holds the system's reason when the file could
// not even be opened (permission denied, no such file, not a regular file), and stays empty
// when it opened but is no readable DICOM.
bool loadDicomFile(const QString& path, DcmFileFormat& file, Uint32 maxReadLength, QString* unopened = nullptr);
