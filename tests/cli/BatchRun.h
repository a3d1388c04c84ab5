#pragma once

#include "tests/support/TempFolder.h"

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace lumora::test {

struct TRun {
    int ExitCode = -1;
    std::string Out, Err;
};

// Runs the program, a copy of lumora-batch, to its end, in folder when one is given. A run that does not end
// within the time is killed and fails the expectation of any exit status (-1).
inline TRun RunBatchAt(const QString& program, const QStringList& arguments, const std::string& folder = {},
                       int milliseconds = 120000) {
    QProcess process;
    if (!folder.empty()) process.setWorkingDirectory(QString::fromStdString(folder));
    process.start(program, arguments);
    if (!process.waitForFinished(milliseconds)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

// Runs the build's lumora-batch so.
inline TRun RunBatch(const QStringList& arguments, const std::string& folder = {},
                     int milliseconds = 120000) {
    return RunBatchAt(LUMORA_BATCH_EXE, arguments, folder, milliseconds);
}

inline std::string MakePng(const TTempFolder& folder, const std::string& name) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const std::string path = folder / name;
    image.save(QString::fromStdString(path), "png");
    return path;
}

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

inline bool IsJpegFile(const std::string& path) {
    const auto bytes = ReadAll(path);
    return bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
}

// Every regular file under folder (through links to regular files) with its bytes: what a run may not change.
inline std::map<std::string, std::vector<uint8_t>> FilesIn(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadAll(entry.path().string());
    return files;
}

// Sets an environment variable of this process, and so of the programs it starts, while it lives.
class TEnvironmentIn {
  public:
    TEnvironmentIn(const char* name, const std::string& value)
        : FName(name), FOld(qgetenv(name)), FWasSet(qEnvironmentVariableIsSet(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~TEnvironmentIn() {
        if (FWasSet)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }
    TEnvironmentIn(const TEnvironmentIn&) = delete;
    TEnvironmentIn& operator=(const TEnvironmentIn&) = delete;

  private:
    const char* FName;
    QByteArray FOld;
    bool FWasSet;
};

// Points the current user's registry into a folder while it lives.
class TUserRegistryIn : public TEnvironmentIn {
  public:
    explicit TUserRegistryIn(const std::string& folder) : TEnvironmentIn("XDG_CONFIG_HOME", folder) {}
};

} // namespace lumora::test
