// The grid's own cell file (file and stream form), the ASCII table and reading a cell as a number.
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridText.h"
#include "uikit/ProUtil.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"

#include <QElapsedTimer>
#include <algorithm>
#include <charconv>

namespace
{
// Writes a grid to its own line-based text form and reads it back, lays it out as an aligned
// plain-text table, and turns one cell's text into a double. The own form is a "columns,rows"
// header, then "cw index,width" lines, then "column,row,text" lines, taken apart by the small
// parsers below. The file form keeps the grid's own cell indexes, while the stream form counts
// cells from the first saved one. The loaders handle the header before the width and cell lines,
// whose indexes are range-checked against the grid.
const QString kCorruptFile = QStringLiteral("File contains no data or corrupt file ");

// "c,r" of a header: both numbers, or false.
bool ParsePair(QStringView line, int &a, int &b)
{
    // Only the first comma splits, so "3,4,5" leaves "4,5" for the second number and is refused.
    // Both outputs are overwritten even on failure, so the result must be checked before they are
    // used.
    const qsizetype comma = line.indexOf(QChar(','));
    if (comma < 0)
        return false;
    bool ok1 = false, ok2 = false;
    a = line.left(comma).trimmed().toInt(&ok1);
    b = line.mid(comma + 1).trimmed().toInt(&ok2);
    return ok1 && ok2;
}

// A width line "cw i,w": its index and width, or false.
bool ParseWidthLine(QStringView line, int &index, int &width)
{
    if (line.size() < 4)
        return false;
    // Skips "cw " with its blank: "cw 4,120" leaves "4,120", which gives index 4 and width 120.
    const QStringView rest = line.mid(3);
    const qsizetype comma = rest.indexOf(QChar(','));
    if (comma < 0)
        return false;
    bool ok1 = false, ok2 = false;
    index = rest.left(comma).trimmed().toInt(&ok1);
    width = rest.mid(comma + 1).trimmed().toInt(&ok2);
    return ok1 && ok2;
}

// A cell line "c,r,text": false when the line has no column or row number.
bool ParseCellLine(QStringView line, int &col, int &row, QStringView &text)
{
    const qsizetype c1 = line.indexOf(QChar(','));
    if (c1 <= 0)
        return false;
    const qsizetype c2 = line.indexOf(QChar(','), c1 + 1);
    // Covers a missing second comma (-1) as well as an empty row number, as in "2,,x".
    if (c2 <= c1 + 1)
        return false;
    bool ok1 = false, ok2 = false;
    col = line.left(c1).toInt(&ok1);
    row = line.mid(c1 + 1, c2 - c1 - 1).toInt(&ok2);
    if (!ok1 || !ok2)
        return false;
    // Everything after the second comma is text, further commas included: "2,5,a,b" gives column
    // 2, row 5 and "a,b". The result is a view into the caller's line and is valid only as long as
    // that text lives.
    text = line.mid(c2 + 1);
    return true;
}

// A cell line starts with its column number, so these two letters are enough to tell the kinds
// apart.
bool IsWidthLine(QStringView line) { return line.startsWith(QLatin1String("cw")); }

// Keeps the window answering during a long load without paying for it on every line.
class TMessagePump
{
public:
    TMessagePump() { timer_.start(); }
    void Poll()
    {
        if (timer_.elapsed() < 10)
            return;
        if (Application)
            Application->ProcessMessages();
        // Restarted after the messages are handled, so the time they took does not count towards
        // the next 10 ms.
        timer_.restart();
    }

private:
    QElapsedTimer timer_;
};

// The lines of a cell's text: CR LF, CR or LF end a line.
QStringList CellLines(const QString &s)
{
    QStringList out;
    for (const TLineSpan &l : SplitLines(s))
        out << s.mid(l.start, l.length);
    // At least one line is returned, which lets WriteASCII take l[0] without a check.
    if (out.isEmpty())
        out << QString();
    return out;
}

// Aligned inside width w, followed by the blanks that make the field w + 1 wide.
QString AsciiField(QString s, int w, TAlignment HA)
{
    if (HA == taRightJustify) {
        if (s.size() < w)
            s = QString(w - s.size(), QChar(' ')) + s;
    } else if (HA == taCenter) {
        // Blanks go on in pairs, so the text can end one past w: "ab" in width 5 grows to 4, then
        // 6. That already is w + 1, and the padding below then adds nothing; "abc" stops at 5 and
        // gets its one blank there.
        while (s.size() < w)
            s = QChar(' ') + s + QChar(' ');
    }
    if (s.size() <= w)
        s += QString(w - s.size() + 1, QChar(' '));
    return s;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// File form

void TProStringGrid::SaveToFile(const QString &FileName, bool Unicode)
{
    const int hidden = FSaveHiddenCells ? FNumHidden : 0;
    // With hidden columns saved, the range is longer by their number, and the header count and the
    // width lines have to grow by the same amount.
    const int startCol = SaveStartCol(), endCol = SaveEndCol() + hidden;
    TStringList lines;
    lines.Add(QString::number(SaveColCount() + hidden) + QChar(',') + QString::number(SaveRowCount()));
    for (int i = startCol; i <= endCol; ++i)
        lines.Add(QStringLiteral("cw ") + QString::number(i) + QChar(',') +
                  QString::number(hidden ? GetAllColWidths(i) : ColWidths(i)));

    TProgressReporter progress(this, OnFileProgress);
    ExportNotification(esExportStart, SaveStartRow());
    for (int r = SaveStartRow(); r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        for (int c = startCol; c <= endCol; ++c) {
            QString s;
            SaveCell(c, r, s);
            // Line breaks are encoded because a raw one would end the line and split the cell in
            // two when loading.
            if (!s.isEmpty())
                lines.Add(QString::number(c) + QChar(',') + QString::number(r) + QChar(',') + EncodeCellLineBreaks(s));
        }
        // The total is kept at 1 or more, so a grid with a single saved row does not report
        // against zero.
        progress.Report(r, std::max(1, SaveRowCount() - 1));
    }
    ExportNotification(esExportDone, -1);
    lines.SaveToFile(FileName, Unicode ? TEncoding::Unicode() : nullptr);
}

void TProStringGrid::LoadFromFile(const QString &FileName)
{
    QString text;
    {
        // The inner block ends the stream's life once the text is read, so the file is not held
        // open while the cells load.
        TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
        text = ReadStreamText(&file);
    }
    const std::vector<TLineSpan> lines = SplitLines(text);
    auto lineAt = [&text, &lines](size_t i) { return QStringView(text).mid(lines[i].start, lines[i].length); };

    // Fixed columns and rows that are not part of the saved form are missing from the header's
    // counts, so they are added back when the grid is sized.
    const int A = (FSaveFixedCells || FSaveFixedCols) ? 0 : FixedCols();
    const int B = (FSaveFixedCells || FSaveFixedRows) ? 0 : FixedRows();
    int cols = 0, rows = 0;
    if (lines.empty() || lineAt(0).isEmpty() || !ParsePair(lineAt(0), cols, rows))
        throw EProGridError(kCorruptFile + FileName);
    // Checked before the grid grows to the stated size: every column has its width line, and empty
    // rows have no line, but a header claiming millions of rows for a handful of lines is not a
    // grid file.
    const int64_t rowLimit = 65536 + 1024 * int64_t(lines.size());
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // number. One line is taken off for the header. With 10 lines the row limit is 65536 + 10240 =
    // 75776.
    if (cols < 0 || rows < 0 || A + cols <= 0 || B + rows <= 0 || size_t(cols) > lines.size() - 1 || rows > rowLimit)
        throw EProGridError(kCorruptFile + FileName);

    TGridUpdateLock update(this);
    SetColCount(A + cols);
    SetRowCount(B + rows);
    FMaxRowCount = RowCount();

    TProgressReporter progress(this, OnFileProgress);
    TMessagePump pump;
    QString decoded;
    for (size_t i = 1; i < lines.size(); ++i) {
        const QStringView line = lineAt(i);
        int c = 0, r = 0;
        if (IsWidthLine(line)) {
            if (ParseWidthLine(line, c, r) && c >= 0 && c < ColCount())
                SetColWidths(c, r);
        } else {
            QStringView cellText;
            // A line that does not parse or points outside the grid is skipped and the load goes
            // on, unlike in LoadFromStream, where an unparsable line ends the reading.
            if (ParseCellLine(line, c, r, cellText) && c >= 0 && r >= 0 && c < ColCount() && r < RowCount()) {
                DecodeCellLineBreaks(cellText.toString(), FMultilinecells, decoded);
                LoadCell(c, r, decoded);
                progress.Report(r, RowCount() - 1);
            }
        }
        pump.Poll();
    }
    update.Release();
    CellsChanged(TRect(0, 0, ColCount(), RowCount()));
}

// ---------------------------------------------------------------------------------------------
// Stream form

void TProStringGrid::SaveToStream(TStream *Stream)
{
    QString text;
    auto addLine = [&text](const QString &line) {
        text += line;
        text += QLatin1String("\r\n");
    };
    addLine(QString::number(SaveColCount()) + QChar(',') + QString::number(SaveRowCount()));
    // Width lines cover every column with its unshifted index, whereas the cell lines below are
    // relative to the first saved column and row.
    for (int i = 0; i < ColCount(); ++i)
        addLine(QStringLiteral("cw ") + QString::number(i) + QChar(',') + QString::number(ColWidths(i)));
    const int startCol = SaveStartCol(), startRow = SaveStartRow();
    ExportNotification(esExportStart, startRow);
    for (int r = startRow; r <= SaveEndRow(); ++r) {
        ExportNotification(esExportNextRow, r);
        for (int c = startCol; c <= SaveEndCol(); ++c) {
            QString s;
            SaveCell(c, r, s);
            if (!s.isEmpty())
                addLine(QString::number(c - startCol) + QChar(',') + QString::number(r - startRow) + QChar(',') +
                        EncodeCellLineBreaks(s));
        }
    }
    ExportNotification(esExportDone, -1);
    // UTF-16 code units, little-endian, whatever the machine.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = char(u & 0xFF);
        bytes[2 * i + 1] = char(u >> 8);
    }
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TProStringGrid::LoadFromStream(TStream *Stream)
{
    const int64_t start = Stream->Position();
    const int64_t size = std::max<int64_t>(Stream->Size() - start, 0);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    // Read may deliver fewer bytes than asked for, so the buffer is cut to what arrived. An odd
    // last byte makes no code unit and is left out of the text.
    bytes.resize(qsizetype(Stream->Read(bytes.data(), bytes.size())));
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(char16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8)));

