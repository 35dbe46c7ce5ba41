// Matrix text files: the space- and comma-delimited writers, the batch reader and the File
// menu's open and save commands for text.
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "workspace/MatrixSnapshot.h"
#include "workspace/TarvixMain.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString kTextFilter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
const QString kUntitled = QStringLiteral("Untitled.txt");
const QString kCountsIncorrect = QStringLiteral("Row and Column counts incorrect.");

// A cell that holds a blank, a comma, a quote or a line break (a species name such as
// "Quercus robur") is quoted, so that every reader of these files takes it as one cell.
bool WriteGridText(TStringGrid *Grid, const QString &F_Name, char Separator)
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
    const QByteArray text = TEncoding::EncodeFileText(lines);
    // The file is replaced only once all of it is on disk: a failed write leaves the old one.
    // Unbuffered, so that a failing write is seen here and not lost in a flush inside commit.
    QSaveFile f(F_Name);
    // Left uncommitted, the partial file is thrown away.
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && f.write(text) == text.size() &&
                         f.error() == QFileDevice::NoError && f.commit();
    if (!written)
        ShowMessage(QStringLiteral("Error writing file."));
    return written;
}

// Lines of cells: a space or a comma ends a cell (a quoted cell holds them as text); CR LF, LF
// or CR ends a line; a last line without a line end counts too.
std::vector<QStringList> SplitMatrixText(const QString &Text)
{
    TStringList lines;
    lines.SetText(Text);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(lines.Count()));
    for (int r = 0; r < lines.Count(); ++r)
        rows.push_back(SplitTextCells(lines.Strings(r), u" ,"));
    return rows;
}

// A row with fewer cells than the title row loads as it is, and the analyses read its missing
// cells as absences: the open says so, naming the first such row and how many there are.
// Cells[r] is the number of cells row r had in the file, its title included.
void ReportShortRows(const std::vector<int> &Cells, const std::function<QString(int)> &Title)
{
    if (Cells.empty())
        return;
    const int titleCells = Cells[0];
    int first = -1, count = 0;
    for (size_t r = 1; r < Cells.size(); ++r)
        if (Cells[r] < titleCells) {
            if (first < 0)
                first = static_cast<int>(r);
            ++count;
        }
    if (count == 0)
        return;
    // The row's title, cut to what a message box shows; an untitled row by its number.
    constexpr int kTitleShown = 40;
    QString title = Title(first);
    if (title.isEmpty())
        title = QString::number(first);
    else if (title.size() > kTitleShown)
        title = title.left(title[kTitleShown - 1].isHighSurrogate() ? kTitleShown - 1 : kTitleShown) + QChar(0x2026);
    // Filled in one step: a title holding "%1" stays as it is, the counts go where they belong.
    QString text = QStringLiteral("Row %1 has %2 of %3 values.")
                       .arg(title, QString::number(std::max(Cells[static_cast<size_t>(first)] - 1, 0)),
                            QString::number(titleCells - 1));
    if (count > 1)
        text += QStringLiteral(" %1 rows have fewer values than the title row.").arg(count);
    ShowMessage(text);
}

// A title row one cell narrower than every other row has no corner cell (R's write.table writes
// such files): each title stands over the column before its own and the last column has none.
// The matrix loads as it is, and the open says so, naming File (none in batch mode, whose
// messages name their file themselves).
void ReportMissingCorner(const std::vector<int> &Cells, const QString &File = QString())
{
    if (Cells.size() < 2 || Cells[0] < 1)
        return;
    const int titleCells = Cells[0];
    if (!std::all_of(Cells.begin() + 1, Cells.end(), [titleCells](int n) { return n == titleCells + 1; }))
        return;
    const QString text = QStringLiteral("the first line has %1 and the others %2: the title row needs a corner cell "
                                        "before its titles.")
                             .arg(titleCells == 1 ? QStringLiteral("1 field") : QStringLiteral("%1 fields").arg(titleCells),
                                  QString::number(titleCells + 1));
    ShowMessage(File.isEmpty() ? text : File + QStringLiteral(": ") + text);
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

void OpenDelimited(TTarvix *T, QChar Delimiter)
{
    T->OpenDialog1->SetFilter(kTextFilter);
    T->OpenDialog1->SetTitle(QStringLiteral("Select an ASCII file to open."));
    T->OpenDialog1->SetFileName(QString());
    if (!T->OpenDialog1->Execute())
        return;
    const QString chosen = T->OpenDialog1->FileName();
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
        T->MainGrid->LoadFromCSV(chosen, -1);
        cells = counter.Counts(T->MainGrid->RowCount());
    } catch (const Exception &E) {
        before.Restore();
        ShowMessage(E.Message());
        return;
    }
    if (T->MainGrid->RowCount() < 2 || T->MainGrid->ColCount() < 2) {
        before.Restore();
        ShowMessage(kCountsIncorrect);
        return;
    }
    T->FileName = chosen;
    T->SetCaption(QStringLiteral("Tarvix Professional: ") + ExpandFileName(T->FileName));
    T->LockRowColumn();
    T->FitTitles();
    ReportMissingCorner(cells, ExtractFileName(chosen));
    ReportShortRows(cells, [T](int Row) { return T->MainGrid->Cells(0, Row); });
}

