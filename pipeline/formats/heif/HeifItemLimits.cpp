#include "pipeline/formats/heif/HeifItemLimits.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/PictureLimits.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace lumora {

namespace {

// A phone's picture is a grid of tiles; an overlay of grids nests one level more. libheif spends time and a
// thread on every level, so a chain of thousands of one-tile grids takes minutes.
constexpr int kMaxNesting = 8;
// A 100-megapixel grid of 256 x 256 tiles has 1526 of them.
constexpr uint64_t kMaxCodedImages = 4096;

[[noreturn]] void ThrowRefused(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + reason);
}

// How deep an item's derivations go below it, and how many coded images decoding it decodes.
struct TReach {
    int Nesting = 0;
    uint64_t CodedImages = 1;
};

class TReachOfItems {
  public:
    explicit TReachOfItems(const THeifItems& items) : FItems(items) {}

    // `level` is how deep the item lies below the item the walk began at; each item is walked once.
    TReach Of(uint32_t id, int level) {
        if (const auto known = FKnown.find(id); known != FKnown.end()) return Checked(known->second, level);
        if (level > kMaxNesting) ThrowTooDeep();
        const auto item = FItems.Items.find(id);
        TReach reach;
        if (item != FItems.Items.end() && !item->second.Sources.empty()) {
            reach.CodedImages = 0;
            for (const uint32_t source : item->second.Sources) {
                const TReach below = Of(source, level + 1);
                reach.Nesting = std::max(reach.Nesting, below.Nesting + 1);
                reach.CodedImages = std::min(reach.CodedImages + below.CodedImages, kMaxCodedImages + 1);
            }
        }
        FKnown.emplace(id, reach);
        return Checked(reach, level);
    }

  private:
    static TReach Checked(const TReach& reach, int level) {
        if (level + reach.Nesting > kMaxNesting) ThrowTooDeep();
        if (reach.CodedImages > kMaxCodedImages)
            ThrowRefused("its picture is made of more than " + std::to_string(kMaxCodedImages) +
                         " coded images");
        return reach;
    }
    [[noreturn]] static void ThrowTooDeep() {
        ThrowRefused("its items are derived from one another more than " + std::to_string(kMaxNesting) +
                     " levels deep");
    }

    const THeifItems& FItems;
    std::unordered_map<uint32_t, TReach> FKnown;
};

} // namespace

int CheckHeifItems(const THeifItems& items) {
    for (const auto& [id, item] : items.Items) {
        CheckPictureSize(item.Width, item.Height);
        CheckPictureSize(item.CanvasWidth, item.CanvasHeight);
        CheckPictureSize(item.CodedWidth, item.CodedHeight);
    }
    TReachOfItems reach(items);
    int nesting = 0;
    for (const auto& [id, item] : items.Items)
        nesting = std::max(nesting, reach.Of(id, 0).Nesting);
    return nesting;
}

} // namespace lumora
