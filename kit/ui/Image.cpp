/*
 * Looks an image up in the resources' images folder; null when it is missing.
 */
#include "kit/ui/Image.h"

#include <QFileInfo>

namespace kit {

QIcon imageNamed(const QString& name) {
    const QString path = QStringLiteral(":/images/") + name;
    return QFileInfo::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace kit
