#include "workspace/AnalysisSupport.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "framework/controls/Dialogs.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/TextMeasure.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/HistogramColumns.h"
#include "workspace/ProgressSims.h"
#include "workspace/TarvixMain.h"

#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

void TakeOpenEdit(TCustomGrid *Grid)
{
    // The main grid validates its value as a click elsewhere would; a plain table just stores it.
    if (auto *pro = dynamic_cast<TProStringGrid *>(Grid)) pro->EndPendingEdit(false);
    else if (Grid->EditorMode()) Grid->SetEditorMode(false);
}

void TakeOpenEdits(TComponent *Window)
{
    for (int i = 0; i < Window->ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TCustomGrid *>(Window->Components(i))) TakeOpenEdit(grid);
}

TMenuItem *AddMenuCommand(TForm *Form, TMenuItem *Parent, const char *Name, const QString &Caption,
                          TNotifyEvent Click)
{
    auto *item = new TMenuItem(Form);
    item->SetName(QLatin1String(Name));
    item->SetCaption(Caption);
    if (Click)
        item->OnClick = [Form, Click = std::move(Click)](TObject *Sender) {
            TakeOpenEdits(Form);
            Click(Sender);
        };
    Parent->Add(item);
    return item;
}

int32_t SeedRandomSource(int32_t Seed)
{
    if (Seed >= 1) RandSeed = static_cast<uint32_t>(Seed);
    else Randomize();
    return static_cast<int32_t>(RandSeed);
}

int32_t SeedFromEdit(const TEdit *Edit)
{
    int32_t seed = 0;
    try {
        seed = LeadingInt(Edit->Text());
    } catch (const EConvertError &) {
        seed = 0;
    }
    return SeedRandomSource(seed);
}

bool TakeIterations(int32_t &Iterations)
{
    Iterations = Tarvix->Iterations;
    if (Iterations >= 1) return true;
    ShowMessage(QStringLiteral("Iterations must be > 0."));
    return false;
}

TMemo *NewResultMemo(TComponent *Owner, TWinControl *Parent, const char *Name, int Left, int Top, int Width,
                     int Height)
{
    auto *m = new TMemo(Owner);
    m->SetName(QLatin1String(Name));
    m->SetParent(Parent);
    m->SetBounds(Left, Top, Width, Height);
    m->SetReadOnly(true);
    m->SetWordWrap(false);
    return m;
}

TStringGrid *NewResultGrid(TComponent *Owner, TWinControl *Parent, const char *Name)
{
    auto *g = new TStringGrid(Owner);
    g->SetName(QLatin1String(Name));
    g->SetParent(Parent);
    g->SetAlign(alClient);
    return g;
}

void AddTwoColumnGrids(TComponent *Owner, TWinControl *InputSheet, TWinControl *SimulationSheet, TStringGrid *&Input,
                       TStringGrid *&Simulation)
{
    Input = NewResultGrid(Owner, InputSheet, "InputGrid");
    Input->SetHint(QStringLiteral("Original data matrix"));
    Input->SetColCount(3);
    Simulation = NewResultGrid(Owner, SimulationSheet, "SimulationGrid");
    Simulation->SetHint(QStringLiteral("Most recent simulated matrix"));
    Simulation->SetColCount(3);
}

namespace {

// A row of a grid as a summary lists it: each cell's text followed by a blank.
void AppendGridRow(QString &Text, const TStringGrid *Grid, int Row)
{
    for (int c = 0; c < Grid->ColCount(); ++c) {
        Text += Grid->Cells(c, Row);
        Text += QLatin1Char(' ');
    }
}

} // namespace

void SetMemoLines(TMemo *M, const QStringList &Lines) { SetMemoLines(M, Lines, nullptr); }

