#pragma once

#include "pipeline/core/Bitmap32.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace lumora::test {

// One picture of six labelled cells, A B C over D E F, and how a camera stores it for each EXIF
// Orientation: the rows of cells as stored, worked out from where the standard puts the stored row 0 and
// column 0 in the picture as seen.
inline const std::vector<std::string> kUpright = {"ABC", "DEF"};
inline const std::map<uint32_t, std::vector<std::string>> kStoredFor = {
    {1, {"ABC", "DEF"}},     {2, {"CBA", "FED"}},     {3, {"FED", "CBA"}},     {4, {"DEF", "ABC"}},
    {5, {"AD", "BE", "CF"}}, {6, {"CF", "BE", "AD"}}, {7, {"FC", "EB", "DA"}}, {8, {"DA", "EB", "FC"}},
};

// The rows of cells drawn with square cells of cellSize pixels, each cell in its own colour.
TBitmap32 CellPicture(const std::vector<std::string>& rows, int cellSize);

// Whether the picture shows the rows of cells at that cell size, judged at the centre of each, each colour
// channel within the tolerance.
testing::AssertionResult ShowsCells(const TBitmap32& picture, const std::vector<std::string>& rows,
                                    int cellSize, int tolerance);

inline testing::AssertionResult ShowsUprightCells(const TBitmap32& picture, int cellSize, int tolerance) {
    return ShowsCells(picture, kUpright, cellSize, tolerance);
}

} // namespace lumora::test
