#pragma once
// Small pieces every analysis's forms use: menu commands, seeding, and the results windows' pages,
// memos, charts and summary lines (the options dialogs' shared parts are in OptionsForms.h).
#include "framework/charts/Chart.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/Strings.h"
#include "workspace/TarvixHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <cstdint>

// Ends the edit open in the table, its text going into the cell (a value the table refuses is not
// stored), so that what reads the table next reads what it shows.
void TakeOpenEdit(TCustomGrid *Grid);
// The same for every table the window owns: a command takes what the user typed last, even
// when nothing moved the edit on before it was chosen.
void TakeOpenEdits(TComponent *Window);

// A menu item under Parent, owned by Form, that takes the form's open edit (TakeOpenEdits) and
// then runs Click (none: no action).
TMenuItem *AddMenuCommand(TForm *Form, TMenuItem *Parent, const char *Name, const QString &Caption,
                          TNotifyEvent Click);
// The same calling Handler of Form.
template <typename TF>
TMenuItem *AddMenuCommand(TF *Form, TMenuItem *Parent, const char *Name, const QString &Caption,
                          void (TF::*Handler)(TObject *) = nullptr)
{
    TNotifyEvent click;
    if (Handler) click = [Form, Handler](TObject *Sender) { (Form->*Handler)(Sender); };
    return AddMenuCommand(static_cast<TForm *>(Form), Parent, Name, Caption, std::move(click));
}

// Seeds the random source from an options dialog's seed: the seed itself when it is 1 or more,
// otherwise the clock (always a positive 32-bit seed, so the one reported reproduces the run).
// Gives the seed to report.
int32_t SeedRandomSource(int32_t Seed);
// The same from a seed edit's integer; a number beyond 32 bits seeds from the clock.
int32_t SeedFromEdit(const TEdit *Edit);
// The main window's iteration count; false, after "Iterations must be > 0.", below one (a blank
// count reads as 0), so that no statistic divides by zero.
bool TakeIterations(int32_t &Iterations);

// Results windows: a read-only memo without word wrap, a string grid filling its parent, and a
// memo's lines replaced at once.
TMemo *NewResultMemo(TComponent *Owner, TWinControl *Parent, const char *Name, int Left, int Top, int Width,
                     int Height);
TStringGrid *NewResultGrid(TComponent *Owner, TWinControl *Parent, const char *Name);
void SetMemoLines(TMemo *M, const QStringList &Lines);
// The lines, then one line per row of the grid as GridTextLines gives them.
void SetMemoLines(TMemo *M, const QStringList &Lines, const TStringGrid *Grid);
// The two-column tests' "InputGrid" and "SimulationGrid": row title, first and second chosen
// column, filling their pages.
void AddTwoColumnGrids(TComponent *Owner, TWinControl *InputSheet, TWinControl *SimulationSheet, TStringGrid *&Input,
                       TStringGrid *&Simulation);
// Line k of a memo, empty past its end.
QString MemoLine(TMemo *M, int k);
// The summary's histogram lines: line i of the bin-edge text, two spaces and line i of the count
// text, for i below Count.
QStringList HistogramSummaryLines(const QString &Edges, const QString &Counts, int Count);

// Item Index of a list, empty when the list has no such item.
QString ItemText(const TComboBox *List, int32_t Index);
// Results windows and options dialogs: a page control filling Form with one page per caption, in
// order.
TPageControl *AddResultPages(TForm *Form, std::initializer_list<std::pair<TTabSheet **, QString>> Pages);
// The two frames of a statistic's page: "Observed" (8, 8, 170 x 260) and the histogram beside it
// (184, 8, HistogramWidth x 260).
void AddStatisticGroups(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                        const QString &HistogramCaption, int HistogramWidth, TGroupBox *&Observed,
                        TGroupBox *&Histogram);
// A statistic's page: the observed value beside its histogram (edges and counts), the result
// lines below.
struct TStatisticPage
{
    TGroupBox *ObservedGroup, *HistogramGroup;
    TMemo *Observed, *Edges, *Counts, *Block;
};
TStatisticPage AddStatisticPage(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                                const char *ObservedName, const char *EdgesName, const char *CountsName,
                                const char *BlockName);
// Shows a result block: the value on the line of its bin, the bin edges and the counts.
void ShowHistogram(const TStatisticPage &Page, const QString &Position, const QString &Observed, const QString &Edges,
                   const QString &Counts);
