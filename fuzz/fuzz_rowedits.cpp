// Row and sheet edits of a loaded workbook. The first four bytes choose the edits (byte 0 odd:
// the rest is the "Workbook" stream of a compound file made around it, else the whole file): a
// row insertion with copies, a row deletion and a copy of a sheet, each on the active sheet. An
// edit may be refused with an Exception, as the program takes it, and a refused edit changes
// nothing: the workbook saves to the bytes it saved to before. Whatever the workbook then holds
// saves to a file that opens and saves to the same bytes.
#include "fuzz/FuzzCommon.h"
#include "fuzz/FuzzWorkbook.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <algorithm>
#include <functional>

namespace {

// Runs Edit; when it is refused, the workbook saves as it did before (a workbook that could not
// save before is not compared).
void EditOrNothing(TXLSFile &F, const char *What, const std::function<void()> &Edit)
{
    QByteArray before;
    bool saved = true;
    try {
        before = FuzzSavedWorkbook(F);
    } catch (const Exception &) {
        saved = false;
    }
    try {
        Edit();
    } catch (const Exception &e) {
        if (!saved)
            return;
        QByteArray after;
        try {
            after = FuzzSavedWorkbook(F);
        } catch (const Exception &x) {
            FUZZ_CHECK(false, QStringLiteral("%1 refused (%2), then the save: %3").arg(What, e.Message(), x.Message()));
        }
        FUZZ_CHECK(after == before, QStringLiteral("%1 refused (%2) but changed the workbook").arg(What, e.Message()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    if (Size < 4)
        return 0;
    const uint8_t Flags = Data[0], A = Data[1], B = Data[2], C = Data[3];
    QByteArray input(reinterpret_cast<const char *>(Data + 4), qsizetype(Size - 4));
    if (Flags & 1)
        input = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), input)}).Bytes;

    TXLSFile F(nullptr, true);
    F.Connect();
    try {
        auto m = ole::MemStream(input);
        F.LoadFromStream(m.get());
    } catch (const Exception &) {
        F.Disconnect();
        return 0;
    }
    const int Sheets = F.SheetCount();
    if (Sheets > 0)
        F.SetActiveSheet(1 + (Flags >> 4) % Sheets);

    // Small rows, so that the edits meet the cells, links and pictures of small files; bit 1 of
    // the flags reaches the end of the sheet instead.
    const int First = Flags & 2 ? 65530 + A % 7 : 1 + A % 24;
    const int Last = First + (B & 3);
    const int Dest = Flags & 2 ? 1 + C % 24 : 1 + (C & 31);
    const int Count = 1 + (B >> 2) % 3;
    EditOrNothing(F, "row insertion", [&] { F.InsertAndCopyRows(First, Last, Dest, Count, Flags & 4); });
    EditOrNothing(F, "row deletion", [&] { F.DeleteRows(1 + (A >> 3) % 24, 1 + (C >> 5)); });
    if (Flags & 8)
        EditOrNothing(F, "sheet copy",
                      [&] { F.InsertAndCopySheets(F.ActiveSheet(), 1 + (B >> 4) % std::max(Sheets, 1), 1); });

    FuzzCheckSaveRoundTrip(F, QStringLiteral("fuzz_rowedits.xls"));
    return 0;
}
