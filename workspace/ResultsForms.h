#pragma once
// What every results window holds and does: its page control, the summary and time memos, the
// save dialog and the menu bar's "&Save" ... "&Close" / "&Help", the time stamps and the summary's
// head. The windows of Niche Overlap and Co-occurrence share their pair tables besides
// (TPairwiseResults). An analysis's window derives one of these and adds only its own pages.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/AnalysisSupport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>

// A statistic page of low and high bin edges: the observed value, the histogram's low edges,
// high edges and counts in a group, the hidden full edges, and the result lines; the memos named
// in that order.
struct TEdgesPage
{
    TGroupBox *&ObservedGroup, *&HistogramGroup;
    TMemo *&Observed, *&Low, *&High, *&Counts, *&Edges, *&Block;
};
void AddEdgesPage(TComponent *Owner, TWinControl *Page, const QString &ObservedCaption,
                  const QString &HistogramCaption, const std::array<const char *, 6> &Names, const TEdgesPage &P);

class TResultsForm : public TForm
{
public:
    TPageControl *PageControl1 = nullptr;
    TMemo *Memo1 = nullptr;
    TMemo *TimeMemo = nullptr;
    TSaveDialog *SaveDialog1 = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *Save1 = nullptr, *Close1 = nullptr, *Help1 = nullptr;

    // "Su&mmary": the summary memo to a file.
    void SaveSummaryClick(TObject *Sender);
    void Close1Click(TObject *Sender);
    void Help1Click(TObject *Sender);
    void SaveSummaryButtonClick(TObject *Sender) { SaveSummaryClick(Sender); }
    void CloseButtonClick(TObject *Sender) { Close1Click(Sender); }
    void HelpButtonClick(TObject *Sender) { Help1Click(Sender); }

protected:
    // Named, captioned and sized, centred on the screen.
    TResultsForm(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height);

    // PageControl1 filling the form, one page per caption.
    void AddPages(std::initializer_list<std::pair<TTabSheet **, QString>> Pages);
    // The editable summary memo Memo1 (with the hint that says so when Hinted) and the time memo.
    void AddSummaryAndTime(TTabSheet *SummarySheet, TTabSheet *TimeSheet, TScrollStyle Bars = ssVertical,
                           bool Hinted = true);
    // SaveDialog1, the menu bar and its "&Save"; the commands follow under Save1.
    void BeginMenu();
    // A command of this window (none: no action).
    template <typename TF>
    TMenuItem *Command(TMenuItem *Parent, const char *Name, const QString &Caption,
                       void (TF::*Handler)(TObject *) = nullptr)
    {
        return AddMenuCommand(static_cast<TF *>(this), Parent, Name, Caption, Handler);
    }
    // "Su&mmary" under Save1, named Name.
    TMenuItem *AddSummaryCommand(const char *Name);
    // "&Close" under Save1 and "&Help" on the bar; the menu shows.
    void EndMenu();

    // Line 1 of the time memo: "Start time = "; line 0: "Stop time = ".
    void StampStart();
    void StampStop();
    // The end of a finished run: the stop time, the first page, then the batch summary row and in
    // batch mode the summary files, otherwise the window (FinishResultsRun, which KeepGoing may
    // stop as it fits the tables: false then).
    bool EndRun(const QString &Ses, const QString &P1, const QString &P2,
                const std::function<bool()> &KeepGoing = {});
    // The main grid's column titles into row 0 of Grid; its row titles into column 0, rows 1...
    void DisplayColumnTitles(TStringGrid *Grid);
    void DisplayRowTitles(TStringGrid *Grid);
    // The progress window up for Title and the data file, the stop request cleared, the start time.
    void StartRun(const QString &Title);
    // A run that meets data it cannot take after it started: the message (none when empty, as
    // after one already shown), the stop flag, the progress window closed.
    static void StopRun(const QString &Message);
    // The summary's first lines: file, shape, iterations and seed.
    static QStringList SummaryHead(const QString &Iterations, int32_t Seed);
};

// A window of one statistic against its simulated values (the ANOVA's pseudo F-ratio, chi-square):
// the statistic's page, its texts and its blocks of the summary.
class TIndexResults : public TResultsForm
{
public:
    double Observed_F = 0;
    QString Observed_F_s;
    double MFRatios = 0, VFRatios = 0, FRatioP1 = 0, FRatioP2 = 0;
    int32_t lFRatio = 0, eFRatio = 0, gFRatio = 0;
    double Ses = 0;
    int32_t CurrentSeed = 0;
    QString its, s_m, s_v, fP1, fP2, s_lf, s_ef, s_gf, Ses_string, obsFRatio, hstFRatio, hstFRatio2;

    void StatsToStrings();

protected:
    using TResultsForm::TResultsForm;

    // The statistic over the first Iterations simulated values against Observed_F: its numbers,
    // texts, histogram and result lines on the statistic's page.
    void ShowIndex(std::span<double> Values);
    // The summary's "INDEX" block and the input matrix after it.
    QStringList IndexSummaryLines() const;

    TStatisticPage page_{};
    int32_t iterations_ = 0;
};

// The pair tables of Niche Overlap and Co-occurrence: the input and the last simulated matrix, the
// pair values as a table ("Pairwise") and as a column ("Pairwise Column"), two statistic pages of
// the analysis's own between them, the summary and the time; "&Save" holds the summary and both
// pair tables as space or comma delimited text or as a workbook.
class TPairwiseResults : public TResultsForm
{
public:
    TTabSheet *InputSheet, *SimulationSheet, *PairwiseSheet, *PairwiseColumnSheet;
    TTabSheet *SummarySheet, *TimeSheet;
    TStringGrid *InputGrid;
    TLabel *SimulationLabel;
    TStringGrid *SimulationGrid;
    TStringGrid *ResponseGrid;
    TProStringGrid *ProStringGrid1;
    TMenuItem *Summary1, *Pairwise1, *PairwiseSpace1, *PairwiseComma1, *PairwiseExcel1, *PairwiseColumn1,
        *PairwiseColumnSpace1, *PairwiseColumnComma1, *PairwiseColumnExcel1;