void SaveWithDialog(TTarvix *T, bool (TTarvix::*Writer)(TStringGrid *, const QString &))
{
    T->SaveDialog1->SetTitle(QStringLiteral("Select a file name."));
    T->SaveDialog1->SetFilter(kTextFilter);
    T->SaveDialog1->SetFilterIndex(1);
    T->SaveDialog1->SetFileName(QStringLiteral("data"));
    T->SaveDialog1->SetDefaultExt(QStringLiteral("txt"));
    if (T->SaveDialog1->Execute()) {
        const QString chosen = T->SaveDialog1->FileName();
        bool written = false;
        try {
            written = (T->*Writer)(T->MainGrid, chosen);
        } catch (const Exception &) {
            ShowMessage(QStringLiteral("Error saving file."));
        }
        // The matrix takes the name of a file that holds it, never of one that could not be
        // written: the summaries and the next direct save go by this name.
        if (written)
            T->FileName = chosen;
    }
    T->SetCaption(QStringLiteral("Tarvix Professional ") + T->FileName);
}

}  // namespace

bool TTarvix::SaveGridToFile(TStringGrid *Grid, const QString &F_Name) { return WriteGridText(Grid, F_Name, ' '); }

bool TTarvix::SaveGridToFileComma(TStringGrid *Grid, const QString &F_Name) { return WriteGridText(Grid, F_Name, ','); }

void TTarvix::OpenBatchFile()
{
    QFile f(FileName);
    QByteArray bytes;
    if (FileExists(FileName) && f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    if (!f.isOpen() || f.error() != QFileDevice::NoError) {
        ShowMessage(FileName + QStringLiteral(": Error opening file."));
        Flag = false;
        return;
    }
    f.close();
    const std::vector<QStringList> lines = SplitMatrixText(TEncoding::DecodeFileText(bytes));
    qsizetype cols = 1;
    for (const QStringList &line : lines)
        cols = std::max(cols, line.size());

    // A file refused for its counts leaves the matrix as it was, as File > Open does; with no
    // matrix of its own there is nothing for the batch to analyse.
    if (lines.size() < 2 || cols < 2) {
        Flag = false;
        ShowMessage(kCountsIncorrect);
        return;
    }

    MainGrid->BeginUpdate();
    EmptyCellStore(MainGrid);
    MainGrid->SetColCount(static_cast<int>(cols));
    MainGrid->SetRowCount(std::max<int>(1, static_cast<int>(lines.size())));
    for (size_t r = 0; r < lines.size(); ++r)
        for (qsizetype c = 0; c < lines[r].size(); ++c)
            MainGrid->SetCells(static_cast<int>(c), static_cast<int>(r), lines[r][c]);
    MainGrid->EndUpdate();
    Flag = true;
    SetCaption(QStringLiteral("Tarvix Professional ") + FileName);
    LockRowColumn();
    FitTitles();
    std::vector<int> cells;
    cells.reserve(lines.size());
    for (const QStringList &line : lines)
        cells.push_back(static_cast<int>(line.size()));
    ReportMissingCorner(cells);
    ReportShortRows(cells, [&lines](int Row) { return lines[static_cast<size_t>(Row)].value(0); });
}

void TTarvix::Spacedelimitedtext1Click(TObject *) { OpenDelimited(this, u' '); }

void TTarvix::Commadelimitedtxt1Click(TObject *) { OpenDelimited(this, u','); }

void TTarvix::Spacedelimitedtxt1Click(TObject *Sender)
{
    // The matrix read from or written to a workbook goes to text under a name the user gives,
    // never over the workbook.
    if (ExtractFileName(FileName) == kUntitled || (!workbookFileName_.isEmpty() && FileName == workbookFileName_)) {
        Save3Click(Sender);
    } else {
        try {
            SaveGridToFile(MainGrid, FileName);
        } catch (const Exception &) {
            ShowMessage(QStringLiteral("Error saving file."));
        }
    }
    SetCaption(QStringLiteral("Tarvix Professional ") + FileName);
}

void TTarvix::Space1Click(TObject *Sender) { Spacedelimitedtxt1Click(Sender); }

void TTarvix::Save3Click(TObject *) { SaveWithDialog(this, &TTarvix::SaveGridToFile); }

void TTarvix::Commadelimitedtxt2Click(TObject *) { SaveWithDialog(this, &TTarvix::SaveGridToFileComma); }

void TTarvix::Commadelimitedtxt3Click(TObject *Sender) { Commadelimitedtxt2Click(Sender); }
