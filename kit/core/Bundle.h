#pragma once

#include <QString>
#include <QStringList>

namespace kit {

// The application's own resources, looked up by name and extension: first in the
// directory of the executable, then under the install prefix, then among the Qt
// resources compiled into the program (":/name.ext").
class Bundle {
public:
    static const Bundle& mainBundle();

    explicit Bundle(QStringList directories);

    // Empty when the resource does not exist.
    [[nodiscard]] QString urlForResource(const QString& name, const QString& extension) const;

private:
    QStringList directories_;
};

}  // namespace kit
