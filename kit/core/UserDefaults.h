#pragma once

#include <QSettings>
#include <QVariant>

namespace kit {

// The user's preferences: an ini file in the XDG configuration directory
// ($XDG_CONFIG_HOME/qxviewer/qxviewer.ini), written as values change.
class UserDefaults {
public:
    static UserDefaults& standard();

    QVariant objectForKey(const QString& key) const { return settings_.value(key); }
    void setObject(const QVariant& value, const QString& key) { settings_.setValue(key, value); }
    void removeObjectForKey(const QString& key) { settings_.remove(key); }
    void synchronize() { settings_.sync(); }

private:
    UserDefaults();
    QSettings settings_;
};

}  // namespace kit
