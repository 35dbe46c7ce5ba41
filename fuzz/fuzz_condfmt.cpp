// Conditional formats and chart links: any bytes as a "Workbook" stream of records, read as a
// worksheet reads its conditional formats (a CONDFMT takes the CF records after it) and a chart
// its records (AI records among them), load or are refused with an Exception. What was loaded
// writes exactly its announced size and loads back to write the same bytes, before and after the
// row, column and copy edit the input's last bytes ask for.
#include "fuzz/FuzzCommon.h"
#include "fuzz/FuzzRecords.h"
#include "framework/rtl/Exceptions.h"
#include "xlsAdapter/formulas/duzUXlsChartLinks.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"

#include <memory>
#include <typeinfo>
#include <vector>

namespace {

struct Loaded
{
    std::vector<std::unique_ptr<TCondFmt>> Formats;
    TChartRecordList Chart;

    int64_t Size()
    {
        int64_t n = Chart.GetTotalSize();
        for (auto &f : Formats)
            n += f->TotalSize();
        return n;
    }
    QByteArray Saved()
    {
        return FuzzWriteStream([&](TOle2File &f) {
            for (auto &c : Formats)
                c->SaveToStream(&f);
            Chart.SaveToStream(&f);
        });
    }
};

// Reads records up to an EOF (or 4096 records): false when they are refused. Records of other
// kinds than chart records and records kept as read are left out: their own harnesses try them.
bool Load(Loaded &L, const QByteArray &Bytes)
{
    if (Bytes.size() < 4)
        return false;
    FuzzStreamReader in(Bytes);
    try {
        for (int i = 0; i < 4096 && in.h.Id != xlr_EOF; ++i) {
            std::unique_ptr<TBaseRecord> r(LoadRecord(&in.f, in.h));
            if (auto *cf = dynamic_cast<TCondFmtRecord *>(r.get())) {
                L.Formats.push_back(std::make_unique<TCondFmt>());
                r.release();
                L.Formats.back()->LoadFromStream(&in.f, in.h, cf);
            } else if (dynamic_cast<TChartRecord *>(r.get()) || typeid(*r) == typeid(TBaseRecord)) {
                L.Chart.Add(r.release());
            }
        }
        return true;
    } catch (const Exception &) {
        return false;
    }
}

// A written stream loads again and writes the same bytes.
void CheckRoundTrip(Loaded &L, const char *When)
{
    const QByteArray written = L.Saved();
    FUZZ_CHECK(written.size() == L.Size(), QStringLiteral("%1: %2 written, %3 announced").arg(When).arg(written.size()).arg(L.Size()));
    if (written.isEmpty())
        return;
    Loaded Again;
    FUZZ_CHECK(Load(Again, written), QString::fromLatin1(When));
    FUZZ_CHECK(Again.Saved() == written, QString::fromLatin1(When));
}

TSheetInfo Info(int InsSheet, int FormulaSheet)
{
    TSheetInfo s;
    s.InsSheet = InsSheet;
    s.FormulaSheet = FormulaSheet;
    s.GetSheet = [](int32_t ext) { return ext % 3; };
    s.SetSheet = [](int32_t sheet) { return sheet; };
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    Loaded L;
    if (!Load(L, input))
        return 0;
    CheckRoundTrip(L, "as loaded");

    uint8_t p[4] = {};
    for (size_t i = 0; i < 4 && i < Size; ++i)
        p[i] = Data[Size - 1 - i];
    const int32_t pos = p[1] | ((p[2] & 0x7F) << 8);
    const int32_t count = int32_t(p[3] % 40) - 8;
    const int32_t col = p[1];
    try {
        switch (p[0] % 8) {
        case 0:
            for (auto &f : L.Formats)
                f->ArrangeInsertRowsAndCols(pos, count, 0, 0, Info(0, 0));
            L.Chart.ArrangeInsertRowsAndCols(pos, count, 0, 0, Info(p[2] % 3, 1));
            break;
        case 1:
            for (auto &f : L.Formats)
                f->ArrangeInsertRowsAndCols(0, 0, col, count, Info(0, 0));
            L.Chart.ArrangeInsertRowsAndCols(0, 0, col, count, Info(0, 0));
            break;
        case 2:
            for (auto &f : L.Formats)
                f->DeleteRowsOrCols(pos, p[3] + 1, Info(0, 0), p[2] & 1);
            break;
        case 3:
            for (auto &f : L.Formats)
                f->InsertAndCopyRowsOrCols(pos, pos + (p[3] & 7), pos + (p[3] & 7) + 1 + (p[2] & 15), 1 + (p[3] >> 6),
                                           Info(0, 0), false);
            break;
        case 4:
            for (auto &f : L.Formats)
                f->InsertAndCopyRowsOrCols(col & 0x3F, (col & 0x3F) + (p[3] & 3), (col & 0x3F) + 8, 1 + (p[3] >> 6),
                                           Info(0, 0), true);
            break;
        case 5:
            L.Chart.ArrangeCopyRowsAndCols(pos - 0x2000, int8_t(p[3]));
            break;
        case 6:
            L.Chart.ArrangeCopySheet(Info(2, p[2] % 3));
            break;
        default:
            for (auto &f : L.Formats) {
                std::unique_ptr<TRangeEntry> copy(TRangeEntry::CopyTo(f.get()));
                const QByteArray a = FuzzWriteStream([&](TOle2File &o) { f->SaveToStream(&o); });
                const QByteArray b = FuzzWriteStream([&](TOle2File &o) { copy->SaveToStream(&o); });
                FUZZ_CHECK(a == b, QStringLiteral("a copy writes other bytes"));
                TXlsCellRange r{p[3] & 0x0F, pos, (p[3] & 0x0F) + 10, pos + 500};
                const QByteArray part = FuzzWriteStream([&](TOle2File &o) { f->SaveRangeToStream(&o, r); });
                FUZZ_CHECK(part.size() == f->TotalRangeSize(r), QStringLiteral("range size"));
            }
            break;
        }
    } catch (const Exception &) {
        // A formula token that cannot be moved, or a copy off the sheet; what was done stays.
    }
    CheckRoundTrip(L, "after the edit");
    return 0;
}
