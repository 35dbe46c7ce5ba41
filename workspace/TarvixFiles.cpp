// Matrix text files: the space- and comma-delimited writers, the batch reader and the File
// menu's open and save commands for text.
#include "framework/controls/Dialogs.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "workspace/MatrixSnapshot.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <sys/stat.h>
#include <vector>

namespace {

const QString kTextFilter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
const QString kUntitled = QStringLiteral("Untitled.txt");
const QString kCountsIncorrect = QStringLiteral("Row and Column counts incorrect.");

// A cell that holds a blank, a comma, a quote or a line break (a species name such as
// "Quercus robur") is quoted, so that every reader of these files takes it as one cell.
QByteArray GridText(const TStringGrid *Grid, char Separator)
{
    QString lines;
    for (int r = 0; r < Grid->RowCount(); ++r) {
        for (int c = 0; c < Grid->ColCount(); ++c) {
            if (c > 0)
                lines += QLatin1Char(Separator);
            lines += EncodeTextCell(Grid->Cells(c, r), c == Grid->ColCount() - 1);
        }
        lines += QStringLiteral("\r\n");
    }
    return TEncoding::EncodeFileText(lines);
}

// The file is replaced only once all of it is on disk: a failed write leaves the old one.
bool WriteGridText(TStringGrid *Grid, const QString &F_Name, char Separator)
{
    const QString reason = WriteFileWhole(F_Name, GridText(Grid, Separator));
    // A file changed since it was opened is asked about by the window, not told as a failure.
    if (!reason.isEmpty() && !SaveFoundChanged())
        ShowWriteFailure(QStringLiteral("Error writing file."), F_Name, reason);
    return reason.isEmpty();
}

// The file's lines: CR LF, LF or CR ends a line; a last line without a line end counts too.
QStringList MatrixTextLines(const QString &Text)
{
    TStringList lines;
    lines.SetText(Text);
    QStringList r;
    r.reserve(lines.Count());
    for (int i = 0; i < lines.Count(); ++i)
        r << lines.Strings(i);
    return r;
}

// What a reader met in a file beyond its cells, for the message after the open. Cells[r] is the
// number of cells row r had in the file, its title included; BlankCells[r] the empty cells that
// blanks in a row made there.
struct TTextShape
{
    std::vector<int> Cells;
    std::vector<int> BlankCells;
};

constexpr QChar DQ = QChar('"');

// Where the quoted part of a cell that opens with a double quote at I ends (just past its closing
// quote), or -1 when the quote is never closed.
qsizetype AfterQuoted(QStringView Line, qsizetype I)
{
    const int32_t q = FindClosingQuote(DQ, Line.mid(I + 1));
    return q <= 0 ? -1 : I + 1 + q;
}

// Whether Ch stands in the line outside its quoted cells; a quote opens a cell at the line's start
// or after one of Separators.
bool OutsideQuotes(QStringView Line, QChar Ch, QStringView Separators)
{
    const qsizetype n = Line.size();
    qsizetype i = 0;
    while (i < n) {
        if (Line[i] == DQ && (i = AfterQuoted(Line, i)) < 0)
            return false;
        for (; i < n && !Separators.contains(Line[i]); ++i)
            if (Line[i] == Ch)
                return true;
        if (i < n && Line[i] == Ch)
            return true;
        ++i;
    }
    return false;
}

// A spreadsheet's "Unicode text" holds a tab between every two cells of every line, and its CSV
// in a language that writes decimal commas ("2,5") a semicolon. Neither reader separates cells by
// these, so such a file would open as whole lines in one cell, or cut at the blanks inside its
// names or at its decimal commas. (The writers quote a cell that holds a tab or a semicolon.)
bool SeparatedBy(const QStringList &Lines, QChar Separator, QStringView Separators)
{
    bool any = false;
    for (const QString &line : Lines) {
        if (line.isEmpty())
            continue;
        if (!OutsideQuotes(line, Separator, Separators))
            return false;
        any = true;
    }
    return any;
}

// The empty cells that blanks made in one line: between two separators of which one is a blank,
// or between the line's start and a blank. Two commas enclose an empty cell on purpose (a value
// left out); a run of blanks is what lines up columns by hand or in another program's print-out,
// and each blank after the first then makes a cell. A quoted cell is text, whatever it holds; a
// single separator that ends the line is not counted (the readers' documented rule).
int BlankMadeCells(QStringView Line, QStringView Separators)
{
    constexpr QChar Blank = QChar(' ');
    int made = 0;
    QChar before = QChar(0);  // the separator that opened the current cell; none at the start
    const qsizetype n = Line.size();
    qsizetype i = 0;
    while (i < n) {
        if (Line[i] == DQ) {
            if ((i = AfterQuoted(Line, i)) < 0)
                break;
            while (i < n && !Separators.contains(Line[i]))
                ++i;
        } else if (Separators.contains(Line[i])) {
            if (Line[i] == Blank || before == Blank)
                ++made;
        } else {
            while (i < n && !Separators.contains(Line[i]))
                ++i;
        }
        if (i >= n)
            break;
        before = Line[i++];
    }
    return made;
}

std::vector<int> BlankMadeCells(const QStringList &Lines, QStringView Separators)
{
    std::vector<int> r;
    r.reserve(static_cast<size_t>(Lines.size()));
    for (const QString &line : Lines)
        r.push_back(BlankMadeCells(line, Separators));
    return r;
}

// A row's title as a message names it: cut to what a message box shows; an untitled row by its
// number.
QString RowName(int Row, const std::function<QString(int)> &Title)
{
    constexpr int kTitleShown = 40;
    QString title = Title(Row);
    if (title.isEmpty())
        return QString::number(Row);
    if (title.size() > kTitleShown)
        title = title.left(title[kTitleShown - 1].isHighSurrogate() ? kTitleShown - 1 : kTitleShown) + QChar(0x2026);
    return title;
}

// A title row one or more cells narrower than every other row: each title stands over a column
// before its own and the last columns have none. One cell short is a title row without its corner
// cell (R's write.table writes such files). The matrix loads as it is; the text says so.
QString TitleRowShortText(const std::vector<int> &Cells)
{
    if (Cells.size() < 2 || Cells[0] < 1)
        return QString();
    const int titleCells = Cells[0], rowCells = Cells[1];
    if (rowCells <= titleCells || !std::all_of(Cells.begin() + 1, Cells.end(), [rowCells](int n) { return n == rowCells; }))
        return QString();
    const QString counts =
        QStringLiteral("the first line has %1 and the others %2: ")
            .arg(titleCells == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(titleCells), QString::number(rowCells));
    const int missing = rowCells - titleCells;
    if (missing == 1)
        return counts + QStringLiteral("the title row needs a corner cell before its titles.");
    return counts + QStringLiteral("the titles fill the first %1 columns and the last %2 sites open without a title; "
                                   "the title row needs a corner cell and a title for each site.")
                        .arg(titleCells)
                        .arg(missing);
}

// Rows with fewer cells than the title row load as they are, and the analyses read their missing
// cells as absences; rows with more load their extra values as sites without a title, which the
// analyses count. The text names the first of each kind, with its count of values, and how many
// there are.
QString RowLengthsText(const std::vector<int> &Cells, const std::function<QString(int)> &Title)
{
    if (Cells.empty())
        return QString();
    const int titleCells = Cells[0];
    QStringList parts;
    for (const bool longer : {false, true}) {
        int first = -1, count = 0;
        for (size_t r = 1; r < Cells.size(); ++r)
            if (longer ? Cells[r] > titleCells : Cells[r] < titleCells) {
                if (first < 0)
                    first = static_cast<int>(r);
                ++count;
            }
        if (count == 0)
            continue;
        // Filled in one step: a title holding "%1" stays as it is, the counts go where they belong.
        QString text = QStringLiteral("Row %1 has %2 of %3 values")
                           .arg(RowName(first, Title), QString::number(std::max(Cells[static_cast<size_t>(first)] - 1, 0)),
                                QString::number(titleCells - 1));
        if (longer)
            text += QStringLiteral(": the values beyond the title row open as sites without a title.");
        else
            text += QChar('.');
        if (count > 1)
            text += QStringLiteral(" %1 rows have %2 values than the title row.")
                        .arg(QString::number(count), longer ? QStringLiteral("more") : QStringLiteral("fewer"));
        parts << text;
    }
    return parts.join(QChar(' '));
}

// Blanks in a row make empty cells (the help's rule for two separators in a row); when they line
// up columns the matrix gains empty sites that the analyses count. The text names the first row
// holding them, how many cells they made, and the sites left without a title or a value.
QString BlankCellsText(const std::vector<int> &BlankCells, int EmptySites, const QString &Separator,
                       const std::function<QString(int)> &Title)
{
    int first = -1, rows = 0, cells = 0;
    for (size_t r = 0; r < BlankCells.size(); ++r)
        if (BlankCells[r] > 0) {
            if (first < 0)
                first = static_cast<int>(r);
            ++rows;
            cells += BlankCells[r];
        }
    if (first < 0)
        return QString();
    const int made = BlankCells[static_cast<size_t>(first)];
    QString text = (first == 0 ? QStringLiteral("The title row") : QStringLiteral("Row ") + RowName(first, Title)) +
                   QStringLiteral(" has %1s in a row, which made %2 (two %1s in a row enclose an empty cell).")
                       .arg(Separator, made == 1 ? QStringLiteral("1 empty cell") : QStringLiteral("%1 empty cells").arg(made));
    if (rows > 1)
        text += QStringLiteral(" %1 rows have such runs, %2 empty cells in all.").arg(rows).arg(cells);
    if (EmptySites > 0)
        text += EmptySites == 1 ? QStringLiteral(" 1 site has no title and no value.")
                                : QStringLiteral(" %1 sites have no title and no value.").arg(EmptySites);
    return text;
}

// Columns after the title column with no text in any row.
int EmptySites(TStringGrid *Grid)
{
    int empty = 0;
    for (int c = 1; c < Grid->ColCount(); ++c) {
        bool any = false;
        for (int r = 0; r < Grid->RowCount() && !any; ++r)
            any = !Grid->Cells(c, r).isEmpty();
        empty += any ? 0 : 1;
    }
    return empty;
}

// After a matrix has loaded: one message for all the reader did beyond reading cells, naming File
// (none in batch mode, whose messages name their file themselves) where it speaks of the whole
// file. A plain file opens without a word.
void ReportTextShape(TTarvix *T, const TTextShape &Shape, const QString &Separator,
                     const std::function<QString(int)> &Title, const QString &File = QString())
{
    QStringList parts;
    const QString titleRow = TitleRowShortText(Shape.Cells);
    if (!titleRow.isEmpty())
        parts << (File.isEmpty() ? titleRow : File + QStringLiteral(": ") + titleRow);
    else if (const QString rows = RowLengthsText(Shape.Cells, Title); !rows.isEmpty())
        parts << rows;
    // Blanks in a row are also how the writers leave a cell empty inside a line, so they are
    // named only where they left the rows unequal or made sites with no title and no value.
    const bool blanks = std::any_of(Shape.BlankCells.begin(), Shape.BlankCells.end(), [](int n) { return n > 0; });
    const int emptySites = blanks ? EmptySites(T->MainGrid) : 0;
    if (blanks && (!parts.isEmpty() || emptySites > 0))
        parts << BlankCellsText(Shape.BlankCells, emptySites, Separator, Title);
    if (!parts.isEmpty())
        ShowMessage(parts.join(QChar(' ')));
}

// The refusal of a file whose cells are separated by tabs or semicolons says so.
QString TabsRefusedText()
{
    return kCountsIncorrect + QStringLiteral(" The file holds tabs between its cells: Tarvix reads cells separated by "
                                             "one space or one comma.");
}

QString SemicolonsRefusedText()
{
    return kCountsIncorrect + QStringLiteral(" The file holds semicolons between its cells, as a spreadsheet writes a "
                                             "CSV file where the comma is the decimal sign: Tarvix reads cells "
                                             "separated by one space or one comma, with a point as the decimal sign.");
}

// Counts the cells the grid's reader gives each row while it lives, passing them on to the
// grid's own handler.
class TLoadedCellCounter
{
public:
    explicit TLoadedCellCounter(TProStringGrid *Grid) : grid_(Grid), saved_(Grid->OnLoadCell)
    {
        grid_->OnLoadCell = [this](TObject *Sender, int ACol, int ARow, QString &Value) {
            if (ARow >= 0) {
                if (static_cast<size_t>(ARow) >= cells_.size())
                    cells_.resize(static_cast<size_t>(ARow) + 1, 0);
                ++cells_[static_cast<size_t>(ARow)];
            }
            if (saved_)
                saved_(Sender, ACol, ARow, Value);
        };
    }
    ~TLoadedCellCounter() { grid_->OnLoadCell = saved_; }
    TLoadedCellCounter(const TLoadedCellCounter &) = delete;
    TLoadedCellCounter &operator=(const TLoadedCellCounter &) = delete;