// A 300 x 300 chart at Left with a point series (blue) and a line series (red) and no legend.
TChart *NewPointLineChart(TComponent *Owner, TWinControl *Parent, const QString &Title, int Left,
                          TPointSeries *&Points, TLineSeries *&Line);
// Adds the points to a series in ascending X, as the charts keep them (ties in their order).
void AddPointsInXOrder(TChartSeries *Series, std::span<const double> X, std::span<const double> Y);
// A regression chart: Points gets the cloud; Line the fitted line of the given slope through the
// means of X and Y, drawn from x = 0 over the means to XMax.
void RegressionChartDisplay(TPointSeries *Points, TLineSeries *Line, std::span<const double> X,
                            std::span<const double> Y, double Slope, double XMax);
// "Su&mmary": asks for a file (FileName offered) and saves the memo's lines there.
void SaveSummaryAs(TSaveDialog *Dialog, TMemo *Summary, const QString &FileName = QStringLiteral("summary.txt"));
// Saves Lines as FileName whole; a failure shows Fixed with the file and the reason and gives
// false, the old file staying as it was.
bool SaveLinesReporting(const TStrings *Lines, const QString &FileName, const QString &Fixed);
// The summary's separator: 46 underscores.
QString SummaryRule();
// One line per grid row, every cell followed by one space.
QStringList GridTextLines(const TStringGrid *Grid);
// A statistic's seven result lines: the observed value, a blank, the mean and the variance of
// the simulated values, a blank, and the two tails. Labels end in " = ".
QStringList ResultLines(const QString &ObservedLabel, const QString &Observed, const QString &MeanLabel,
                        const QString &Mean, const QString &VarianceLabel, const QString &Variance, const QString &P1,
                        const QString &P2);
// One statistic's block of a summary: its header, the observed value, mean and variance, a blank,
// the three counts, the effect size and both tails, a blank, the 13 histogram lines, the
// separator and a blank. Labels end in " = ".
struct TSummaryLabels
{
    const char *Header, *Observed, *Mean, *Variance, *Less, *Equal, *Greater;
};
QStringList StatisticSummaryLines(const TSummaryLabels &Labels, const QString &Observed, const QString &Mean,
                                  const QString &Variance, const QString &Less, const QString &Equal,
                                  const QString &Greater, const QString &Ses, const QString &P1, const QString &P2,
                                  const QString &Edges, const QString &Counts);
// A statistic the data leave undefined or untestable (a slope of y on an x that does not vary):
// its page shows the observed value alone and the reason, with no simulated values, tails or
// histogram; its summary block is the header, the observed line and the reason, the separator
// and a blank. A batch row gives it as NotTested under all three of its columns.
inline const QString NotTested = QStringLiteral("n/a");
void ShowUntestedStatistic(const TStatisticPage &Page, const QString &ObservedLabel, const QString &Observed,
                           const QString &Reason);
QStringList UntestedSummaryLines(const char *Header, const QString &ObservedLabel, const QString &Observed,
                                 const QString &Reason);
// The "INDEX" block of a summary after its header: the result lines, the counts, the effect
// size and the 14 histogram lines.
QStringList IndexSummaryLines(const QString &Observed, const QString &Mean, const QString &Variance, const QString &P1,
                              const QString &P2, const QString &Less, const QString &Equal, const QString &Greater,
                              const QString &Ses, const QString &Edges, const QString &Counts);
// Widens each column of a table to its widest text (no narrower than the grid's default width,
// no wider than 400 pixels), so that headers, names and numbers show whole. Of a column's texts
// only its longest by character count are measured (at most 256), the first column's over all its
// rows; in a table of more than 200000 cells the columns after the first are sized from their
// first rows only.
void FitColumnsToText(TStringGrid *Grid);
// Every table of a results window fitted so; false, the rest left as they are, once KeepGoing
// (none: always), asked before each column and every few thousand rows, says to stop.
bool FitResultTables(TForm *Results, const std::function<bool()> &KeepGoing = {});
// Shows a results window modally, its tables fitted to their texts first.
void ShowResultsWindow(TForm *Results);
// The end of a finished run: outside batch mode the window's tables fitted (FitResultTables with
// KeepGoing; false, with nothing more done, when it stops them), the batch summary row, then in
// batch mode the summary files, otherwise the results window; the progress window closes in
// either case.
bool FinishResultsRun(TForm *Results, TMemo *Summary, const QString &Ses, const QString &P1, const QString &P2,
                      const std::function<bool()> &KeepGoing = {});
