/*
 * Loads, builds, copies and writes the BIFF records behind drawing objects: an OBJ record with an
 * optional chart or IMDATA record, and a TXO record whose text and runs sit in CONTINUE records.
 * Loading takes over the first record, checks its class and moves the CONTINUE records that belong
 * to the drawing into RemainingData. Afterwards the raw record bytes stay the only store, so ids,
 * text length and runs size are read and patched at fixed offsets. DUzObj must hold a record
 * before it is saved or measured, while TTXO treats a missing one as empty.
 */
#include "xlsAdapter/drawing/duzUXlsClientData.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/drawing/duzUEscherRecords.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char *const SCantCopyPictFmla = "Can't copy OLE objects embedded on a sheet";
constexpr uint16_t xlr_IMDATA = 0x007F;
constexpr uint16_t ftCmo = 0x0015;
constexpr uint16_t ftPictFmla = 0x0009;
constexpr uint16_t ftEnd = 0x0000;

// A chain of subrecords, each with a 2-byte type, a 2-byte size and its data. The first takes 4 +
// 18 = 22 bytes and holds the object type at offset 4 and the id at offset 6; the last has type 0.
const uint8_t ImgTemplate[] = {0x15, 0x00, 0x12, 0x00, 0x08, 0x00, 0x01, 0x00, 0x11, 0x60, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x02, 0x00,
                               0xFF, 0xFF, 0x08, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};

// The 0x19 at offset 4 is the object type that IsComment looks for.
const uint8_t NoteTemplate[] = {0x15, 0x00, 0x12, 0x00, 0x19, 0x00, 0x01, 0x00, 0x11, 0x40, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x16, 0x00,
                                0x00, 0x12, 0x23, 0x8C, 0x6C, 0x50, 0x8B, 0x4D, 0xA8, 0xC5, 0x7B, 0x64, 0xFF,
                                0xA8, 0xC5, 0xA3, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// IsAutoFilter recognises such an object by the 70-byte size and five of these bytes, so a change
// here must be matched there.
const uint8_t AutoFilterTemplate[] = {
    0x15, 0x00, 0x12, 0x00, 0x14, 0x00, 0x01, 0x00, 0x01, 0x21, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00,
    0x01, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x10, 0x00, 0x01, 0x00, 0x13, 0x00, 0xEE, 0x1F, 0x00, 0x00, 0x00, 0x00,
    0x04, 0x00, 0x01, 0x03, 0x00, 0x00, 0x02, 0x00, 0x08, 0x00, 0x6C, 0x00, 0x00, 0x00, 0x00, 0x00};

// Characters of one CONTINUE record of a TXO text, after its option byte.
constexpr int32_t MaxTxoChars8 = MaxDrawingRecordSize - 1;
// Rounding down keeps a two-byte character from being split between records: a limit of 10 bytes
// would give 4 characters.
constexpr int32_t MaxTxoChars16 = (MaxDrawingRecordSize - 1) / 2;

} // namespace

// ---------------------------------------------------------------------------------------------
// DUzObj

DUzObj::~DUzObj() { Clear(); }

DUzObj *DUzObj::CreateFromTemplate(const uint8_t *Body, int32_t Size, uint16_t &MaxId)
{
    // The template is constant and shared, so each object needs its own copy for SetId to write
    // into.
    auto *d = new uint8_t[size_t(Size)];
    std::memcpy(d, Body, size_t(Size));
    auto *o = new DUzObj;
    o->FObjRecord = new TObjRecord(0x005D, d, Size);
    o->ArrangeId(MaxId);
    return o;
}

DUzObj *DUzObj::CreateEmptyImg(uint16_t &MaxId) { return CreateFromTemplate(ImgTemplate, sizeof ImgTemplate, MaxId); }

DUzObj *DUzObj::CreateEmptyNote(uint16_t &MaxId)
{
    return CreateFromTemplate(NoteTemplate, sizeof NoteTemplate, MaxId);
}

DUzObj *DUzObj::CreateEmptyAutoFilter(uint16_t &MaxId)
{
    return CreateFromTemplate(AutoFilterTemplate, sizeof AutoFilterTemplate, MaxId);
}

// The id fills bytes 6 and 7, hence the minimum of 8; a missing or shorter record reads as id 0.
uint16_t DUzObj::Id() const { return FObjRecord && FObjRecord->DataSize >= 8 ? GetWord(FObjRecord->Data, 6) : 0; }

void DUzObj::SetId(uint16_t Value)
{
    if (FObjRecord && FObjRecord->DataSize >= 8)
        SetWord(FObjRecord->Data, 6, Value);
}

void DUzObj::ArrangeId(uint16_t &MaxId)
{
    // The caller's counter moves on too: from 7, this object gets 8 and the next one 9.
    ++MaxId;
    SetId(MaxId);
}

void DUzObj::Clear()
{
    delete FObjRecord;
    FObjRecord = nullptr;
    delete FChart;
    FChart = nullptr;
    delete FImData;
    FImData = nullptr;
    FreeRemainingData();
    HasPictFmla = false;
}

