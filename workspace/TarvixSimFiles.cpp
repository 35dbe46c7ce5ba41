// Simulated matrices and data sets, one file per iteration, for users who want to inspect or
// reuse the null-model draws.
#include "framework/controls/Dialogs.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/SysUtils.h"
#include "uikit/ProUtil.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/RunNames.h"
#include "workspace/TarvixMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <dirent.h>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

QString SimFileName(int32_t Sim, int32_t Subset)
{
    QString name = QStringLiteral("Sim") + IntToStr(Sim);
    if (Subset != 0)
        name += QLatin1Char('_') + IntToStr(Subset);
    return name + QStringLiteral(".txt");
}

// The numbers in a name SimFileName gives ("Sim12.txt", "Sim12_3.txt", subset 0 for none), its
// letters compared in the case Sensitivity says; false for any other name.
bool SimNumbers(const QString &Name, Qt::CaseSensitivity Sensitivity, int32_t &Sim, int32_t &Subset)
{
    static const QRegularExpression exact(QStringLiteral("^Sim([1-9][0-9]{0,9})(?:_([1-9][0-9]{0,9}))?\\.txt$"));
    static const QRegularExpression anyCase(exact.pattern(), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = (Sensitivity == Qt::CaseSensitive ? exact : anyCase).match(Name);
    if (!m.hasMatch())
        return false;
    const qint64 sim = m.captured(1).toLongLong(), subset = m.hasCaptured(2) ? m.captured(2).toLongLong() : 0;
    if (sim > INT32_MAX || subset > INT32_MAX)
        return false;
    Sim = static_cast<int32_t>(sim);
    Subset = static_cast<int32_t>(subset);
    return true;
}

// A title or label as File > Save writes a cell: quoted when it holds a blank, a comma, a quote
// or a line break, and an empty last cell as "", so that every line reads back whole and as wide
// as the others; any other as it is. The file's encoding is chosen as File > Save chooses it (the
// string list's save).
QString TextCell(const QString &Text, bool Last = false) { return EncodeTextCell(Text, Last); }

void SaveLines(const QStringList &Lines, const QString &Name)
{
    TStringList list;
    for (const QString &line : Lines)
        list.Add(line);
    WriteFileWholeOrThrow(Name, TEncoding::EncodeFileText(list.Text()), TWriteTarget::OwnOutput);
}

// A simulated matrix must cover the main grid's cells it is written under.
template <typename M>
void RequireCovers(const M &F_Mat, int32_t Cols, int32_t Rows)
{
    if (F_Mat.Cols() < Cols || F_Mat.Rows() < Rows)
        throw ERangeError(QStringLiteral("Simulated matrix is smaller than the data matrix"));
}

// The main grid's title row, then for each species its title and the values Value(c, r) of
// columns 1 onwards.
template <typename F>
void SaveMatrixFile(const TStringGrid *Grid, const QString &Name, F &&Value)
{
    QStringList lines;
    QStringList cells;
    const int Last = Grid->ColCount() - 1;
    for (int c = 0; c <= Last; ++c)
        cells << TextCell(Grid->Cells(c, 0), c == Last);
    lines << cells.join(QLatin1Char(' '));
    for (int r = 1; r < Grid->RowCount(); ++r) {
        cells = QStringList{TextCell(Grid->Cells(0, r), Last == 0)};
        for (int c = 1; c <= Last; ++c)
            cells << Value(c, r);
        lines << cells.join(QLatin1Char(' '));
    }
    SaveLines(lines, Name);
}

void RequireEntries(qsizetype Available, int32_t Count)
{
    if (Count > Available)
        throw ERangeError(QStringLiteral("Fewer values than entries to save"));
}

// "species<k> " + Fields(k - 1) for k = 1 to Count, under Header.
template <typename F>
QStringList ColumnLines(const QString &Header, int32_t Count, F &&Fields)
{
    QStringList lines{Header};
    for (int32_t k = 1; k <= Count; ++k)
        lines << QStringLiteral("species") + IntToStr(k) + QLatin1Char(' ') + Fields(k - 1);
    return lines;
}

QString TitlesHeader(const QString &FirstTitle, const QString &SecondTitle)
{
    return QStringLiteral("species ") + TextCell(FirstTitle) + QLatin1Char(' ') + TextCell(SecondTitle, true);
}

}  // namespace