    // Reads the line at unit pos: up to a CR, which is dropped with the unit after it.
    qsizetype pos = 0;
    auto readLine = [&](QStringView &line) {
        const qsizetype cr = text.indexOf(QChar(13), pos);
        const qsizetype end = cr < 0 ? units : cr;
        line = QStringView(text).mid(pos, end - pos);
        // Moves past CR and LF together: for "3,2" with its line end, the CR is at 3 and the next
        // line starts at 5. The limit matters when a CR is the very last unit.
        pos = cr < 0 ? units : std::min(units, cr + 2);
    };
    // Turns an index in code units into a stream position, two bytes per unit from where reading
    // began.
    auto stopAt = [&](qsizetype at) { Stream->SetPosition(start + 2 * int64_t(at)); };

    if (units == 0)
        return;
    TGridUpdateLock update(this);
    QStringView line;
    readLine(line);
    // An empty first line leaves the grid at its present size, and the lines after it are still
    // read.
    if (!line.isEmpty()) {
        int cols = 0, rows = 0;
        if (!ParsePair(line, cols, rows) || cols < 0 || rows < 0) {
            update.Release();
            // Without a valid header nothing is loaded and the stream goes back to where it stood
            // on entry.
            stopAt(0);
            return;
        }
        // The stream holds a width line of at least eight code units for every column; empty rows
        // have no line, but not millions of them for a handful of lines.
        const int64_t rowLimit = 65536 + 1024 * int64_t(text.count(QChar(13)) + 1);
        // The shortest width line, such as "cw 0,5" with CR LF, has eight units. The product is
        // taken in 64 bits so that a large column count cannot overflow it.
        if (int64_t(cols) * 8 > units || rows > rowLimit)
            throw EProGridError(kCorruptFile);
        SetColCount(cols + SaveStartCol());
        SetRowCount(rows + SaveStartRow());
        FMaxRowCount = RowCount();
    }
    const int startCol = SaveStartCol(), startRow = SaveStartRow();
    QString decoded;
    bool stopped = false;
    while (pos < units) {
        const qsizetype lineStart = pos;
        readLine(line);
        int c = 0, r = 0;
        if (IsWidthLine(line)) {
            if (ParseWidthLine(line, c, r) && c >= 0 && c < ColCount())
                SetColWidths(c, r);
            continue;
        }
        QStringView cellText;
        if (!ParseCellLine(line, c, r, cellText)) {
            // The first line that is neither width nor cell, an empty one included, ends the
            // grid's data. The stream is left at the start of that line, so whatever follows the
            // grid can be read from there.
            stopAt(lineStart);
            stopped = true;
            break;
        }
        // Undoes the subtraction in SaveToStream: with one unsaved fixed column, a stored column 0
        // goes to column 1.
        c += startCol;
        r += startRow;
        if (c >= 0 && r >= 0 && c < ColCount() && r < RowCount()) {
            DecodeCellLineBreaks(cellText.toString(), FMultilinecells, decoded);
            LoadCell(c, r, decoded);
        }
    }
    if (!stopped)
        Stream->SetPosition(start + bytes.size());
    update.Release();
    CellsChanged(TRect(0, 0, ColCount(), RowCount()));
}

