// The record factory: one object per record, of the class its id names.
#include "xlsAdapter/records/duzUXlsBaseRecords.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsChart.h"
#include "xlsAdapter/formulas/duzUXlsChartLinks.h"
#include "xlsAdapter/formulas/duzUXlsCondFmt.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/drawing/duzUXlsEscher.h"
#include "xlsAdapter/formulas/duzUXlsFormula.h"
#include "xlsAdapter/records/duzUXlsHyperLink.h"
#include "xlsAdapter/workbook/duzUXlsNotes.h"
#include "xlsAdapter/records/duzUXlsOtherRecords.h"
#include "xlsAdapter/records/duzUXlsPageBreaks.h"
#include "xlsAdapter/records/duzUXlsPalette.h"
#include "xlsAdapter/workbook/duzUXlsReferences.h"
#include "xlsAdapter/records/duzUXlsSST.h"
#include "xlsAdapter/records/duzUXlsXF.h"
#include "xlsAdapter/duzXlsMessages.h"

#include <memory>
#include <vector>

namespace {

const char *const SFilePass = "File is password protected";
constexpr uint16_t xlr_FILEPASS = 0x002F;

// Records kept or dropped without a class of their own, with the bytes their fixed fields take.
// A shorter one means the stream is read out of step from there on (the classes check their own
// fields). Switches, as every record of a file passes here.
int32_t SkippedRecordMinSize(uint16_t aId)
{
    // The sizes are lower limits: a longer record passes. An id listed here may still have a case
    // in CreateRecord, as XCT, CRN and INDEX do; the two switches are independent and have to be
    // kept in step by hand.
    switch (aId) {
    case 0x000C: // CALCCOUNT
    case 0x000D: // CALCMODE
    case 0x0011: // ITERATION
    case 0x0012: // PROTECT
    case 0x0013: // PASSWORD
    case 0x0019: // WINDOWPROTECT
    case 0x0040: // BACKUP
    case 0x0042: // CODEPAGE
    case 0x0059: // XCT
    case 0x005F: // SAVERECALC
    case 0x0063: // OBJPROTECT
    case 0x0082: // GRIDSET
    case 0x008D: // HIDEOBJ
    case 0x009C: // FNGROUPCOUNT
    case 0x00C1: // MMS
    case 0x00DD: // SCENPROTECT
    case 0x00FF: // EXTSST
    case 0x0160: // USESELFS
    case 0x0161: // DSF
    case 0x01AF: // PROT4REV
    case 0x01B7: // REFRESHALL
    case 0x01BC: // PROT4REVPASS
        return 2;
    case 0x005A: // CRN
    case 0x008C: // COUNTRY
    case 0x00D7: // DBCELL
        return 4;
    case 0x0010: // DELTA
    case 0x01C1: // RECALCID
        return 8;
    case 0x001D: // SELECTION
        return 9;
    case 0x1060: // FBI
        return 10;
    case 0x020B: // INDEX
        return 16;
    // Zero turns the check off, since a size read from the file as a 16-bit word cannot be below
    // it.
    default:
        return 0;
    }
}

void CheckSkippedRecordSize(const TRecordHeader &RecordHeader)
{
    // A COUNTRY record of 3 bytes is refused here, one of 4 or more goes on to CreateRecord.
    if (RecordHeader.Size < SkippedRecordMinSize(RecordHeader.Id))
        ErrExcelInvalid();
}

// Ids missing here are kept as plain records and written back unchanged.
TBaseRecord *CreateRecord(uint16_t aId, const uint8_t *aData, int32_t aDataSize)
{
    // The class chosen here is what later dynamic_casts test. Without the case for 0x01BA, for
    // example, a chart sheet would keep the code name as an ordinary list record instead of
    // storing it apart. An empty record arrives with aData null and aDataSize 0.
    switch (aId) {
    case 0x0006:
        return TBaseRecord::NewWithData<TFormulaRecord>(aId, aData, aDataSize);
    // Also reached for the EOF that ReadHeader makes up at the end of the stream, then with null
    // data and size 0.
    case 0x000A:
        return TBaseRecord::NewWithData<TEOFRecord>(aId, aData, aDataSize);
    case 0x000E:
        return TBaseRecord::NewWithData<TPrecisionRecord>(aId, aData, aDataSize);
    case 0x000F:
        return TBaseRecord::NewWithData<TRefModeRecord>(aId, aData, aDataSize);
    case 0x0014:
        return TBaseRecord::NewWithData<TPageHeaderRecord>(aId, aData, aDataSize);
    case 0x0015:
        return TBaseRecord::NewWithData<TPageFooterRecord>(aId, aData, aDataSize);
    case 0x0017:
        return TBaseRecord::NewWithData<TExternSheetRecord>(aId, aData, aDataSize);
    case 0x0018:
        return TBaseRecord::NewWithData<TNameRecord>(aId, aData, aDataSize);
    case 0x001A:
        return TBaseRecord::NewWithData<TVPageBreakRecord>(aId, aData, aDataSize);
    case 0x001B:
        return TBaseRecord::NewWithData<THPageBreakRecord>(aId, aData, aDataSize);
    case 0x001C:
        return TBaseRecord::NewWithData<TNoteRecord>(aId, aData, aDataSize);
    case 0x0022:
        return TBaseRecord::NewWithData<T1904Record>(aId, aData, aDataSize);
    case 0x0023:
        return TBaseRecord::NewWithData<TExternNameRecord>(aId, aData, aDataSize);
    // The four ids share one class, so aId has to go along to tell the margins apart.
    case 0x0026:
    case 0x0027:
    case 0x0028:
    case 0x0029:
        return TBaseRecord::NewWithData<TMarginRecord>(aId, aData, aDataSize);
    case 0x002B:
        return TBaseRecord::NewWithData<TPrintGridLinesRecord>(aId, aData, aDataSize);
    case 0x0031:
        return TBaseRecord::NewWithData<TFontRecord>(aId, aData, aDataSize);
    // LoadRecord collects the CONTINUE records that follow a record and returns with the header
    // past them. This case is therefore reached only when loading starts with a CONTINUE header.
    case 0x003C:
        return TBaseRecord::NewWithData<TContinueRecord>(aId, aData, aDataSize);
    case 0x003D:
        return TBaseRecord::NewWithData<TWindow1Record>(aId, aData, aDataSize);
    case 0x0041:
        return TBaseRecord::NewWithData<TPaneRecord>(aId, aData, aDataSize);
    case 0x004D:
        return TBaseRecord::NewWithData<TPlsRecord>(aId, aData, aDataSize);
    case 0x0055:
        return TBaseRecord::NewWithData<TDefColWidthRecord>(aId, aData, aDataSize);
    // The chart sheet loaders recognise this class and drop the record, so these do not reach the
    // saved sheet. The minimum size is still checked first where SkippedRecordMinSize has one;
    // MSODRAWINGSELECTION and TABID pass with any size.
    case 0x0059: // XCT
    case 0x005A: // CRN
    case 0x00D7: // DBCELL
    case 0x00ED: // MSODRAWINGSELECTION
    case 0x00FF: // EXTSST
    case 0x013D: // TABID
    case 0x01C1: // RECALCID
    case 0x020B: // INDEX
    case 0x1060: // FBI
        return TBaseRecord::NewWithData<TIgnoreRecord>(aId, aData, aDataSize);
    case 0x005D:
        return TBaseRecord::NewWithData<TObjRecord>(aId, aData, aDataSize);
    case 0x0060:
        return TBaseRecord::NewWithData<TTemplateRecord>(aId, aData, aDataSize);
    case 0x007D:
        return TBaseRecord::NewWithData<TColInfoRecord>(aId, aData, aDataSize);
    case 0x0080:
        return TBaseRecord::NewWithData<TGutsRecord>(aId, aData, aDataSize);
    case 0x0081:
        return TBaseRecord::NewWithData<TWsBoolRecord>(aId, aData, aDataSize);
    case 0x0083:
    case 0x0084:
        return TBaseRecord::NewWithData<TPrintCenteredRecord>(aId, aData, aDataSize);
    case 0x0085:
        return TBaseRecord::NewWithData<TBoundSheetRecord>(aId, aData, aDataSize);
    case 0x0092:
        return TBaseRecord::NewWithData<TPaletteRecord>(aId, aData, aDataSize);
    case 0x0099:
        return TBaseRecord::NewWithData<TStandardWidthRecord>(aId, aData, aDataSize);
    case 0x009D:
        return TBaseRecord::NewWithData<TAutoFilterInfoRecord>(aId, aData, aDataSize);
    case 0x00A0:
        return TBaseRecord::NewWithData<TSCLRecord>(aId, aData, aDataSize);
    case 0x00A1:
        return TBaseRecord::NewWithData<TSetupRecord>(aId, aData, aDataSize);
    case 0x00BD:
        return TBaseRecord::NewWithData<TMulRKRecord>(aId, aData, aDataSize);
    case 0x00BE:
        return TBaseRecord::NewWithData<TMulBlankRecord>(aId, aData, aDataSize);
    case 0x00D3:
        return TBaseRecord::NewWithData<TObProjRecord>(aId, aData, aDataSize);
    case 0x00D6:
        return TBaseRecord::NewWithData<TRStringRecord>(aId, aData, aDataSize);
    case 0x00DA:
        return TBaseRecord::NewWithData<TBookBoolRecord>(aId, aData, aDataSize);
    case 0x00E0:
        return TBaseRecord::NewWithData<TXFRecord>(aId, aData, aDataSize);
    case 0x00E5:
        return TBaseRecord::NewWithData<TCellMergingRecord>(aId, aData, aDataSize);
    case 0x00EB:
        return TBaseRecord::NewWithData<TDrawingGroupRecord>(aId, aData, aDataSize);
    case 0x00EC:
        return TBaseRecord::NewWithData<TDrawingRecord>(aId, aData, aDataSize);
    case 0x00FC:
        return TBaseRecord::NewWithData<TSSTRecord>(aId, aData, aDataSize);
    case 0x00FD:
        return TBaseRecord::NewWithData<TLabelSSTRecord>(aId, aData, aDataSize);
    case 0x01AE:
        return TBaseRecord::NewWithData<TSupBookRecord>(aId, aData, aDataSize);
    case 0x01B0:
        return TBaseRecord::NewWithData<TCondFmtRecord>(aId, aData, aDataSize);
    case 0x01B1:
        return TBaseRecord::NewWithData<TCFRecord>(aId, aData, aDataSize);
    case 0x01B2:
        return TBaseRecord::NewWithData<TDValRecord>(aId, aData, aDataSize);
    case 0x01B6:
        return TBaseRecord::NewWithData<TTXORecord>(aId, aData, aDataSize);
    case 0x01B8:
        return TBaseRecord::NewWithData<THLinkRecord>(aId, aData, aDataSize);
    case 0x01BA:
        return TBaseRecord::NewWithData<TCodeNameRecord>(aId, aData, aDataSize);
    case 0x0200:
        return TBaseRecord::NewWithData<TDimensionsRecord>(aId, aData, aDataSize);
    case 0x0201:
        return TBaseRecord::NewWithData<TBlankRecord>(aId, aData, aDataSize);
    case 0x0203:
        return TBaseRecord::NewWithData<TNumberRecord>(aId, aData, aDataSize);
    case 0x0204:
        return TBaseRecord::NewWithData<TLabelRecord>(aId, aData, aDataSize);
    case 0x0205:
        return TBaseRecord::NewWithData<TBoolErrRecord>(aId, aData, aDataSize);
    case 0x0207:
        return TBaseRecord::NewWithData<TStringRecord>(aId, aData, aDataSize);
    case 0x0208:
        return TBaseRecord::NewWithData<TRowRecord>(aId, aData, aDataSize);
    // LoadRecord casts the result for this id, and for 0x0236 and 0x0800 below, with static_cast.
    // Changing the class of one of them means changing that cast too.
    case 0x0221:
        return TBaseRecord::NewWithData<TArrayRecord>(aId, aData, aDataSize);
    case 0x0225:
        return TBaseRecord::NewWithData<TDefRowHeightRecord>(aId, aData, aDataSize);
    case 0x0236:
        return TBaseRecord::NewWithData<TTableRecord>(aId, aData, aDataSize);
    case 0x023E:
        return TBaseRecord::NewWithData<TWindow2Record>(aId, aData, aDataSize);
    case 0x027E:
        return TBaseRecord::NewWithData<TRKRecord>(aId, aData, aDataSize);
    case 0x0293:
        return TBaseRecord::NewWithData<TStyleRecord>(aId, aData, aDataSize);
    case 0x041E:
        return TBaseRecord::NewWithData<TFormatRecord>(aId, aData, aDataSize);
    case 0x04BC:
        return TBaseRecord::NewWithData<TShrFmlaRecord>(aId, aData, aDataSize);
    case 0x0800:
        return TBaseRecord::NewWithData<TScreenTipRecord>(aId, aData, aDataSize);
    case 0x0809:
        return TBaseRecord::NewWithData<TBOFRecord>(aId, aData, aDataSize);
    case 0x1033:
        return TBaseRecord::NewWithData<TBeginRecord>(aId, aData, aDataSize);
    case 0x1034:
        return TBaseRecord::NewWithData<TEndRecord>(aId, aData, aDataSize);
    case 0x1051:
        return TBaseRecord::NewWithData<TChartAIRecord>(aId, aData, aDataSize);
    default:
        return TBaseRecord::NewWithData<TBaseRecord>(aId, aData, aDataSize);
    }
}

// The data of the record in RecordHeader, read from the stream into a buffer that the record made
// of it copies before the next read.
const uint8_t *ReadData(TOle2File *DataStream, const TRecordHeader &RecordHeader)
{
    // One buffer per thread, reused for each record to spare an allocation. It only grows: after a
    // record of 8000 bytes, one of 4 bytes overwrites just the first 4 and leaves old bytes behind
    // them, so the size must always travel with the pointer.
    thread_local std::vector<uint8_t> data;
    if (RecordHeader.Size <= 0)
        return nullptr;
    if (data.size() < size_t(RecordHeader.Size))
        data.resize(size_t(RecordHeader.Size));
    DataStream->ReadMem(data.data(), RecordHeader.Size);
    return data.data();
}

// The end of the stream reads as an EOF record, marked as past the end.
void ReadHeader(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    // Set on every call, so it describes the header just read and not an earlier one.
    RecordHeader.PastEnd = DataStream->NextEof(3);
    if (RecordHeader.PastEnd) {
        RecordHeader.Id = xlr_EOF;
        RecordHeader.Size = 0;
        return;
    }
    // A header is two words, the id at offset 0 and the data size at offset 2. The stream is left
    // at the first data byte, where ReadData has to go on.
    uint8_t h[4];
    DataStream->ReadMem(h, 4);
    RecordHeader.Id = GetWord(h, 0);
    RecordHeader.Size = GetWord(h, 2);
}

} // namespace

