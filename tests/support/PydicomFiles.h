#pragma once

// The path of one of pydicom's test files (the folder is found at configure time).

#include <QString>

inline QString pydicomFile(const char* name) {
    return QStringLiteral(QX_PYDICOM_TEST_FILES "/") + QLatin1String(name);
}
