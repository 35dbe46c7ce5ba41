#pragma once
// The main window: the data matrix, the menus and the run state every analysis reads and writes.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Exceptions.h"
#include "framework/grids/Grids.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/MatrixSnapshot.h"
#include "workspace/TarvixTypes.h"
#include <QByteArray>
#include <functional>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

class TProGridExcelIO;
class TRunFolder;
class TFileWriteRun;

// ---- Analyze menu: the seam to the analyses ----
// The analyses the Analyze menu starts; Co-occurrence and Range Overlap share one.
enum TAnalysisKind {
    akCoOccurrence, akGuildStructure, akMacroecology, akNicheOverlap, akSizeOverlap, akSpeciesOverlap,
    akSpeciesDiversity, akAnova, akRegression, akRunsTest, akChiSquare, akAnalysisCount
};

// What an Analyze command needs of its analysis: the options dialog and its three fields, and
// the results form's Run. Empty until the analysis is linked; the command of an empty one does
// nothing.
struct TAnalysisLink
{
    std::function<TForm *()> Opts;
    std::function<QString()> IterationsText;
    std::function<QString()> RandomSeedText;
    std::function<bool()> SaveMatrix;
    std::function<void()> Run;
    // Per file of a batch: whether its matrix has the columns the dialog chose (a message says
    // what it lacks). Empty for a dialog that chooses none.
    std::function<bool()> HasChosenColumns;
    // Chi-square only.
    std::function<bool()> CalculateExpectedMatrix;
    std::function<TStringGrid *()> ExpectedGrid;
};

// Links an options dialog and a results form through their global variables, which are read
// at each command, so the link may be made before the forms exist.
template <typename TOpts, typename TResults>
TAnalysisLink LinkAnalysis(TOpts *&Opts, TResults *&Results)
{
    TAnalysisLink l;
    l.Opts = [&Opts]() -> TForm * { return Opts; };
    l.IterationsText = [&Opts] { return Opts->IterationsEdit->Text(); };
    l.RandomSeedText = [&Opts] { return Opts->RandomSeedEdit->Text(); };
    l.SaveMatrix = [&Opts] { return Opts->SaveMatrixCheckBox->Checked(); };
    l.Run = [&Results] {
        if (Results)
            Results->Run();
    };
    if constexpr (requires { Opts->MatrixHasChosenColumns(); })
        l.HasChosenColumns = [&Opts] { return Opts->MatrixHasChosenColumns(); };
    if constexpr (requires { Opts->CalculateExpectedMatrix(); }) {
        l.CalculateExpectedMatrix = [&Opts] { return Opts->CalculateExpectedMatrix(); };
        l.ExpectedGrid = [&Opts]() -> TStringGrid * { return Opts->ExpectedGrid; };
    }
    return l;
}

// The first of a list of files that a run's simulated files would be written over, the
// simulated file's name that leads to it, and how many files of the list would be.
struct TSimFileClash
{
    QString File;
    QString SimName;
    int Count = 0;
};

// The name the species diversity analysis saves the curve of a batch's data file under, in the
// working folder.
QString BatchCurveFileName(const QString &DataFile);

class TTarvix : public TForm
{
public:
    explicit TTarvix(TComponent *AOwner);

    // Components
    TProStringGrid *MainGrid;
    TGroupBox *BatchGroupBox;
    TMemo *Memo1;
    TGroupBox *BatchSummaryBox;
    TStringGrid *BatchGrid;
    TOpenDialog *OpenDialog1;
    TSaveDialog *SaveDialog1;
    TProGridExcelIO *ProGridExcelIO1;
    TMainMenu *MainMenu1;