    // One count per row of the grid; a row the reader gave no cell (an empty line) has 0.
    std::vector<int> Counts(int Rows) const
    {
        std::vector<int> r(cells_);
        r.resize(static_cast<size_t>(std::max(Rows, 0)), 0);
        return r;
    }

private:
    TProStringGrid *grid_;
    TCellSaveLoadEvent saved_;
    std::vector<int> cells_;
};

// A line that holds nothing but blanks.
bool BlankLine(QStringView Line)
{
    return std::all_of(Line.begin(), Line.end(), [](QChar c) { return c == QChar(' ') || c == QChar(9); });
}

// Reads a matrix file into the main grid: the one reading of File > Open and the batch. Delimiter
// is the separator the user chose, or none for a batch file, which is comma text when its title
// line holds a comma outside quotes and space text otherwise. Named is the file as the messages
// name it; Taken runs once the matrix stands, before anything is said about it. A file refused
// shows why and leaves the matrix as it was (false).
bool ReadTextMatrix(TTarvix *T, TMemoryStream &Bytes, QChar Delimiter, const QString &Named,
                    const std::function<void()> &Taken)
{
    // A file that is no text was refused by its first bytes as it was read (ReadDataFile).
    // The grid's reader loads these bytes, and the report reads their lines for what the cell
    // counts cannot tell.
    QStringList lines = MatrixTextLines(TEncoding::DecodeFileText(Bytes.Bytes()));
    // Many editors and scripts end a file with an empty line: blank lines after the last row are
    // no species. (One between two rows still is, and is named.)
    while (!lines.isEmpty() && BlankLine(lines.last()))
        lines.removeLast();
    if (lines.isEmpty()) {
        ShowMessage(QStringLiteral("File is empty"));
        return false;
    }
    if (Delimiter == QChar(0))
        Delimiter = OutsideQuotes(lines.first(), QChar(','), u" ,") ? QChar(',') : QChar(' ');
    if (SeparatedBy(lines, QChar(9), QString(Delimiter))) {
        ShowMessage(TabsRefusedText());
        return false;
    }
    if (SeparatedBy(lines, QChar(';'), QString(Delimiter))) {
        ShowMessage(SemicolonsRefusedText());
        return false;
    }
    // A title row alone is no matrix, however wide: refused before it is loaded.
    if (lines.size() < 2) {
        ShowMessage(kCountsIncorrect);
        return false;
    }
    // A refused file leaves the user's matrix, unsaved edits included, as it was.
    const TMatrixSnapshot before(T->MainGrid);
    T->MainGrid->SetDelimiter(Delimiter);
    // The reader only ever widens the grid; from a 1 x 1 grid it takes the file's own width.
    T->MainGrid->BeginUpdate();
    EmptyCellStore(T->MainGrid);
    T->MainGrid->EndUpdate();
    std::vector<int> cells;
    try {
        const TLoadedCellCounter counter(T->MainGrid);
        Bytes.SetPosition(0);
        // The file's lines as they were split above, up to the last that holds a cell.
        T->MainGrid->LoadFromCSVStream(&Bytes, static_cast<int>(lines.size()));
        cells = counter.Counts(T->MainGrid->RowCount());
    } catch (const Exception &E) {
        before.Restore();
        ShowMessage(E.Message());
        return false;
    }
    if (T->MainGrid->RowCount() < 2 || T->MainGrid->ColCount() < 2) {
        before.Restore();
        ShowMessage(kCountsIncorrect);
        return false;
    }
    Taken();
    T->LockRowColumn();
    T->FitTitles();
    // In a comma-delimited file a blank is text, never a separator.
    const bool spaced = Delimiter == QChar(' ');
    const TTextShape shape{cells, spaced ? BlankMadeCells(lines, u" ") : std::vector<int>()};
    ReportTextShape(T, shape, QStringLiteral("blank"), [T](int Row) { return T->MainGrid->Cells(0, Row); }, Named);
    return true;
}

// The bytes of the matrix file Name, or false after a message that names it (as Named) and says
// why not.
bool ReadMatrixBytes(const QString &Name, const QString &Named, TMemoryStream &Bytes)
{
    QByteArray read;
    if (!ReadDataFile(Name, Named, read))
        return false;
    Bytes.WriteBuffer(read.constData(), read.size());
    return true;
}

void OpenDelimited(TTarvix *T, QChar Delimiter)
{
    T->OpenDialog1->SetFilter(kTextFilter);
    T->OpenDialog1->SetTitle(QStringLiteral("Select an ASCII file to open."));
    T->OpenDialog1->SetFileName(QString());
    if (!T->OpenDialog1->Execute())
        return;
    const QString chosen = T->OpenDialog1->FileName();
    TMemoryStream bytes;
    if (!ReadMatrixBytes(chosen, ExtractFileName(chosen), bytes))
        return;
    ReadTextMatrix(T, bytes, Delimiter, ExtractFileName(chosen), [T, &chosen, &bytes] {
        T->FileName = chosen;
        T->noteMatrixFile(chosen, &bytes.Bytes());
        T->SetCaption(QStringLiteral("Tarvix Professional: ") + ExpandFileName(T->FileName));
    });
}

void SaveWithDialog(TTarvix *T, bool (TTarvix::*Writer)(TStringGrid *, const QString &))
{
    T->SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    T->SaveDialog1->SetFilter(kTextFilter);
    T->SaveDialog1->SetFilterIndex(1);
    T->SaveDialog1->SetFileName(QStringLiteral("data"));
    T->SaveDialog1->SetDefaultExt(QStringLiteral("txt"));
    // A cancelled dialog changes nothing, the caption included.
    if (T->SaveDialog1->Execute()) {
        const QString chosen = T->SaveDialog1->FileName();
        bool written = false;
        try {
            written = T->saveMatrixFile(chosen, [T, Writer, &chosen] { return (T->*Writer)(T->MainGrid, chosen); });
        } catch (const Exception &) {
            ShowMessage(QStringLiteral("Error saving file."));
        }
        // The matrix takes the name of a file that holds it, never of one that could not be
        // written: the summaries and the next direct save go by this name.
        if (written)
            T->FileName = chosen;
        T->SetCaption(QStringLiteral("Tarvix Professional ") + T->FileName);
    }
}

}  // namespace

