// A 100,000 x 10 grid with one fixed row and one fixed column, one cell in seven bold, exported to
// HTML and to XML, each beside a plain writer that shares nothing with the grid: it keeps the same
// texts in its own row-major vector of strings, with a flag per cell for its look (title cell,
// bold), and builds the same document byte for byte (checked once before the runs) straight into
// a byte array: the tags, the style class of each cell's look numbered in order of first use, the
// texts as 7-bit text with numeric references (HTML) or escaped in ISO-8859-1 (XML); then writes
// the file. Each pair runs on plain texts (argument 0) and on texts where 1 % of the cells hold one
// accented letter (argument 1). The ratios are printed at the end (goal 2).
#include "bench/BenchMain.h"
#include "bench/BenchRatio.h"
#include "grid/core/base/ProGrid.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCols = 10;
constexpr int kRows = 100000;

QTemporaryDir *g_dir = nullptr;

// The same table, plainly: texts row after row, and the look of each cell.
struct TPlainTable
{
    std::vector<QString> Texts;
    std::vector<unsigned char> Bold;
    // The style of a cell of the title row, of the title column and of the body, plain and bold.
    QByteArray Styles[3][2];
};

struct TTable
{
    TProStringGrid *Grid = nullptr;
    TPlainTable Plain;
};
TTable g_tables[2];

QString Text(uint32_t &State, int c, bool Accents)
{
    State = State * 134775813u + 1u;
    QString s = c % 3 == 0 ? QStringLiteral("species %1").arg(State % 5000) : QString::number(State % 100000);
    if (Accents && (State >> 20) % 100 == 0)
        s.insert(1, QChar(0xE9));
    return s;
}

QByteArray Hex(TColor c)
{
    const TColorRef rgb = ColorToRGB(c);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", unsigned(rgb & 0xFF), unsigned((rgb >> 8) & 0xFF),
                  unsigned((rgb >> 16) & 0xFF));
    return buf;
}

QByteArray Style(const QByteArray &Background, TFont *Font, bool Bold)
{
    QByteArray s;
    if (!Background.isEmpty())
        s += "background-color: #" + Background + ";";
    s += "color: #" + Hex(Font->Color()) + ";font-size:" + QByteArray::number(Font->Size()) + "pt;";
    if (Bold || Font->Style().Contains(fsBold))
        s += "font-weight: bold;";
    s += "font-family: " + Font->Name().toLatin1() + ";vertical-align: top";
    return s;
}

void MakeTable(TTable &T, bool Accents)
{
    TProStringGrid *g = T.Grid = new TProStringGrid(nullptr);
    TPlainTable &p = T.Plain;
    g->SetColCount(kCols);
    g->SetRowCount(kRows);
    g->SetFixedCols(1);
    g->HTMLSettings()->ExportImages = false;
    p.Texts.reserve(size_t(kRows) * kCols);
    p.Bold.assign(size_t(kRows) * kCols, 0);
    uint32_t state = 4711;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            p.Texts.push_back(Text(state, c, Accents));
            g->SetCells(c, r, p.Texts.back());
        }
    // A few looks of their own, as a real table has.
    for (int r = 1; r < kRows; r += 7) {
        g->SetFontStyles(r % kCols, r, TFontStyles{fsBold});
        p.Bold[size_t(r) * kCols + size_t(r % kCols)] = 1;
    }
    for (int b = 0; b < 2; ++b) {
        p.Styles[0][b] = Style(QByteArray(), g->Font(), b);
        p.Styles[1][b] = Style(Hex(g->Color()), g->FixedFont(), b);
        p.Styles[2][b] = Style(Hex(g->FixedColor()), g->FixedFont(), b);
    }
}

void WriteFile(const QString &Name, const QByteArray &Bytes, const QByteArray &More = QByteArray())
{
    QFile f(g_dir->filePath(Name));
    f.open(QIODevice::WriteOnly);
    f.write(Bytes);
    f.write(More);
}

