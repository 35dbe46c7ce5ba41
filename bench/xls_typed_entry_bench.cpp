// Typed text entry into a new workbook: ten texts (numbers, percentages, amounts, dates, times,
// words) typed into a new book, saved to memory and opened again, beside the same book with the
// same cells stored as plain values. Then the number format lookup a typed date or amount makes
// (the id of a format text: a FORMAT record's or a built-in one's), beside a plain loop that reads
// every record's text and makes every built-in text to compare, as the lookup once did.
// Typed / plain and lookup / plain are printed at the end.
#include "bench/BenchRatio.h"
#include "framework/rtl/Streams.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/records/duzUXlsXF.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const QStringList &Texts()
{
    static const QStringList t = {QStringLiteral("12.5"),       QStringLiteral("1,234,567"), QStringLiteral("45%"),
                                  QStringLiteral("$1,250.00"),  QStringLiteral("3/14/2024"), QStringLiteral("9:45"),
                                  QStringLiteral("2024-01-31"), QStringLiteral("Quercus"),   QStringLiteral("TRUE"),
                                  QStringLiteral("1.5E3")};
    return t;
}

// The book saved, opened again from memory and read back cell by cell.
int64_t SaveAndReopen(TXLSFile &F)
{
    TMemoryStream Out;
    F.Save(true, QString(), {}, {}, &Out);
    Out.SetPosition(0);
    TXLSFile Again(nullptr);
    Again.Connect();
    Again.LoadFromStream(&Out);
    int64_t n = Out.Size();
    for (int r = 1; r <= Texts().size(); ++r)
        n += Again.GetCellFormat(r, 1);
    Again.Disconnect();
    return n;
}

void BM_TypedBook(benchmark::State &state)
{
    for (auto _ : state) {
        TXLSFile F(nullptr);
        F.Connect();
        F.NewFile(1);
        for (int r = 1; r <= Texts().size(); ++r)
            F.SetCellString(r, 1, Texts()[r - 1], QString(), QString());
        benchmark::DoNotOptimize(SaveAndReopen(F));
        F.Disconnect();
    }
}

// The cells as the typed book ends up with them, stored directly: the values read once, and the
// formats of the cells that have one added again.
void BM_PlainBook(benchmark::State &state)
{
    std::vector<TXlsCellValue> values;
    std::vector<TWbFormat> formats;
    {
        TXLSFile F(nullptr);
        F.Connect();
        F.NewFile(1);
        for (int r = 1; r <= Texts().size(); ++r) {
            F.SetCellString(r, 1, Texts()[r - 1], QString(), QString());
            values.push_back(F.GetCellValueX(r, 1));
            formats.push_back(F.GetFormatList(std::max(values.back().XF, 0)));
        }
        F.Disconnect();
    }
    for (auto _ : state) {
        TXLSFile F(nullptr);
        F.Connect();
        F.NewFile(1);
        for (int r = 1; r <= Texts().size(); ++r) {
            TXlsCellValue v = values[size_t(r - 1)];
            if (v.XF > 0)
                v.XF = F.AddFormat(formats[size_t(r - 1)]);
            F.SetCellValueX(r, 1, v);
        }
        benchmark::DoNotOptimize(SaveAndReopen(F));
        F.Disconnect();
    }
}

// Format texts a typed entry looks up: built-in ones, the template's own, and one the list lacks
// (the last), whose lookup goes through every record and built-in text.
const QStringList &Formats()
{
    static const QStringList f = {QStringLiteral("0%"), QStringLiteral("0.00E+00"), QStringLiteral("hh:mm"),
                                  QStringLiteral("General"), QStringLiteral("@"), QStringLiteral("mm:ss")};
    return f;
}

void BM_FormatLookup(benchmark::State &state)
{
    TXLSFile F(nullptr);
    F.Connect();
    F.NewFile(1);
    TFormatRecordList &list = F.GetTWorkbook()->Globals()->Formats();
    for (auto _ : state)
        for (const QString &f : Formats())
            benchmark::DoNotOptimize(list.AddFormat(f));
    F.Disconnect();
}

void BM_PlainFormatLookup(benchmark::State &state)
{
    TXLSFile F(nullptr);
    F.Connect();
    F.NewFile(1);
    TFormatRecordList &list = F.GetTWorkbook()->Globals()->Formats();
    for (auto _ : state)
        for (const QString &f : Formats()) {
            int32_t id = -1;
            for (int i = 0; i < list.Count() && id < 0; ++i)
                if (list.Items(i)->Value() == f)
                    id = list.Items(i)->FormatId();
            for (int32_t b = 0; b < 50 && id < 0; ++b)
                if (BuiltInFormat(b) == f)
                    id = b;
            benchmark::DoNotOptimize(id);
        }
    F.Disconnect();
}

void Ratio(TTimesReporter::TValues &Times, const char *Label, const std::string &A, const std::string &Plain)
{
    if (Times.count(A) && Times.count(Plain) && Times[Plain] > 0)
        std::printf("%s: %.2f\n", Label, Times[A] / Times[Plain]);
}

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    Ratio(Times, "ten texts typed into a new book, saved and reopened, typed / plain", "BM_TypedBook",
          "BM_PlainBook");
    Ratio(Times, "format lookups, lookup / plain", "BM_FormatLookup", "BM_PlainFormatLookup");
}

} // namespace

BENCHMARK(BM_TypedBook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormatLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainFormatLookup)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter(PrintRatios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
