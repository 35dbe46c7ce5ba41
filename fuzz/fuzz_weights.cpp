// Weights files: any file reads into a table; the table written by the weights writer reads
// back as the same cells, and its weights read as the same numbers. The data files' reader (the
// weights, histogram, expected-matrix and matrix opens) refuses a file that is no text from its
// first bytes as the whole file's bytes would refuse it, and reads any other whole; the input may
// go after a run of text that brings its bytes across the end of what is looked at first.
#include "fuzz/FuzzCommon.h"
#include "framework/controls/UiSeam.h"
#include "models/presence_absence/CoOccurrenceUserDefined.h"
#include "workspace/TarvixMain.h"
#include "workspace/WeightsTable.h"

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
    return 0;
}
