// File > New: a new workbook of 1, 2 and 5 sheets from the file object, beside a plain loop that
// reads the built-in template from its compound-file bytes and its sheet once more for every
// further sheet, as each new workbook once did. Then a whole short life of a new book, as an
// export or a paste has it: file object made, new book of one sheet, a few cells, saved to
// memory and freed, beside the same with the book read from the template's bytes. Warm: repeated
// in one process; cold: the first call of a fresh process (CPU time), each against the plain
// loop's first call. Last, the new book saved to a file beside it saved to memory and its bytes
// written to the file with one write. New / plain is printed at the end.
#include "bench/BenchCold.h"
#include "framework/rtl/Streams.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/workbook/duzUXlsEmptyWorkbook.h"
#include "xlsAdapter/workbook/duzUXlsSheet.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {


std::unique_ptr<TOle2File> OpenTemplate(TMemoryStream &Mem)
{
    const ByteArray &t = EmptyWorkbookTemplate();
    Mem.WriteBuffer(t.data(), int64_t(t.size()));
    Mem.SetPosition(0);
    auto f = std::make_unique<TOle2File>(&Mem);
    f->SelectStream(QStringLiteral("Workbook"));
    return f;
}

void ReadHeader(TOle2File &f, TRecordHeader &h)
{
    uint8_t b[4];
    f.ReadMem(b, 4);
    h.Id = GetWord(b, 0);
    h.Size = GetWord(b, 2);
}

// Where the template's sheet starts in its "Workbook" stream.
int64_t SheetStart()
{
    TMemoryStream Mem;
    auto f = OpenTemplate(Mem);
    TRecordHeader h;
    ReadHeader(*f, h);
    for (bool eof = false; !eof;) {
        std::unique_ptr<TBaseRecord> r(LoadRecord(f.get(), h));
        eof = r->Id == xlr_EOF;
    }
    return f->Position() - 4;
}

// The template read from its bytes, then its sheet read again for every further sheet.
void PlainNew(TXLSFile &F, int Sheets, int64_t Start)
{
    TMemoryStream Mem;
    const ByteArray &t = EmptyWorkbookTemplate();
    Mem.WriteBuffer(t.data(), int64_t(t.size()));
    Mem.SetPosition(0);
    F.LoadFromStream(&Mem);
    TWorkbookGlobals *g = F.GetTWorkbook()->Globals();
    for (int k = 1; k < Sheets; ++k) {
        TMemoryStream m;
        auto f = OpenTemplate(m);
        f->SeekForward(Start);
        TRecordHeader h;
        ReadHeader(*f, h);
        auto *bof = static_cast<TBOFRecord *>(LoadRecord(f.get(), h));
        TWorkSheet sheet(g);
        sheet.LoadFromStream(f.get(), h, bof, &g->SST());
        benchmark::DoNotOptimize(sheet.FixTotalSize(false));
    }
}

void BM_NewFile(benchmark::State &state)
{
    TXLSFile f(nullptr);
    f.Connect();
    for (auto _ : state) {
        f.NewFile(int32_t(state.range(0)));
        benchmark::DoNotOptimize(f.SheetCount());
    }
    f.Disconnect();
}

void BM_PlainNewFile(benchmark::State &state)
{
    const int64_t start = SheetStart();
    TXLSFile f(nullptr);
    f.Connect();
    for (auto _ : state) {
        PlainNew(f, int(state.range(0)), start);
        benchmark::DoNotOptimize(f.SheetCount());
    }
    f.Disconnect();
}

// A new book's short life; Plain reads the book from the template's bytes instead.
int64_t NewBookSaved(bool Plain)
{
    TXLSFile f(nullptr);
    f.Connect();
    if (Plain) {
        TMemoryStream Mem;
        const ByteArray &t = EmptyWorkbookTemplate();
        Mem.WriteBuffer(t.data(), int64_t(t.size()));
        Mem.SetPosition(0);
        f.LoadFromStream(&Mem);
    } else {
        f.NewFile(1);
    }
    for (int r = 1; r <= 3; ++r) {
        f.SetCellValue(r, 1, QStringLiteral("Species %1").arg(r));
        f.SetCellValue(r, 2, r * 1.25);
    }
    TMemoryStream Out;
    f.Save(true, QString(), {}, {}, &Out);
    f.Disconnect();
    return Out.Size();
}

