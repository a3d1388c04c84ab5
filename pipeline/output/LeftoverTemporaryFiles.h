#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Our temporary files beside their destinations, ".NAME.lumora-XXXXXX", and what a killed run left of them.
// A writer holds an exclusive flock on its file from before the file has a name until it has been renamed
// into place, so a file of ours that nobody holds was left by a run that can no longer finish it.

// A fresh temporary name for a file written in place of name: hidden, recognisable as ours, and cut short
// where needed, so any legal destination can be written.
std::string TemporaryNameFor(const std::string& name);
bool IsTemporaryName(std::string_view name);

// Takes the writer's hold on a file without a name yet: no one else can know of it, so nothing competes.
void HoldNamelessFile(int fd);
// Takes the writer's hold on the file fd that was just created as name in the folder. False when a cleanup
// reached it first: the name is gone or going, and the writer takes another.
bool HoldNamedFile(int fd, int folderFd, const std::string& name);

// Removes the files of ours in the folder that no process holds, once per folder in each process (the
// first write into a folder pays for one look at its names). Any failure simply leaves a file where it is.
void RemoveLeftoverTemporaryFilesOnce(int folderFd);

} // namespace lumora
