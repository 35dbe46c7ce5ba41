#include "xlsAdapter/file/duzUXlsFile.h"

#include "framework/rtl/Exceptions.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/duzXlsMessages.h"
#include "xlsAdapter/workbook/duzUXlsEmptyWorkbook.h"
#include "xlsAdapter/workbook/duzUXlsWorkbook.h"
#include "xlsAdapter/workbook/duzXlsBaseTemplateStore.h"

#include <algorithm>
#include <memory>

namespace {

const char *const SCantWriteToFile = "Can't write to file \"%s\". Check it is not in use by another user";
const char *const SDuplicatedSheetName = "Sheet name already exists: %s";
const QString WorkbookStream = QStringLiteral("Workbook");

TMemoryStream *MemoryStreamOf(const ByteArray &Bytes, TMemoryStream &Mem)
{
    Mem.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    Mem.SetPosition(0);
    return &Mem;
}

// Reads bytes it shares with their holder rather than a copy of them.
class TSharedBytesStream : public TMemoryStream
{
public:
    explicit TSharedBytesStream(const QByteArray &Bytes) { data_ = Bytes; }
};

// A compound file of every stream of DataStream's file but "Workbook", which stays empty.
QByteArray OtherStreamsOf(TOle2File &DataStream)
{
    TMemoryStream Others;
    DataStream.PrepareForWrite(&Others, WorkbookStream, {});
    DataStream.Close();
    return Others.Bytes();
}

} // namespace

TXLSFile::TXLSFile(TXLSAdapter *aAdapter, bool aAllowOverwritingFiles)
    : AllowOverwritingFiles(aAllowOverwritingFiles), FAdapter(aAdapter)
{
}

TXLSFile::~TXLSFile() = default;

void TXLSFile::Connect() { FWorkbook = std::make_unique<TWorkbook>(); }

void TXLSFile::Disconnect() { FWorkbook.reset(); }

TWorkbook *TXLSFile::Book() const
{
    if (!FWorkbook)
        ErrNoWorkbook();
    return FWorkbook.get();
}

void TXLSFile::CloseFile() {}

void TXLSFile::OpenFile(const QString &FileName) { OpenFileAndOrSearch(FileName, false); }

void TXLSFile::OpenFileAndSearch(const QString &FileName) { OpenFileAndOrSearch(FileName, true); }

void TXLSFile::OpenFileAndOrSearch(const QString &FileName, bool Search)
{
    Book();
    if (FAdapter && FAdapter->TemplateStore()) {
        TMemoryStream Mem;
        LoadFromOle(MemoryStreamOf(FAdapter->TemplateStore()->GetStoredFile(FileName), Mem), FileName);
        return;
    }
    const QString Path = Search && FAdapter ? SearchTemplateFile(FAdapter->BasePathToOpen(), FileName) : FileName;
    TFileStream Stream(Path, fmOpenRead | fmShareDenyNone);
    LoadFromOle(&Stream);
}

void TXLSFile::LoadFromStream(TStream *Stream) { LoadFromOle(Stream); }

void TXLSFile::LoadFromOle(TStream *Stream, const QString &FileName, bool KeepOtherStreams)
{
    TWorkbook *W = Book();
    TOle2File DataStream(Stream, false, FileName);
    DataStream.SelectStream(WorkbookStream);
    W->LoadFromStream(&DataStream);

    // What the next save writes beside the new "Workbook" stream; a file opened for reading only
    // keeps none, and refuses to save rather than drop them.
    FOpenedReadOnly = ReadOnly && KeepOtherStreams;
    if (KeepOtherStreams && !ReadOnly)
        FOtherStreams = OtherStreamsOf(DataStream);
    else
        FOtherStreams.clear();

    FActiveSheet = Book()->ActiveSheet() + 1;
    IsFileModified = false;
}

void TXLSFile::NewFile(const int32_t SheetCount)
{
    Book()->LoadEmptyTemplate();
    // As after opening the template's file, also when the sheets below are refused.
    FOpenedReadOnly = false;
    FActiveSheet = Book()->ActiveSheet() + 1;
    IsFileModified = false;
    // The template's other streams never change: they are made once and shared.
    static const QByteArray TemplateOthers = [] {
        TMemoryStream M;
        TOle2File DataStream(MemoryStreamOf(EmptyWorkbookTemplate(), M));
        return OtherStreamsOf(DataStream);
    }();
    FOtherStreams = TemplateOthers;
    // No copy of the template is kept against a refusal: too many sheets are refused before the
    // first is made, and the template is what a refusal would bring back.
    InsertSheetsKeepingSelection(-1, 2, SheetCount - 1);
    FActiveSheet = 1;
    IsFileModified = false;
}

void TXLSFile::Save(bool /*AutoClose*/, const QString &FileName, const TOnGetFileNameEvent &OnGetFileName,
                    const TOnGetOutStreamEvent &OnGetOutStream, TStream *DataStream)
{
    Book();
    for (TExcelSaveFormatNative F : {snXLS, snCSVComma, snCSVSemiColon, snTabDelimited}) {
        if (FAdapter ? !FAdapter->SaveFormat().Contains(F) : F != snXLS)
            continue;
        QString N = FileName;
        TStream *Out = DataStream;
        if (!Out && OnGetOutStream)
            OnGetOutStream(this, int32_t(F), Out);
        if (!Out) {
            if (OnGetFileName)
                OnGetFileName(this, int32_t(F), N);
            if (!AllowOverwritingFiles && FileExists(N))
                throw Exception(Format(QString::fromLatin1(SCantWriteToFile), {N}));
        }
        // The comma, semicolon and tab text formats write nothing.
        if (F != snXLS)
            continue;
        if (Out)
            SaveXls(Out);
        else
            SaveXlsToFile(N);
    }
}

