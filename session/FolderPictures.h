#pragma once

#include <string>
#include <vector>

namespace lumora {

// Which folders below the one given are taken too.
struct TFolderWalk {
    bool Subfolders = false;   // the pictures of its subfolders too, at any depth
    std::string LeftOutName{}; // a subfolder of this name is never entered (where copies go); empty for none
};

// The pictures a folder stands for: its files (or links to files) whose extension a reader takes, hidden
// ones aside, sorted by name with letter case ignored; then, when the walk takes subfolders, those of each
// subfolder in the same order, depth first. Hidden subfolders and links to folders are not entered, nor is
// a folder met before. Names keep their bytes. Fails with std::system_error naming a folder that cannot be
// read.
std::vector<std::string> PicturesInFolder(const std::string& folder, const TFolderWalk& walk = {});

} // namespace lumora