TBaseClientData *DUzObj::CopyTo() const
{
    // The flag is set while loading, and the refusal comes before anything is allocated.
    if (HasPictFmla)
        throw Exception(QString::fromLatin1(SCantCopyPictFmla));
    // Held by a smart pointer so that a failure while copying the chart frees the partial copy.
    auto c = std::make_unique<DUzObj>();
    c->FObjRecord = CopyOf(FObjRecord);
    c->FImData = CopyOf(FImData);
    if (FChart)
        c->FChart = FChart->CopyTo();
    return c.release();
}

void DUzObj::LoadFromStream(TOle2File *DataStream, TRecordHeader &RecordHeader, TSST *SST, TBaseRecord *First)
{
    // Owns the record until the last line, so every error exit frees it.
    std::unique_ptr<TBaseRecord> first(First);
    Clear();
    auto *obj = dynamic_cast<TObjRecord *>(First);
    if (!obj)
        ErrExcelInvalid();
    const bool cmo = obj->ObjId == ftCmo;
    // Object type 5 is a chart, whose substream must start with a BOF record right after the OBJ.
    if (cmo && obj->CmoId == 5) {
        std::unique_ptr<TBaseRecord> bof(LoadRecord(DataStream, RecordHeader));
        if (!dynamic_cast<TBOFRecord *>(bof.get()))
            ErrExcelInvalid();
        std::unique_ptr<TEmbeddedChart> chart(EmbeddedChartClass());
        chart->LoadFromStream(DataStream, RecordHeader, bof.release(), SST);
        FChart = chart.release();
    } else if (cmo && obj->CmoId == 8 && RecordHeader.Id == xlr_IMDATA) {
        FImData = LoadRecord(DataStream, RecordHeader);
    }

    // The subrecords end with ft 0; a chain that runs past the record's data just stops there.
    TBaseRecord *r = First;
    int32_t pos = 0;
    // Each pass reads a 4-byte header and skips its data: a first subrecord with size 18 moves pos
    // from 0 to 4, then to 22.
    while (RemainingRecordBytes(r, pos) >= 4) {
        uint8_t h[4];
        ReadRecordMem(r, pos, 4, h);
        const uint16_t ft = GetWord(h, 0), cb = GetWord(h, 2);
        // Noted before the size check, so a cut-off subrecord of this type still blocks copying.
        if (ft == ftPictFmla)
            HasPictFmla = true;
        if (int64_t(pos) + cb > r->DataSize)
            break;
        pos += cb;
        if (ft == ftEnd)
            break;
    }
    // Unlinked from the OBJ so that the records have one owner and aren't written again with it.
    RemainingData = r->Continue;
    r->Continue = nullptr;
    // With a chart in between, the drawing's CONTINUE records may come after the chart instead of
    // the OBJ.
    if (FChart && !RemainingData)
        RemainingData = FChart->ExtractRemainingData();
    FObjRecord = static_cast<TObjRecord *>(first.release());
}

void DUzObj::SaveToStream(TOle2File *DataStream)
{
    if (!FObjRecord)
        ErrExcelInvalid();
    // The OBJ must come first, since loading expects the image data or chart right behind it.
    FObjRecord->SaveToStream(DataStream);
    if (FImData)
        FImData->SaveToStream(DataStream);
    if (FChart)
        FChart->SaveToStream(DataStream);
}

int64_t DUzObj::TotalSize()
{
    if (!FObjRecord)
        ErrExcelInvalid();
    // Must count the same parts that SaveToStream writes; RemainingData is in neither.
    int64_t n = FObjRecord->TotalSize();
    if (FChart)
        n += FChart->TotalSize();
    if (FImData)
        n += FImData->TotalSize();
    return n;
}

void DUzObj::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    if (FChart)
        FChart->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void DUzObj::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                      const TSheetInfo &SheetInfo)
{
    if (FChart)
        FChart->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
}

void DUzObj::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    if (FChart)
        FChart->ArrangeCopySheet(SheetInfo);
}

bool DUzObj::IsAutoFilter() const
{
    if (!FObjRecord || FObjRecord->DataSize != 70)
        return false;
    const uint8_t *d = FObjRecord->Data;
    return d[0] == 0x15 && d[22] == 0x0C && d[46] == 0x13 && d[56] == 1 && d[57] == 3;
}

bool DUzObj::IsComment() const
{
    if (!FObjRecord || FObjRecord->DataSize < 6)
        return false;
    const uint8_t *d = FObjRecord->Data;
    return GetWord(d, 0) == 0x15 && GetWord(d, 4) == 0x19;
}

// ---------------------------------------------------------------------------------------------
// TTXO

TTXO::~TTXO() { Clear(); }

TTXO *TTXO::CreateFromData()
{
    auto *t = new TTXO;
    t->FTXO = TTXORecord::CreateFromData();
    return t;
}

void TTXO::Clear()
{
    delete FTXO;
    FTXO = nullptr;
    FreeRemainingData();
}

TBaseClientData *TTXO::CopyTo() const
{
    auto *t = new TTXO;
    t->FTXO = CopyOf(FTXO);
    return t;
}