    // Menu items
    TMenuItem *File1, *New1, *Open1, *Spacedelimitedtext1, *Commadelimitedtxt1, *eXcelxls1;
    TMenuItem *Save1, *Spacedelimitedtxt1, *Commadelimitedtxt2, *Excelxls2;
    TMenuItem *S1, *Space1, *Commadelimitedtxt3, *Excelxls3;
    TMenuItem *Close1, *E1, *About2, *Batch1, *Changedirectory1, *Exit1;
    TMenuItem *Edit1, *LockRowTitles, *LockColumnTitles, *RestructMatrix, *Transformmatrix1;
    TMenuItem *Randomizematrix1, *N011, *N01, *N1X1001;
    TMenuItem *Analyze1, *CoOccurrence1, *N7GuildStructure1, *Macroecology1, *NicheOverlap1;
    TMenuItem *N5RangeOverlap1, *SizeOverlap1, *SpeciesOverlap1, *SpeciesDiversity1;
    TMenuItem *N6Standardtests1, *Anova1, *ChiSquare1, *regression1, *RunsTest1;
    TMenuItem *Help1, *Helptopics1, *About1;

    // Run state
    int32_t RangeCoOccurrence = 0;
    int32_t Unique = 0;
    bool Flag = false;
    bool BatchSwitch = false;
    int32_t BatchFileCount = 0;
    int32_t SavedBatchFileCount = 0;
    bool Checked = false;
    QString FileName;
    bool InterruptFlag = false;
    int32_t Iterations = 0;
    int32_t RandomSeed = 0;
    int32_t Process = 0;
    bool RunSim = false;
    bool UserDefined = false;
    // The size histogram's pool size, as its editor last set it (from the data, a file or the user).
    QString SpeciesPool;
    TInfoMat info_Mat{};
    int32_t NonZeroRows = 0;
    int32_t RowError = 0;
    QString HomeDir;
    QString CurrentDir;

    // Window events
    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormCloseQuery(TObject *Sender, bool &CanClose);
    void Exit1Click(TObject *Sender);
    void Helptopics1Click(TObject *Sender);
    void About1Click(TObject *Sender);
    // Opens the help file from HomeDir, the program's own directory; every window's Help command
    // comes here.
    void RunHelp();
    // Empty while the working folder can be named; otherwise a sentence saying it is out of reach
    // (its path longer than the system allows, or the folder deleted), naming the start of its
    // path. Nothing is then read from it or written to it by a name made from its path.
    static QString WorkingFolderOutOfReach();
    // The working folder as a caption shows it: its path, or "(the working folder "<start>" is out
    // of reach)".
    static QString WorkingFolderCaption();

    // Matrix commands
    void New1Click(TObject *Sender);
    void Close1Click(TObject *Sender);
    void LockRowColumn();
    // Widens the title column to its longest name and every other column to its title (within
    // bounds; a name still cut shows whole as the hint): after every open, import, new matrix,
    // resize and transpose.
    void FitTitles();
    void LockRowTitlesClick(TObject *Sender);
    void LockColumnTitlesClick(TObject *Sender);
    void RestructMatrixClick(TObject *Sender);
    void About2Click(TObject *Sender);
    void RestructureGrid(int32_t Old_Cols, int32_t Old_Rows, int32_t New_Cols, int32_t New_Rows);
    void Transformmatrix1Click(TObject *Sender);
    void TransformMatrix(TStringGrid *Grid);
    void N011Click(TObject *Sender);
    void N01Click(TObject *Sender);
    void N1X1001Click(TObject *Sender);

    // Batch summary table
    void BuildBatchSummaryFirstRow();

