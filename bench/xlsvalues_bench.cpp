// Cell values through the file object: a new 2200-row, 200-column workbook of 0 and 1 filled
// with SetCellValue and saved, and that file opened and every cell read with GetCellValue and
// summed; each beside a plain loop: the write builds the same ROW and MULRK records' bytes into a
// compound file, the read takes the file's "Workbook" stream apart and decodes every cell
// record's value with code of its own (no routine of the engine). The two ratios are printed at
// the end.
#include "bench/BenchRatio.h"
#include "bench/BenchWorkbookStream.h"
#include "framework/rtl/Streams.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int Rows = 2200, Columns = 200;
constexpr uint16_t RowRecord = 0x0208, MulRkRecord = 0x00BD, RkRecord = 0x027E, NumberRecord = 0x0203;

double CellValue(int r, int c) { return double((r + c) % 2); }

struct Files
{
    QTemporaryDir dir;
    QString engine = dir.filePath("engine.xls");
    QString plain = dir.filePath("plain.xls");
};

Files &TheFiles()
{
    static Files f;
    return f;
}

void Put16(std::vector<uint8_t> &b, unsigned v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t> &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

void WriteWithEngine(const QString &Name)
{
    TXLSFile f(nullptr, true);
    f.Connect();
    f.NewFile(1);
    for (int r = 1; r <= Rows; ++r)
        for (int c = 1; c <= Columns; ++c)
            f.SetCellValue(r, c, CellValue(r - 1, c - 1));
    f.Save(true, Name, {}, {});
    f.Disconnect();
}

void BM_XlsValues_Engine_Write(benchmark::State &state)
{
    for (auto _ : state)
        WriteWithEngine(TheFiles().engine);
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

// A ROW record and one MULRK record of integer RK values per row, built and written.
void BM_XlsValues_Plain_Write(benchmark::State &state)
{
    const QByteArray source = BenchWorkbookSource();
    std::vector<uint8_t> rec;
    for (auto _ : state) {
        auto src = ole::MemStream(source);
        TFileStream out(TheFiles().plain, fmCreate);
        TOle2File f(src.get());
        f.PrepareForWrite(&out, "Workbook", {});
        for (int r = 0; r < Rows; ++r) {
            rec.clear();
            Put16(rec, RowRecord);
            Put16(rec, 16);
            Put16(rec, r);
            Put16(rec, 0);
            Put16(rec, Columns);
            Put16(rec, 255);
            Put32(rec, 0);
            Put32(rec, 0x100);
            Put16(rec, MulRkRecord);
            Put16(rec, 6 + 6 * Columns);
            Put16(rec, r);
            Put16(rec, 0);
            for (int c = 0; c < Columns; ++c) {
                Put16(rec, 15);
                Put32(rec, (uint32_t(CellValue(r, c)) << 2) | 2);
            }
            Put16(rec, Columns - 1);
            f.WriteMem(rec.data(), int64_t(rec.size()));
        }
        f.Close();
    }
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

void BM_XlsValues_Engine_Read(benchmark::State &state)
{
    WriteWithEngine(TheFiles().engine);
    double sum = 0;
    for (auto _ : state) {
        TXLSFile f(nullptr);
        f.Connect();
        f.OpenFile(TheFiles().engine);
        sum = 0;
        for (int r = 1; r <= Rows; ++r)
            for (int c = 1; c <= Columns; ++c)
                sum += f.GetCellValue(r, c).AsDouble();
        f.Disconnect();
    }
    if (sum != Rows * Columns / 2)
        state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

double RkValue(uint32_t rk)
{
    double v;
    if (rk & 2) {
        v = double(int32_t(rk) >> 2);
    } else {
        const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 1 ? v / 100 : v;
}

uint16_t U16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t *p) { return uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)); }

// The "Workbook" stream of a compound file held in memory, read plainly into Stream: the sector
// table from the header's list (and the list's own sectors), the directory's chain, then the
// stream's chain of sectors, or of mini sectors inside the root's stream when it is short. Empty
// when anything is out of place.
void PlainWorkbookStream(const std::vector<uint8_t> &File, std::vector<uint8_t> &Stream)
{
    Stream.clear();
    const auto fail = [&] { Stream.clear(); };
    const uint8_t *f = File.data();
    const size_t size = File.size();
    if (size < 512)
        return fail();
    const uint32_t shift = U16(f + 0x1E), miniShift = U16(f + 0x20);
    if (shift < 7 || shift > 16 || miniShift > shift)
        return fail();
    const size_t sector = size_t(1) << shift, miniSector = size_t(1) << miniShift;
    const uint32_t endOfChain = 0xFFFFFFFE;
    const auto at = [&](uint32_t s) -> const uint8_t * {
        const size_t off = (size_t(s) + 1) * sector;
        return off + sector <= size ? f + off : nullptr;
    };
    // The sector table's own sectors: 109 in the header, then chained lists of them.
    std::vector<uint32_t> tableSectors;
    for (int i = 0; i < 109; ++i)
        tableSectors.push_back(U32(f + 0x4C + 4 * i));
    for (uint32_t s = U32(f + 0x44), n = U32(f + 0x48); n > 0 && s < endOfChain; --n) {
        const uint8_t *p = at(s);
        if (!p)
            return fail();
        for (size_t i = 0; i + 1 < sector / 4; ++i)
            tableSectors.push_back(U32(p + 4 * i));
        s = U32(p + sector - 4);
    }
    std::vector<uint32_t> table;
    const uint32_t tableCount = U32(f + 0x2C);
    for (uint32_t i = 0; i < tableCount && i < tableSectors.size(); ++i) {
        const uint8_t *p = at(tableSectors[i]);
        if (!p)
            return fail();
        for (size_t k = 0; k < sector / 4; ++k)
            table.push_back(U32(p + 4 * k));
    }
    const auto chain = [&](uint32_t s, std::vector<uint8_t> &Out) {
        Out.clear();
        for (size_t steps = 0; s < table.size() && steps <= table.size(); ++steps) {
            const uint8_t *p = at(s);
            if (!p)
                return false;
            Out.insert(Out.end(), p, p + sector);
            s = table[s];
        }
        return s == endOfChain;
    };
    std::vector<uint8_t> directory;
    std::vector<uint8_t> &stream = Stream;
    if (!chain(U32(f + 0x30), directory))
        return fail();
    static const char16_t name[] = u"Workbook";
    for (size_t e = 0; e + 128 <= directory.size(); e += 128) {
        const uint8_t *d = directory.data() + e;
        if (d[0x42] != 2 || U16(d + 0x40) != sizeof name)
            continue;
        bool same = true;
        for (size_t i = 0; i < 8; ++i)
            same = same && U16(d + 2 * i) == name[i];
        if (!same)
            continue;
        const uint32_t start = U32(d + 0x74), length = U32(d + 0x78);
        if (length >= U32(f + 0x38)) {
            if (!chain(start, stream) || stream.size() < length)
                return fail();
        } else {
            // Mini sectors: the root's stream holds them, the mini table chains them.
            std::vector<uint8_t> mini, miniTableBytes;
            if (!chain(U32(directory.data() + 0x74), mini) || !chain(U32(f + 0x3C), miniTableBytes))
                return fail();
            for (uint32_t s = start, steps = 0; s < endOfChain && steps * miniSector < length + miniSector; ++steps) {
                if ((size_t(s) + 1) * miniSector > mini.size() || 4 * (size_t(s) + 1) > miniTableBytes.size())
                    return fail();
                stream.insert(stream.end(), mini.begin() + s * miniSector, mini.begin() + (s + 1) * miniSector);
                s = U32(miniTableBytes.data() + 4 * s);
            }
            if (stream.size() < length)
                return fail();
        }
        stream.resize(length);
        return;
    }
    fail();
}

// What the plain loop finds: the numbers summed, the texts counted with their characters.
struct TPlainValues
{
    double Sum = 0;
    size_t Texts = 0, Characters = 0, Cells = 0;
};

// A BIFF8 string at p (Flags and the characters; Chars of them), its characters taken when
// Into is given; returns the bytes it took.
size_t PlainCharacters(const uint8_t *p, size_t Left, uint32_t Chars, bool Wide, std::u16string *Into)
{
    const size_t bytes = size_t(Chars) * (Wide ? 2 : 1);
    if (bytes > Left)
        return Left;
    if (Into)
        for (uint32_t i = 0; i < Chars; ++i)
            Into->push_back(Wide ? char16_t(U16(p + 2 * i)) : char16_t(p[i]));
    return bytes;
}

// Every record of a workbook stream: the string table read (across its CONTINUE records), then
// every cell record's value decoded: numbers of NUMBER, RK, MULRK and formula results summed,
// texts of LABELSST, LABEL and string results counted, booleans and errors counted as cells.
TPlainValues PlainCellValues(const std::vector<uint8_t> &Stream)
{
    TPlainValues v;
    std::vector<std::u16string> strings;
    const uint8_t *s = Stream.data();
    const size_t n = Stream.size();
    for (size_t pos = 0; pos + 4 <= n;) {
        const uint16_t id = U16(s + pos);
        const size_t len = U16(s + pos + 2);
        const uint8_t *d = s + pos + 4;
        if (pos + 4 + len > n)
            break;
        pos += 4 + len;
        switch (id) {
        case NumberRecord:
            if (len >= 14) {
                double x;
                std::memcpy(&x, d + 6, 8);
                v.Sum += x;
                ++v.Cells;
            }
            break;
        case RkRecord:
            if (len >= 10) {
                v.Sum += RkValue(U32(d + 6));
                ++v.Cells;
            }
            break;
        case MulRkRecord:
            for (size_t at = 4; len >= 6 && at + 6 <= len - 2; at += 6) {
                v.Sum += RkValue(U32(d + at + 2));
                ++v.Cells;
            }
            break;
        case 0x00FD:  // LABELSST
            if (len >= 10 && U32(d + 6) < strings.size()) {
                ++v.Texts;
                v.Characters += strings[U32(d + 6)].size();
                ++v.Cells;
            }
            break;
        case 0x0204:  // LABEL
            if (len >= 9) {
                ++v.Texts;
                v.Characters += U16(d + 6);
                ++v.Cells;
            }
            break;
        case 0x0205:  // BOOLERR
            if (len >= 8)
                ++v.Cells;
            break;
        case 0x0006:  // FORMULA: a number unless its result bytes end in FFFF
            if (len >= 20) {
                ++v.Cells;
                if (U16(d + 12) != 0xFFFF) {
                    double x;
                    std::memcpy(&x, d + 6, 8);
                    v.Sum += x;
                } else if (d[6] == 0) {
                    ++v.Texts;
                }
            }
            break;
        case 0x00FC: {  // SST, continued by CONTINUE records; a string may break between them
            std::vector<std::pair<const uint8_t *, size_t>> parts{{d, len}};
            for (size_t q = pos; q + 4 <= n && U16(s + q) == 0x003C && q + 4 + U16(s + q + 2) <= n; q += 4 + U16(s + q + 2))
                parts.push_back({s + q + 4, U16(s + q + 2)});
            if (len < 8)
                break;
            const uint32_t count = U32(d + 4);
            size_t part = 0, off = 8;
            const auto next = [&] {
                while (part < parts.size() && off >= parts[part].second) {
                    ++part;
                    off = 0;
                }
                return part < parts.size();
            };
            for (uint32_t k = 0; k < count && next(); ++k) {
                const auto take = [&](size_t bytes) {  // header bytes never break
                    const uint8_t *p = parts[part].first + off;
                    off += bytes;
                    return p;
                };
                if (parts[part].second - off < 3)
                    break;
                const uint32_t chars = U16(take(2));
                uint8_t flags = *take(1);
                size_t runs = 0, ext = 0;
                if (flags & 8)
                    runs = U16(take(2));
                if (flags & 4)
                    ext = U32(take(4));
                std::u16string text;
                for (uint32_t got = 0; got < chars;) {
                    if (!next())
                        break;
                    if (off == 0 && got > 0)
                        flags = *take(1);  // a continued string restates its width
                    const bool wide = flags & 1;
                    const uint32_t fit = uint32_t((parts[part].second - off) / (wide ? 2 : 1));
                    const uint32_t now = std::min(chars - got, fit);
                    off += PlainCharacters(parts[part].first + off, parts[part].second - off, now, wide, &text);
                    got += now;
                    if (now == 0)
                        break;
                }
                // Formatting runs and the extension, which may cross parts as well.
                for (size_t skip = runs * 4 + ext; skip > 0 && next();) {
                    const size_t step = std::min(skip, parts[part].second - off);
                    off += step;
                    skip -= step;
                }
                strings.push_back(std::move(text));
            }
            break;
        }
        default:
            break;
        }
    }
    return v;
}

void ReadWholeFile(const QString &Name, std::vector<uint8_t> &bytes)
{
    bytes.clear();
    if (FILE *f = std::fopen(Name.toLocal8Bit().constData(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
    }
}

// The plain limit of a read: the file read whole, its "Workbook" stream put together and every
// record of it walked, each cell value decoded (above); none of the engine's routines. Warm, as
// the engine's read: the two buffers are kept from one read to the next.
void BM_XlsValues_Plain_Read(benchmark::State &state)
{
    WriteWithEngine(TheFiles().engine);
    TPlainValues v;
    std::vector<uint8_t> file, stream;
    for (auto _ : state) {
        ReadWholeFile(TheFiles().engine, file);
        PlainWorkbookStream(file, stream);
        v = PlainCellValues(stream);
        benchmark::DoNotOptimize(v.Sum);
    }
    if (v.Sum != Rows * Columns / 2 || v.Cells != size_t(Rows) * Columns)
        state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * Rows * Columns);
}

} // namespace

BENCHMARK(BM_XlsValues_Engine_Write)->Name("BM_XlsValues_Engine/write")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsValues_Plain_Write)->Name("BM_XlsValues_Plain/write")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsValues_Engine_Read)->Name("BM_XlsValues_Engine/read")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsValues_Plain_Read)->Name("BM_XlsValues_Plain/read")->Unit(benchmark::kMillisecond);

// The ratios by CPU time: on a shared machine the real time adds whatever else ran.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TTimesReporter reporter([](TTimesReporter::TValues &Times, TTimesReporter::TValues &) {
        for (const char *what : {"write", "read"}) {
            const double engine = Times[std::string("BM_XlsValues_Engine/") + what];
            const double plain = Times[std::string("BM_XlsValues_Plain/") + what];
            if (engine > 0 && plain > 0)
                std::printf("file object / plain records %s = %.1f (CPU time)\n", what, engine / plain);
        }
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
