// The Analyze menu: every analysis is started the same way, once or once per file of the batch
// list; batch mode on and off, and the batch summary table with its files.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/UiSeam.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/DriveWait.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/ChangeDirectory.h"
#include "workspace/ProgressSims.h"
#include "workspace/RunFolder.h"
#include "workspace/RunNames.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <climits>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kExpectedGridError = QStringLiteral("Expected Grid 0 error: ");
const QString kBatchSummaryFile = QStringLiteral("BatchSummary.txt");
const QString kBatchSummaryFailed = QStringLiteral("Error saving batch summary...Aborting.");
// How long the look at a run's files goes on before it shows.
constexpr uint32_t kQuietCheckMs = 400;

// The name a batch saves a file's summary text under, in the working folder.
QString SummaryFileName(const QString &DataFile) { return QStringLiteral("Summary") + ExtractFileName(DataFile); }

// Says that Folder, whose rule is Case, takes the names A and B, which differ in case alone, for
// one; nothing for names that are one anywhere, or that lead to one file otherwise (a link).
QString OneNameNote(const QString &Folder, Qt::CaseSensitivity Case, const QString &A, const QString &B)
{
    if (Case == Qt::CaseSensitive || A == B || A.compare(B, Qt::CaseInsensitive) != 0)
        return QString();
    return QStringLiteral(" (the folder \"%1\" takes \"%2\" and \"%3\" for one name, as it does not tell capital "
                          "letters from small ones)")
        .arg(QDir::toNativeSeparators(Folder), A, B);
}

// A name as one line of the batch list: every character that the list would take as the end of a
// line, or show as one, shows as a sign for it.
QString OneLineName(const QString &Name)
{
    QString line = Name;
    for (QChar &c : line)
        switch (c.unicode()) {
        case u'\r': c = QChar(0x240D); break;  // the sign for a carriage return
        case u'\n':
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
        case 0xFDD0:
        case 0xFDD1: c = QChar(0x2424); break;  // the sign for a new line
        default: break;
        }
    return line;
}

}  // namespace

QString BatchCurveFileName(const QString &DataFile) { return QStringLiteral("DiversityCurve ") + ExtractFileName(DataFile); }

// Keeps the commands that could pull the matrix or the run state from under a running analysis
// out of reach while it runs; a close asked for meanwhile follows once it has stopped.
// The matrix takes no edit either: the analyses read it while their loops let the user's input
// through, and again for the summary at the end. An edit open when the command starts ends
// first, as a click elsewhere would end it, so that the run reads what the grid shows.
class TAnalysisRun
{
public:
    explicit TAnalysisRun(TTarvix &T) : t_(T)
    {
        TakeOpenEdit(t_.MainGrid);
        gridEditing_ = t_.MainGrid->Options().Contains(goEditing);
        setGridEditing(false);
        t_.running_ = true;
        for (size_t i = 0; i < menus_.size(); ++i) {
            menus_[i] = {items()[i], items()[i]->Enabled()};
            items()[i]->SetEnabled(false);
        }
    }

    ~TAnalysisRun()
    {
        for (const auto &[item, enabled] : menus_)
            item->SetEnabled(enabled);
        setGridEditing(gridEditing_);
        t_.running_ = false;
        if (t_.closeAfterRun_)
            PostMessage(t_.Handle(), WM_CLOSE);
    }

    TAnalysisRun(const TAnalysisRun &) = delete;
    TAnalysisRun &operator=(const TAnalysisRun &) = delete;

private:
    std::array<TMenuItem *, 3> items() const { return {t_.File1, t_.Edit1, t_.Analyze1}; }

    void setGridEditing(bool On) const
    {
        TGridOptions options = t_.MainGrid->Options();
        if (On)
            options.Include(goEditing);
        else
            options.Exclude(goEditing);
        t_.MainGrid->SetOptions(options);
    }

    TTarvix &t_;
    std::array<std::pair<TMenuItem *, bool>, 3> menus_{};
    bool gridEditing_ = false;
};

struct TTarvix::TAnalyzeSteps
{
    bool TakeChecked = true;
    // Its simulated files carry a level number too (Sim<i>_<level>.txt).
    bool SubsetFiles = false;
    bool ResetCountAfterDialog = false;
    bool BringForward = true;
    std::function<void()> Prepare{};
    // Per-file check in batch mode; clears Flag to end the batch.
    std::function<void()> FileCheck{};
};