TBaseRecord *LoadRecord(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    // On entry RecordHeader describes the record whose data comes next in the stream; on return it
    // describes the following record, whose data is still unread. Callers must pass the same
    // header from call to call, or the stream is read out of step. The caller owns the record
    // returned.
    const uint8_t *data = ReadData(DataStream, RecordHeader);
    // The records after a FILEPASS are encrypted, so loading stops here with a message of its own
    // instead of failing later on unreadable data.
    if (RecordHeader.Id == xlr_FILEPASS)
        throw Exception(QString::fromLatin1(SFilePass));
    CheckSkippedRecordSize(RecordHeader);
    // Held by a smart pointer because the checks below can throw after the record exists. The data
    // is copied here, which frees the shared buffer for the nested loads further down.
    std::unique_ptr<TBaseRecord> r(CreateRecord(RecordHeader.Id, data, RecordHeader.Size));
    ReadHeader(DataStream, RecordHeader);
    // The header just read decides what is attached to r. For FORMULA, ARRAY, STRING the outer
    // call loads the ARRAY through a nested call, which accepts the STRING because it follows an
    // array record. The formula is returned with the header at STRING.
    if (RecordHeader.Id == xlr_CONTINUE) {
        ReadContinues(DataStream, r.get(), RecordHeader);
    } else if (RecordHeader.Id == xlr_TABLE || RecordHeader.Id == xlr_ARRAY) {
        // TABLE and ARRAY records belong to the formula right before them.
        auto *formula = dynamic_cast<TFormulaRecord *>(r.get());
        if (!formula)
            ErrExcelInvalid();
        // Remembered before the nested call, which overwrites RecordHeader with the record after
        // the table or array.
        const bool table = RecordHeader.Id == xlr_TABLE;
        // The nesting cannot grow with the file: a second TABLE or ARRAY directly behind this one
        // finds a table or array record in r, not a formula, and is refused.
        TBaseRecord *sub = LoadRecord(DataStream, RecordHeader);
        if (table)
            formula->SetTableRecord(static_cast<TTableRecord *>(sub));
        else
            formula->SetArrayRecord(static_cast<TArrayRecord *>(sub));
    } else if (RecordHeader.Id == xlr_STRING) {
        // The text result of a formula; the next call reads it.
        if (!dynamic_cast<TFormulaRecord *>(r.get()) && !dynamic_cast<TShrFmlaRecord *>(r.get())
            && !dynamic_cast<TArrayRecord *>(r.get()) && !dynamic_cast<TTableRecord *>(r.get()))
            ErrExcelInvalid();
    }
    // A screen tip belongs to the HLINK right before it, also after the link's CONTINUE records;
    // one read apart would be written where no link precedes it.
    if (RecordHeader.Id == xlr_HLINKTOOLTIP) {
        // The header is tested afresh and not in the chain above, because ReadContinues may have
        // moved it on to the tip. A second tip in a row is refused, as the nested call then holds
        // a tip and not a link.
        auto *link = dynamic_cast<THLinkRecord *>(r.get());
        if (!link)
            ErrExcelInvalid();
        link->AddHint(static_cast<TScreenTipRecord *>(LoadRecord(DataStream, RecordHeader)));
    }
    return r.release();
}

