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

const THeifItem& TileOf(const THeifItems& items, uint32_t id) {
    const auto tile = items.Items.find(id);
    if (tile == items.Items.end()) ThrowDamaged("its grid names a tile that is not in the file");
    return tile->second;
}

// The tiles' common size, once the grid is found to be laid out as a grid must be: as many tiles as places,
// all of one coding and size, covering the picture with no tile wholly outside it.
struct TTileSize {
    uint32_t Width, Height;
};

TTileSize CheckedTileSize(const THeifItems& items, const THeifItem& grid) {
    if (grid.CanvasWidth == 0 || grid.CanvasHeight == 0) ThrowDamaged("its grid has no size");
    if (grid.Sources.size() != uint64_t(grid.GridColumns) * grid.GridRows)
        ThrowDamaged("its grid of " + SizeText(grid.GridColumns, grid.GridRows) + " tiles names " +
                     std::to_string(grid.Sources.size()));
    const THeifItem& first = TileOf(items, grid.Sources.front());
    for (const uint32_t id : grid.Sources) {
        const THeifItem& tile = TileOf(items, id);
        if (tile.Type != first.Type) ThrowDamaged("the tiles of its grid are coded in different formats");
        if (tile.Width != first.Width || tile.Height != first.Height)
            ThrowDamaged("the tiles of its grid differ in size");
    }
    const auto covers = [](uint64_t count, uint64_t side, uint64_t length) {
        return count * side >= length && (count - 1) * side < length;
    };
    if (!covers(grid.GridColumns, first.Width, grid.CanvasWidth) ||
        !covers(grid.GridRows, first.Height, grid.CanvasHeight))
        ThrowDamaged("the " + SizeText(grid.GridColumns, grid.GridRows) + " tiles of its grid, " +
                     SizeText(first.Width, first.Height) + " each, do not make its " +
                     SizeText(grid.CanvasWidth, grid.CanvasHeight) + " picture");
    return {first.Width, first.Height};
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

} // namespace

bool IsGridOfCodedTiles(const THeifItems& items, uint32_t id) {
    const auto grid = items.Items.find(id);
    if (grid == items.Items.end() || grid->second.Type != FourCc("grid") || grid->second.Sources.empty())
        return false;
    return std::all_of(grid->second.Sources.begin(), grid->second.Sources.end(), [&](uint32_t source) {
        const auto tile = items.Items.find(source);
        return tile != items.Items.end() && IsCodedPicture(tile->second);
    });
}

TBitmap32 DecodeHeifGrid(const THeifItems& items, uint32_t gridId) {
    const THeifItem& grid = items.Items.at(gridId);
    const TTileSize tileSize = CheckedTileSize(items, grid);
    const THeifPlacement placement(grid, grid.CanvasWidth, grid.CanvasHeight);
    CheckPictureSize(placement.Width(), placement.Height());
    TBitmap32 picture;
    // Every pixel is written: the tiles cover the grid, and what the grid keeps fills the picture.
    picture.SetSizeForOverwrite(int(placement.Width()), int(placement.Height()));

    const int tileCount = int(grid.Sources.size());
    const auto decodeTiles = [&](TRowBand band) {
        for (int index = band.First; index < band.End; ++index) {
            const THeifImageOwner tile = DecodeTile(items.Items.at(grid.Sources[size_t(index)]), tileSize);
            const int64_t left = int64_t(index % grid.GridColumns) * tileSize.Width;
            const int64_t top = int64_t(index / grid.GridColumns) * tileSize.Height;
            CopyRgbPlanes(RgbPlanesOf(tile.get()), left, top, placement, picture);
        }
    };
    ForEachRowBand(tileCount,
                   RowThreadCount(tileCount, int64_t(grid.CanvasWidth) * int64_t(grid.CanvasHeight)),
                   decodeTiles);
    return picture;
}

} // namespace lumora
