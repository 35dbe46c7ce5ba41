// Weights files: any file reads into a table; the table written by the weights writer reads
// back as the same cells, and its weights read as the same numbers. The data files' reader (the
// weights, histogram, expected-matrix and matrix opens) refuses a file that is no text from its
// first bytes as the whole file's bytes would refuse it, and reads any other whole; the input may
// go after a run of text that brings its bytes across the end of what is looked at first. The
// niche overlap dialog keeps a file of one row more than the data has states (less the cells
// after the blank that ended every line of its older files), else says so once and shows its
// default table; what it keeps it saves and reopens as the same table.
#include "fuzz/FuzzCommon.h"
#include "framework/controls/UiSeam.h"
#include "models/overlap_diversity/NicheOverlapUserDefined.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

#include <algorithm>

namespace {

std::vector<QStringList> Contents(TStringGrid &g)
{
    std::vector<QStringList> rows;
    for (int r = 0; r < g.RowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < g.ColCount(); ++c)
            row << g.Cells(c, r);
        rows.push_back(row);
    }
    return rows;
}

TNicheOverlapUserDefined *NicheWeights()
{
    static TNicheOverlapUserDefined *dialog = [] {
        auto *form = new TNicheOverlapUserDefined(nullptr);
        form->AfterConstruction();
        return form;
    }();
    return dialog;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    TTarvix *T = FuzzMainWindow();
    const FuzzRun run;
    const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    {
        // The first byte, when odd, sets how far before the head's end the rest of the input starts.
        QByteArray file = input;
        if (Size > 0 && (Data[0] & 1))
            file = QByteArray(kTextHeadBytes - Data[0] / 2, 'a') + input.mid(1);
        FuzzWriteFile(QStringLiteral("read.txt"), reinterpret_cast<const uint8_t *>(file.constData()), size_t(file.size()));
        QByteArray read;
        TUiScript said;
        const bool taken = ReadDataFile(FuzzPath(QStringLiteral("read.txt")), QStringLiteral("read.txt"), read);
        const QString whole = NotTextReason(file, QStringLiteral("read.txt"));
        FUZZ_CHECK(taken == whole.isEmpty() && said.Messages() == (taken ? QStringList() : QStringList{whole}),
                   said.Messages().join(QChar('\n')));
        FUZZ_CHECK(!taken || read == file, QString());
    }
    TStringGrid first(nullptr);
    ReadWeightsTable(input, &first);
    for (int r = 0; r < first.RowCount(); ++r)
        LeadingReal(first.Cells(first.ColCount() > 1 ? 1 : 0, r));
    {
        TUiScript quiet;
        FUZZ_CHECK(T->SaveGridToFile(&first, FuzzPath(QStringLiteral("weights.txt"))), QString());
    }
    TStringGrid second(nullptr);
    ReadWeightsTable(FuzzReadFile(QStringLiteral("weights.txt")), &second);
    const auto a = Contents(first), b = Contents(second);
    FUZZ_CHECK(a == b, QStringLiteral("written:\n%1read:\n%2").arg(FuzzShow(a), FuzzShow(b)));

    // The data has a state for each row of the file but its title row when the first byte's
    // second bit is set, else two states.
    TNicheOverlapUserDefined *niche = NicheWeights();
    TStringGrid *sites = niche->SitesWeightsGrid;
    TProStringGrid *data = T->MainGrid;
    const int columns = Size > 0 && (Data[0] & 2) ? std::max(first.RowCount(), 2) : 3;
    data->SetRowCount(2);
    data->SetColCount(columns);
    for (int c = 1; c < columns; ++c)
        data->SetCells(c, 0, QStringLiteral("s%1").arg(c));
    {
        TUiScript said;
        niche->ReadWeights(input);
        const auto kept = Contents(*sites);
        const bool refused = first.RowCount() != columns;
        FUZZ_CHECK(said.Messages() == (refused ? QStringList{QStringLiteral("Weights row count must = MainGrid col count.")}
                                               : QStringList()),
                   said.Messages().join(QChar('\n')));
        FUZZ_CHECK(sites->RowCount() == columns, QString());
        // What it keeps is the file's table, or the default one.
        std::vector<QStringList> defaults{{QStringLiteral("Sites"), QStringLiteral("Weights")}};
        for (int c = 1; c < columns; ++c)
            defaults.push_back({QStringLiteral("s%1").arg(c), QStringLiteral("1.0")});
        FUZZ_CHECK(refused ? kept == defaults
                           : std::equal(kept.begin(), kept.end(), a.begin(),
                                        [](const QStringList &K, const QStringList &A) { return A.mid(0, K.size()) == K; }),
                   FuzzShow(kept));
        said.FileNameNext(FuzzPath(QStringLiteral("niche.txt")));
        FUZZ_CHECK(niche->SaveWeightsFile(), said.Messages().join(QChar('\n')));
        niche->ReadWeights(FuzzReadFile(QStringLiteral("niche.txt")));
        const auto again = Contents(*sites);
        FUZZ_CHECK(again == kept, QStringLiteral("kept:\n%1reopened:\n%2").arg(FuzzShow(kept), FuzzShow(again)));
        FUZZ_CHECK(said.Messages().size() == (refused ? 1 : 0), said.Messages().join(QChar('\n')));
    }
    // Nothing of the input stays for the next run.
    sites->SetRowCount(2);
    sites->SetColCount(2);
    data->SetColCount(2);
    return 0;
}
