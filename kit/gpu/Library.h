#pragma once

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace gpu {

// One shader function: its name and GLSL source.
struct Function {
    QString name;
    QByteArray source;
};

// The shader functions compiled into the program as Qt resources, one file per function
// (":/shaders/NAME.glsl"). Tests and the program find them without any path.
class Library {
public:
    explicit Library(QString resourcePrefix = QStringLiteral(":/shaders/"));
    // Null when the library has no function of that name.
    [[nodiscard]] std::shared_ptr<const Function> newFunctionWithName(const QString& name) const;
    // The same with function constants, as the platform's constant values specialise a
    // function: each becomes a `#define NAME VALUE` line after the source's `#version` line,
    // so that the compiler drops the code a constant turns off.
    [[nodiscard]] std::shared_ptr<const Function>
    newFunctionWithName(const QString& name, const std::vector<std::pair<QString, int>>& constants) const;

private:
    QString prefix_;
};

}  // namespace gpu