void TTarvix::LinkCommands()
{
    const std::pair<TMenuItem *, void (TTarvix::*)(TObject *)> commands[] = {
        {CoOccurrence1, &TTarvix::CoOccurrence1Click},   {N7GuildStructure1, &TTarvix::N7GuildStructure1Click},
        {Macroecology1, &TTarvix::Macroecology1Click},   {NicheOverlap1, &TTarvix::NicheOverlap1Click},
        {N5RangeOverlap1, &TTarvix::N5RangeOverlap1Click}, {SizeOverlap1, &TTarvix::SizeOverlap1Click},
        {SpeciesOverlap1, &TTarvix::SpeciesOverlap1Click}, {SpeciesDiversity1, &TTarvix::SpeciesDiversity1Click},
        {Anova1, &TTarvix::Anova1Click},                 {ChiSquare1, &TTarvix::ChiSquare1Click},
        {regression1, &TTarvix::regression1Click},       {RunsTest1, &TTarvix::RunsTest1Click},
        {Batch1, &TTarvix::Batch1Click},                 {Changedirectory1, &TTarvix::Changedirectory1Click},
    };
    // No structured binding in the capture: clang before 16 cannot capture one.
    for (const auto &command : commands) {
        const auto handler = command.second;
        command.first->OnClick = [this, handler](TObject *Sender) { (this->*handler)(Sender); };
    }
}

void TTarvix::DeferCloseUntilRunEnds(bool &CanClose)
{
    if (!CanClose || !running_)
        return;
    InterruptFlag = true;
    closeAfterRun_ = true;
    CanClose = false;
}

void TTarvix::readOptions(const TAnalysisLink &Link, bool TakeChecked)
{
    Iterations = LeadingInt(Link.IterationsText());
    RandomSeed = LeadingInt(Link.RandomSeedText());
    if (TakeChecked)
        Checked = Link.SaveMatrix();
    Flag = true;
}

// The simulated files go into the working directory and replace any file of their names, and a
// batch reads its list one file after the other: a run over one of those files would lose the
// data, or analyse its own simulated matrix as the next file's.
bool TTarvix::simFilesSpareData(const TAnalysisLink &Link, bool Subsets)
{
    if (!Flag || !Link.SaveMatrix || !Link.SaveMatrix())
        return true;
    QStringList files;
    if (!BatchSwitch) {
        files << FileName;
    } else {
        const TStrings *lines = Memo1->Lines();
        for (int i = 0; i < lines->Count() && !lines->Get(i).isEmpty(); ++i)
            files << batchListFile(lines->Get(i));
    }
    const TSimFileClash clash = SimFilesClash(files, Iterations, Subsets, runNameCase());
    if (clash.Count == 0)
        return true;
    Flag = false;
    // Nothing written: the folder goes before the message, which may stay open long.
    letRunFolderGo();
    const QString names = (Iterations == 1 ? QStringLiteral("Sim1.txt") : QStringLiteral("Sim1.txt to Sim%1.txt").arg(Iterations)) +
                          (Subsets ? QStringLiteral(", and Sim<iteration>_<level>.txt for each level,") : QString());
    const QString why = QStringLiteral("saving the simulated matrices would write %1 over it%2 (a run writes them as %3 "
                                       "into %4).")
                            .arg(clash.SimName, OneNameNote(GetCurrentDir(), runNameCase(), clash.SimName, ExtractFileName(clash.File)),
                                 names, QDir::toNativeSeparators(GetCurrentDir()));
    if (!BatchSwitch) {
        ShowMessage(clash.File + QStringLiteral(" holds the open matrix, and ") + why +
                    QStringLiteral(" Nothing was run. Save the matrix under another name first, or untick \"Save simulated matrices\"."));
        return false;
    }
    const QString more = clash.Count == 1 ? QString()
                         : clash.Count == 2 ? QStringLiteral(" So would another file of the list.")
                                            : QStringLiteral(" So would %1 more files of the list.").arg(clash.Count - 1);
    ShowMessage(clash.File + QStringLiteral(" is in the batch list, and ") + why + more +
                QStringLiteral(" The batch did not start. Take such files out of the list, or untick \"Save simulated matrices\"."));
    return false;
}

