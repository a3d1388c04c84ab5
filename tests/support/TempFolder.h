/*
 * Gives tests a scratch folder on disk that lives as long as its object, with helpers to write,
 * read back and list files by plain string paths.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lumora::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TTempFolder {
  public:
    TTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern must be a writable string.
        FPath = ::mkdtemp(pattern.data());
    }
    ~TTempFolder() {
        std::error_code ignored;
        // Deleting entries needs write and search rights on the folder, which a test may have
        // taken away.
        std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(FPath, ignored);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path() const { return FPath.string(); }
    std::string operator/(const std::string& name) const { return (FPath / name).string(); }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        const std::string path = *this / name;
        // The temporary stream closes at the end of this statement, so the bytes are readable
        // through the returned path.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

  private:
    std::filesystem::path FPath;
};

inline std::vector<uint8_t> ReadAll(const std::string& path) {
    // A file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the entries of a folder, sorted.
inline std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace lumora::test
