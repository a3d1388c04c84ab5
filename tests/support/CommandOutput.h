#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace lumora::test {

// What a shell command writes to standard output (add "2>&1" to the command for its errors too).
inline std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
        out.append(buffer, got);
    return out;
}

// Whether the program is on the PATH, for tests that use an independent tool as their checker.
inline bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

} // namespace lumora::test
