// Delimited text: any bytes load or are refused as empty; what the writer writes, with any of
// its options, loads back as the same cells.
#include "fuzz/FuzzCommon.h"
#include "grid/interaction/input/GridReset.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"

namespace {

using Cells = std::vector<QStringList>;

const QChar kDelimiters[] = {QChar(0), QChar(','), QChar(';'), QChar(9), QChar(' '), QChar('|'), QChar('-'), QChar('#')};

// One byte selects all options: 0x4A (64 + 8 + 2) gives delimiter index 2, the semicolon, with
// java and fromCells set and both quote options off. Bit 0x80 is ignored.
struct Options
{
    QChar delimiter;
    bool java, quoteEmpty, alwaysQuotes, fromCells;
    explicit Options(uint8_t b)
        : delimiter(kDelimiters[b & 7]), java(b & 8), quoteEmpty(b & 16), alwaysQuotes(b & 32), fromCells(b & 64)
    {
    }
    void Apply(TProStringGrid &g) const
    {
        g.SetDelimiter(delimiter);
        g.SetJavaCSV(java);
        g.SetQuoteEmptyCells(quoteEmpty);
        g.SetAlwaysQuotes(alwaysQuotes);
    }
};

void Empty(TProStringGrid &g) { ResetGridTo(g, 1, 1, 0, 0); }

// Columns the grid lacks read as empty text, so a reloaded grid that is narrower still matches if
// the lost columns were empty. Rows are not padded: a differing row count makes the results
// unequal.
Cells Contents(TProStringGrid &g, int cols)
{
    Cells rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << (c < g.ColCount() ? g.Cells(c, r) : QString());
        rows.push_back(row);
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const FuzzRun run;
    if (Size < 1)
        return 0;
    const Options o(Data[0]);
    TProStringGrid &first = FuzzGrid(0);
    Empty(first);
    o.Apply(first);
    if (o.fromCells) {
        const Cells cells = FuzzCells(Data + 1, Size - 1, 40, 12);
        first.SetRowCount(int(cells.size()));
        // The first row gives the width for all, since FuzzCells returns at least one row and pads
        // each to the widest.
        first.SetColCount(int(cells[0].size()));
        for (size_t r = 0; r < cells.size(); ++r)
            for (int c = 0; c < cells[r].size(); ++c)
                first.SetCells(c, int(r), cells[r][c]);
    } else {
        FuzzWriteFile(QStringLiteral("in.csv"), Data + 1, Size - 1);
        try {
            first.LoadFromCSV(FuzzPath(QStringLiteral("in.csv")), -1);
        } catch (const Exception &e) {
            // Only this refusal ends the run quietly; an Exception with another message is a
            // finding.
            FUZZ_CHECK(e.Message() == QStringLiteral("File is empty"), e.Message());
            return 0;
        }
        FUZZ_CHECK(first.Delimiter() == o.delimiter, QString());
    }

    // Taken from the grid after loading, so malformed input is judged by the cells it produced,
    // not by its bytes.
    const Cells written = Contents(first, first.ColCount());
    first.SaveToCSV(FuzzPath(QStringLiteral("out.csv")), false);
    TProStringGrid &second = FuzzGrid(1);
    Empty(second);
    o.Apply(second);
    // Outside any try: a written file that is refused, even as empty, ends the run as a failure.
    second.LoadFromCSV(FuzzPath(QStringLiteral("out.csv")), -1);
    const Cells read = Contents(second, first.ColCount());
    // Contents reads no further than the first grid's width, so extra columns would otherwise go
    // unnoticed.
    FUZZ_CHECK(second.ColCount() <= first.ColCount(), QString());
    FUZZ_CHECK(read == written, QStringLiteral("written:\n%1read:\n%2file:\n%3")
                                    .arg(FuzzShow(written), FuzzShow(read), QString::fromLatin1(FuzzReadFile(QStringLiteral("out.csv")).toHex(' '))));
    return 0;
}