QByteArray ReadFile(const QString &Name)
{
    QFile f(g_dir->filePath(Name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Appends a number in decimal.
void AppendNumber(QByteArray &Out, unsigned v)
{
    char buf[12];
    char *e = buf + sizeof buf, *b = e;
    do
        *--b = char('0' + v % 10);
    while ((v /= 10) != 0);
    Out.append(b, e - b);
}

// Appends a text: 7-bit characters as they are, in runs; for XML the markup characters as
// entities and the other Latin-1 characters as bytes; any other character as a numeric reference.
void AppendText(QByteArray &Out, const QString &S, bool Xml)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(S.utf16());
    const qsizetype n = S.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && p[j] < 0x80 && p[j] >= 0x20 && !(Xml && (p[j] == '&' || p[j] == '<' || p[j] == '>' || p[j] == '"')))
            ++j;
        const qsizetype at = Out.size();
        Out.resize(at + (j - i));
        char *d = Out.data() + at;
        for (qsizetype k = i; k < j; ++k)
            *d++ = char(p[k]);
        if (j == n)
            break;
        const char16_t ch = p[j];
        i = j + 1;
        if (Xml && ch == '&')
            Out += "&amp;";
        else if (Xml && ch == '<')
            Out += "&lt;";
        else if (Xml && ch == '>')
            Out += "&gt;";
        else if (Xml && ch == '"')
            Out += "&quot;";
        else if (Xml && ch <= 0xFF && ch >= 0x80)
            Out += char(ch);
        else if (ch < 0x80)
            Out += char(ch);
        else {
            Out += "&#";
            AppendNumber(Out, ch);
            Out += ';';
        }
    }
}

// The style block and the table, written one after the other.
std::pair<QByteArray, QByteArray> PlainHTML(const TPlainTable &T)
{
    QByteArray table;
    table.reserve(qsizetype(kRows) * kCols * 48);
    table += "<TABLE BORDER=\"1\" CELLSPACING=\"0\" CELLPADDING=\"0\"  WIDTH=\"100%\">\r\n";
    // Looks: title row, title column or body, plain or bold; their classes in order of first
    // use, a look whose style another look has taking that look's class.
    int classOf[6] = {-1, -1, -1, -1, -1, -1};
    std::vector<QByteArray> classes;
    for (int r = 0; r < kRows; ++r) {
        table += "<TR>\r\n";
        for (int c = 0; c < kCols; ++c) {
            const size_t i = size_t(r) * kCols + size_t(c);
            const int look = (r == 0 ? 4 : c == 0 ? 2 : 0) + T.Bold[i];
            if (classOf[look] < 0) {
                const QByteArray &style = T.Styles[look / 2][look % 2];
                const auto same = std::find(classes.begin(), classes.end(), style);
                classOf[look] = int(same - classes.begin());
                if (same == classes.end())
                    classes.push_back(style);
            }
            table += "<TD class=\"c";
            AppendNumber(table, unsigned(classOf[look]));
            table += "\">";
            AppendText(table, T.Texts[i], false);
            table += "</td>\r\n";
        }
        table += "</TR>\r\n";
    }
    table += "</TABLE>\r\n\r\n";
    QByteArray head = "<style>\r\n";
    for (size_t k = 0; k < classes.size(); ++k) {
        head += ".c";
        AppendNumber(head, unsigned(k));
        head += " {" + classes[k] + "}\r\n";
    }
    head += "</style>\r\n";
    return {head, table};
}

QByteArray PlainXML(const TPlainTable &T)
{
    QByteArray s = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<list>\r\n";
    s.reserve(qsizetype(kRows) * kCols * 48);
    QByteArray open[kCols], close[kCols];
    for (int c = 0; c < kCols; ++c) {
        open[c] = "<FIELD" + QByteArray::number(c) + ">";
        close[c] = "</FIELD" + QByteArray::number(c) + ">\r\n";
    }
    for (int r = 0; r < kRows; ++r) {
        s += "<row>\r\n";
        for (int c = 0; c < kCols; ++c) {
            s += open[c];
            AppendText(s, T.Texts[size_t(r) * kCols + size_t(c)], true);
            s += close[c];
        }
        s += "</row>\r\n";
    }
    s += "</list>\r\n";
    return s;
}