void BM_NewFileSave(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBookSaved(false));
}

void BM_PlainNewFileSave(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(NewBookSaved(true));
}

// A new book of one sheet saved to Name; Plain saves it to memory and writes the bytes whole.
void SaveNewBookToFile(TXLSFile &F, const QString &Name, bool Plain)
{
    F.NewFile(1);
    F.SetCellValue(1, 1, QStringLiteral("Species 1"));
    if (!Plain) {
        F.Save(true, Name, {}, {});
        return;
    }
    TMemoryStream Out;
    F.Save(true, QString(), {}, {}, &Out);
    QFile file(Name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(Out.Bytes()) != qint64(Out.Bytes().size()))
        std::abort();
}

void SaveToFileRuns(benchmark::State &state, bool Plain)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("saved.xls"));
    TXLSFile f(nullptr, true);
    f.Connect();
    for (auto _ : state)
        SaveNewBookToFile(f, name, Plain);
    f.Disconnect();
}

void BM_NewFileSaveToFile(benchmark::State &state) { SaveToFileRuns(state, false); }
void BM_PlainNewFileSaveToFile(benchmark::State &state) { SaveToFileRuns(state, true); }

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// In the child: the CPU time of the process's first new workbook of 2 sheets, or of its first
// new book's short life.
int Child(const char *What)
{
    if (std::strcmp(What, "newsave") == 0 || std::strcmp(What, "plainsave") == 0) {
        const double t0 = CpuSeconds();
        const int64_t n = NewBookSaved(What[0] == 'p');
        const double t = CpuSeconds() - t0;
        if (n <= 0)
            return 1;
        std::printf("%.9f\n", t);
        return 0;
    }
    TXLSFile f(nullptr);
    f.Connect();
    const bool plain = std::strcmp(What, "plain") == 0;
    const double t0 = CpuSeconds();
    if (plain)
        PlainNew(f, 2, SheetStart());
    else
        f.NewFile(2);
    const double t = CpuSeconds() - t0;
    // The plain loop reads the further sheet without adding it.
    if (f.SheetCount() != (plain ? 1 : 2))
        return 1;
    f.Disconnect();
    std::printf("%.9f\n", t);
    return 0;
}

void BM_NewFileCold(benchmark::State &state) { RunColdChildren(state, "new"); }
void BM_PlainNewFileCold(benchmark::State &state) { RunColdChildren(state, "plain"); }
void BM_NewFileSaveCold(benchmark::State &state) { RunColdChildren(state, "newsave"); }
void BM_PlainNewFileSaveCold(benchmark::State &state) { RunColdChildren(state, "plainsave"); }

} // namespace

BENCHMARK(BM_NewFile)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNewFile)->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewFileCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_PlainNewFileCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_NewFileSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNewFileSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NewFileSaveCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_PlainNewFileSaveCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_NewFileSaveToFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNewFileSaveToFile)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return RunColdWarmBenchmarks(argc, argv, Child, "new / plain",
                                 {
                                     {"new workbook of 1 sheet, warm", "BM_NewFile/1", "BM_PlainNewFile/1"},
                                     {"new workbook of 2 sheets, warm", "BM_NewFile/2", "BM_PlainNewFile/2"},
                                     {"new workbook of 5 sheets, warm", "BM_NewFile/5", "BM_PlainNewFile/5"},
                                     {"new workbook of 2 sheets, cold", "BM_NewFileCold", "BM_PlainNewFileCold"},
                                     {"new book, 6 cells, saved and freed, warm", "BM_NewFileSave", "BM_PlainNewFileSave"},
                                     {"new book, 6 cells, saved and freed, cold", "BM_NewFileSaveCold",
                                      "BM_PlainNewFileSaveCold"},
                                     {"new book saved to a file, warm", "BM_NewFileSaveToFile",
                                      "BM_PlainNewFileSaveToFile"},
                                 });
}
