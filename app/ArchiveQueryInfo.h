#pragma once

#include "network/ArchiveQuery.h"

#include <QString>
#include <QTextStream>

// `qxviewer --query`: asks the archive at the address (dicom:// or dicomweb+http(s)://) for
// the studies that match and their series, and prints a line for each study and, indented
// below it, one for each series with the address that retrieves it. 0 when the query was answered (even with no
// match), 1 with the message on `errors` when it was not.
int printArchiveQuery(const QString& url, const StudyQuery& query, QTextStream& out, QTextStream& errors);