// ---------------------------------------------------------------------------------------------
// ASCII table

void TProStringGrid::SaveToASCII(const QString &FileName, bool Unicode) { WriteASCII(FileName, false, Unicode); }

void TProStringGrid::AppendToASCII(const QString &FileName, bool Unicode) { WriteASCII(FileName, true, Unicode); }

// Works in two passes, first measuring the longest line in each column, then building the padded
// rows, since no row can be laid out before all widths are known. Every cell therefore passes
// through SaveCell in both. Appending loads the old lines first and writes the whole file again.
void TProStringGrid::WriteASCII(const QString &FileName, bool Append, bool Unicode)
{
    TCursor oldCursor = Screen ? Screen->Cursor() : crDefault;
    if (Screen)
        Screen->SetCursor(crHourGlass);
    TStringList lines;
    TEncoding *encoding = Unicode ? TEncoding::Unicode() : nullptr;
    if (Append && FileExists(FileName))
        lines.LoadFromFile(FileName);

    const int hidden = FSaveHiddenCells ? FNumHidden : 0;
    const int firstCol = (FSaveFixedCells || FSaveFixedCols) ? 0 : FixedCols();
    const int firstRow = (FSaveFixedCells || FSaveFixedRows) ? 0 : FixedRows();
    const int lastCol = ColCount() - 1 + hidden;
    auto cellLines = [&](int d, int r) {
        QString s;
        SaveCell(FSaveHiddenCells ? d : RealColIndex(d), r, s);
        QStringList l = CellLines(s);
        if (!FMultilinecells)
            l = l.mid(0, 1);
        return l;
    };
    auto alignment = [&](int d, int r) {
        TAlignment HA = FDefaultAlignment;
        TVAlignment VA = FVAlignment;
        // With hidden columns saved, d can run past ColCount(); those columns keep the grid's
        // default alignment.
        if (d < ColCount())
            GetCellAlignment(d, r, HA, VA);
        return HA;
    };

    try {
        std::vector<int> widths(size_t(std::max(0, lastCol - firstCol + 1)), 0);
        for (int d = firstCol; d <= lastCol; ++d)
            for (int r = 0; r < RowCount(); ++r)
                for (const QString &l : cellLines(d, r))
                    widths[size_t(d - firstCol)] = std::max(widths[size_t(d - firstCol)], int(l.size()));

        ExportNotification(esExportStart, firstRow);
        for (int r = firstRow; r < RowCount(); ++r) {
            ExportNotification(esExportNextRow, r);
            QString line;
            QStringList more;
            for (int d = firstCol; d <= lastCol; ++d) {
                const int w = widths[size_t(d - firstCol)];
                const TAlignment HA = alignment(d, r);
                const QStringList l = cellLines(d, r);
                const int colStart = int(line.size());
                line += AsciiField(l[0], w, HA);
                for (int k = 1; k < l.size(); ++k) {
                    // k rises by one at a time, so a single new entry is enough. The k-th extra
                    // line of every cell in the row shares more[k - 1].
                    if (more.size() < k)
                        more << QString();
                    QString &cont = more[k - 1];
                    // Fills the gap left by cells with fewer lines: if the first field is 4 wide
                    // and has no second line, the next cell's second line starts after 4 blanks.
                    if (cont.size() < colStart)
                        cont += QString(colStart - cont.size(), QChar(' '));
                    cont += AsciiField(l[k], w, HA);
                }
            }
            lines.Add(line);
            for (const QString &m : more)
                lines.Add(m);
        }
    } catch (...) {
        // A failure part way still sends the done notification and writes the lines gathered so
        // far, before the cursor is restored and the exception passed on.
        ExportNotification(esExportDone, -1);
        lines.SaveToFile(FileName, encoding);
        if (Screen)
            Screen->SetCursor(oldCursor);
        throw;
    }
    ExportNotification(esExportDone, -1);
    try {
        lines.SaveToFile(FileName, encoding);
    } catch (...) {
        if (Screen)
            Screen->SetCursor(oldCursor);
        throw;
    }
    if (Screen)
        Screen->SetCursor(oldCursor);
}

