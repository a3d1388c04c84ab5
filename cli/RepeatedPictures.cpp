#include "cli/RepeatedPictures.h"

#include <map>
#include <sys/stat.h>
#include <utility>

namespace lumora {

void PassOverRepeatedPictures(const std::vector<std::string>& pictures, std::vector<TDestination>& plan) {
    // The device and inode alone: resolving every path as well costs more than the rest of the planning, and
    // a name that is no file fails by itself.
    std::map<std::pair<dev_t, ino_t>, size_t> named;
    for (size_t i = 0; i < pictures.size(); ++i) {
        struct stat file {};
        if (::stat(pictures[i].c_str(), &file) != 0) continue;
        const auto [first, isNew] = named.try_emplace({file.st_dev, file.st_ino}, i);
        if (!isNew)
            plan[i] = {plan[first->second].Path,
                       {},
                       "passed over: this file was named before, as '" + pictures[first->second] + "'"};
    }
}

} // namespace lumora