    void PairwiseSpace1Click(TObject *Sender);
    void PairwiseComma1Click(TObject *Sender);
    void PairwiseColumnSpace1Click(TObject *Sender);
    void PairwiseColumnComma1Click(TObject *Sender);
    // The pair table with its title row and column as a workbook; the pair column table plain.
    void PairwiseExcel1Click(TObject *Sender);
    void PairwiseColumnExcel1Click(TObject *Sender);

protected:
    // The window up to its own two statistic pages, captioned First and Second (OwnPages).
    TPairwiseResults(TComponent *AOwner, const char *Name, const QString &Caption, const QString &First,
                     const QString &Second);
    // The summary, the time and the menu, after the statistic pages.
    void AddSummaryAndMenu();

    // The main grid into InputGrid; false when the run was stopped meanwhile (KeepAnswering).
    bool InputGridDisplay();
    // SimulationGrid as the main grid's titles around the last simulated matrix's cells, Text(c, r)
    // of each that its Cols x Rows (margins at 0) reach; false when the run was stopped meanwhile.
    bool SimulationGridDisplay(int Cols, int Rows, const std::function<QString(int c, int r)> &Text);
    // ProStringGrid1 as one row per pair of ResponseGrid: the two species and their value; false
    // when the run was stopped meanwhile (see KeepAnswering).
    bool PairColumnDisplay(int32_t Pairs);
    // What a screen reader hears over ProStringGrid1's columns, which show no titles: the two
    // species and the value, named by ValueTitle (the run's index).
    void NamePairColumns(const QString &ValueTitle);
    // Whether a run that fills the window after its last iteration may go on: its tables can take
    // seconds, so the progress window is let answer (repaint, Abort) every few milliseconds. Always
    // true outside such a fill (AnsweringRun unset).
    bool KeepAnswering();
    bool AnsweringRun = false;
    // Lives through a run's end after its last iteration, up to its window: the progress window
    // says that the tables are being built, and answers meanwhile (KeepAnswering, EndAnsweringRun).
    class TTablesEnd
    {
    public:
        explicit TTablesEnd(TPairwiseResults *Form);
        ~TTablesEnd();
        TTablesEnd(const TTablesEnd &) = delete;
        TTablesEnd &operator=(const TTablesEnd &) = delete;

    private:
        TPairwiseResults *form_;
    };
    // EndRun answering as the tables are fitted; false when the run was stopped there.
    bool EndAnsweringRun(const QString &Ses, const QString &P1, const QString &P2);

    TTabSheet *OwnPages[2] = {};

private:
    bool saveGrid(TStringGrid *Grid, bool Comma);
};

// The weights editors of the user-defined constraints (Niche Overlap's resource states,
// Co-occurrence's species and sites): the analysis's tables under a menu of "&Open weights",
// "&Save weights", "&Help" (F1), "Reset &Defaults" and "&Use new weights". The tables are rebuilt
// on the first show, and at a show or a run whenever the data file changed since.
class TWeightsEditor : public TForm
{
public:
    TMainMenu *MainMenu1;
    TMenuItem *OpenWeights1, *SaveWeights1, *Help1, *ResetDefaults1, *UseNewWeights1;
    TOpenDialog *OpenDialog1;
    TSaveDialog *SaveDialog1;

    bool FirstTime = true;
    QString CurrentFile;

    virtual void FormShow(TObject *Sender) = 0;
    virtual void OpenWeights1Click(TObject *Sender) = 0;
    virtual void SaveWeights1Click(TObject *Sender) = 0;
    void Help1Click(TObject *Sender);
    virtual void ResetDefaults1Click(TObject *Sender) = 0;
    virtual void UseNewWeights1Click(TObject *Sender) = 0;

    // The tables rebuilt with "1.0" weights when they were never built or were built for another
    // data file; a run calls it before it reads them, as the show does: the weights of one file's
    // species and sites mean nothing for another's.
    void FollowDataFile();
    // Widens the name column of a table to its longest name, so that no name is cut.
    static void FitNames(TStringGrid *Grid);

protected:
    // Named, captioned and sized, centred on the screen.
    TWeightsEditor(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height);
    // The dialogs and the menu, after the tables; from here the editor follows the data file.
    void AddMenu();
    // Every table of the editor with "1.0" weights and the main grid's names.
    virtual void RebuildTables() = 0;
    // The bytes of a weights file the user picks; false when cancelled or unreadable (after
    // "Error opening file.").
    bool ReadWeightsFile(QByteArray &Bytes);
    // Asks for the file to save the weights in ("weights.txt" offered); false when cancelled.
    bool AskWeightsFileName();
    // Grid as it is first built, whatever a file read into it before: the title row (Title,
    // "Weights") fixed, then one row per name with the weight "1.0", in two columns, the names
    // not fixed and wide enough to be read.
    static void BuildWeightsTable(TStringGrid *Grid, const QString &Title, const QStringList &Names);
    // Grid into a file the user names, written as every table of the program is (a name that
    // holds a blank or a quote quoted, UTF-8 where a character has no place in Windows-1252), so
    // that it opens again as the same names and weights; false when nothing was written (after
    // "Error writing file." with the reason, or "Error saving file.").
    bool SaveWeightsTable(TStringGrid *Grid);
};