// ---------------------------------------------------------------------------------------------
// Numbers

double TProStringGrid::CellToReal(int ACol, int ARow)
{
    const QString cell = Cells(ACol, ARow);
    if (cell.isEmpty())
        return 0;
    const QByteArray s = NumberTextToDecimal(cell).toLatin1();
    // Locale-free: the text already uses "." for decimals.
    const char *begin = s.constData();
    const char *last = begin + s.size();
    const char *from = begin;
    // std::from_chars accepts a minus sign but no leading plus, so the plus is stepped over here.
    if (from < last && *from == '+')
        ++from;
    double v = 0;
    const std::from_chars_result res = std::from_chars(from, last, v);
    // Stopping before the end is a failure too, so a number followed by other text is refused
    // rather than cut short.
    const bool failed = s.isEmpty() || res.ec != std::errc() || res.ptr != last;
    if (failed) {
        // After a partial parse the position is the first unread character: "12x" stops at offset
        // 2 and reports 3. If no number could be made, it is where parsing began. Positions count
        // in the converted text, not the cell's own.
        const qsizetype at = res.ec == std::errc() ? qsizetype(res.ptr - begin) : qsizetype(from - begin);
        throw EProGridError(QStringLiteral("Error at position: ") + QString::number(at + 1) +
                            QStringLiteral(" in Cell [") + QString::number(ACol) + QStringLiteral(", ") +
                            QString::number(ARow) + QStringLiteral("]."));
    }
    return v;
}
