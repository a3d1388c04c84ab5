#include "pipeline/formats/heif/HeifGridDecoder.h"

#include "pipeline/core/LumoraError.h"
#include "pipeline/core/ParallelRows.h"
#include "pipeline/core/PictureLimits.h"
#include "pipeline/formats/heif/HeifFile.h"
#include "pipeline/formats/heif/HeifPlacement.h"
#include "pipeline/formats/heif/HeifRgbPlanes.h"
#include "pipeline/formats/heif/HeifSingleItemFile.h"

#include <algorithm>
#include <string>

namespace lumora {

namespace {

[[noreturn]] void ThrowDamaged(const std::string& reason) {
    throw ELumoraError("Cannot decode the HEIF/AVIF picture: " + reason);
}

std::string SizeText(uint64_t width, uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool IsCodedPicture(const THeifItem& item) {
    return item.Type == FourCc("hvc1") || item.Type == FourCc("av01");
}

bool HasTransformations(const THeifItem& item) {
    return std::any_of(item.Properties.begin(), item.Properties.end(), [](const THeifProperty& property) {
        return property.Type == FourCc("clap") || property.Type == FourCc("irot") ||
               property.Type == FourCc("imir");
    });
}

const THeifItem& TileOf(const THeifItems& items, uint32_t id) {
    const auto tile = items.Items.find(id);
    if (tile == items.Items.end()) ThrowDamaged("its grid names a tile that is not in the file");
    return tile->second;
}

// The tiles' common size as seen (a tile's own crop or rotation changes it, as libheif takes it), once the
// grid is found to be laid out as a grid must be: as many tiles as places, all of one coding and size,
// covering the picture with no tile wholly outside it.
struct TTileSize {
    uint32_t Width, Height;
    bool operator==(const TTileSize&) const = default;
};

TTileSize SeenSize(const THeifItem& tile) {
    const THeifPlacement placement(tile, tile.Width, tile.Height);
    return {uint32_t(placement.Width()), uint32_t(placement.Height())};
}

TTileSize CheckedTileSize(const THeifItems& items, const THeifItem& grid) {
    if (grid.CanvasWidth == 0 || grid.CanvasHeight == 0) ThrowDamaged("its grid has no size");
    if (grid.Sources.size() != uint64_t(grid.GridColumns) * grid.GridRows)
        ThrowDamaged("its grid of " + SizeText(grid.GridColumns, grid.GridRows) + " tiles names " +
                     std::to_string(grid.Sources.size()));
    const THeifItem& first = TileOf(items, grid.Sources.front());
    const TTileSize size = SeenSize(first);
    for (const uint32_t id : grid.Sources) {
        const THeifItem& tile = TileOf(items, id);
        if (tile.Type != first.Type) ThrowDamaged("the tiles of its grid are coded in different formats");
        if (SeenSize(tile) != size) ThrowDamaged("the tiles of its grid differ in size");
    }
    const auto covers = [](uint64_t count, uint64_t side, uint64_t length) {
        return count * side >= length && (count - 1) * side < length;
    };
    if (!covers(grid.GridColumns, size.Width, grid.CanvasWidth) ||
        !covers(grid.GridRows, size.Height, grid.CanvasHeight))
        ThrowDamaged("the " + SizeText(grid.GridColumns, grid.GridRows) + " tiles of its grid, " +
                     SizeText(size.Width, size.Height) + " each, do not make its " +
                     SizeText(grid.CanvasWidth, grid.CanvasHeight) + " picture");
    return size;
}

// A tile decoded alone by libheif, as libheif decodes the tiles of a grid, checked to be of its size.
THeifImageOwner DecodeTile(const THeifItem& tile, const TTileSize& declared) {
    const std::vector<uint8_t> bytes = SingleItemHeifFile(tile);
    const THeifFile file(bytes);
    THeifImageOwner image = DecodeRgbPlanes(file.PrimaryPicture());
    const int width = Heif().heif_image_get_width(image.get(), heif_channel_R);
    const int height = Heif().heif_image_get_height(image.get(), heif_channel_R);
    if (width != int64_t(declared.Width) || height != int64_t(declared.Height))
        ThrowDamaged("a tile of its grid is coded at " +
                     SizeText(uint32_t(std::max(width, 0)), uint32_t(std::max(height, 0))) + ", not at the " +
                     SizeText(declared.Width, declared.Height) + " its grid declares");
    return image;
}

// Decodes the grid's tiles one after another (on several threads when they are coded pictures) and copies
// each to where the placement of the grid's canvas puts it. A tile that is a grid is decoded so in turn, its
// own placement nested in this one, as libheif pastes it once decoded.
void DecodeTilesInto(const THeifItems& items, const THeifItem& grid, const THeifPlacement& placement,
                     TBitmap32& picture, THeifPlanesUse use) {
    const TTileSize tileSize = CheckedTileSize(items, grid);
    const bool nested = !IsCodedPicture(TileOf(items, grid.Sources.front()));
    const auto decodeTiles = [&](TRowBand band) {
        for (int index = band.First; index < band.End; ++index) {
            const THeifItem& tile = items.Items.at(grid.Sources[size_t(index)]);
            const int64_t left = int64_t(index % grid.GridColumns) * tileSize.Width;
            const int64_t top = int64_t(index / grid.GridColumns) * tileSize.Height;
            if (nested) {
                const THeifPlacement inner(tile, tile.CanvasWidth, tile.CanvasHeight);
                if (inner.Width() != int64_t(tileSize.Width) || inner.Height() != int64_t(tileSize.Height))
                    ThrowDamaged("a grid within its grid makes " +
                                 SizeText(uint64_t(inner.Width()), uint64_t(inner.Height())) + ", not the " +
                                 SizeText(tileSize.Width, tileSize.Height) + " its grid declares");
                DecodeTilesInto(items, tile, placement.Nested(inner, left, top), picture, use);
            } else {
                const THeifImageOwner decoded = DecodeTile(tile, tileSize);
                CopyRgbPlanes(RgbPlanesOf(decoded.get()), left, top, placement, picture, use);
            }
        }
    };
    // The tiles of a nested grid are decoded on several threads in their turn.
    const int tileCount = int(grid.Sources.size());
    const int threads =
        nested ? 1 : RowThreadCount(tileCount, int64_t(grid.CanvasWidth) * int64_t(grid.CanvasHeight));
    ForEachRowBand(tileCount, threads, decodeTiles);
}

// The grid's colours as seen, opaque.
TBitmap32 DecodeGridPicture(const THeifItems& items, const THeifItem& grid) {
    const THeifPlacement placement(grid, grid.CanvasWidth, grid.CanvasHeight);
    CheckPictureSize(placement.Width(), placement.Height());
    TBitmap32 picture;
    // Every pixel is written: the tiles cover the grid, and what the grid keeps fills the picture.
    picture.SetSizeForOverwrite(int(placement.Width()), int(placement.Height()));
    DecodeTilesInto(items, grid, placement, picture, THeifPlanesUse::Colours);
    return picture;
}

} // namespace

bool IsGridOfCodedTiles(const THeifItems& items, uint32_t id) {
    const auto grid = items.Items.find(id);
    if (grid == items.Items.end() || grid->second.Type != FourCc("grid") || grid->second.Sources.empty())
        return false;
    return std::all_of(grid->second.Sources.begin(), grid->second.Sources.end(), [&](uint32_t source) {
        const auto tile = items.Items.find(source);
        return tile != items.Items.end() &&
               (IsCodedPicture(tile->second) || IsGridOfCodedTiles(items, source));
    });
}

bool IsGridAlphaOfGrid(const THeifItems& items, uint32_t alphaId, uint32_t gridId) {
    if (!IsGridOfCodedTiles(items, alphaId) || HasTransformations(items.Items.at(alphaId))) return false;
    const THeifItem& alpha = items.Items.at(alphaId);
    const THeifItem& grid = items.Items.at(gridId);
    return alpha.CanvasWidth == grid.CanvasWidth && alpha.CanvasHeight == grid.CanvasHeight;
}

TBitmap32 DecodeHeifGrid(const THeifItems& items, uint32_t gridId, uint32_t alphaId) {
    const THeifItem& grid = items.Items.at(gridId);
    TBitmap32 picture = DecodeGridPicture(items, grid);
    // libheif joins the alpha to the grid's canvas before cropping, turning and mirroring them together.
    if (alphaId)
        DecodeTilesInto(items, items.Items.at(alphaId),
                        THeifPlacement(grid, grid.CanvasWidth, grid.CanvasHeight), picture,
                        THeifPlanesUse::Alpha);
    return picture;
}

} // namespace lumora
