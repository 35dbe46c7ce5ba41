// A sheet drawing with pictures, comment boxes and filter arrows written into a workbook stream and
// loaded back, as a save and an open of such a book do, beside the same stream bytes written and
// read back plainly. The ratio drawing / plain bytes is printed at the end for each picture count,
// and the cost of one picture at 128 pictures over that at 16. A sheet's drawing cleared as a sheet
// closes, beside the same records freed with the drawing, prints the same two figures.
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Streams.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/records/duzUXlsBaseRecords.h"
#include "xlsAdapter/records/duzUXlsSheetSizes.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

struct Sizes : TSheetSizes
{
    int32_t GetColWidth(int32_t, bool) const override { return 2340; }
    int32_t GetRowHeight(int32_t, bool) const override { return 255; }
};

// A book's drawing: n pictures of their own bytes, n comments and n filter arrows.
struct Book
{
    TDrawingGroup Group;
    std::unique_ptr<TDrawing> Drawing;
    TNoteList Notes;
    Sizes S;

    explicit Book(int n)
    {
        Group.EnsureDwgGroup();
        Drawing = std::make_unique<TDrawing>(&Group);
        for (int i = 0; i < n; ++i) {
            TImageProperties p;
            p.Col1 = i % 200;
            p.Row1 = i * 7;
            p.Col2 = p.Col1 + 2;
            p.Row2 = p.Row1 + 5;
            p.FileName = QStringLiteral("Picture %1").arg(i);
            QByteArray png = ole::Pattern(600, uint32_t(i + 1));
            png[0] = char(0x89);
            Drawing->AddImage(png, xli_Png, &S, TWbAnchorType(i % 3), p);
            Notes.AddNewComment(p.Row1 + 1, p.Col1, QStringLiteral("Note %1").arg(i), Drawing.get(), p, &S);
        }
        Drawing->AddAutoFilter(0, 0, &S, n - 1);
    }
};

// The stream written into a new compound file.
void WriteTo(TMemoryStream &Out, const std::function<void(TOle2File &)> &Write)
{
    auto src = ole::MemStream(BenchWorkbookSource());
    TOle2File f(src.get());
    f.PrepareForWrite(&Out, QStringLiteral("Workbook"), {});
    Write(f);
    f.Close();
}

void BM_Drawing_SaveLoad(benchmark::State &state)
{
    Book book(int(state.range(0)));
    for (auto _ : state) {
        TMemoryStream out;
        WriteTo(out, [&](TOle2File &f) {
            book.Group.SaveToStream(&f);
            book.Drawing->SaveToStream(&f);
            book.Notes.SaveToStream(&f);
        });
        out.SetPosition(0);
        TOle2File r(&out);
        r.SelectStream(QStringLiteral("Workbook"));
        TRecordHeader h;
        uint8_t b[4];
        r.ReadMem(b, 4);
        h.Id = GetWord(b, 0);
        h.Size = GetWord(b, 2);
        TDrawingGroup g;
        TDrawing d(&g);
        TNoteList notes;
        g.LoadFromStream(&r, h, static_cast<TDrawingGroupRecord *>(LoadRecord(&r, h)));
        d.LoadFromStream(&r, h, nullptr, static_cast<TDrawingRecord *>(LoadRecord(&r, h)));
        while (h.Id == xlr_NOTE) {
            auto *n = static_cast<TNoteRecord *>(LoadRecord(&r, h));
            notes.AddRecord(n, n->Row());
        }
        notes.FixDwgIds(&d);
        benchmark::DoNotOptimize(d.DrawingCount());
    }
}

