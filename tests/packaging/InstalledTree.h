#pragma once

#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QStringList>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace lumora::test {

struct TProgramRun {
    int ExitCode = -1; // -1 also when the program could not start, crashed or did not end
    std::string Out, Err;
};

inline TProgramRun RunProgram(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit;
    return {ended ? process.exitCode() : -1, process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The keys of a desktop entry's main group, values as written (lists keep their semicolons).
inline std::map<std::string, std::string> ReadDesktopEntry(const std::string& path) {
    std::map<std::string, std::string> entry;
    std::ifstream in(path);
    bool inMainGroup = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (const size_t equals = line.find('='); inMainGroup && equals != std::string::npos)
            entry[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return entry;
}

// The build as `cmake --install` lays it out in a fresh prefix, the way a user or a package gets it.
class TInstalledTree : public ::testing::Test {
  protected:
    void SetUp() override {
        const TProgramRun install =
            RunProgram(LUMORA_CMAKE_COMMAND, {"--install", LUMORA_BUILD_DIR, "--prefix", Q(FPrefix.Path())});
        ASSERT_EQ(install.ExitCode, 0) << install.Out << install.Err;
    }

    std::string Path(const std::string& relative) const { return FPrefix / relative; }
    std::string DesktopEntryPath() const { return Path("share/applications/" + FAppId + ".desktop"); }
    std::string MetainfoPath() const { return Path("share/metainfo/" + FAppId + ".metainfo.xml"); }

    const std::string FAppId = "app.lumora.Lumora";

  private:
    TTempFolder FPrefix;
};

} // namespace lumora::test