    // ---- Matrix text files ----
    // Write any string grid as text, one line per row, replacing the file whole; a failure shows
    // "Error writing file." with the file and the reason, and leaves an existing file as it was;
    // the result says whether it was written.
    bool SaveGridToFile(TStringGrid *Grid, const QString &F_Name);
    bool SaveGridToFileComma(TStringGrid *Grid, const QString &F_Name);
    // SaveGridToFile's file without its message, as the program's own output (a run's file,
    // never written through a link): empty when written, otherwise why not.
    static QString WriteGridQuietly(const TStringGrid *Grid, const QString &F_Name);
    // Loads FileName into MainGrid for batch mode; Flag tells whether any line was read. Its
    // messages leave the naming of the file to the batch (forBatchFile).
    void OpenBatchFile();
    void Spacedelimitedtext1Click(TObject *Sender);
    void Commadelimitedtxt1Click(TObject *Sender);
    void Spacedelimitedtxt1Click(TObject *Sender);
    void Space1Click(TObject *Sender);
    void Save3Click(TObject *Sender);
    void Commadelimitedtxt2Click(TObject *Sender);
    void Commadelimitedtxt3Click(TObject *Sender);
    // What a file held when Tarvix read or wrote it: a hash of its bytes.
    struct TFileStamp
    {
        QString Path;
        QByteArray Hash;
    };
    // Keeps what Path holds now, the matrix's file just read (Read: the bytes read, which then
    // need no second reading).
    void noteMatrixFile(const QString &Path, const QByteArray *Read = nullptr);
    // Saves over Path by Write (false: not written, and said why), the matrix's file then stamped
    // with the bytes written. Where Path is the matrix's file and another program has changed it
    // since Tarvix read or wrote it (looked at under the file's lock, as the save takes its turn),
    // the user is asked first: No leaves it; Yes saves under a new turn. LookFirst: a writer that
    // asks questions of its own about the file there (the workbook's) is asked about before it
    // starts as well.
    bool saveMatrixFile(const QString &Path, const std::function<bool()> &Write, bool LookFirst = false);

    // ---- Workbook import and export ----
    void eXcelxls1Click(TObject *Sender);
    void Excelxls2Click(TObject *Sender);
    void Excelxls3Click(TObject *Sender);
    // Flips opening exported workbooks, here and on the export form.
    void E1Click(TObject *Sender);

private:
    // FileName as the last workbook import or export left it: text is never written over it.
    QString workbookFileName_;
    // The matrix's file as Tarvix last read or wrote it.
    TFileStamp fileStamp_;

    void buildMenus();
    // The default 6 x 6 matrix; Random fills the data cells with 0/1, otherwise with "0".
    void defaultMatrix(bool Random);
    void showFileCaption();
    // Writes Value() into every data cell, row by row.
    template <typename F>
    void fillDataCells(F &&Value);

    // ---- Analyze menu and batch mode ----
public:
    std::array<TAnalysisLink, akAnalysisCount> Analyses;
    // Hangs the Analyze and batch commands on their menu items. The analyses fill Analyses from
    // the program block (LinkAnalyses in app/), where their forms are created.
    void LinkCommands();
    void CoOccurrence1Click(TObject *Sender);
    void N7GuildStructure1Click(TObject *Sender);
    void Macroecology1Click(TObject *Sender);
    void NicheOverlap1Click(TObject *Sender);
    void N5RangeOverlap1Click(TObject *Sender);
    void SizeOverlap1Click(TObject *Sender);
    void SpeciesOverlap1Click(TObject *Sender);
    void SpeciesDiversity1Click(TObject *Sender);
    void Anova1Click(TObject *Sender);
    void ChiSquare1Click(TObject *Sender);
    void regression1Click(TObject *Sender);
    void RunsTest1Click(TObject *Sender);
    void Batch1Click(TObject *Sender);
    void Changedirectory1Click(TObject *Sender);
    void SetUpBatch();
    void ClearBatchGrid();
    void BuildBatchSummaryFile(const QString &FName, const QString &Ses, const QString &fP1, const QString &fP2);
    bool SaveBatchSummary(TMemo *M);
    // True from the start of an Analyze command to its end.
    bool AnalysisRunning() const { return running_; }
    // A close confirmed while an analysis runs asks it to stop and closes once it has.
    void DeferCloseUntilRunEnds(bool &CanClose);
    // The running command is done writing in its folder (a batch's files, the simulated
    // matrices): what it wrote reaches the disk, once for all its files; it says which files it
    // wrote there no longer hold what it wrote or could not be reached, and lets the folder go,
    // before any message shows. Before a result is shown, and at the command's end however it
    // ends. False, told and the run stopped, when the files did not reach the disk.
    bool EndRunWrites();
    // A logout (SIGTERM): a run stops as Abort stops it and the program ends as its close ends
    // it, without the question, which no one would answer.
    void EndSession();
    // The display is gone and the process ends as soon as this returns: a run stops where it is,
    // what it wrote reaches the disk and its folder is let go, told to no one.
    void EndLostDisplay();

