#pragma once

#include <QString>

#include <memory>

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

private:
    QString prefix_;
};

}  // namespace gpu