bool TTarvix::summaryNamesFit()
{
    if (!Flag || !BatchSwitch)
        return true;
    const long longest = ::pathconf(".", _PC_NAME_MAX);
    const qsizetype limit = longest > 0 ? longest : NAME_MAX;
    const qsizetype prefix = QFile::encodeName(SummaryFileName(QString())).size();
    const TStrings *lines = Memo1->Lines();
    for (int i = 0; i < lines->Count() && !lines->Get(i).isEmpty(); ++i) {
        const QString summary = SummaryFileName(batchListFile(lines->Get(i)));
        const qsizetype bytes = QFile::encodeName(summary).size();
        if (bytes <= limit)
            continue;
        Flag = false;
        ShowMessage(QStringLiteral("%1: the batch did not start. After this file it would save its summary text as \"%2\", "
                                   "a name of %3 bytes, and the system allows at most %4 bytes in a file name. Give "
                                   "the file a name of at most %5 bytes, or take it out of the list.")
                        .arg(batchListFile(lines->Get(i)), summary, QString::number(bytes), QString::number(limit),
                             QString::number(limit - prefix)));
        return false;
    }
    return true;
}

Qt::CaseSensitivity TTarvix::runNameCase() const
{
    // Without a folder held nothing is written on its own; were it, names in other letters count.
    return runFolder_ ? runFolder_->NameCase() : Qt::CaseInsensitive;
}

bool TTarvix::batchNamesKeepFiles(bool Curves)
{
    if (!Flag || !BatchSwitch)
        return true;
    TFolderNames folder(runFolder_ ? runFolder_->Path() : GetCurrentDir(), runNameCase());
    const QDir here(folder.Path());
    const QString shownFolder = QDir::toNativeSeparators(folder.Path());
    // The list's files, each with the file it leads to where it is there.
    struct TInput
    {
        QString Path;
        std::optional<TFilePlace> Place;
    };
    std::vector<TInput> inputs;
    const TStrings *lines = Memo1->Lines();
    for (int i = 0; i < lines->Count() && !lines->Get(i).isEmpty(); ++i) {
        const QString path = batchListFile(lines->Get(i));
        inputs.push_back({path, PlaceOf(path)});
    }
    const auto sameInput = [&](int A, int B) {
        const TInput &a = inputs[static_cast<size_t>(A)], &b = inputs[static_cast<size_t>(B)];
        if (a.Place && b.Place)
            return *a.Place == *b.Place;
        return a.Path == b.Path;
    };
    // The files the batch writes, each saved for one file of the list (the table for none):
    // a file listed twice has its files written twice, which loses nothing.
    struct TOutput
    {
        QString Name;
        int Input;
        bool Curve;
    };
    std::vector<TOutput> outputs{{kBatchSummaryFile, -1, false}};
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i) {
        outputs.push_back({SummaryFileName(inputs[static_cast<size_t>(i)].Path), i, false});
        if (Curves)
            outputs.push_back({BatchCurveFileName(inputs[static_cast<size_t>(i)].Path), i, true});
    }
    const auto what = [&](const TOutput &O) {
        if (O.Input < 0)
            return QStringLiteral("its summary table as \"%1\"").arg(O.Name);
        const QString input = QDir::toNativeSeparators(inputs[static_cast<size_t>(O.Input)].Path);
        return (O.Curve ? QStringLiteral("the diversity curve of \"%1\" as \"%2\"")
                        : QStringLiteral("the summary text of \"%1\" as \"%2\""))
            .arg(input, O.Name);
    };
    const auto why = [&](const QString &A, const QString &B) { return OneNameNote(folder.Path(), folder.Case(), A, B); };
    const auto refuse = [&](const QString &Message) {
        letRunFolderGo();
        ShowMessage(Message);
        Flag = false;
        return false;
    };

    // A file of the list in the folder, by its name there; any, by where it leads. A name the
    // batch writes leads somewhere when the folder holds it already: a link, or a name in other
    // letters.
    QHash<QString, int> listedNames;
    QHash<TFilePlace, int> listedPlaces;
    for (int i = static_cast<int>(inputs.size()) - 1; i >= 0; --i) {
        const TInput &input = inputs[static_cast<size_t>(i)];
        if (folder.Holds(input.Path))
            listedNames.insert(folder.Key(QFileInfo(input.Path).fileName()), i);
        if (input.Place)
            listedPlaces.insert(*input.Place, i);
    }
    QHash<QString, QString> entries;
    for (const QString &entry : here.entryList(QDir::Files | QDir::Hidden | QDir::System))
        entries.insert(folder.Key(entry), entry);
    for (const TOutput &output : outputs) {
        const QString key = folder.Key(output.Name);
        int listed = listedNames.value(key, -1);
        QString name = listed < 0 ? QString() : QFileInfo(inputs[static_cast<size_t>(listed)].Path).fileName();
        if (const auto entry = entries.constFind(key); listed < 0 && entry != entries.cend())
            if (const std::optional<TFilePlace> place = PlaceOf(here.filePath(entry.value())))
                listed = listedPlaces.value(*place, -1);
        if (listed < 0)
            continue;
        const QString reason = name.isEmpty() ? QStringLiteral(" (\"%1\" there leads to it)").arg(output.Name)
                                              : why(output.Name, name);
        return refuse(QDir::toNativeSeparators(inputs[static_cast<size_t>(listed)].Path) +
                      QStringLiteral(" is in the batch list, and the batch would save %1 over it%2. The batch did not "
                                     "start. Take the file out of the list, or give it another name.")
                          .arg(what(output), reason));
    }

    // Two of the batch's files saved as one.
    QHash<QString, size_t> saved;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto first = saved.constFind(folder.Key(outputs[i].Name));
        if (first == saved.cend()) {
            saved.insert(folder.Key(outputs[i].Name), i);
            continue;
        }
        const TOutput &a = outputs[first.value()], &b = outputs[i];
        if (a.Input >= 0 && b.Input >= 0 && sameInput(a.Input, b.Input))
            continue;
        const QString one = a.Name == b.Name ? QStringLiteral(", one file in the folder \"%1\"").arg(shownFolder)
                                             : why(a.Name, b.Name);
        return refuse(QStringLiteral("The batch did not start: it would save %1 and %2%3, so that the first would be "
                                     "lost. Take one of the two files out of the list, or give it another name.")
                          .arg(what(a), what(b), one));
    }
    return true;
}

