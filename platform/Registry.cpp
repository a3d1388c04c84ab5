/*
 * Maps registry-style keys and string values onto groups and entries of one INI file per root.
 * OpenKey creates the QSettings object and enters the key's group, so the value methods take names
 * relative to it; CloseKey writes pending changes and drops the object. Without an open key,
 * ValueExists is false, and ReadString and WriteString throw.
 */
#include "platform/Registry.h"

#include <QSettings>
#include <QStandardPaths>

namespace lumora {

namespace {

QString KeyToGroup(const QString& key) {
    // Skipping empty parts drops leading, trailing and doubled separators, so \Software\App
    // becomes Software/App.
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'/');
}

QString FirstConfigDir() {
    // QStandardPaths lists the config home first, then the XDG config dirs.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        if (dir != home) return dir;
    return QStringLiteral("/etc/xdg");
}

} // namespace

TRegistry::TRegistry(TRegistryRoot root) : FRoot(root) {}

TRegistry::~TRegistry() = default;

QString TRegistry::RootFileName(TRegistryRoot root) {
    if (root == TRegistryRoot::HKEY_CURRENT_USER)
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/lumora/HKEY_CURRENT_USER.ini");
    return FirstConfigDir() + QStringLiteral("/lumora/HKEY_LOCAL_MACHINE.ini");
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
    // The previous key is closed even when the new one then fails to open.
    CloseKey();
    const QString group = KeyToGroup(key);
    auto settings = std::make_unique<QSettings>(RootFileName(FRoot), QSettings::IniFormat);
    settings->beginGroup(group);
    // A key counts as existing only when it holds a value or a subkey. A key opened through
    // canCreate is not written here; it appears in the file with its first value.
    const bool exists = !settings->childKeys().isEmpty() || !settings->childGroups().isEmpty();
    // Full access: a key that cannot be written is not opened, like a key that may not be created.
    if ((!exists && !canCreate) || !settings->isWritable()) return false;
    FSettings = std::move(settings);
    return true;
}

void TRegistry::CloseKey() {
    if (FSettings) FSettings->sync();
    FSettings.reset();
}

bool TRegistry::ValueExists(const QString& name) const {
    return FSettings && FSettings->contains(name);
}

QString TRegistry::ReadString(const QString& name) const {
    if (!ValueExists(name)) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    return FSettings->value(name).toString();
}

void TRegistry::WriteString(const QString& name, const QString& value) {
    if (!FSettings) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
    FSettings->setValue(name, value);
    // setValue may only change memory, so the sync is what brings a write error into status().
    FSettings->sync();
    if (FSettings->status() != QSettings::NoError)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

} // namespace lumora
