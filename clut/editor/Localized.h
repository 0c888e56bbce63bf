#pragma once

#include <QCoreApplication>
#include <QString>

// The editor's user-visible text from the application's string table, keyed by the English
// text, which shows when there is no translation.
inline QString localized(const char* english) {
    return QCoreApplication::translate("Localizable", english);
}

// The localised printf format filled with the arguments.
template <class... Args>
QString localizedFormat(const char* english, Args... args) {
    return QString::asprintf(localized(english).toUtf8().constData(), args...);
}
