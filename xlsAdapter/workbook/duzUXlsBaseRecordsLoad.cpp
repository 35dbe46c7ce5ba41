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

namespace {

const char *const SFilePass = "File is password protected";
constexpr uint16_t xlr_FILEPASS = 0x002F;

// Records kept or dropped without a class of their own, with the bytes their fixed fields take.
// A shorter one means the stream is read out of step from there on (the classes check their own
// fields). Switches, as every record of a file passes here.
int32_t SkippedRecordMinSize(uint16_t aId)
{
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
    default:
        return 0;
    }
}

void CheckSkippedRecordSize(const TRecordHeader &RecordHeader)
{
    if (RecordHeader.Size < SkippedRecordMinSize(RecordHeader.Id))
        ErrExcelInvalid();
}

// Ids missing here are kept as plain records and written back unchanged.
TBaseRecord *CreateRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
{
    switch (aId) {
    case 0x0006:
        return new TFormulaRecord(aId, aData, aDataSize);
    case 0x000A:
        return new TEOFRecord(aId, aData, aDataSize);
    case 0x000E:
        return new TPrecisionRecord(aId, aData, aDataSize);
    case 0x000F:
        return new TRefModeRecord(aId, aData, aDataSize);
    case 0x0014:
        return new TPageHeaderRecord(aId, aData, aDataSize);
    case 0x0015:
        return new TPageFooterRecord(aId, aData, aDataSize);
    case 0x0017:
        return new TExternSheetRecord(aId, aData, aDataSize);
    case 0x0018:
        return new TNameRecord(aId, aData, aDataSize);
    case 0x001A:
        return new TVPageBreakRecord(aId, aData, aDataSize);
    case 0x001B:
        return new THPageBreakRecord(aId, aData, aDataSize);
    case 0x001C:
        return new TNoteRecord(aId, aData, aDataSize);
    case 0x0022:
        return new T1904Record(aId, aData, aDataSize);
    case 0x0023:
        return new TExternNameRecord(aId, aData, aDataSize);
    case 0x0026:
    case 0x0027:
    case 0x0028:
    case 0x0029:
        return new TMarginRecord(aId, aData, aDataSize);
    case 0x002B:
        return new TPrintGridLinesRecord(aId, aData, aDataSize);
    case 0x0031:
        return new TFontRecord(aId, aData, aDataSize);
    case 0x003C:
        return new TContinueRecord(aId, aData, aDataSize);
    case 0x003D:
        return new TWindow1Record(aId, aData, aDataSize);
    case 0x0041:
        return new TPaneRecord(aId, aData, aDataSize);
    case 0x004D:
        return new TPlsRecord(aId, aData, aDataSize);
    case 0x0055:
        return new TDefColWidthRecord(aId, aData, aDataSize);
    case 0x0059: // XCT
    case 0x005A: // CRN
    case 0x00D7: // DBCELL
    case 0x00ED: // MSODRAWINGSELECTION
    case 0x00FF: // EXTSST
    case 0x013D: // TABID
    case 0x01C1: // RECALCID
    case 0x020B: // INDEX
    case 0x1060: // FBI
        return new TIgnoreRecord(aId, aData, aDataSize);
    case 0x005D:
        return new TObjRecord(aId, aData, aDataSize);
    case 0x0060:
        return new TTemplateRecord(aId, aData, aDataSize);
    case 0x007D:
        return new TColInfoRecord(aId, aData, aDataSize);
    case 0x0080:
        return new TGutsRecord(aId, aData, aDataSize);
    case 0x0081:
        return new TWsBoolRecord(aId, aData, aDataSize);
    case 0x0083:
    case 0x0084:
        return new TPrintCenteredRecord(aId, aData, aDataSize);
    case 0x0085:
        return new TBoundSheetRecord(aId, aData, aDataSize);
    case 0x0092:
        return new TPaletteRecord(aId, aData, aDataSize);
    case 0x0099:
        return new TStandardWidthRecord(aId, aData, aDataSize);
    case 0x009D:
        return new TAutoFilterInfoRecord(aId, aData, aDataSize);
    case 0x00A0:
        return new TSCLRecord(aId, aData, aDataSize);
    case 0x00A1:
        return new TSetupRecord(aId, aData, aDataSize);
    case 0x00BD:
        return new TMulRKRecord(aId, aData, aDataSize);
    case 0x00BE:
        return new TMulBlankRecord(aId, aData, aDataSize);
    case 0x00D3:
        return new TObProjRecord(aId, aData, aDataSize);
    case 0x00D6:
        return new TRStringRecord(aId, aData, aDataSize);
    case 0x00DA:
        return new TBookBoolRecord(aId, aData, aDataSize);
    case 0x00E0:
        return new TXFRecord(aId, aData, aDataSize);
    case 0x00E5:
        return new TCellMergingRecord(aId, aData, aDataSize);
    case 0x00EB:
        return new TDrawingGroupRecord(aId, aData, aDataSize);
    case 0x00EC:
        return new TDrawingRecord(aId, aData, aDataSize);
    case 0x00FC:
        return new TSSTRecord(aId, aData, aDataSize);
    case 0x00FD:
        return new TLabelSSTRecord(aId, aData, aDataSize);
    case 0x01AE:
        return new TSupBookRecord(aId, aData, aDataSize);
    case 0x01B0:
        return new TCondFmtRecord(aId, aData, aDataSize);
    case 0x01B1:
        return new TCFRecord(aId, aData, aDataSize);
    case 0x01B2:
        return new TDValRecord(aId, aData, aDataSize);
    case 0x01B6:
        return new TTXORecord(aId, aData, aDataSize);
    case 0x01B8:
        return new THLinkRecord(aId, aData, aDataSize);
    case 0x01BA:
        return new TCodeNameRecord(aId, aData, aDataSize);
    case 0x0200:
        return new TDimensionsRecord(aId, aData, aDataSize);
    case 0x0201:
        return new TBlankRecord(aId, aData, aDataSize);
    case 0x0203:
        return new TNumberRecord(aId, aData, aDataSize);
    case 0x0204:
        return new TLabelRecord(aId, aData, aDataSize);
    case 0x0205:
        return new TBoolErrRecord(aId, aData, aDataSize);
    case 0x0207:
        return new TStringRecord(aId, aData, aDataSize);
    case 0x0208:
        return new TRowRecord(aId, aData, aDataSize);
    case 0x0221:
        return new TArrayRecord(aId, aData, aDataSize);
    case 0x0225:
        return new TDefRowHeightRecord(aId, aData, aDataSize);
    case 0x0236:
        return new TTableRecord(aId, aData, aDataSize);
    case 0x023E:
        return new TWindow2Record(aId, aData, aDataSize);
    case 0x027E:
        return new TRKRecord(aId, aData, aDataSize);
    case 0x0293:
        return new TStyleRecord(aId, aData, aDataSize);
    case 0x041E:
        return new TFormatRecord(aId, aData, aDataSize);
    case 0x04BC:
        return new TShrFmlaRecord(aId, aData, aDataSize);
    case 0x0800:
        return new TScreenTipRecord(aId, aData, aDataSize);
    case 0x0809:
        return new TBOFRecord(aId, aData, aDataSize);
    case 0x1033:
        return new TBeginRecord(aId, aData, aDataSize);
    case 0x1034:
        return new TEndRecord(aId, aData, aDataSize);
    case 0x1051:
        return new TChartAIRecord(aId, aData, aDataSize);
    default:
        return new TBaseRecord(aId, aData, aDataSize);
    }
}

