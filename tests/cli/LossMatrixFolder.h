#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lumora::test {

// One file of the folder that every run of the loss matrix starts from.
struct TFolderFile {
    std::string Path; // relative to the folder
    std::vector<uint8_t> Bytes;
    int DaysOld = 0;      // how long before the run it was last changed
    bool Damaged = false; // a picture that cannot be read whole: it fails, and nothing is written for it
};

// A symbolic link of the folder and what it points to.
struct TFolderLink {
    std::string Path;
    std::string Target;
};

// The contents of a folder, written afresh for each run: files with their ages, FIFOs and links.
class TFolderTemplate {
  public:
    TFolderTemplate(std::vector<TFolderFile> files, std::vector<std::string> fifos = {},
                    std::vector<TFolderLink> links = {});

    void WriteInto(const std::string& folder) const;
    // The file at a relative path (spelt in any way, "./a.jpg" as "a.jpg"), or none.
    const TFolderFile* Find(const std::string& path) const;

  private:
    std::vector<TFolderFile> FFiles;
    std::vector<std::string> FFifos;
    std::vector<TFolderLink> FLinks;
};

// What a folder holds, by relative path: "folder", "fifo", "link " and its target, "other", or "file " and
// the checksum of its bytes. A FIFO is never opened, so taking a snapshot never blocks.
using TSnapshot = std::map<std::string, std::string>;
TSnapshot SnapshotOf(const std::string& folder);
// The entry of a file that holds these bytes.
std::string FileEntry(const std::vector<uint8_t>& bytes);

// A relative path in the form the snapshots use: "./Lumora/a.jpg" becomes "Lumora/a.jpg".
std::string NormalPath(const std::string& path);

} // namespace lumora::test