TSimFileClash TTarvix::SimFilesClash(const QStringList &Files, int32_t Iterations, bool Subsets,
                                     Qt::CaseSensitivity Names)
{
    TFolderNames folder(QDir::currentPath(), Names);
    const QDir here(folder.Path());
    const auto written = [&](int32_t Sim, int32_t Subset) {
        return Sim >= 1 && Sim <= Iterations && (Subset == 0 || Subsets);
    };
    // The run's names that lead to a file already, by that file's place: a link, or a name in
    // other letters where the folder ignores their case, leads to a file of another name. A plain
    // file of the folder is one of Files under another name only where one of them has several
    // names or is a link; else only the folder's links need a look, which on a share costs a
    // request each (a run saving over its last run's files would look at every one).
    const bool severalNames = std::any_of(Files.begin(), Files.end(), [](const QString &File) {
        struct stat st {};
        return !File.isEmpty() && ::lstat(QFile::encodeName(File).constData(), &st) == 0 &&
               (S_ISLNK(st.st_mode) || st.st_nlink > 1);
    });
    QHash<TFilePlace, QString> existing;
    if (DIR *dir = ::opendir(QFile::encodeName(here.path()).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            int32_t sim = 0, subset = 0;
            const QString name = QFile::decodeName(entry->d_name);
            if (entry->d_type == DT_DIR || (entry->d_type == DT_REG && !severalNames) ||
                !SimNumbers(name, Names, sim, subset) || !written(sim, subset))
                continue;
            if (const std::optional<TFilePlace> place = PlaceOf(here.filePath(name)))
                existing.insert(*place, SimFileName(sim, subset));
        }
        ::closedir(dir);
    }
    TSimFileClash clash;
    for (const QString &file : Files) {
        if (file.isEmpty())
            continue;
        // By its name in the folder, also when the file is not there yet (a batch list's is
        // still read later: the run must not make it); else by where it leads.
        QString name;
        int32_t sim = 0, subset = 0;
        if (SimNumbers(QFileInfo(file).fileName(), Names, sim, subset) && written(sim, subset) && folder.Holds(file))
            name = SimFileName(sim, subset);
        else if (const std::optional<TFilePlace> place = PlaceOf(file))
            name = existing.value(*place);
        if (name.isEmpty())
            continue;
        if (clash.Count++ == 0) {
            clash.File = file;
            clash.SimName = name;
        }
    }
    return clash;
}

void TTarvix::SimulationSaveFailed(const Exception &E)
{
    const QString fixed = QStringLiteral("Error saving simulation...Aborting.");
    letRunFolderGo();
    if (const auto *write = dynamic_cast<const EFileWriteError *>(&E))
        ShowWriteFailure(fixed, *write);
    else
        ShowMessage(fixed);
    simSaveFailed_ = true;
    InterruptFlag = true;
}

// A save that failed stops the run: one message, not one per iteration.
bool TTarvix::SaveSimulation(int32_t Sim, int32_t Subset, TStringGrid *StringGrid)
{
    if (simSaveFailed_)
        return false;
    const QString name = runFile(SimFileName(Sim, Subset));
    const QString reason = WriteGridQuietly(StringGrid, name);
    if (!reason.isEmpty())
        SimulationSaveFailed(EFileWriteError(name, reason));
    return reason.isEmpty();
}

