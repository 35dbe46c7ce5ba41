#pragma once
// Units shared by the workbook import and export of grids.
#include <cstdint>

namespace ExcelUnits {
// Row heights in twentieths of a point, column widths in 1/256 of a character.
inline constexpr double TwipsPerPixel = 15.0;
inline constexpr double WidthUnitsPerPixel = 256.0 / 7.0;
// The default cell format of a workbook.
inline constexpr int32_t DefaultXF = 15;
} // namespace ExcelUnits