bool TTarvix::batchListWhole()
{
    if (!Flag || !BatchSwitch)
        return true;
    QStringList unlisted;
    for (const QString &name : std::as_const(batchNamesUnlisted_))
        if (QFileInfo::exists(name))
            unlisted << ExpandFileName(name);
    if (unlisted.isEmpty())
        return true;
    Flag = false;
    ShowMessage(QStringLiteral("%1: the batch did not start. The name of this file holds a line break, and the list "
                               "cannot show it apart from another name on a line of its own. Rename the file, or move "
                               "it out of the folder.")
                    .arg(unlisted.join(QStringLiteral(", "))));
    return false;
}

QString TTarvix::batchListFile(const QString &Line) const
{
    return ExpandFileName(batchListNames_.value(Line, Line));
}

bool TTarvix::batchFolderInReach()
{
    if (!BatchSwitch)
        return true;
    const QString outOfReach = WorkingFolderOutOfReach();
    if (outOfReach.isEmpty())
        return true;
    ShowMessage(outOfReach + QStringLiteral(" The batch did not start: choose a folder with File > Change Directory."));
    return false;
}

bool TTarvix::batchFileName(int Line)
{
    TStrings *lines = Memo1->Lines();
    const QString line = Line < lines->Count() ? lines->Get(Line) : QString();
    FileName = line.isEmpty() ? QString() : batchListFile(line);
    if (FileName.isEmpty()) {
        Flag = false;
        return false;
    }
    return true;
}

bool TTarvix::readBatchFile()
{
    OpenBatchFile();
    ++BatchFileCount;
    return batchMatrixRead();
}

// Whoever shows a message about the file (the reader, a check, the analysis, its engine, the
// summary files), it names the file as the missing-file message does.
void TTarvix::forBatchFile(const std::function<void()> &Work)
{
    const TMessageSubject subject(FileName);
    try {
        Work();
    } catch (...) {
        // Shown here, while the file is still named, and not left to end the whole command.
        Application->HandleException(this);
        Flag = false;
    }
}

// A file the reader refused for its counts holds no matrix to analyse.
bool TTarvix::batchMatrixRead()
{
    if (MainGrid->RowCount() < 2 || MainGrid->ColCount() < 2)
        Flag = false;
    return Flag;
}

