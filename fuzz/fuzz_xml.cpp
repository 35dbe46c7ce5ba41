// XML documents: any bytes load, or are refused with the parse error message and leave the grid
// as it was; cells the writer writes, in any of its encodings, load back as the same cells.
#include "fuzz/FuzzCommon.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"

namespace {

using Cells = std::vector<QStringList>;

// The index is three bits of the option byte, so there must be eight entries; repeated UTF-8 fills
// the spare slots. With o = 0x28 the round trip is chosen and (o >> 4) & 7 is 2, "UTF-16".
const char *const kEncodings[] = {"ISO-8859-1", "UTF-8", "UTF-16", "windows-1252", "US-ASCII", "UTF-8", "UTF-8", "UTF-8"};

// Rows outside and columns inside, as in the generated cells, so that == compares the sizes as
// well as the texts.
Cells Contents(TProStringGrid &g)
{
    Cells rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.ColCount(); ++c)
            row << g.Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

// What XML can hold at all: other characters are left out of the file.
QString XmlText(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t ch = s[i].unicode();
        // Both halves of a pair are copied in one go; the extra ++i keeps the low half from being
        // met alone on the next turn and dropped.
        if (QChar::isHighSurrogate(ch) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) {
            out += s[i];
            out += s[++i];
            continue;
        }
        if (QChar::isSurrogate(ch) || ch == 0xFFFE || ch == 0xFFFF || (ch < 0x20 && ch != 9 && ch != 10 && ch != 13))
            continue;
        out += s[i];
    }
    return out;
}

void Plain(TProStringGrid &g)
{
    g.SetFixedRows(0);
    g.SetFixedCols(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    if (Size < 1)
        return 0;
    const FuzzRun run;
    // Bits 16 and 32 have two uses: they are save flags when bytes are loaded, and part of the
    // encoding index in the round trip.
    const uint8_t o = Data[0];
    const bool levelToRow = o & 1, loadFieldDescr = o & 2, quoteEmpty = o & 4, fromCells = o & 8;

    if (!fromCells) {
        TProStringGrid &g = FuzzGrid(0);
        g.SetSaveFixedCells(o & 16);
        g.SetSaveFixedRows(o & 32);
        g.SetQuoteEmptyCells(quoteEmpty);
        g.SetRowCount(3);
        g.SetColCount(3);
        // The marked cell makes a refused load that has already changed the grid show up in the
        // comparison with the snapshot.
        g.SetCells(2, 2, QStringLiteral("kept"));
        const Cells before = Contents(g);
        FuzzWriteFile(QStringLiteral("in.xml"), Data + 1, Size - 1);
        try {
            g.LoadFromXML(FuzzPath(QStringLiteral("in.xml")), levelToRow, loadFieldDescr);
        } catch (const Exception &e) {
            // A refusal with any other message counts as a failure, as does an accepted file that
            // leaves the grid without a cell.
            FUZZ_CHECK(e.Message().startsWith(QStringLiteral("XMLDOM Parsing error ")), e.Message());
            FUZZ_CHECK(Contents(g) == before, FuzzShow(Contents(g)));
            return 0;
        }
        FUZZ_CHECK(g.ColCount() >= 1 && g.RowCount() >= 1, QString());
        return 0;
    }

    Cells cells = FuzzCells(Data + 1, Size - 1, 30, 10);
    TProStringGrid &out = FuzzGrid(1);
    Plain(out);
    out.SetQuoteEmptyCells(quoteEmpty);
    out.SetXMLEncoding(QString::fromLatin1(kEncodings[(o >> 4) & 7]));
    out.SetRowCount(int(cells.size()));
    out.SetColCount(int(cells[0].size()));
    for (size_t r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) {
            // The grid gets the raw text while the expected cell is stripped, so leaving out the
            // forbidden characters is the writer's job and is tested here.
            out.SetCells(c, int(r), cells[r][c]);
            cells[r][c] = XmlText(cells[r][c]);
        }
    out.SaveToXML(FuzzPath(QStringLiteral("out.xml")), QStringLiteral("list"), QStringLiteral("row"), nullptr, true);

    TProStringGrid &in = FuzzGrid(2);
    Plain(in);
    in.SetQuoteEmptyCells(quoteEmpty);
    in.LoadFromXML(FuzzPath(QStringLiteral("out.xml")), false, false);
    // Files of the earlier writer hold "$amp;" for "&": such a text reads as that.
    for (QStringList &row : cells)
        for (QString &s : row)
            s.replace(QStringLiteral("$amp;"), QStringLiteral("&"));
    const Cells read = Contents(in);
    FUZZ_CHECK(read == cells, QStringLiteral("written:\n%1read:\n%2file:\n%3")
                                  .arg(FuzzShow(cells), FuzzShow(read),
                                       QString::fromLatin1(FuzzReadFile(QStringLiteral("out.xml")).toHex(' '))));
    return 0;
}
