// Open, save and close of a small workbook (one sheet, a few dozen cells) from memory, beside a
// plain loop that does the same work without the engine: the compound file read, the "Workbook"
// stream cut into records each kept in a buffer of its own, the records written back into a copy
// of the file, and the buffers freed. Warm: repeated in one process; cold: the first call of a
// fresh process (CPU time), each against the plain loop's first call. The open alone is measured
// too, also of a file whose "Workbook" stream is small enough to lie in the mini stream (as in a
// file written by other programs), each against a plain loop that reads and cuts the records.
// Engine / plain is printed at the end.
#include "bench/BenchCold.h"
#include "framework/rtl/Streams.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

const QString WorkbookStream = QStringLiteral("Workbook");

// A new workbook with numbers and texts in its first rows, saved.
QByteArray SmallWorkbook()
{
    TXLSFile F(nullptr);
    F.Connect();
    F.NewFile(1);
    for (int r = 1; r <= 12; ++r) {
        F.SetCellString(r, 1, QStringLiteral("Species %1").arg(r), QString(), QString());
        F.SetCellString(r, 2, QString::number(r * 1.25), QString(), QString());
        F.SetCellString(r, 3, QString::number(r * 7), QString(), QString());
    }
    TMemoryStream Out;
    F.Save(true, QString(), {}, {}, &Out);
    F.Disconnect();
    return Out.Bytes();
}

void Fill(TMemoryStream &M, const QByteArray &Bytes)
{
    M.WriteBuffer(Bytes.constData(), Bytes.size());
    M.SetPosition(0);
}

// The same workbook with its "Workbook" stream cut to its records, in a compound file of its own:
// under the cutoff, the stream lies in the mini stream.
QByteArray SmallWorkbookMini()
{
    const QByteArray b = SmallWorkbook();
    TMemoryStream In;
    In.WriteBuffer(b.constData(), b.size());
    In.SetPosition(0);
    TOle2File Src(&In);
    Src.SelectStream(WorkbookStream);
    QByteArray All(Src.Length(), 0);
    Src.ReadMem(All.data(), All.size());
    // The saved stream is padded with zeros past its last record.
    qsizetype end = 0;
    while (end + 4 <= All.size() && (All[end] || All[end + 1]))
        end += 4 + (uint8_t(All[end + 2]) | uint8_t(All[end + 3]) << 8);
    return ole::Build({ole::Root(), ole::Stream(WorkbookStream, All.left(end))}).Bytes;
}

int64_t EngineOpen(const QByteArray &Bytes)
{
    TMemoryStream In;
    Fill(In, Bytes);
    TXLSFile F(nullptr);
    F.Connect();
    F.LoadFromStream(&In);
    const int64_t n = F.SheetCount();
    F.Disconnect();
    return n;
}

struct TPlainRecords
{
    std::vector<std::unique_ptr<uint8_t[]>> Data;
    std::vector<uint32_t> Sizes;
};

// The compound file read and the stream cut into records, each kept in a buffer of its own.
TPlainRecords ReadPlainRecords(TStream &In)
{
    TPlainRecords R;
    TOle2File Src(&In);
    Src.SelectStream(WorkbookStream);
    std::vector<uint8_t> All(size_t(Src.Length()));
    Src.ReadMem(All.data(), int64_t(All.size()));
    for (size_t at = 0; at + 4 <= All.size();) {
        const uint32_t size = 4 + (All[at + 2] | uint32_t(All[at + 3]) << 8);
        if (at + size > All.size())
            break;
        R.Data.emplace_back(new uint8_t[size]);
        std::memcpy(R.Data.back().get(), All.data() + at, size);
        R.Sizes.push_back(size);
        at += size;
    }
    return R;
}

int64_t PlainOpen(const QByteArray &Bytes)
{
    TMemoryStream In;
    Fill(In, Bytes);
    return int64_t(ReadPlainRecords(In).Data.size());
}

int64_t EngineOpenSave(const QByteArray &Bytes)
{
    TMemoryStream In, Out;
    Fill(In, Bytes);
    TXLSFile F(nullptr);
    F.Connect();
    F.LoadFromStream(&In);
    F.IsFileModified = true;
    F.Save(true, QString(), {}, {}, &Out);
    F.Disconnect();
    return Out.Size();
}

int64_t PlainOpenSave(const QByteArray &Bytes)
{
    TMemoryStream In, Out;
    Fill(In, Bytes);
    TPlainRecords Records = ReadPlainRecords(In);
    In.SetPosition(0);
    TOle2File Copy(&In);
    Copy.PrepareForWrite(&Out, WorkbookStream, {});
    for (size_t i = 0; i < Records.Data.size(); ++i)
        Copy.WriteRawMem(Records.Data[i].get(), Records.Sizes[i]);
    Copy.Close();
    Records = {};
    return Out.Size();
}

// One warm loop: the book made once, then the work run over it again and again.
template <QByteArray (*Book)(), int64_t (*Work)(const QByteArray &)>
void BM_Warm(benchmark::State &state)
{
    const QByteArray b = Book();
    for (auto _ : state)
        benchmark::DoNotOptimize(Work(b));
}

constexpr auto &BM_OpenSaveClose = BM_Warm<SmallWorkbook, EngineOpenSave>;
constexpr auto &BM_PlainOpenSaveClose = BM_Warm<SmallWorkbook, PlainOpenSave>;
constexpr auto &BM_Open = BM_Warm<SmallWorkbook, EngineOpen>;
constexpr auto &BM_PlainOpen = BM_Warm<SmallWorkbook, PlainOpen>;
constexpr auto &BM_OpenMini = BM_Warm<SmallWorkbookMini, EngineOpen>;
constexpr auto &BM_PlainOpenMini = BM_Warm<SmallWorkbookMini, PlainOpen>;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// In the child: the CPU time of the process's first open, save and close.
int Child(const char *What)
{
    const QByteArray b = SmallWorkbook();
    const double t0 = CpuSeconds();
    const int64_t n = std::strcmp(What, "plain") == 0 ? PlainOpenSave(b) : EngineOpenSave(b);
    const double t = CpuSeconds() - t0;
    if (n <= 0)
        return 1;
    std::printf("%.9f\n", t);
    return 0;
}

void BM_OpenSaveCloseCold(benchmark::State &state) { RunColdChildren(state, "engine"); }
void BM_PlainOpenSaveCloseCold(benchmark::State &state) { RunColdChildren(state, "plain"); }

} // namespace

BENCHMARK(BM_OpenSaveClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOpenSaveClose)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenMini)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainOpenMini)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSaveCloseCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK(BM_PlainOpenSaveCloseCold)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

int main(int argc, char **argv)
{
    return RunColdWarmBenchmarks(argc, argv, Child, "engine / plain",
                                 {
                                     {"open, save and close, warm", "BM_OpenSaveClose", "BM_PlainOpenSaveClose"},
                                     {"open, save and close, cold", "BM_OpenSaveCloseCold", "BM_PlainOpenSaveCloseCold"},
                                     {"open, warm", "BM_Open", "BM_PlainOpen"},
                                     {"open of a mini stream, warm", "BM_OpenMini", "BM_PlainOpenMini"},
                                 });
}