void TTarvix::SaveSimulation_2(int32_t Sim, int32_t Subset, const Matrix &F_Mat)
{
    RequireCovers(F_Mat, MainGrid->ColCount(), MainGrid->RowCount());
    SaveMatrixFile(MainGrid, runFile(SimFileName(Sim, Subset)), [&](int c, int r) { return IntToStr(F_Mat[c][r]); });
}

void TTarvix::SaveSimulation_4(int32_t Sim, int32_t Subset, const Matrix &F_Mat)
{
    RequireCovers(F_Mat, MainGrid->ColCount() - 1, MainGrid->RowCount() - 1);
    SaveMatrixFile(MainGrid, runFile(SimFileName(Sim, Subset)), [&](int c, int r) { return IntToStr(F_Mat[c - 1][r - 1]); });
}

void TTarvix::SaveSimulation_3(int32_t Sim, int32_t Subset, const Real_Matrix &F_Mat,
                               const std::function<bool(int32_t c, int32_t r)> &KeepsDataText)
{
    RequireCovers(F_Mat, MainGrid->ColCount(), MainGrid->RowCount());
    const int Last = MainGrid->ColCount() - 1;
    SaveMatrixFile(MainGrid, runFile(SimFileName(Sim, Subset)), [&](int c, int r) {
        if (KeepsDataText && KeepsDataText(c, r))
            return TextCell(MainGrid->Cells(c, r), c == Last);
        return FloatToStr(F_Mat[c][r]);
    });
}

bool TTarvix::saveColumns(int32_t Sim, const QStringList &Lines)
{
    if (simSaveFailed_)
        return false;
    try {
        SaveLines(Lines, runFile(SimFileName(Sim, 0)));
        return true;
    } catch (const Exception &E) {
        SimulationSaveFailed(E);
        return false;
    }
}

bool TTarvix::SaveNumberLineToFile(int32_t Sim, int32_t Count, std::span<const double> Values)
{
    RequireEntries(static_cast<qsizetype>(Values.size()), Count);
    return saveColumns(Sim, ColumnLines(QStringLiteral("species size"), Count,
                                        [&](int32_t i) { return FloatToStr75Full(Values[i]); }));
}

bool TTarvix::SaveTwoColumnsToFile(int32_t Sim, int32_t Count, std::span<const double> First,
                                   std::span<const double> Second, const QString &FirstTitle,
                                   const QString &SecondTitle)
{
    RequireEntries(static_cast<qsizetype>(std::min(First.size(), Second.size())), Count);
    return saveColumns(Sim, ColumnLines(TitlesHeader(FirstTitle, SecondTitle), Count, [&](int32_t i) {
                           return FloatToStr75Full(First[i]) + QLatin1Char(' ') + FloatToStr75Full(Second[i]);
                       }));
}

bool TTarvix::SaveTwoColumnsToFile_Real_Integer(int32_t Sim, int32_t Count, std::span<const double> First,
                                                std::span<const int32_t> Second, const QString &FirstTitle,
                                                const QString &SecondTitle)
{
    RequireEntries(static_cast<qsizetype>(std::min(First.size(), Second.size())), Count);
    return saveColumns(Sim, ColumnLines(TitlesHeader(FirstTitle, SecondTitle), Count, [&](int32_t i) {
                           return FloatToStr75Full(First[i]) + QLatin1Char(' ') + IntToStr(Second[i]);
                       }));
}

bool TTarvix::SaveTwoColumnsToFile_Labels(int32_t Sim, int32_t Count, std::span<const double> Values,
                                          const TStrings &Labels, const QString &FirstTitle,
                                          const QString &SecondTitle)
{
    RequireEntries(static_cast<qsizetype>(std::min<size_t>(Values.size(), size_t(Labels.Count()))), Count);
    return saveColumns(Sim, ColumnLines(TitlesHeader(FirstTitle, SecondTitle), Count, [&](int32_t i) {
                           return TextCell(Labels.Get(i)) + QLatin1Char(' ') + FloatToStr75Full(Values[i]);
                       }));
}