    // ---- Simulated-matrix files ----
    // "Sim<Sim>.txt", or "Sim<Sim>_<Subset>.txt", in the working directory, each written whole or
    // not at all. The grid and column writers report a failure once, stop the run and skip
    // further saves of the run (false); the matrix writers raise to the analysis, which hands
    // the error to SimulationSaveFailed.
    bool SaveSimulation(int32_t Sim, int32_t Subset, TStringGrid *StringGrid);
    // "Error saving simulation...Aborting.", with the file and the reason when E names them;
    // the run stops and saves nothing more.
    void SimulationSaveFailed(const Exception &E);
    void SaveSimulation_2(int32_t Sim, int32_t Subset, const Matrix &F_Mat);
    // A cell for which KeepsDataText(c, r) holds is written as the main grid holds it: a mark the
    // data carry in place of a value (niche overlap's "x") stays in the file, so that the file
    // poses the same problem as its data when it is opened or batched.
    void SaveSimulation_3(int32_t Sim, int32_t Subset, const Real_Matrix &F_Mat,
                          const std::function<bool(int32_t c, int32_t r)> &KeepsDataText = {});
    void SaveSimulation_4(int32_t Sim, int32_t Subset, const Matrix &F_Mat);
    // The column files write a real as FloatToStr75Full does, so that a small one reads back to
    // its 7 significant digits.
    bool SaveNumberLineToFile(int32_t Sim, int32_t Count, std::span<const double> Values);
    bool SaveTwoColumnsToFile(int32_t Sim, int32_t Count, std::span<const double> First, std::span<const double> Second,
                              const QString &FirstTitle, const QString &SecondTitle);
    bool SaveTwoColumnsToFile_Real_Integer(int32_t Sim, int32_t Count, std::span<const double> First,
                                           std::span<const int32_t> Second, const QString &FirstTitle,
                                           const QString &SecondTitle);
    bool SaveTwoColumnsToFile_Labels(int32_t Sim, int32_t Count, std::span<const double> Values, const TStrings &Labels,
                                     const QString &FirstTitle, const QString &SecondTitle);
    // Which of Files a run would write over that saves Sim1.txt to Sim<Iterations>.txt (and,
    // with Subsets, Sim<i>_<s>.txt) in the working directory, through whatever name leads there:
    // a link, or a name in other letters where the folder takes names as Names says.
    static TSimFileClash SimFilesClash(const QStringList &Files, int32_t Iterations, bool Subsets,
                                       Qt::CaseSensitivity Names);

private:
    friend class TAnalysisRun;
    struct TAnalyzeSteps;
    void analyze(TAnalysisKind Kind, const TAnalyzeSteps &Steps);
    void readOptions(const TAnalysisLink &Link, bool TakeChecked);
    // With "Save simulated matrices" ticked, refuses (a message, Flag cleared) a run whose
    // simulated files would replace the open matrix's file or a file of the batch list.
    bool simFilesSpareData(const TAnalysisLink &Link, bool Subsets);
    // A batch writes "Summary" and each listed file's name beside the file: refuses (a message,
    // Flag cleared) a batch of which such a name would be longer than the system allows, before
    // any file is read.
    bool summaryNamesFit();
    // A batch writes its summary table, each file's summary text and, with Curves, its diversity
    // curve in the working folder: refuses (a message naming both names, Flag cleared) a batch of
    // which such a file would be a file of the list, or the file another of its files is saved
    // as, the names compared as the folder compares them. Before any file is read or written.
    bool batchNamesKeepFiles(bool Curves);
    // How the folder the command holds tells names apart (learnt from the folder).
    Qt::CaseSensitivity runNameCase() const;
    // Refuses (a message naming them, Flag cleared) a batch while the folder holds a listed kind
    // of file the list could not show on a line of its own.
    bool batchListWhole();
    // The file a line of the batch list names, as a full path (a line shows a line break of a
    // name as a sign).
    QString batchListFile(const QString &Line) const;
    // A batch reads and writes in the working folder by its path: refuses (a message, false) one
    // started in a folder out of reach.
    bool batchFolderInReach();
    // Line Line of the batch list into FileName as a full path; an empty line or the list's end
    // clears Flag and gives false.
    bool batchFileName(int Line);
    // Reads the file named by FileName into MainGrid and counts it; false ends the batch.
    bool readBatchFile();
    // Runs Work, all that is done for the file named by FileName, with every message shown
    // meanwhile naming the file; an exception escaping Work is shown so and ends the batch.
    void forBatchFile(const std::function<void()> &Work);
    // Builds the chi-square dialog's expected matrix from MainGrid (unless Calculate is false)
    // and checks it; Why names a cell that holds no number, for the message that follows.
    bool expectedMatrixReady(const TAnalysisLink &Link, bool Calculate, QString &Why);
    bool batchMatrixRead();
    void chiSquare(const TAnalysisLink &Link);
    // Writes BatchGrid to the batch summary file; a failure is reported and gives false.
    bool saveBatchGrid();
    // A batch run that goes ahead begins its summary file with the header alone, so that the rows
    // of an earlier batch never pass for this one's, even when its first file is refused; a file
    // that cannot be written stops the batch before its first file.
    void beginBatchSummary();
    // A command that writes into the working directory on its own (a batch, or a run saving its
    // simulated matrices) takes the folder in Folder for its length; a folder held by another run
    // or one that cannot be written refuses the run with a message, before anything is read or
    // written (Flag cleared, false).
    bool holdRunFolder(std::optional<TRunFolder> &Folder, const TAnalysisLink &Link);
    // The run's file writes and the folder they go to, while a command holds it.
    TRunFolder *runFolder_ = nullptr;
    // Name in the folder the command holds, where it holds one.
    QString runFile(const QString &Name) const;
    // A failed write ends the run: its folder goes before the message, which may stay open long.
    void letRunFolderGo();
    // While the command holds its folder, its writes reach the disk at its end, all at once.
    void beginRunWrites(std::optional<TFileWriteRun> &Writes);
    // Adds to Messages why they did not, stopping the run.
    bool finishRunWrites(QStringList &Messages);
    TFileWriteRun *runWrites_ = nullptr;
    bool saveColumns(int32_t Sim, const QStringList &Lines);
    // In batch mode every Analyze command shows its dialog over the matrix the first one of this
    // batch mode showed it over: the grid holds the last file a batch read, which may be the file
    // it stopped at for lacking the columns a dialog lists. The first command keeps the matrix.
    void batchDialogMatrix();
    std::optional<TMatrixSnapshot> batchDialogMatrix_;
    // The names of the batch folder that hold a line break, by the line that shows each; and
    // those that no line could show apart from another name.
    QHash<QString, QString> batchListNames_;
    QStringList batchNamesUnlisted_;
    bool running_ = false;
    bool closeAfterRun_ = false;
    bool simSaveFailed_ = false;
    // A batch file of the run failed to save and said so.
    bool batchSaveFailed_ = false;
};

// The integer at the start of an option field: leading blanks and a sign accepted, reading
// stops at the first non-digit, no digits give 0; a number beyond 32 bits raises EConvertError.
int32_t LeadingInt(const QString &S);

extern TTarvix *Tarvix;