void TXLSFile::SaveXls(TStream *OutStream)
{
    // Without the other streams the save would drop them from the file.
    if (FOpenedReadOnly)
        throw Exception(QStringLiteral("The workbook was opened for reading only"));
    TSharedBytesStream Others(OtherStreams());
    TOle2File DataStream(&Others);
    DataStream.PrepareForWrite(OutStream, WorkbookStream, {});
    Book()->SaveToStream(&DataStream, IsFileModified);
    DataStream.Close();
}

void TXLSFile::EditWholeOrNotAtAll(const std::function<void()> &Edit)
{
    // The copy keeps the formulas' results; a workbook that cannot be saved is edited without one.
    TMemoryStream Before;
    bool Copied = false;
    try {
        TSharedBytesStream Others(OtherStreams());
        TOle2File DataStream(&Others);
        DataStream.PrepareForWrite(&Before, WorkbookStream, {});
        Book()->SaveToStream(&DataStream, false);
        DataStream.Close();
        Copied = true;
    } catch (const Exception &) {
    }
    try {
        Edit();
    } catch (const Exception &) {
        if (Copied) {
            Before.SetPosition(0);
            TOle2File DataStream(&Before);
            DataStream.SelectStream(WorkbookStream);
            Book()->LoadFromStream(&DataStream);
        }
        throw;
    }
}

void TXLSFile::SaveXlsToFile(const QString &FileName)
{
    // Built whole in memory first: every byte's write, the flush and the close are then one
    // checked step, and the old file is replaced only once the new one is on the disk.
    TMemoryStream Out;
    SaveXls(&Out);
    WriteFileWholeOrThrow(FileName, Out.Bytes());
}

int32_t TXLSFile::SheetCount() { return Book()->Globals()->SheetCount(); }

bool TXLSFile::IsWorksheet(int32_t index) { return Book()->IsWorksheet(index - 1); }

void TXLSFile::SelectSheet(const int32_t SheetNo) { Book()->SetActiveSheet(SheetNo - 1); }

void TXLSFile::InsertAndCopySheets(int32_t CopyFrom, int32_t InsertBefore, int32_t SheetCount)
{
    EditWholeOrNotAtAll([&] { InsertSheetsKeepingSelection(CopyFrom, InsertBefore, SheetCount); });
    IsFileModified = true;
}

void TXLSFile::InsertSheetsKeepingSelection(int32_t CopyFrom, int32_t InsertBefore, int32_t SheetCount)
{
    const int32_t Before = Book()->Sheets()->Count();
    int32_t Selected = Book()->ActiveSheet();
    Book()->InsertSheets(CopyFrom - 1, InsertBefore - 1, SheetCount);
    // New sheets come selected, as the template's sheet is; the tab that was selected stays the
    // only one, or the saved file would open on another sheet with its tabs grouped.
    if (SheetCount > 0) {
        if (Selected < Before && InsertBefore - 1 <= Selected)
            Selected += SheetCount;
        Book()->SetActiveSheet(std::min(Selected, Book()->Sheets()->Count() - 1));
    }
}

void TXLSFile::DeleteSheet(int32_t aSheetCount)
{
    if (aSheetCount >= SheetCount())
        ErrNoVisibleSheets();
    EditWholeOrNotAtAll([&] { Book()->DeleteSheets(FActiveSheet - 1, aSheetCount); });
    if (FActiveSheet > SheetCount())
        FActiveSheet = SheetCount();
    IsFileModified = true;
}

void TXLSFile::ClearSheet()
{
    if (!IsWorksheet(FActiveSheet))
        return;
    Book()->WorkSheets(FActiveSheet - 1)->ClearValues();
    SelectSheet(FActiveSheet);
    IsFileModified = true;
}

QString TXLSFile::ActiveSheetName() { return Book()->Globals()->GetSheetName(FActiveSheet - 1); }

void TXLSFile::SetActiveSheetName(const QString &Value)
{
    Book()->Globals()->SetSheetName(FActiveSheet - 1, Value);
}

QString TXLSFile::ActiveSheetCodeName() { return Book()->Sheets()->Items(FActiveSheet - 1)->CodeName(); }

void TXLSFile::SetActiveSheetCodeName(const QString &Value)
{
    const TSheetList *Sheets = Book()->Sheets();
    for (int i = 0; i < Sheets->Count(); ++i)
        if (Sheets->Items(i)->CodeName() == Value)
            throw Exception(Format(QString::fromLatin1(SDuplicatedSheetName), {Value}));
    Sheets->Items(FActiveSheet - 1)->SetCodeName(Value);
}

TXlsSheetVisible TXLSFile::ActiveSheetVisible() { return Book()->Globals()->GetSheetVisible(FActiveSheet - 1); }

void TXLSFile::SetActiveSheetVisible(TXlsSheetVisible Value)
{
    Book()->Globals()->SetSheetVisible(FActiveSheet - 1, Value);
}

TExcelFile *TXLSAdapter::GetWorkbook() { return new TXLSFile(this, FAllowOverwritingFiles); }

void TXLSAdapter::SetTemplateStore(TXlsBaseTemplateStore *Value)
{
    if (FTemplateStore == Value)
        return;
    if (FTemplateStore)
        FTemplateStore->RemoveFreeNotification(this);
    FTemplateStore = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TXLSAdapter::Notification(TComponent *AComponent, TOperation Operation)
{
    TExcelAdapter::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FTemplateStore)
        FTemplateStore = nullptr;
}
