// Matrix text files: any file opens through File > Open (space or comma) or is refused with a
// message; the matrix then saved by the matching writer opens again as the same cells, through
// File > Open and through the batch reader alike. Cells taken straight from the input go the
// same way. A title row without its corner cell is named, never together with a short row. A file
// refused (for its counts, the tabs or semicolons between its cells, or bytes that are no text) leaves the matrix
// as it was. The batch reader takes any file as File > Open takes it with one of the separators.
#include "fuzz/FuzzCommon.h"
#include "framework/controls/UiSeam.h"
#include "workspace/TarvixMain.h"

#include <algorithm>

namespace {

using Cells = std::vector<QStringList>;

Cells Contents(TStringGrid *g)
{
    Cells rows;
    for (int r = 0; r < g->RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g->ColCount(); ++c)
            row << g->Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

// A site (a column after the titles) with no text in any row.
bool HasEmptySite(const Cells &Rows)
{
    for (qsizetype c = 1; !Rows.empty() && c < Rows[0].size(); ++c)
        if (std::all_of(Rows.begin(), Rows.end(), [c](const QStringList &r) { return r.value(c).isEmpty(); }))
            return true;
    return false;
}

// File > Open of the named file; false when the file was refused. Messages gets what was shown
// (a file that opens may still name its short rows).
bool Open(TTarvix *T, bool Comma, const QString &Name, QStringList *Messages = nullptr)
{
    TUiScript script;
    script.FileNameNext(FuzzPath(Name));
    T->FileName.clear();
    Comma ? T->Commadelimitedtxt1Click(nullptr) : T->Spacedelimitedtext1Click(nullptr);
    if (Messages)
        *Messages = script.Messages();
    return T->FileName == FuzzPath(Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TTarvix *T = FuzzMainWindow();
    const FuzzRun run;
    if (Size < 1)
        return 0;
    const bool comma = Data[0] & 1;
    const QString in = QStringLiteral("in.txt"), out = QStringLiteral("out.txt");
    Cells first;
    if (Data[0] & 2) {
        first = FuzzCells(Data + 1, Size - 1, 30, 10, 2, 2);
        TStringGrid g(nullptr);
        g.SetRowCount(int(first.size()));
        g.SetColCount(int(first[0].size()));
        for (size_t r = 0; r < first.size(); ++r)
            for (int c = 0; c < first[r].size(); ++c)
                g.SetCells(c, int(r), first[r][c]);
        TUiScript quiet;
        comma ? T->SaveGridToFileComma(&g, FuzzPath(out)) : T->SaveGridToFile(&g, FuzzPath(out));
    } else {
        FuzzWriteFile(in, Data + 1, Size - 1);
        if (Data[0] & 4) {
            // The batch reader takes any file too; one it refuses leaves the matrix as it was,
            // with nothing to analyse.
            const Cells before = Contents(T->MainGrid);
            TUiScript quiet;
            T->FileName = FuzzPath(in);
            T->OpenBatchFile();
            const QStringList said = quiet.Messages();
            if (std::any_of(said.begin(), said.end(),
                            [](const QString &m) { return m.startsWith(QStringLiteral("Row and Column counts incorrect.")); }))
                FUZZ_CHECK(!T->Flag, QString());
            if (!T->Flag)
                FUZZ_CHECK(Contents(T->MainGrid) == before, FuzzShow(Contents(T->MainGrid)));
            // One message at most, its row titles cut: the title row, the rows of another length
            // and the blanks that made empty cells each take a sentence.
            FUZZ_CHECK(said.size() <= 1, said.join(QChar('\n')));
            for (const QString &m : said)
                FUZZ_CHECK(m.size() <= FuzzPath(in).size() + 2 + 600, m.left(800));
            // A title row without its corner cell loads as it is, its last column untitled, and
            // no row is then short of the title row.
            if (std::any_of(said.begin(), said.end(), [](const QString &m) { return m.contains(QStringLiteral("a corner cell before its titles.")); }))
                FUZZ_CHECK(said.size() == 1 && T->Flag && T->MainGrid->Cells(T->MainGrid->ColCount() - 1, 0).isEmpty(),
                           said.join(QChar('\n')) + FuzzShow(Contents(T->MainGrid)));
            // File > Open with one of the separators reads the same cells, or refuses the file too.
            const bool taken = T->Flag;
            const Cells batch = Contents(T->MainGrid);
            bool same = false;
            for (const bool c : {false, true})
                same = same || (Open(T, c, in) == taken && (!taken || Contents(T->MainGrid) == batch));
            FUZZ_CHECK(same, QStringLiteral("batch:\n%1").arg(FuzzShow(batch)));
            return 0;
        }
        if (!Open(T, comma, in))
            return 0;
        first = Contents(T->MainGrid);
        TUiScript quiet;
        comma ? T->SaveGridToFileComma(T->MainGrid, FuzzPath(out)) : T->SaveGridToFile(T->MainGrid, FuzzPath(out));
    }
    const QString file = QString::fromLatin1(FuzzReadFile(out).toHex(' '));
    // Every line the writers make has the title row's width and no tab or semicolon outside quotes: nothing to
    // report but the sites the matrix holds with no title and no value, as the blanks of their
    // empty cells made them.
    QStringList messages;
    FUZZ_CHECK(Open(T, comma, out, &messages) &&
                   (messages.isEmpty() || (HasEmptySite(first) && messages.size() == 1 &&
                                           messages[0].endsWith(QStringLiteral("no title and no value.")))),
               file + messages.join(QChar('\n')));
    const Cells opened = Contents(T->MainGrid);
    FUZZ_CHECK(opened == first, QStringLiteral("saved:\n%1opened:\n%2file:\n%3").arg(FuzzShow(first), FuzzShow(opened), file));
    TUiScript quiet;
    T->FileName = FuzzPath(out);
    T->OpenBatchFile();
    const Cells batch = Contents(T->MainGrid);
    FUZZ_CHECK(batch == first, QStringLiteral("saved:\n%1batch:\n%2file:\n%3").arg(FuzzShow(first), FuzzShow(batch), file));
    return 0;
}