void SetMemoLines(TMemo *M, const QStringList &Lines, const TStringGrid *Grid)
{
    // One text for the whole memo: a summary that lists a large matrix would otherwise be laid
    // out again for every line added. The grid's rows go straight into it, not line by line.
    const int rows = Grid ? Grid->RowCount() : 0, cols = Grid ? Grid->ColCount() : 0;
    if (Lines.isEmpty() && rows == 0) {
        M->Lines()->Clear();
        return;
    }
    qsizetype size = 0;
    for (const QString &l : Lines) size += l.size() + 1;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) size += Grid->Cells(c, r).size() + 1;
        ++size;
    }
    QString text;
    text.reserve(size);
    for (const QString &l : Lines) {
        text += l;
        text += QLatin1Char('\n');
    }
    for (int r = 0; r < rows; ++r) {
        AppendGridRow(text, Grid, r);
        text += QLatin1Char('\n');
    }
    // Breaks inside a line are made the memo's own first.
    if (text.contains(QLatin1Char('\r'))) M->Lines()->SetText(text);
    else M->SetLinesText(text);
}

QString MemoLine(TMemo *M, int k) { return k < M->Lines()->Count() ? M->Lines()->Strings(k) : QString(); }

QStringList HistogramSummaryLines(const QString &Edges, const QString &Counts, int Count)
{
    const QStringList e = Edges.split(QStringLiteral("\r\n"));
    const QStringList c = Counts.split(QStringLiteral("\r\n"));
    QStringList lines;
    for (int i = 0; i < Count; ++i)
        lines << (i < e.size() ? e[i] : QString()) + QStringLiteral("  ") + (i < c.size() ? c[i] : QString());
    return lines;
}

QString ItemText(const TComboBox *List, int32_t Index)
{
    return Index >= 0 && Index < List->Items()->Count() ? List->Items()->Get(Index) : QString();
}

TPageControl *AddResultPages(TForm *Form, std::initializer_list<std::pair<TTabSheet **, QString>> Pages)
{
    auto *control = new TPageControl(Form);
    control->SetParent(Form);
    control->SetAlign(alClient);
    for (const auto &[sheet, caption] : Pages) {
        *sheet = new TTabSheet(Form);
        (*sheet)->SetPageControl(control);
        (*sheet)->SetCaption(caption);
    }
    return control;
}

void AddStatisticGroups(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                        const QString &HistogramCaption, int HistogramWidth, TGroupBox *&Observed,
                        TGroupBox *&Histogram)
{
    Observed = new TGroupBox(Owner);
    Observed->SetParent(Page);
    Observed->SetCaption(ObservedCaption);
    Observed->SetBounds(8, 8, 170, 260);
    Histogram = new TGroupBox(Owner);
    Histogram->SetParent(Page);
    Histogram->SetCaption(HistogramCaption);
    Histogram->SetBounds(184, 8, HistogramWidth, 260);
}

TStatisticPage AddStatisticPage(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                                const char *ObservedName, const char *EdgesName, const char *CountsName,
                                const char *BlockName)
{
    TStatisticPage p{};
    AddStatisticGroups(Owner, Page, ObservedCaption,
                       QStringLiteral("Histogram.....................................    # Simulations "), 430,
                       p.ObservedGroup, p.HistogramGroup);
    p.Observed = NewResultMemo(Owner, p.ObservedGroup, ObservedName, 6, 20, 158, 232);
    p.Edges = NewResultMemo(Owner, p.HistogramGroup, EdgesName, 6, 20, 260, 232);
    p.Counts = NewResultMemo(Owner, p.HistogramGroup, CountsName, 272, 20, 150, 232);
    NameHistogramColumns(p.Edges, p.Counts);
    p.Block = NewResultMemo(Owner, Page, BlockName, 8, 276, 606, 160);
    return p;
}

void ShowHistogram(const TStatisticPage &Page, const QString &Position, const QString &Observed, const QString &Edges,
                   const QString &Counts)
{
    Page.Observed->SetText(Position + Observed + QStringLiteral(".........>"));
    Page.Edges->SetText(Edges);
    Page.Counts->SetText(Counts);
}

