#pragma once

#include <QIcon>

namespace kit {

// An image of the application's resources by file name ("mode1.png"); a null icon when
// there is none.
QIcon imageNamed(const QString& name);

}  // namespace kit
