/*
 * Gives the process one preferences store: an ini file opened on the first call to standard().
 */
#include "kit/core/UserDefaults.h"

namespace kit {

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults;
    return defaults;
}

UserDefaults::UserDefaults()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qxviewer"), QStringLiteral("qxviewer")) {}

}  // namespace kit