TChart *NewPointLineChart(TComponent *Owner, TWinControl *Parent, const QString &Title, int Left,
                          TPointSeries *&Points, TLineSeries *&Line)
{
    auto *chart = new TChart(Owner);
    chart->SetParent(Parent);
    chart->SetBounds(Left, 8, 300, 300);
    chart->SetTitle(Title);
    chart->SetLegendVisible(false);
    auto points = std::make_unique<TPointSeries>();
    points->SetPointerSize(2);
    points->SetPointerStyle(psCircle);
    Points = points.get();
    chart->AddSeries(std::move(points));
    auto line = std::make_unique<TLineSeries>();
    line->SetLinePenWidth(1);
    line->SetLinePenStyle(psDot);
    line->SetPointerVisible(true);
    line->SetPointerSize(1);
    Line = line.get();
    chart->AddSeries(std::move(line));
    return chart;
}

void AddPointsInXOrder(TChartSeries *Series, std::span<const double> X, std::span<const double> Y)
{
    // A run draws the same x values on up to four charts: the order of the last ones is kept, and
    // taken again while the values are the same to the bit.
    // A few points (a boundary or regression line between the clouds) are sorted apart, so that
    // the cloud's order stays kept for the next chart.
    static std::vector<double> lastX;
    static std::vector<int32_t> lastOrder;
    const size_t n = std::min(X.size(), Y.size());
    const std::span<const double> x = X.first(n);
    const auto sortByX = [&x, n](std::vector<int32_t> &Order) {
        Order.resize(n);
        for (size_t k = 0; k < n; ++k) Order[k] = static_cast<int32_t>(k);
        std::stable_sort(Order.begin(), Order.end(), [&x](int32_t a, int32_t b) { return x[a] < x[b]; });
    };
    if (n <= 16) {
        std::vector<int32_t> order;
        sortByX(order);
        Series->AddXYs(X, Y, order);
        return;
    }
    if (lastX.size() != n || std::memcmp(lastX.data(), x.data(), n * sizeof(double)) != 0) {
        sortByX(lastOrder);
        lastX.assign(x.begin(), x.end());
    }
    Series->AddXYs(X, Y, lastOrder);
}

void RegressionChartDisplay(TPointSeries *Points, TLineSeries *Line, std::span<const double> X,
                            std::span<const double> Y, double Slope, double XMax)
{
    Points->Clear();
    Line->Clear();
    AddPointsInXOrder(Points, X, Y);
    const auto n = static_cast<int32_t>(std::min(X.size(), Y.size()));
    double mx = 0, my = 0, v = 0;
    MeanVariance(n, X, mx, v);
    MeanVariance(n, Y, my, v);
    const double b = my - Slope * mx;
    Line->AddXY(0, b);
    Line->AddXY(mx, my);
    Line->AddXY(XMax, Slope * XMax + b);
}

