/*
 * Writes the folder a run starts from and turns a folder's state into a map from relative path to
 * a short description. Two states can then be compared entry by entry with plain string equality.
 * Paths meet in one normal form.
 */
#include "tests/cli/LossMatrixFolder.h"

#include "tests/support/TempFolder.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace lumora::test {

namespace fs = std::filesystem;

TFolderTemplate::TFolderTemplate(std::vector<TFolderFile> files, std::vector<std::string> fifos,
                                 std::vector<TFolderLink> links)
    : FFiles(std::move(files)), FFifos(std::move(fifos)), FLinks(std::move(links)) {}

void TFolderTemplate::WriteInto(const std::string& folder) const {
    // One moment serves all files, so files with equal DaysOld get equal times.
    const auto now = fs::file_time_type::clock::now();
    for (const TFolderFile& file : FFiles) {
        const fs::path path = fs::path(folder) / file.Path;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.Bytes.data()), std::streamsize(file.Bytes.size()));
        // The temporary stream above is closed by now; a later write would set the time anew.
        fs::last_write_time(path, now - std::chrono::days(file.DaysOld));
    }
    // FIFOs and links come after the files because their parent folders are not created for them.
    for (const std::string& fifo : FFifos)
        if (::mkfifo((fs::path(folder) / fifo).c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFO " + fifo);
    for (const TFolderLink& link : FLinks)
        fs::create_symlink(link.Target, fs::path(folder) / link.Path);
}

// Only the wanted path is normalised, so the template's own paths must already be in normal form.
const TFolderFile* TFolderTemplate::Find(const std::string& path) const {
    const std::string wanted = NormalPath(path);
    for (const TFolderFile& file : FFiles)
        if (file.Path == wanted) return &file;
    return nullptr;
}

std::string FileEntry(const std::vector<uint8_t>& bytes) {
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return "file " + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toStdString();
}

TSnapshot SnapshotOf(const std::string& folder) {
    TSnapshot snapshot;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Works on the text of the path alone; resolving it would list a link under its target's
        // name.
        const std::string path = entry.path().lexically_relative(folder).string(); // links not followed
        // Describes the link itself, so a link to a picture, or to nothing, is still recorded as a
        // link.
        const fs::file_status status = entry.symlink_status();
        if (fs::is_directory(status))
            snapshot[path] = "folder";
        else if (fs::is_fifo(status))
            snapshot[path] = "fifo";
        else if (fs::is_symlink(status))
            snapshot[path] = "link " + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            snapshot[path] = FileEntry(ReadAll(entry.path().string()));
        else
            snapshot[path] = "other";
    }
    return snapshot;
}

// Purely textual, so the file need not exist: x/../a.jpg becomes a.jpg.
std::string NormalPath(const std::string& path) {
    return fs::path(path).lexically_normal().string();
}

} // namespace lumora::test