bool TTarvix::SaveGridToFile(TStringGrid *Grid, const QString &F_Name) { return WriteGridText(Grid, F_Name, ' '); }

bool TTarvix::SaveGridToFileComma(TStringGrid *Grid, const QString &F_Name) { return WriteGridText(Grid, F_Name, ','); }

QString TTarvix::WriteGridQuietly(const TStringGrid *Grid, const QString &F_Name)
{
    return WriteFileWhole(F_Name, GridText(Grid, ' '), TWriteTarget::OwnOutput);
}

void TTarvix::OpenBatchFile()
{
    TMemoryStream bytes;
    if (!ReadMatrixBytes(FileName, FileName, bytes)) {
        Flag = false;
        return;
    }
    // Read as File > Open reads it, so that a batch row is the single run's; a file refused
    // leaves nothing for the batch to analyse.
    Flag = ReadTextMatrix(this, bytes, QChar(0), FileName,
                          [this] { SetCaption(QStringLiteral("Tarvix Professional ") + FileName); });
}

void TTarvix::Spacedelimitedtext1Click(TObject *) { OpenDelimited(this, u' '); }

void TTarvix::Commadelimitedtxt1Click(TObject *) { OpenDelimited(this, u','); }

void TTarvix::Spacedelimitedtxt1Click(TObject *Sender)
{
    // The matrix read from or written to a workbook goes to text under a name the user gives,
    // never over the workbook. In batch mode FileName names the last file the batch reached,
    // which may be one it refused while the grid shows another, or nothing after the list's end:
    // the matrix goes only where the user names.
    const bool workbook = !workbookFileName_.isEmpty() && FileName == workbookFileName_;
    if (BatchSwitch || ExtractFileName(FileName) == kUntitled || workbook) {
        // A name asked for out of the blue would read as a fault.
        if (workbook && !BatchSwitch)
            ShowMessage(QStringLiteral("The matrix was last opened from or saved as the workbook %1. Save > Space "
                                       "delimited writes text, and never over a workbook: choose a name for the text "
                                       "file.")
                            .arg(QDir::toNativeSeparators(FileName)));
        // Sets the caption itself, and leaves it alone when cancelled.
        Save3Click(Sender);
        return;
    }
    try {
        saveMatrixFile(FileName, [this] { return SaveGridToFile(MainGrid, FileName); });
    } catch (const Exception &) {
        ShowMessage(QStringLiteral("Error saving file."));
    }
    SetCaption(QStringLiteral("Tarvix Professional ") + FileName);
}