void TTarvix::analyze(TAnalysisKind Kind, const TAnalyzeSteps &Steps)
{
    const TAnalysisLink &link = Analyses[Kind];
    if (running_ || !link.Opts || !link.Opts() || !batchFolderInReach())
        return;
    TAnalysisRun run(*this);
    // Every analysis starts its own table: rows of another analysis would read as this one's.
    ClearBatchGrid();
    BatchFileCount = 0;
    InterruptFlag = false;
    RunSim = false;
    Flag = false;
    simSaveFailed_ = false;
    batchSaveFailed_ = false;
    batchDialogMatrix();
    if (Steps.Prepare)
        Steps.Prepare();
    link.Opts()->ShowModal();
    if (Steps.ResetCountAfterDialog)
        BatchFileCount = 0;
    if (RunSim)
        readOptions(link, Steps.TakeChecked);
    summaryNamesFit();
    batchListWhole();
    std::optional<TRunFolder> folder;
    const TOnExit release([this] {
        runFolder_ = nullptr;
        runWrites_ = nullptr;
    });
    // The folder held first: how it compares names is learnt from the run's mark there.
    holdRunFolder(folder, link);
    simFilesSpareData(link, Steps.SubsetFiles);
    batchNamesKeepFiles(Kind == akSpeciesDiversity);
    std::optional<TFileWriteRun> writes;
    beginRunWrites(writes);
    beginBatchSummary();
    if (!BatchSwitch) {
        if (Flag)
            link.Run();
    } else {
        while (Flag && !InterruptFlag && batchFileName(BatchFileCount))
            forBatchFile([&] {
                if (!readBatchFile())
                    return;
                // The dialog's columns are positions: a narrower file has none to give.
                if (link.HasChosenColumns && !link.HasChosenColumns()) {
                    Flag = false;
                    return;
                }
                if (Steps.FileCheck)
                    Steps.FileCheck();
                if (Flag)
                    link.Run();
            });
    }
    EndRunWrites();
    if (Steps.BringForward)
        BringToFront();
}

void TTarvix::CoOccurrence1Click(TObject *)
{
    analyze(akCoOccurrence, {.BringForward = false, .Prepare = [this] {
                                 RangeCoOccurrence = 0;
                                 Analyses[akCoOccurrence].Opts()->SetCaption(
                                     QStringLiteral("Tarvix Professional: Co-occurrence Options"));
                             }});
}

void TTarvix::N5RangeOverlap1Click(TObject *)
{
    analyze(akCoOccurrence, {.BringForward = false, .Prepare = [this] {
                                 RangeCoOccurrence = 1;
                                 Analyses[akCoOccurrence].Opts()->SetCaption(
                                     QStringLiteral("Tarvix Professional: Range Overlap Options"));
                             }});
}

void TTarvix::N7GuildStructure1Click(TObject *) { analyze(akGuildStructure, {}); }

void TTarvix::Macroecology1Click(TObject *) { analyze(akMacroecology, {}); }

void TTarvix::NicheOverlap1Click(TObject *) { analyze(akNicheOverlap, {}); }

void TTarvix::SizeOverlap1Click(TObject *)
{
    // The pool size is the histogram editor's: it stays as the user built or loaded the pool
    // until another data file or the editor's reset builds it from the data again.
    analyze(akSizeOverlap, {.ResetCountAfterDialog = true});
}

void TTarvix::SpeciesOverlap1Click(TObject *) { analyze(akSpeciesOverlap, {}); }

void TTarvix::SpeciesDiversity1Click(TObject *)
{
    analyze(akSpeciesDiversity, {.TakeChecked = false, .SubsetFiles = true, .FileCheck = [this] {
                                     if (!CheckDiversityLimits()) {
                                         ShowMessage(QStringLiteral("File error: ") + FileName);
                                         Flag = false;
                                     }
                                 }});
}

void TTarvix::Anova1Click(TObject *) { analyze(akAnova, {}); }

void TTarvix::regression1Click(TObject *) { analyze(akRegression, {}); }

void TTarvix::RunsTest1Click(TObject *) { analyze(akRunsTest, {.ResetCountAfterDialog = true}); }

// The expected matrix of the options dialog, built from MainGrid and checked.
bool TTarvix::expectedMatrixReady(const TAnalysisLink &Link, bool Calculate, QString &Why)
{
    Why.clear();
    if (Calculate && !Link.CalculateExpectedMatrix())
        return false;
    // A cell that is no number is named, with its text, after the error's colon.
    TStringGrid *grid = Link.ExpectedGrid();
    Why = ExpectedMatrixRefusal(grid);
    return Why.isEmpty() && CheckPositiveReals(grid);
}

void TTarvix::ChiSquare1Click(TObject *)
{
    const TAnalysisLink &link = Analyses[akChiSquare];
    if (running_ || !link.Opts || !link.Opts() || !link.CalculateExpectedMatrix || !batchFolderInReach())
        return;
    TAnalysisRun run(*this);
    chiSquare(link);
}

