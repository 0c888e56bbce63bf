#include "kit/gpu/Library.h"

#include <QFile>

namespace gpu {

Library::Library(QString resourcePrefix) : prefix_(std::move(resourcePrefix)) {}

std::shared_ptr<const Function> Library::newFunctionWithName(const QString& name) const {
    QFile file(prefix_ + name + QStringLiteral(".glsl"));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return std::make_shared<const Function>(Function{name, file.readAll()});
}

}  // namespace gpu