void TTarvix::Space1Click(TObject *Sender) { Spacedelimitedtxt1Click(Sender); }

namespace {

// What the file Path holds now (Read: its bytes, just read); Path empty where it is no file that
// can be read.
TTarvix::TFileStamp StampOf(const QString &Path, const QByteArray *Read = nullptr)
{
    TTarvix::TFileStamp stamp;
    QByteArray bytes;
    if (!Read && !ReadRegularFile(Path, std::numeric_limits<int64_t>::max(), bytes).isEmpty())
        return stamp;
    stamp.Path = Path;
    stamp.Hash = QCryptographicHash::hash(Read ? *Read : bytes, QCryptographicHash::Sha256);
    return stamp;
}

}  // namespace

void TTarvix::noteMatrixFile(const QString &Path, const QByteArray *Read)
{
    fileStamp_ = StampOf(ExpandFileName(Path), Read);
}

bool TTarvix::saveMatrixFile(const QString &Path, const std::function<bool()> &Write, bool LookFirst)
{
    const QString path = ExpandFileName(Path);
    bool checked = !fileStamp_.Path.isEmpty() && path == fileStamp_.Path;
    const auto mayReplace = [&path] {
        return MessageDlg(QStringLiteral("The file \"%1\" has changed since it was opened or last saved in Tarvix. Do "
                                         "you want to replace it?")
                              .arg(QDir::toNativeSeparators(path)),
                          mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes;
    };
    if (checked && LookFirst) {
        const TFileStamp now = StampOf(path);
        if (!now.Path.isEmpty() && now.Hash != fileStamp_.Hash) {
            if (!mayReplace())
                return false;
            checked = false;
        }
    }
    for (;;) {
        const TSaveCheck check(path, checked ? &fileStamp_.Hash : nullptr);
        const bool written = Write();
        if (check.Changed()) {
            if (!mayReplace())
                return false;
            checked = false;
            continue;
        }
        if (written)
            fileStamp_ = check.Written().isEmpty() ? StampOf(path) : TFileStamp{path, check.Written()};
        return written;
    }
}

void TTarvix::Save3Click(TObject *) { SaveWithDialog(this, &TTarvix::SaveGridToFile); }

void TTarvix::Commadelimitedtxt2Click(TObject *) { SaveWithDialog(this, &TTarvix::SaveGridToFileComma); }

void TTarvix::Commadelimitedtxt3Click(TObject *Sender) { Commadelimitedtxt2Click(Sender); }