void SaveSummaryAs(TSaveDialog *Dialog, TMemo *Summary, const QString &FileName)
{
    Dialog->SetTitle(QStringLiteral("Select a file name."));
    Dialog->SetFilter(QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*"));
    Dialog->SetFileName(FileName);
    if (!Dialog->Execute()) return;
    SaveLinesReporting(Summary->Lines(), Dialog->FileName(), QStringLiteral("Error saving file."));
}

bool SaveLinesReporting(const TStrings *Lines, const QString &FileName, const QString &Fixed)
{
    try {
        Lines->SaveToFile(FileName);
        return true;
    } catch (const EFileWriteError &E) {
        ShowWriteFailure(Fixed, E);
    } catch (const Exception &) {
        ShowMessage(Fixed);
    }
    return false;
}

QString SummaryRule() { return QString(46, QLatin1Char('_')); }

QStringList GridTextLines(const TStringGrid *Grid)
{
    QStringList lines;
    lines.reserve(Grid->RowCount());
    // Each line is sized once from the row above: a summary may list a matrix of thousands of rows.
    qsizetype guess = 16;
    for (int r = 0; r < Grid->RowCount(); ++r) {
        QString line;
        line.reserve(guess);
        AppendGridRow(line, Grid, r);
        guess = line.size() + 8;
        lines << line;
    }
    return lines;
}

QStringList ResultLines(const QString &ObservedLabel, const QString &Observed, const QString &MeanLabel,
                        const QString &Mean, const QString &VarianceLabel, const QString &Variance, const QString &P1,
                        const QString &P2)
{
    return {ObservedLabel + Observed,
            QString(),
            MeanLabel + Mean,
            VarianceLabel + Variance,
            QString(),
            QStringLiteral("p(observed <= expected) = ") + P1,
            QStringLiteral("p(observed >= expected) = ") + P2};
}

QStringList StatisticSummaryLines(const TSummaryLabels &Labels, const QString &Observed, const QString &Mean,
                                  const QString &Variance, const QString &Less, const QString &Equal,
                                  const QString &Greater, const QString &Ses, const QString &P1, const QString &P2,
                                  const QString &Edges, const QString &Counts)
{
    QStringList s;
    s << QLatin1String(Labels.Header);
    s << QLatin1String(Labels.Observed) + Observed;
    s << QLatin1String(Labels.Mean) + Mean;
    s << QLatin1String(Labels.Variance) + Variance;
    s << QString();
    s << QLatin1String(Labels.Less) + Less;
    s << QLatin1String(Labels.Equal) + Equal;
    s << QLatin1String(Labels.Greater) + Greater;
    s << QStringLiteral("Standardized Effect Size = ") + Ses;
    s << QStringLiteral("p(observed <= expected) = ") + P1;
    s << QStringLiteral("p(observed >= expected) = ") + P2;
    s << QString();
    s << QStringLiteral("Simulation frequencies:") << QStringLiteral("Histogram          # Simulations");
    s << HistogramSummaryLines(Edges, Counts, 13);
    s << SummaryRule() << QString();
    return s;
}

void ShowUntestedStatistic(const TStatisticPage &Page, const QString &ObservedLabel, const QString &Observed,
                           const QString &Reason)
{
    Page.Observed->SetText(Observed);
    Page.Edges->SetText(QString());
    Page.Counts->SetText(QString());
    SetMemoLines(Page.Block, {ObservedLabel + Observed, QString(), Reason});
}

QStringList UntestedSummaryLines(const char *Header, const QString &ObservedLabel, const QString &Observed,
                                 const QString &Reason)
{
    return {QLatin1String(Header), ObservedLabel + Observed, Reason, QString(), SummaryRule(), QString()};
}

QStringList IndexSummaryLines(const QString &Observed, const QString &Mean, const QString &Variance, const QString &P1,
                              const QString &P2, const QString &Less, const QString &Equal, const QString &Greater,
                              const QString &Ses, const QString &Edges, const QString &Counts)
{
    QStringList s;
    s << QStringLiteral("Observed index = ") + Observed;
    s << QStringLiteral("Mean of simulated indices = ") + Mean;
    s << QStringLiteral("Variance of simulated indices = ") + Variance;
    s << QStringLiteral("p(observed <= expected) = ") + P1;
    s << QStringLiteral("p(observed >= expected) = ") + P2;
    s << QString();
    s << QStringLiteral("Number of times observed index < simulated indices = ") + Less;
    s << QStringLiteral("Number of times observed index = simulated indices = ") + Equal;
    s << QStringLiteral("Number of times observed index > simulated indices = ") + Greater;
    s << QStringLiteral("Standardized Effect Size = ") + Ses;
    s << QString();
    s << QStringLiteral("Simulation frequencies:") << QStringLiteral("Histogram          # Simulations");
    s << HistogramSummaryLines(Edges, Counts, 14);
    return s;
}

namespace {

// Widths of texts in the fonts of a window's tables, one measure per font: the tables repeat their
// names and values (a simulated matrix beside the observed one).
class TTextWidths
{
public:
    int Width(TCanvas *Canvas, TFont *Font, const QString &Text) { return use(Canvas, Font).Measure->Width(Text); }

    // The widest printable ASCII character of the font, and a pixel for the rounding of a sum: a
    // text of n such characters is no wider than n times this.
    int Widest(TCanvas *Canvas, TFont *Font)
    {
        TFontMeasure &m = use(Canvas, Font);
        if (m.Widest < 0) {
            int widest = 0;
            for (char16_t ch = 0x20; ch < 0x7f; ++ch)
                widest = std::max(widest, m.Measure->Width(QString(QChar(ch))));
            m.Widest = widest + 1;
        }
        return m.Widest;
    }

private:
    struct TFontMeasure
    {
        std::unique_ptr<TTextMeasure> Measure;
        int Widest = -1;
    };

    TFontMeasure &use(TCanvas *Canvas, TFont *Font)
    {
        if (Font != font_ || Canvas != canvas_) {
            // Measured in the canvas's copy of the font, as the canvas would measure.
            TFont *f = Canvas->Font();
            f->Assign(Font);
            // Only what sets the width apart: a name, a height, a weight or slant, a pitch.
            const TFontStyles style = f->Style();
            const QString key = f->Name() + QLatin1Char('\n') + QString::number(f->Height()) +
                                QLatin1Char(style.Contains(fsBold) ? 'b' : '-') +
                                QLatin1Char(style.Contains(fsItalic) ? 'i' : '-') +
                                QLatin1Char(style.Contains(fsUnderline) ? 'u' : '-') +
                                QLatin1Char(style.Contains(fsStrikeOut) ? 's' : '-') +
                                QLatin1Char(f->Pitch() == fpFixed ? 'f' : '-');
            TFontMeasure &measure = byFont_[key];
            if (!measure.Measure)
                measure.Measure = std::make_unique<TTextMeasure>(f);
            current_ = &measure;
            font_ = Font;
            canvas_ = Canvas;
        }
        return *current_;
    }

    std::map<QString, TFontMeasure> byFont_;
    TFontMeasure *current_ = nullptr;
    TFont *font_ = nullptr;
    TCanvas *canvas_ = nullptr;
};

// False, the columns left from there on as they were, once KeepGoing (none: always) says to stop;
// it is asked before each column and every kRowsAsked rows of one.
bool fitColumns(TStringGrid *Grid, TTextWidths &Widths, const std::function<bool()> &KeepGoing = {})
{
    // The text margins the grid draws on either side, and its line.
    constexpr int kMargins = 8, kMaxWidth = 400, kCellsMeasured = 200000, kMinValueRows = 100;
    // The texts measured in a column at most, its longest by character count.
    constexpr size_t kCandidates = 256;
    constexpr int kRowsAsked = 4096;
    // The pro grid draws its fixed cells in a font of their own (bold).
    auto *pro = dynamic_cast<TProStringGrid *>(Grid);
    TCanvas *canvas = Grid->Canvas();
    const auto fontOf = [&](bool Fixed) { return Fixed && pro ? pro->FixedFont() : Grid->Font(); };
    // The names down the first column are all looked at; in a large table the numbers of the
    // other columns are looked at over as many rows as keep the work near kCellsMeasured.
    const int rowCount = Grid->RowCount();
    const int valueRows = std::min(rowCount, std::max(kMinValueRows, kCellsMeasured / std::max(Grid->ColCount(), 1)));
    struct TCandidate
    {
        qsizetype Length;
        int Row;
    };
    // Ordered as a heap whose top is the shortest kept.
    const auto longer = [](const TCandidate &A, const TCandidate &B) { return A.Length > B.Length; };
    std::vector<TCandidate> longest;
    bool going = true;
    const auto stopped = [&] { return KeepGoing && !(going = KeepGoing()); };
    const auto fit = [&] {
        for (int c = 0; c < Grid->ColCount(); ++c) {
            if (stopped())
                return;
            const int rows = c < std::max(Grid->FixedCols(), 1) ? rowCount : valueRows;
            const int titleRows = std::min(Grid->FixedRows(), rows);
            int width = Grid->DefaultColWidth();
            for (int r = 0; r < titleRows; ++r) {
                const QString text = Grid->Cells(c, r);
                if (!text.isEmpty())
                    width = std::max(width, Widths.Width(canvas, fontOf(true), text) + kMargins);
            }
            // The body's texts share one font: counting characters finds the few that can be
            // the widest, and only those are measured, longest first, until no text left could
            // pass the widest found.
            longest.clear();
            for (int r = titleRows; r < rows; ++r) {
                if ((r - titleRows) % kRowsAsked == kRowsAsked - 1 && stopped())
                    return;
                const qsizetype length = Grid->Cells(c, r).size();
                if (length == 0 || (longest.size() == kCandidates && length <= longest.front().Length))
                    continue;
                if (longest.size() == kCandidates) {
                    std::pop_heap(longest.begin(), longest.end(), longer);
                    longest.pop_back();
                }
                longest.push_back({length, r});
                std::push_heap(longest.begin(), longest.end(), longer);
            }
            std::sort_heap(longest.begin(), longest.end(), longer);
            TFont *body = fontOf(c < Grid->FixedCols());
            for (const TCandidate &t : longest) {
                if (width >= kMaxWidth || t.Length * Widths.Widest(canvas, body) + kMargins <= width)
                    break;
                width = std::max(width, Widths.Width(canvas, body, Grid->Cells(c, t.Row)) + kMargins);
            }
            width = std::min(width, kMaxWidth);
            if (Grid->ColWidths(c) != width)
                Grid->SetColWidths(c, width);
        }
    };
    if (pro)
        WithUpdate(*pro, fit);
    else
        fit();
    return going;
}

// The window shown, its tables fitted: once the run's files are done.
void showFitted(TForm *Results)
{
    // The run is done writing: its files are on the disk and its folder is free for others while
    // the window stays open. A result shown as complete while a file the run wrote did not reach
    // the disk would pass for the files' too.
    if (Tarvix && !Tarvix->EndRunWrites())
        return;
    Results->ShowModal();
}

}  // namespace

void FitColumnsToText(TStringGrid *Grid)
{
    TTextWidths widths;
    fitColumns(Grid, widths);
}

bool FitResultTables(TForm *Results, const std::function<bool()> &KeepGoing)
{
    TTextWidths widths;
    for (int i = 0; i < Results->ComponentCount(); ++i)
        if (auto *table = dynamic_cast<TStringGrid *>(Results->Components(i)))
            if (!fitColumns(table, widths, KeepGoing))
                return false;
    return true;
}

void ShowResultsWindow(TForm *Results)
{
    FitResultTables(Results);
    showFitted(Results);
}

bool FinishResultsRun(TForm *Results, TMemo *Summary, const QString &Ses, const QString &P1, const QString &P2,
                      const std::function<bool()> &KeepGoing)
{
    const bool batch = Tarvix->BatchSwitch && Tarvix->Flag;
    // Fitted while the progress window is up: a stop meanwhile ends the run without its row.
    if (!batch && !FitResultTables(Results, KeepGoing))
        return false;
    Tarvix->BuildBatchSummaryFirstRow();
    Tarvix->BuildBatchSummaryFile(Tarvix->FileName, Ses, P1, P2);
    if (batch) {
        const bool saved = Tarvix->SaveBatchSummary(Summary);
        // Closed after every file: the batch may end here, with nothing left to close it.
        Progress->Close();
        if (!saved) {
            ShowMessage(QStringLiteral("Batch processing error."));
            Tarvix->InterruptFlag = true;
        }
        return true;
    }
    Progress->Close();
    showFitted(Results);
    return true;
}
