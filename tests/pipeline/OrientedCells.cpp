/*
 * Turns rows of letters into pictures of flat coloured cells and checks pictures against such
 * rows. Painting and checking share one letter-to-colour table, so a test can write the layout it
 * expects as text.
 */
#include "OrientedCells.h"

#include <cstdlib>

namespace lumora::test {

namespace {

// Colours far apart, so each cell is told apart even after JPEG's rounding.
TColor32 CellColour(char cell) {
    switch (cell) {
    case 'A':
        return Color32(230, 20, 20);
    case 'B':
        return Color32(20, 230, 20);
    case 'C':
        return Color32(20, 20, 230);
    case 'D':
        return Color32(230, 230, 20);
    case 'E':
        return Color32(230, 20, 230);
    default:
        return Color32(20, 230, 230);
    }
}

// Alpha is not compared. The tolerance is inclusive: at 24, a channel of 230 may come back as 206
// but not as 205.
bool Near(TColor32 a, TColor32 b, int tolerance) {
    return std::abs(RedComponent(a) - RedComponent(b)) <= tolerance &&
           std::abs(GreenComponent(a) - GreenComponent(b)) <= tolerance &&
           std::abs(BlueComponent(a) - BlueComponent(b)) <= tolerance;
}

} // namespace

TBitmap32 CellPicture(const std::vector<std::string>& rows, int cellSize) {
    TBitmap32 picture;
    // The first row sets the width, so rows must not be empty and no row may be shorter than the
    // first. "ABC" over "DEF" at cell size 16 gives 48 x 32 pixels.
    picture.SetSize(int(rows[0].size()) * cellSize, int(rows.size()) * cellSize);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, CellColour(rows[size_t(y / cellSize)][size_t(x / cellSize)]));
    return picture;
}

testing::AssertionResult ShowsCells(const TBitmap32& picture, const std::vector<std::string>& rows,
                                    int cellSize, int tolerance) {
    const int columns = int(rows[0].size());
    if (picture.Width() != columns * cellSize || picture.Height() != int(rows.size()) * cellSize)
        return testing::AssertionFailure() << "size " << picture.Width() << " x " << picture.Height();
    for (int row = 0; row < int(rows.size()); ++row)
        for (int column = 0; column < columns; ++column) {
            // The centre is sampled because JPEG blends colours near cell edges. At cell size 16,
            // column 1 is read at x = 24; at cell size 1 the offset is 0, so every pixel is
            // compared.
            const TColor32 seen =
                picture.Pixel(column * cellSize + cellSize / 2, row * cellSize + cellSize / 2);
            const char expected = rows[size_t(row)][size_t(column)];
            if (!Near(seen, CellColour(expected), tolerance))
                return testing::AssertionFailure() << "cell " << expected << " is " << std::hex << seen;
        }
    return testing::AssertionSuccess();
}

} // namespace lumora::test
