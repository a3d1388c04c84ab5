/*
 * Unlinks a made file on destruction unless it was kept.
 */
#include "pipeline/output/ProvisionalName.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumora {

TProvisionalName::TProvisionalName(int folderFd, std::string name)
    : FFolderFd(folderFd), FName(std::move(name)), FRegistration(folderFd, FName) {}

TProvisionalName::~TProvisionalName() {
    // Runs before FRegistration's destructor, so a name still listed stays covered until unlinked.
    if (FMade) ::unlinkat(FFolderFd, FName.c_str(), 0);
}

} // namespace lumora
