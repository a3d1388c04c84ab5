#pragma once

#include <string>
#include <vector>

namespace lumora {

// Which folders below the one given are taken too.
struct TFolderWalk {
    bool Subfolders = false;   // the pictures of its subfolders too, at any depth
    std::string LeftOutName{}; // a subfolder of this name is never entered (where copies go); empty for none
};

// What a walk of a folder found: the pictures it stands for, and its other files, which no reader takes by
// their extension, so that they can be told as left out. Both in the order of the walk.
struct TFolderFiles {
    std::vector<std::string> Pictures;
    std::vector<std::string> NotPictures;
};

// The files of a folder: those (or links to those) whose extension a reader takes are its pictures, sorted
// by name with letter case ignored; then, when the walk takes subfolders, those of each subfolder in the
// same order, depth first. Hidden files are neither. Hidden subfolders and links to folders are not entered,
// nor is a folder met before. Names keep their bytes. Fails with std::system_error naming a folder that
// cannot be read.
TFolderFiles FilesInFolder(const std::string& folder, const TFolderWalk& walk = {});

// The pictures of FilesInFolder alone.
std::vector<std::string> PicturesInFolder(const std::string& folder, const TFolderWalk& walk = {});

} // namespace lumora