void TTarvix::chiSquare(const TAnalysisLink &Link)
{
    // Its dialog shows the first file's table, but the command is the first of the batch mode
    // for the others all the same.
    batchDialogMatrix();
    ClearBatchGrid();
    BatchFileCount = 0;
    InterruptFlag = false;
    RunSim = false;
    simSaveFailed_ = false;
    batchSaveFailed_ = false;
    const auto expected = [this, &Link](bool Calculate) {
        QString why;
        if (expectedMatrixReady(Link, Calculate, why))
            return true;
        ShowMessage(kExpectedGridError + why);
        Flag = false;
        return false;
    };
    // The dialog shows the expected matrix of the first file, so that one is read before it. Its
    // name is taken as the batch takes every name, so that its messages name it the same way.
    bool ready = false;
    if (!BatchSwitch)
        ready = expected(true);
    else if (batchFileName(0))
        forBatchFile([&] {
            OpenBatchFile();
            ready = batchMatrixRead() && expected(true);
        });
    if (!ready) {
        Flag = false;
        return;
    }
    Flag = false;
    Link.Opts()->ShowModal();
    if (RunSim)
        readOptions(Link, true);
    summaryNamesFit();
    batchListWhole();
    std::optional<TRunFolder> folder;
    const TOnExit release([this] {
        runFolder_ = nullptr;
        runWrites_ = nullptr;
    });
    holdRunFolder(folder, Link);
    simFilesSpareData(Link, false);
    batchNamesKeepFiles(false);
    std::optional<TFileWriteRun> writes;
    beginRunWrites(writes);
    // After the dialog, not at the read before it.
    beginBatchSummary();
    if (!BatchSwitch) {
        if (Flag && expected(false))
            Link.Run();
        EndRunWrites();
        BringToFront();
        return;
    }
    // Each file's table is checked as a single run checks it, by building its expected matrix:
    // a zero count runs, a negative one or a text is refused with a message that names the file.
    while (Flag && !InterruptFlag && batchFileName(BatchFileCount))
        forBatchFile([&] {
            if (readBatchFile() && expected(true))
                Link.Run();
        });
    EndRunWrites();
    BringToFront();
}

bool TTarvix::holdRunFolder(std::optional<TRunFolder> &Folder, const TAnalysisLink &Link)
{
    const bool savesSims = Link.SaveMatrix && Link.SaveMatrix();
    if (!Flag || (!BatchSwitch && !savesSims))
        return true;
    // A batch in such a folder never gets this far.
    if (const QString outOfReach = WorkingFolderOutOfReach(); !outOfReach.isEmpty()) {
        ShowMessage(outOfReach + QStringLiteral(" Nothing was run: the simulated matrices would be saved there. Untick "
                                                "\"Save simulated matrices\", or open or save the matrix in another "
                                                "folder first."));
        Flag = false;
        return false;
    }
    // Made and read on a drive that may take long to answer.
    const QString here = GetCurrentDir();
    WhileTheDriveWorks([&] { Folder.emplace(here); });
    if (Folder->Refusal().isEmpty()) {
        runFolder_ = &*Folder;
        return true;
    }
    QString what;
    if (BatchSwitch && Folder->InUse())
        what = QStringLiteral(" The batch did not start, so that the two runs' files do not mix: wait until the other run "
                              "has ended and run again, or choose another folder (File > Change Directory).");
    else if (BatchSwitch)
        what = QStringLiteral(" The batch did not start: choose a folder you may write in (File > Change Directory).");
    else if (Folder->InUse())
        what = QStringLiteral(" Nothing was run, so that the two runs' files do not mix: wait until the other run has "
                              "ended and run again, or untick \"Save simulated matrices\".");
    else
        what = QStringLiteral(" Nothing was run: untick \"Save simulated matrices\", or save them from a folder you "
                              "may write in (File > Change Directory, in batch mode).");
    ShowMessage(Folder->Refusal() + what);
    Folder.reset();
    Flag = false;
    return false;
}

void TTarvix::letRunFolderGo()
{
    if (runFolder_)
        runFolder_->Unlock();
}

QString TTarvix::runFile(const QString &Name) const { return runFolder_ ? runFolder_->FilePath(Name) : Name; }

namespace {
// The folder whose files the run's end is looking at, let go from the run.
TRunFolder *g_folderInCheck = nullptr;
}  // namespace

