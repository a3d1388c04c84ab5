#pragma once

#include <QString>
#include <memory>
#include <stdexcept>

class QSettings;

namespace lumora {

// The two registry roots the program uses. Each is one INI file: the current user's under the XDG
// config home, the machine's under the first XDG config dir.
enum class TRegistryRoot { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// A registry operation that failed on an open key; the message names the key or the value.
class ERegistryException : public std::runtime_error {
  public:
    explicit ERegistryException(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Registry access over QSettings. Key paths use "\" as separator (a leading one is allowed) and become
// nested groups of the root's file; every value is a string.
class TRegistry {
  public:
    explicit TRegistry(TRegistryRoot root);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // The file that holds the root.
    static QString RootFileName(TRegistryRoot root);

    // Opens the key for reading and writing. Returns false, reporting nothing, when the key is missing
    // and may not be created, or when the root's file cannot be written.
    bool OpenKey(const QString& key, bool canCreate);
    void CloseKey();
    bool KeyIsOpen() const { return FSettings != nullptr; }

    bool ValueExists(const QString& name) const;
    // Raises "Failed to get data for '<name>'" when the value is missing.
    QString ReadString(const QString& name) const;
    // Raises "Failed to set data for '<name>'" when the value does not reach the file.
    void WriteString(const QString& name, const QString& value);

  private:
    TRegistryRoot FRoot;
    std::unique_ptr<QSettings> FSettings;
};

} // namespace lumora