// The same bytes written as one piece and read back the way records are, a header and a body.
void BM_Drawing_PlainBytes(benchmark::State &state)
{
    Book book(int(state.range(0)));
    TMemoryStream first;
    int64_t n = 0;
    WriteTo(first, [&](TOle2File &f) {
        book.Group.SaveToStream(&f);
        book.Drawing->SaveToStream(&f);
        book.Notes.SaveToStream(&f);
        n = f.Position();
    });
    first.SetPosition(0);
    TOle2File in(&first);
    in.SelectStream(QStringLiteral("Workbook"));
    QByteArray bytes(n, 0);
    in.ReadMem(bytes.data(), n);
    for (auto _ : state) {
        TMemoryStream out;
        WriteTo(out, [&](TOle2File &f) { f.WriteMem(bytes.constData(), n); });
        out.SetPosition(0);
        TOle2File r(&out);
        r.SelectStream(QStringLiteral("Workbook"));
        QByteArray body(8224, 0);
        for (int64_t pos = 0; pos + 4 <= n;) {
            uint8_t h[4];
            r.ReadMem(h, 4);
            const int len = GetWord(h, 2);
            r.ReadMem(body.data(), len);
            pos += 4 + len;
        }
        benchmark::DoNotOptimize(body.data());
    }
}

// Times Drop on a drawing of n pictures, made again for every pass outside the timing.
void OnPictures(benchmark::State &state, const std::function<void(std::unique_ptr<TDrawing> &)> &Drop)
{
    TDrawingGroup group;
    group.EnsureDwgGroup();
    Sizes s;
    for (auto _ : state) {
        state.PauseTiming();
        auto d = std::make_unique<TDrawing>(&group);
        for (int i = 0; i < int(state.range(0)); ++i) {
            TImageProperties p;
            p.Col1 = i % 200;
            p.Row1 = i * 7;
            p.Col2 = p.Col1 + 2;
            p.Row2 = p.Row1 + 5;
            QByteArray png = ole::Pattern(64, uint32_t(i + 1));
            png[0] = char(0x89);
            d->AddImage(png, xli_Png, &s, TWbAnchorType(i % 3), p);
        }
        state.ResumeTiming();
        Drop(d);
    }
}

// A sheet closing clears its drawing, which keeps the picture store's counts right.
void BM_Drawing_Clear(benchmark::State &state)
{
    OnPictures(state, [](std::unique_ptr<TDrawing> &d) {
        d->Clear();
        benchmark::DoNotOptimize(d->DrawingCount());
    });
}

// The same drawing freed with nothing to keep: its records go without leaving any list.
void BM_Drawing_Free(benchmark::State &state)
{
    OnPictures(state, [](std::unique_ptr<TDrawing> &d) { d.reset(); });
}

// For both picture counts, Name's time over Base's; then one picture at the larger count over one
// at the smaller.
void PrintRatios(TTimesReporter::TValues &Times, const char *What, const std::string &Name, const std::string &Base,
                 int Small, int Large, const char *Scaling)
{
    for (int n : {Small, Large}) {
        const double base = Times[Base + "/" + std::to_string(n)];
        if (base > 0)
            std::printf("%s, pictures %d = %.1f\n", What, n, Times[Name + "/" + std::to_string(n)] / base);
    }
    const double small = Times[Name + "/" + std::to_string(Small)], large = Times[Name + "/" + std::to_string(Large)];
    if (small > 0 && large > 0)
        std::printf("%sone picture at %d / one at %d = %.2f\n", Scaling, Large, Small, (large / Large) / (small / Small));
}

} // namespace

BENCHMARK(BM_Drawing_SaveLoad)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drawing_PlainBytes)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drawing_Clear)->Arg(128)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drawing_Free)->Arg(128)->Arg(2048)->Unit(benchmark::kMicrosecond);

// Beside the ratios to the plain bytes, the time of one picture at 128 pictures over that at 16:
// 1 when saving and loading grow in step with the pictures (CPU times, as the machine is shared).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter([](TTimesReporter::TValues &Times, TTimesReporter::TValues &) {
        PrintRatios(Times, "drawing / plain bytes", "BM_Drawing_SaveLoad", "BM_Drawing_PlainBytes", 16, 128, "");
        PrintRatios(Times, "drawing cleared / freed", "BM_Drawing_Clear", "BM_Drawing_Free", 128, 2048, "clearing: ");
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