bool TTarvix::EndRunWrites()
{
    // What the run wrote reaches the disk once for all its files, before it reports success.
    QStringList messages;
    const bool written = finishRunWrites(messages);
    TRunFolder *folder = std::exchange(runFolder_, nullptr);
    // Messages wait for the folder to be let go: a box left open holds nothing.
    const TOnExit tell([&] {
        for (const QString &message : messages)
            ShowMessage(message);
    });
    if (!folder)
        return written;
    // A look at each file is quick on a local disk; on a network drive it may not be, and then
    // the look shows how far it has got and can be stopped.
    const uint32_t start = GetTickCount();
    bool shown = false;
    // The window's titles say what it counts, and are a run's again afterwards.
    QString folderTitle, filesTitle;
    const TOnExit titles([&] {
        if (!shown)
            return;
        Progress->Label2->SetCaption(folderTitle);
        Progress->Label3->SetCaption(filesTitle);
    });
    g_folderInCheck = folder;
    const TOnExit checked([] { g_folderInCheck = nullptr; });
    const TRunFolder::TCheck check = folder->Check([&](qsizetype Done, qsizetype Total) {
        Application->PollMessages();
        if (!shown && Progress && GetTickCount() - start >= kQuietCheckMs) {
            shown = true;
            folderTitle = Progress->Label2->Caption();
            filesTitle = Progress->Label3->Caption();
            Progress->Label2->SetCaption(QStringLiteral("Folder:"));
            Progress->Label3->SetCaption(QStringLiteral("Files:"));
            Progress->ModelLabel->SetCaption(QStringLiteral("Checking the files the run wrote"));
            Progress->MatrixLabel->SetCaption(QDir::toNativeSeparators(folder->Path()));
            Progress->Restart(static_cast<int32_t>(Total));
            Progress->Show();
        }
        if (!shown)
            return true;
        // Closed by its button or its frame: the user stops the look.
        if (!Progress->Visible())
            return false;
        Progress->ProgressBar1->SetPosition(static_cast<int>(Done));
        Progress->IterationsLabel->SetCaption(QStringLiteral("%1 of %2").arg(Done).arg(Total));
        return true;
    });
    folder->Release();
    if (shown && Progress->Visible())
        Progress->Close();
    messages += RunFilesCheckMessages(folder->Path(), check);
    return written;
}

void TTarvix::EndLostDisplay()
{
    InterruptFlag = true;
    UiEndAttendance();
    QStringList unseen;
    finishRunWrites(unseen);
    // The hold alone ends: the look at the files may be under way, and nothing runs after this.
    if (TRunFolder *folder = runFolder_ ? runFolder_ : g_folderInCheck)
        folder->Unlock();
}

void TTarvix::beginRunWrites(std::optional<TFileWriteRun> &Writes)
{
    if (!runFolder_)
        return;
    Writes.emplace(runFolder_->Path());
    runWrites_ = &*Writes;
}

bool TTarvix::finishRunWrites(QStringList &Messages)
{
    TFileWriteRun *writes = std::exchange(runWrites_, nullptr);
    if (!writes)
        return true;
    const QString reason = writes->Finish();
    if (reason.isEmpty())
        return true;
    // A run a failed write already stopped has said so.
    if (simSaveFailed_ || batchSaveFailed_) {
        InterruptFlag = true;
        return false;
    }
    const QString fixed = BatchSwitch ? kBatchSummaryFailed : QStringLiteral("Error saving simulation...Aborting.");
    Messages << fixed + QLatin1Char('\n') +
                    QStringLiteral("The files this run saved in the folder \"%1\" may not have reached the disk: %2.")
                        .arg(QDir::toNativeSeparators(writes->FailedFolder()), reason);
    simSaveFailed_ = true;
    InterruptFlag = true;
    return false;
}

// ---- Batch mode ----

void TTarvix::batchDialogMatrix()
{
    if (!BatchSwitch)
        return;
    if (batchDialogMatrix_)
        batchDialogMatrix_->Restore();
    else
        batchDialogMatrix_.emplace(MainGrid);
}

void TTarvix::Batch1Click(TObject *)
{
    const bool on = !Batch1->Checked();
    Batch1->SetChecked(on);
    batchDialogMatrix_.reset();
    if (on) {
        BatchSwitch = true;
        CurrentDir = GetCurrentDir();
        SetCaption(QStringLiteral("Tarvix Professional Batch file processing...") + WorkingFolderCaption());
        BatchGroupBox->SetVisible(true);
        Memo1->SetVisible(true);
        Changedirectory1->SetVisible(true);
        MainGrid->SetVisible(false);
        BatchSummaryBox->SetVisible(true);
        ClearBatchGrid();
        BatchGrid->SetVisible(true);
    } else {
        BatchFileCount = 0;
        SavedBatchFileCount = 0;
        BatchSwitch = false;
        MainGrid->SetVisible(true);
        BatchSummaryBox->SetVisible(false);
        BatchGrid->SetVisible(false);
        ClearBatchGrid();
        BatchGroupBox->SetVisible(false);
        Memo1->SetVisible(false);
        Changedirectory1->SetVisible(false);
        RestructMatrix->SetEnabled(true);
    }
    for (TMenuItem *item : {New1, Open1, Close1, Save1, About2, Edit1})
        item->SetEnabled(!on);
    if (on) {
        SetUpBatch();
    } else {
        New1Click(this);
        SetCaption(QStringLiteral("Tarvix Professional ") + FileName);
    }
}

