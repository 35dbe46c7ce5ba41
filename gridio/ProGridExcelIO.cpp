// The import/export component: its settings, the file handling that import and export share, and
// the choice of the sheet to import.
#include "gridio/ProGridExcelIO.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "xlsAdapter/duzXlsMessages.h"
#include "xlsAdapter/file/duzUExcelFile.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

[[noreturn]] void InvalidSheetName(const QString &Name)
{
    throw Exception(QStringLiteral("Invalid sheet name: \"%1\"").arg(Name));
}

} // namespace

void TPSGIOOptions::Assign(TPersistent *Source)
{
    auto *o = dynamic_cast<TPSGIOOptions *>(Source);
    if (!o)
        return;
    FImportCellProperties = o->FImportCellProperties;
    FImportCellFormats = o->FImportCellFormats;
    FImportCellSizes = o->FImportCellSizes;
    FImportImages = o->FImportImages;
    FImportClearCells = o->FImportClearCells;
    FImportPrintOptions = o->FImportPrintOptions;
    FImportActiveSheet = o->FImportActiveSheet;
}

TProGridExcelIO::TProGridExcelIO(TComponent *AOwner) : TComponent(AOwner), FOptions(std::make_unique<TPSGIOOptions>())
{
}

TProGridExcelIO::~TProGridExcelIO() = default;

void TProGridExcelIO::SetProStringGrid(TProStringGrid *Value)
{
    FProStringGrid = Value;
    FProGridWorkbook = nullptr;
    if (Value)
        FreeNotification(Value);
}

void TProGridExcelIO::SetProGridWorkbook(TProGridWorkbook *Value)
{
    FProGridWorkbook = Value;
    FProStringGrid = nullptr;
    if (Value)
        FreeNotification(Value);
}

void TProGridExcelIO::SetAdapter(TExcelAdapter *Value)
{
    FAdapter = Value;
    if (Value)
        FreeNotification(Value);
}

void TProGridExcelIO::SetZoom(int Value) { FZoom = std::clamp(Value, 10, 400); }

void TProGridExcelIO::SetOptions(TPSGIOOptions *Value)
{
    if (Value && Value != FOptions.get())
        FOptions->Assign(Value);
}

QString TProGridExcelIO::Version() const { return QStringLiteral("3.2.1"); }

QString TProGridExcelIO::GetSheetNames(int Index) const
{
    if (Index < 0 || Index >= SheetNamesCount())
        ListIndexError(Index);
    return FSheetNames[size_t(Index)];
}

void TProGridExcelIO::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FAdapter)
        FAdapter = nullptr;
    // The kept dates of a grid that goes would only wait for another at its address.
    if (AComponent == FProStringGrid || AComponent == FProGridWorkbook)
        FKeptDates.clear();
    if (AComponent == FProStringGrid)
        FProStringGrid = nullptr;
    if (AComponent == FProGridWorkbook)
        FProGridWorkbook = nullptr;
}

TProStringGrid *TProGridExcelIO::CurrentGrid() const
{
    TProStringGrid *Grid = FProGridWorkbook ? FProGridWorkbook->Grid() : FProStringGrid;
    if (!Grid)
        throw Exception(QStringLiteral("There is no ProStringGrid assigned to this component"));
    return Grid;
}

// ---- File handling ------------------------------------------------------------------------------

TProGridExcelIO::TFileSession::TFileSession(TProGridExcelIO *Owner, bool OnlyReads)
    : FFile(Owner->FAdapter ? Owner->FAdapter->GetWorkbook() : new TXLSFile(nullptr))
{
    if (auto *X = dynamic_cast<TXLSFile *>(FFile.get()))
        X->ReadOnly = OnlyReads;
    FFile->Connect();
}

TProGridExcelIO::TFileSession::~TFileSession()
{
    // Whatever went wrong before, the file is let go of; its own failures here change nothing.
    try {
        FFile->CloseFile();
    } catch (...) {
    }
    try {
        FFile->Disconnect();
    } catch (...) {
    }
}

void TProGridExcelIO::ReadWorkbook(TExcelFile *File, const QString &FileName)
{
    const QString Ext = QLatin1Char('.') + QFileInfo(FileName).suffix().toUpper();
    if (Ext == QLatin1String(".CSV"))
        ImportTextFile(File, FileName, FormatSettings.ListSeparator);
    else if (Ext == QLatin1String(".TXT"))
        ImportTextFile(File, FileName, QLatin1Char('\t'));
    else
        OpenXls(File, FileName);
}

namespace {

// A file's bytes read whole, moved in as a file stream moves: a seek before the start stays where
// it is, one past the end reads nothing.
class TFileImage : public TStream
{
public:
    explicit TFileImage(QByteArray Bytes) : FBytes(std::move(Bytes)) {}
    int64_t Read(void *Buffer, int64_t Count) override
    {
        if (Count <= 0 || FPos >= FBytes.size())
            return 0;
        const int64_t n = std::min<int64_t>(Count, FBytes.size() - FPos);
        std::memcpy(Buffer, FBytes.constData() + FPos, size_t(n));
        FPos += n;
        return n;
    }
    int64_t Write(const void *, int64_t) override { return 0; }
    int64_t Seek(int64_t Offset, int Origin) override
    {
        const int64_t target = Origin == soFromCurrent ? FPos + Offset : Origin == soFromEnd ? FBytes.size() + Offset : Offset;
        if (target >= 0)
            FPos = target;
        return FPos;
    }
    int64_t Size() override { return FBytes.size(); }

private:
    QByteArray FBytes;
    int64_t FPos = 0;
};

// Larger files are read where they lie: the image would double what the open holds.
constexpr int64_t MaxFileImage = int64_t(32) << 20;

} // namespace