// The data of the record in RecordHeader, read from the stream.
std::unique_ptr<uint8_t[]> ReadData(TOle2File *DataStream, const TRecordHeader &RecordHeader)
{
    std::unique_ptr<uint8_t[]> data;
    if (RecordHeader.Size > 0) {
        data.reset(new uint8_t[RecordHeader.Size]);
        DataStream->ReadMem(data.get(), RecordHeader.Size);
    }
    return data;
}

// The end of the stream reads as an EOF record, marked as past the end.
void ReadHeader(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    RecordHeader.PastEnd = DataStream->NextEof(3);
    if (RecordHeader.PastEnd) {
        RecordHeader.Id = xlr_EOF;
        RecordHeader.Size = 0;
        return;
    }
    uint8_t h[4];
    DataStream->ReadMem(h, 4);
    RecordHeader.Id = GetWord(h, 0);
    RecordHeader.Size = GetWord(h, 2);
}

} // namespace

TBaseRecord *LoadRecord(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    std::unique_ptr<uint8_t[]> data = ReadData(DataStream, RecordHeader);
    if (RecordHeader.Id == xlr_FILEPASS)
        throw Exception(QString::fromLatin1(SFilePass));
    CheckSkippedRecordSize(RecordHeader);
    std::unique_ptr<TBaseRecord> r(CreateRecord(RecordHeader.Id, data.release(), RecordHeader.Size));
    ReadHeader(DataStream, RecordHeader);
    if (RecordHeader.Id == xlr_CONTINUE) {
        ReadContinues(DataStream, r.get(), RecordHeader);
    } else if (RecordHeader.Id == xlr_TABLE || RecordHeader.Id == xlr_ARRAY) {
        // TABLE and ARRAY records belong to the formula right before them.
        auto *formula = dynamic_cast<TFormulaRecord *>(r.get());
        if (!formula)
            ErrExcelInvalid();
        const bool table = RecordHeader.Id == xlr_TABLE;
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
        auto *link = dynamic_cast<THLinkRecord *>(r.get());
        if (!link)
            ErrExcelInvalid();
        link->AddHint(static_cast<TScreenTipRecord *>(LoadRecord(DataStream, RecordHeader)));
    }
    return r.release();
}

TBaseRecord *LoadSectionRecord(TOle2File *DataStream, TRecordHeader &RecordHeader)
{
    if (RecordHeader.PastEnd)
        ErrExcelInvalid();
    return LoadRecord(DataStream, RecordHeader);
}

uint16_t ReadContinues(TOle2File *DataStream, TBaseRecord *aRecord, TRecordHeader &RecordHeader)
{
    Assert(RecordHeader.Id == xlr_CONTINUE, QStringLiteral("Not a CONTINUE record"));
    TBaseRecord *last = aRecord;
    while (RecordHeader.Id == xlr_CONTINUE) {
        std::unique_ptr<uint8_t[]> data = ReadData(DataStream, RecordHeader);
        std::unique_ptr<TContinueRecord> c(new TContinueRecord(xlr_CONTINUE, data.release(), RecordHeader.Size));
        last->AddContinue(c.get());
        last = c.release();
        ReadHeader(DataStream, RecordHeader);
    }
    return RecordHeader.Id;
}