void TTarvix::SetUpBatch()
{
    Memo1->Lines()->Clear();
    // A folder without a path to name it by lists nothing, and says why, rather than list
    // another.
    if (const QString outOfReach = WorkingFolderOutOfReach(); !outOfReach.isEmpty()) {
        CurrentDir.clear();
        ShowMessage(outOfReach + QStringLiteral(" Batch mode lists no file of it and writes nothing there: choose a "
                                                "folder with File > Change Directory."));
        return;
    }
    const QString folder = GetCurrentDir();
    CurrentDir = IncludeTrailingPathDelimiter(folder) + QStringLiteral("*.txt");
    // Every entry of any kind, in the order the folder gives them; names alone, and the list
    // filled at once, so that a folder of many files lists as fast as it is read.
    QStringList names;
    for (QDirIterator it(folder, {QStringLiteral("*.txt")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
         it.hasNext();) {
        it.next();
        names << it.fileName();
    }
    // A name with a line break is listed on one line, its break shown as a sign, and the batch
    // takes the line for the name; one whose line could be another name's is left out, and a
    // batch says so before it starts.
    batchListNames_.clear();
    batchNamesUnlisted_.clear();
    QStringList lines;
    lines.reserve(names.size());
    QSet<QString> plain;
    for (const QString &name : std::as_const(names))
        if (OneLineName(name) == name)
            plain.insert(name);
    for (const QString &name : std::as_const(names)) {
        const QString line = OneLineName(name);
        if (line == name) {
            lines << name;
        } else if (plain.contains(line) || batchListNames_.contains(line) || QFileInfo::exists(line)) {
            batchNamesUnlisted_ << name;
        } else {
            batchListNames_.insert(line, name);
            lines << line;
        }
    }
    Memo1->Lines()->SetText(lines.join(QLatin1Char('\n')));
}

void TTarvix::Changedirectory1Click(TObject *)
{
    if (ChangeDirectory)
        ChangeDirectory->ShowModal();
    CurrentDir = GetCurrentDir();
    SetCaption(QStringLiteral("Tarvix Professional Batch processing...") + WorkingFolderCaption());
    SetUpBatch();
}

// ---- Batch summary ----

void TTarvix::ClearBatchGrid()
{
    // Cells past a lowered row count stay in the grid's store; empty them so no old row
    // comes back when the table grows again.
    for (int r = 1; r < BatchGrid->RowCount(); ++r)
        for (int c = 0; c < BatchGrid->ColCount(); ++c)
            BatchGrid->SetCells(c, r, QString());
    BatchGrid->SetRowCount(1);
    BuildBatchSummaryFirstRow();
}

void TTarvix::BuildBatchSummaryFile(const QString &FName, const QString &Ses, const QString &fP1, const QString &fP2)
{
    const int r = BatchGrid->RowCount();
    BatchGrid->SetRowCount(r + 1);
    BatchGrid->SetCells(0, r, ExtractFileName(FName));
    BatchGrid->SetCells(1, r, Ses);
    BatchGrid->SetCells(2, r, fP1);
    BatchGrid->SetCells(3, r, fP2);
}

bool TTarvix::SaveBatchSummary(TMemo *M)
{
    const QString summary = runFile(SummaryFileName(FileName));
    try {
        WriteFileWholeOrThrow(summary, TEncoding::EncodeFileText(M->Lines()->Text()), TWriteTarget::OwnOutput);
    } catch (const EFileWriteError &E) {
        letRunFolderGo();
        ShowWriteFailure(kBatchSummaryFailed, E);
        batchSaveFailed_ = true;
        return false;
    } catch (const Exception &E) {
        letRunFolderGo();
        ShowWriteFailure(kBatchSummaryFailed, summary, E.Message());
        batchSaveFailed_ = true;
        return false;
    }
    return saveBatchGrid();
}

void TTarvix::beginBatchSummary()
{
    if (BatchSwitch && Flag && !saveBatchGrid())
        Flag = false;
}

// Written as File > Save writes a grid, space-delimited, whole or not at all, and a failure
// told once, naming the file and why.
bool TTarvix::saveBatchGrid()
{
    const QString file = runFile(kBatchSummaryFile);
    const QString reason = WriteGridQuietly(BatchGrid, file);
    if (reason.isEmpty())
        return true;
    letRunFolderGo();
    ShowWriteFailure(kBatchSummaryFailed, file, reason);
    batchSaveFailed_ = true;
    return false;
}