void TTXO::LoadFromStream(TOle2File *, TRecordHeader &, TSST *, TBaseRecord *First)
{
    std::unique_ptr<TBaseRecord> first(First);
    Clear();
    auto *txo = dynamic_cast<TTXORecord *>(First);
    if (!txo)
        ErrExcelInvalid();
    // The text length and the runs size are read and written in place.
    if (txo->DataSize < 14)
        ErrorReadingRecord();
    FTXO = static_cast<TTXORecord *>(first.release());
    // Points at the link itself, not the record, so that the records after the text and runs can
    // be cut off below.
    TContinueRecord **trailing = nullptr;
    ReadValue(trailing);
    if (trailing && *trailing) {
        RemainingData = *trailing;
        *trailing = nullptr;
    }
}

QString TTXO::ReadValue(TContinueRecord **&Trailing) const
{
    // Stays null when there is no text record at all, which tells the loader that nothing can
    // trail.
    Trailing = nullptr;
    if (!FTXO || !FTXO->Continue)
        return QString();
    const int32_t len = GetWord(FTXO->Data, 10);
    // Without text there are no text or runs records to skip, so the first CONTINUE already
    // belongs to the drawing.
    if (len == 0) {
        Trailing = &FTXO->Continue;
        return QString();
    }
    // Starting at the end of the TXO's own data makes the read begin in its first CONTINUE record;
    // r then moves along to the record where the text ends.
    TBaseRecord *r = FTXO;
    int32_t pos = FTXO->DataSize;
    QByteArray narrow;
    QString wide;
    uint8_t options = 0, actual = 0;
    int32_t read = 0;
    ReadRecordStr(r, pos, narrow, wide, options, actual, read, len);
    const QString text = actual & 1 ? wide.left(len) : CompressedToWide(narrow.left(len));

    // The field holds a size in bytes at 8 per run, so 16 means two runs.
    const int32_t runs = GetWord(FTXO->Data, 12) / 8;
    if (runs == 0) {
        Trailing = &r->Continue;
        return text;
    }
    TBaseRecord *runRecord = r->Continue;
    if (!runRecord)
        ErrorReadingRecord();
    int32_t runPos = 0;
    // Reads without a target, only to move runRecord to the record where the runs end.
    for (int32_t i = 0; i < runs; ++i)
        ReadRecordMem(runRecord, runPos, 8, nullptr);
    Trailing = &runRecord->Continue;
    return text;
}

QString TTXO::Value() const
{
    TContinueRecord **trailing = nullptr;
    return ReadValue(trailing);
}

void TTXO::SetValue(const QString &aValue)
{
    uint16_t len = 0;
    // Done before the record is touched, so a failure over the length leaves the old text in
    // place.
    IncWordChecked(len, int32_t(std::min<qsizetype>(aValue.size(), INT32_MAX)), 65535);
    if (!FTXO)
        FTXO = TTXORecord::CreateFromData();
    if (FTXO->DataSize < 14)
        throw EAssertionFailed(ErrorReadingRecordText());
    SetWord(FTXO->Data, 10, len);
    // Two runs of 8 bytes go with any text, and none with an empty one; ReadValue relies on this
    // to find the end.
    SetWord(FTXO->Data, 12, len > 0 ? 16 : 0);
    TContinueRecord *old = FTXO->Continue;
    FTXO->Continue = nullptr;
    delete old;
    if (len == 0)
        return;

    // A text longer than one record holds goes on in further records, each with its option byte.
    const bool wideText = IsWide(aValue);
    // One wide character makes the whole text two bytes per character, in all its records.
    const int32_t perRecord = wideText ? MaxTxoChars16 : MaxTxoChars8;
    TBaseRecord *last = FTXO;
    // With 4 characters per record, a text of 10 is split at 0, 4 and 8 into 4, 4 and 2.
    for (int32_t start = 0; start < len; start += perRecord) {
        const int32_t n = std::min(perRecord, len - start);
        const int32_t size = 1 + n * (wideText ? 2 : 1);
        auto *d = new uint8_t[size_t(size)];
        d[0] = wideText ? 1 : 0;
        for (int32_t i = 0; i < n; ++i) {
            const char16_t c = aValue[start + i].unicode();
            if (wideText)
                SetWord(d, 1 + 2 * i, c);
            else
                d[1 + i] = uint8_t(c);
        }
        auto *c = new TContinueRecord(xlr_CONTINUE, d, size);
        last->AddContinue(c);
        last = c;
    }
    // Zeroed, so the first run starts at character 0; the second starts at the text's end, for
    // "abc" at 3. The runs get a record of their own because ReadValue looks for them in the one
    // after the text.
    auto *runs = new uint8_t[16]();
    SetWord(runs, 8, len);
    last->AddContinue(new TContinueRecord(xlr_CONTINUE, runs, 16));
}

void TTXO::SaveToStream(TOle2File *DataStream)
{
    if (FTXO)
        FTXO->SaveToStream(DataStream);
}

int64_t TTXO::TotalSize() { return FTXO ? FTXO->TotalSize() : 0; }
