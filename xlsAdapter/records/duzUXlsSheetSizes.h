#pragma once
// What a sheet's drawing reads of its worksheet: the sizes of columns and rows, in the units
// anchors keep their absolute rectangles in. The worksheet implements it.
#include <cstdint>

class TSheetSizes
{
public:
    virtual ~TSheetSizes() = default;
    // HiddenIsZero: a hidden column or row counts as zero wide or high.
    virtual int32_t GetColWidth(int32_t aCol, bool HiddenIsZero) const = 0;
    virtual int32_t GetRowHeight(int32_t aRow, bool HiddenIsZero) const = 0;
    // The first row at or after From, before Before, that may differ in height from a row with
    // nothing of its own (the rows before it all have that height); Before when none.
    virtual int32_t NextOwnRow(int32_t From, int32_t Before) const { return From < Before ? From : Before; }
    // The same for columns: the first that may differ in width from a column with nothing of its own.
    virtual int32_t NextOwnCol(int32_t From, int32_t Before) const { return From < Before ? From : Before; }
};
