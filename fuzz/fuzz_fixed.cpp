// Fixed-width text: any bytes load with any start positions; what the writer writes with the
// widths it chooses loads back as each cell padded to its width (trimmed: the trimmed cell).
#include "fuzz/FuzzCommon.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/input/GridReset.h"
#include "uikit/ProUtil.h"

namespace {

// Grids carry over from one run to the next, so each is cut back to a single cell with no fixed
// rows or columns before it is filled.
void Empty(TProStringGrid &g) { ResetGridTo(g, 1, 1, 0, 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    if (Size < 1)
        return 0;
    const FuzzRun run;
    const uint8_t options = Data[0];
    TProStringGrid &first = FuzzGrid(0);
    Empty(first);
    if (!(options & 1)) {
        // Reading: start positions from the next bytes, then the file.
        const size_t n = std::min<size_t>(Size - 1, 2 + (options >> 1) % 5);
        // The count runs from two to six, or fewer when the input is short: options 0x04 asks for
        // 2 + 2 % 5 = 4.
        std::vector<int32_t> starts;
        for (size_t i = 0; i < n; ++i)
            starts.push_back(int32_t(Data[1 + i]) - 8);
        FuzzWriteFile(QStringLiteral("in.txt"), Data + 1 + n, Size - 1 - n);
        // The trim flag and the last argument share the top bit: 0xA0 trims and passes 5 % 3 - 1 =
        // 1.
        first.LoadFromFixed(FuzzPath(QStringLiteral("in.txt")), starts, options & 0x80, int(options >> 5) % 3 - 1);
    } else {
        const std::vector<QStringList> cells = FuzzCells(Data + 1, Size - 1, 30, 10);
        first.SetRowCount(int(cells.size()));
        first.SetColCount(int(cells[0].size()));
        for (size_t r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells[r].size(); ++c)
                first.SetCells(c, int(r), cells[r][c]);
    }

    std::vector<int32_t> widths;
    first.SaveToFixed(FuzzPath(QStringLiteral("out.txt")), widths);
    FUZZ_CHECK(int(widths.size()) == first.ColCount(), QString());
    // Starts count from 1 and number one more than the columns: widths 3 and 5 give 1, 4, 9, where
    // 9 closes the second column.
    std::vector<int32_t> starts{1};
    for (int32_t w : widths)
        starts.push_back(starts.back() + w);
    const bool trim = options & 2;
    TProStringGrid &second = FuzzGrid(1);
    Empty(second);
    second.LoadFromFixed(FuzzPath(QStringLiteral("out.txt")), starts, trim, -1);
    FUZZ_CHECK(second.RowCount() == first.RowCount(), QString());
    FUZZ_CHECK(second.ColCount() == first.ColCount(), QString());
    for (int r = 0; r < first.RowCount(); ++r)
        for (int c = 0; c < first.ColCount(); ++c) {
            // Padding is measured on the text with its line breaks turned to VT, while the
            // expected text keeps the cell's own breaks. Untrimmed, "ab" in a column of width 5
            // must come back with three spaces after it.
            const QString cell = first.Cells(c, r);
            QString written = cell;
            LineBreaksToVT(written);
            const QString expected = trim ? Trim(cell) : cell + QString(widths[size_t(c)] - written.size(), QChar(' '));
            FUZZ_CHECK(second.Cells(c, r) == expected,
                       QStringLiteral("row %1 col %2:\n%3%4").arg(r).arg(c).arg(FuzzShow({{cell}}), FuzzShow({{second.Cells(c, r)}})));
        }
    return 0;
}