void SaveGridHTML(TProStringGrid *G) { G->SaveToHTML(g_dir->filePath(QStringLiteral("grid.html")), false, false); }
void SaveGridXML(TProStringGrid *G)
{
    G->SaveToXML(g_dir->filePath(QStringLiteral("grid.xml")), QStringLiteral("list"), QStringLiteral("row"), nullptr,
                 true);
}

// The plain writers must write what the grid writes; checked once per table.
bool SameFiles(int Table, bool Html)
{
    static int checked[2][2];
    int &known = checked[Table][Html];
    if (known == 0) {
        const TTable &t = g_tables[Table];
        if (Html)
            SaveGridHTML(t.Grid);
        else
            SaveGridXML(t.Grid);
        const QByteArray grid = ReadFile(Html ? QStringLiteral("grid.html") : QStringLiteral("grid.xml"));
        QByteArray plain;
        if (Html) {
            const auto [head, table] = PlainHTML(t.Plain);
            plain = head + table;
        } else {
            plain = PlainXML(t.Plain);
        }
        known = grid == plain ? 1 : 2;
        if (known == 2) {
            qsizetype i = 0;
            while (i < grid.size() && i < plain.size() && grid[i] == plain[i])
                ++i;
            std::fprintf(stderr, "%s files differ at byte %lld: grid \"%s\", plain \"%s\"\n", Html ? "HTML" : "XML",
                         (long long)i, grid.mid(std::max<qsizetype>(0, i - 40), 80).toPercentEncoding(" ").constData(),
                         plain.mid(std::max<qsizetype>(0, i - 40), 80).toPercentEncoding(" ").constData());
        }
    }
    return known == 1;
}

void BM_PlainHTML(benchmark::State &state)
{
    const int t = int(state.range(0));
    if (!SameFiles(t, true))
        state.SkipWithError("the plain writer does not write what the grid writes");
    for (auto _ : state) {
        const auto [head, table] = PlainHTML(g_tables[t].Plain);
        WriteFile(QStringLiteral("plain.html"), head, table);
    }
}
BENCHMARK(BM_PlainHTML)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveToHTML(benchmark::State &state)
{
    for (auto _ : state)
        SaveGridHTML(g_tables[state.range(0)].Grid);
}
BENCHMARK(BM_SaveToHTML)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainXML(benchmark::State &state)
{
    const int t = int(state.range(0));
    if (!SameFiles(t, false))
        state.SkipWithError("the plain writer does not write what the grid writes");
    for (auto _ : state)
        WriteFile(QStringLiteral("plain.xml"), PlainXML(g_tables[t].Plain));
}
BENCHMARK(BM_PlainXML)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SaveToXML(benchmark::State &state)
{
    for (auto _ : state)
        SaveGridXML(g_tables[state.range(0)].Grid);
}
BENCHMARK(BM_SaveToXML)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PrintRatios(TTimesReporter::TValues &Times, TTimesReporter::TValues &)
{
    const char *const kinds[] = {"plain texts", "1 % accented"};
    for (int a = 0; a < 2; ++a) {
        const std::string arg = "/" + std::to_string(a);
        for (const char *what : {"HTML", "XML"}) {
            const double own = Times[std::string("BM_SaveTo") + what + arg], plain = Times[std::string("BM_Plain") + what + arg];
            if (own > 0 && plain > 0)
                std::printf("SaveTo%s of 100000 x 10 (%s) / plain writer = %.2f (goal 2)\n", what, kinds[a], own / plain);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    TTimesReporter reporter(PrintRatios);
    return RunWidgetBenchmarks(
        argc, argv,
        [] {
            g_dir = new QTemporaryDir;
            MakeTable(g_tables[0], false);
            MakeTable(g_tables[1], true);
        },
        [] {
            for (TTable &t : g_tables)
                delete t.Grid;
            delete g_dir;
        },
        &reporter);
}