void TProGridExcelIO::OpenXls(TExcelFile *File, const QString &FileName)
{
    // The compound file reader seeks from sector to sector; through a buffered file each jump
    // costs a new read buffer, which for the usual file is more than reading it whole.
    auto *X = dynamic_cast<TXLSFile *>(File);
    if (!X || FAdapter) {
        File->OpenFile(FileName);
        return;
    }
    // The session's file object is connected: opened as OpenFile opens it.
    TFileStream Disk(FileName, fmOpenRead | fmShareDenyNone);
    const int64_t Size = Disk.Size();
    if (Size > MaxFileImage) {
        X->LoadFromStream(&Disk);
        return;
    }
    // Asked for at least a read buffer's worth (16 KB), the file device reads straight into the
    // image rather than through a buffer of its own.
    QByteArray Bytes(qsizetype(std::max<int64_t>(Size, 16384)), Qt::Uninitialized);
    Bytes.resize(qsizetype(Disk.Read(Bytes.data(), Bytes.size())));
    TFileImage Image(std::move(Bytes));
    X->LoadFromFileImage(&Image, FileName);
}

void TProGridExcelIO::ImportTextFile(TExcelFile *, const QString &, QChar) {}

// ---- Import -------------------------------------------------------------------------------------

void TProGridExcelIO::XLSImport(const QString &FileName)
{
    Import(FileName, -1, nullptr);
    if (FProGridWorkbook && !FOptions->ImportActiveSheet())
        FProGridWorkbook->SetActiveSheet(0);
}

void TProGridExcelIO::XLSImport(const QString &FileName, int SheetNumber) { Import(FileName, SheetNumber, nullptr); }

void TProGridExcelIO::XLSImport(const QString &FileName, const QString &SheetName)
{
    if (SheetName.isEmpty())
        InvalidSheetName(SheetName);
    Import(FileName, -1, &SheetName);
}

void TProGridExcelIO::Import(const QString &FileName, int SheetNumber, const QString *SheetName)
{
    TProStringGrid *Grid = CurrentGrid();
    TFileSession Session(this, true);
    TExcelFile *File = Session.File();
    ReadWorkbook(File, FileName);
    // All sheets of a workbook import share one budget.
    FMergeBudget = MaxMergedCells;
    if (FProGridWorkbook && SheetNumber < 0 && !SheetName) {
        ImportWorkbook(File);
        return;
    }

    const int Count = File->SheetCount();
    // The sheet the file opens on, before the names below make each sheet active in turn.
    const int Opened = File->ActiveSheet();
    FSheetNames.assign(size_t(std::max(Count, 0)), QString());
    FWorkSheetNum = Count;
    const QString Wanted = SheetName ? SheetName->toUpper() : QString();
    int Chosen = 0;
    for (int i = 1; i <= Count; ++i) {
        FWorkSheet = i;
        File->SetActiveSheet(i);
        FSheetNames[size_t(i - 1)] = File->ActiveSheetName();
        if (SheetName && Chosen == 0 && FSheetNames[size_t(i - 1)].toUpper() == Wanted)
            Chosen = i;
    }

    FWorkSheetNum = 1;
    FWorkSheet = 1;
    if (SheetName && Chosen == 0)
        InvalidSheetName(*SheetName);
    if (!SheetName)
        Chosen = SheetNumber < 1 ? 1 : SheetNumber;
    // The sheet a user last looked at is the one meant; one without values (a chart sheet, an
    // empty one) cannot be, and sheet 1 comes in as without the option.
    if (!SheetName && SheetNumber < 0 && FOptions->ImportActiveSheet() && Opened > 1 && Opened <= Count) {
        File->SetActiveSheet(Opened);
        if (SheetHoldsValue(File))
            Chosen = Opened;
    }
    if (Chosen > Count)
        XlsIndexError(Chosen, QStringLiteral("ActiveSheet"), 1, Count);
    File->SetActiveSheet(Chosen);
    File->SelectSheet(Chosen);
    File->ParseComments();
    ImportSheet(File, Grid);
    Grid->SetVAlignment(vtaBottom);
}

void TProGridExcelIO::LoadSheetNames(const QString &FileName)
{
    CurrentGrid();
    TFileSession Session(this, true);
    TExcelFile *File = Session.File();
    ReadWorkbook(File, FileName);
    const int Count = File->SheetCount();
    FSheetNames.assign(size_t(std::max(Count, 0)), QString());
    for (int i = 1; i <= Count; ++i) {
        File->SetActiveSheet(i);
        FSheetNames[size_t(i - 1)] = File->ActiveSheetName();
    }
    FWorkSheetNum = Count;
}