TBaseRecord *LoadSectionRecord(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    // LoadRecord alone would turn the end of the stream into an EOF record, and a sheet cut short
    // would seem complete. A sheet's real EOF may still be the last record: PastEnd is then set
    // for the header after it, which matters only if another record is asked for.
    if (RecordHeader.PastEnd)
        ErrExcelInvalid();
    return LoadRecord(DataStream, RecordHeader);
}

uint16_t ReadContinues(TOle2File *DataStream, TBaseRecord *aRecord, TRecordHeader &RecordHeader)
{
    // The caller must already have read the first CONTINUE header, with its data next in the
    // stream. aRecord must not be null, as the first CONTINUE is attached to it.
    Assert(RecordHeader.Id == xlr_CONTINUE, QStringLiteral("Not a CONTINUE record"));
    TBaseRecord *last = aRecord;
    while (RecordHeader.Id == xlr_CONTINUE) {
        const uint8_t *data = ReadData(DataStream, RecordHeader);
        std::unique_ptr<TContinueRecord> c(
            TBaseRecord::NewWithData<TContinueRecord>(xlr_CONTINUE, data, RecordHeader.Size));
        // Each CONTINUE hangs on the one before it, not on aRecord: a record with two of them
        // becomes record, first, second, which keeps the file's order. The smart pointer lets go
        // only after AddContinue has returned, so a failure there does not leak the new record.
        last->AddContinue(c.get());
        last = c.release();
        // Has to follow ReadData, since the next header starts right after this record's data.
        ReadHeader(DataStream, RecordHeader);
    }
    // The id of the first record that is not a CONTINUE, or of the made-up EOF at the end of the
    // stream. Its header stays in RecordHeader for the caller to go on with.
    return RecordHeader.Id;
}
