/*
 * Loads shader functions from Qt resource files under a prefix and adds #define lines for function
 * constants just after the source's #version line.
 */
#include "kit/gpu/Library.h"

#include <QFile>

namespace gpu {

Library::Library(QString resourcePrefix) : prefix_(std::move(resourcePrefix)) {}

std::shared_ptr<const Function> Library::newFunctionWithName(const QString& name) const {
    // Same as the overload below with no constants, so the source is returned as read.
    return newFunctionWithName(name, {});
}

std::shared_ptr<const Function>
Library::newFunctionWithName(const QString& name, const std::vector<std::pair<QString, int>>& constants) const {
    QFile file(prefix_ + name + QStringLiteral(".glsl"));
    // A missing or unreadable file gives null.
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray source = file.readAll();
    QByteArray defines;
    for (const auto& [constant, value] : constants)
        defines += "#define " + constant.toLatin1() + ' ' + QByteArray::number(value) + '\n';
    // GLSL wants #version first: the definitions go after its line (or first, without one).
    source.insert(source.startsWith("#version") ? source.indexOf('\n') + 1 : 0, defines);
    return std::make_shared<const Function>(Function{name, source});
}

}  // namespace gpu
