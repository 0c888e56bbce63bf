#pragma once

#include <QByteArrayView>

// How many first bytes canStartDicomFile looks at.
constexpr qsizetype kDicomFileStartBytes = 136;

// Whether a file beginning with these bytes can be DICOM, before the toolkit parses it: the
// toolkit reads anything as elements, and a file of zeros becomes millions of empty elements
// with a warning each (minutes for 64 MB, endless for a sparse 2 GB file). A file with the
// 128-byte preamble and "DICM" must go on with the meta information (group 0002), as the
// standard lays it out. One without them, as older writers made them, must begin with group
// 0002 or with group 0008, in either byte order: every image data set holds the SOP Common
// attributes of group 0008, and nothing sorts before them but the meta information. Its first
// element must go on as one: a standard value representation (explicit syntaxes), or a length
// that is even and short, or undefined (the implicit syntax, little endian only). Files of
// any name are told by this, so two bytes alone would take too many other files for DICOM.
bool canStartDicomFile(QByteArrayView head);
