/*
 * Gives typed access to the raw data blocks that the base record holds. Accessors read and write
 * Data at fixed offsets, so a change made through a setter is already in the bytes to be saved.
 * Classes with such accessors check the data in their constructor, which lets the inline getters
 * index without testing. ObjId, CmoId and Count are the exception: they are copied out of Data at
 * construction and carried along on copying. Texts and printer data can change the record's
 * length, so their setters may replace the block.
 */
#pragma once
// Records that frame sections and small workbook-level records (BOF, EOF, TEMPLATE, OBJ, TXO, SST,
// BOUNDSHEET, CODENAME, OBPROJ, range records), and the page-setup records of a sheet.
#include "xlsAdapter/records/duzUXlsBaseRecords.h"

constexpr uint16_t xlr_BOF = 0x0809;
constexpr uint16_t xlr_TEMPLATE = 0x0060;
constexpr uint16_t xlr_BOUNDSHEET = 0x0085;
constexpr uint16_t xlr_CODENAME = 0x01BA;
constexpr uint16_t xlr_TXO = 0x01B6;

class TBOFRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TBOFRecord)
    // "Template file is saved with an invalid Excel version" unless the version is BIFF8.
    TBOFRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    // Follows the version word; the constructor's size check covers it.
    uint16_t BOFType() const { return GetWord(Data, 2); }
};

class TEOFRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TEOFRecord)
    using TBaseRecord::TBaseRecord;
};

// Carries no data: its presence alone is the information.
class TTemplateRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TTemplateRecord)
    using TBaseRecord::TBaseRecord;
    // 4 is the record header alone, a 2-byte id and a 2-byte length. It must agree with what
    // SaveNewRecord writes, or computed sizes and positions would be off.
    static int32_t GetSize(bool HasTemplate) { return HasTemplate ? 4 : 0; }
    static void SaveNewRecord(TOle2File *Workbook);
};

class TObjRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TObjRecord)
    TObjRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    // The first word of the data, read once by the constructor. Assigning to it does not change
    // Data.
    uint16_t ObjId = 0;
    // Stays 0 unless ObjId is 0x0015, so test ObjId before relying on it.
    uint16_t CmoId = 0;

protected:
    TBaseRecord *DoCopyTo() const override;
};

class TTXORecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TTXORecord)
    using TBaseRecord::TBaseRecord;
    // Left-aligned, top-aligned, text locked.
    static TTXORecord *CreateFromData();
};

class TSSTRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TSSTRecord)
    TSSTRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    // Read from the longword at 4 on construction; assigning to it does not change Data.
    uint32_t Count = 0; // unique strings

protected:
    TBaseRecord *DoCopyTo() const override;
};

// Layout: a 4-byte offset at 0, the option flags at 4, and from 6 the name with an 8-bit length.
class TBoundSheetRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TBoundSheetRecord)
    TBoundSheetRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    // The offset starts as 0; SetOffset has to supply it.
    static TBoundSheetRecord *CreateNew(uint16_t aOptionFlags, const QString &aName);

    QString SheetName() const;
    // Keeps the offset and option flags, but may change the record's size, so sizes taken earlier
    // no longer hold.
    void SetSheetName(const QString &Value);
    uint16_t OptionFlags() const { return GetWord(Data, 4); }
    void SetOptionFlags(int32_t v) { SetWord(Data, 4, v); }
    // Overwrites four bytes in place and leaves the record's size alone, so it can be called after
    // sizes have been added up.
    void SetOffset(uint32_t aOffset) { SetLongWord(Data, 0, aOffset); }
};

// The data is nothing but the name, with a 16-bit length, unlike the 8-bit length in the sheet
// record.
class TCodeNameRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TCodeNameRecord)
    TCodeNameRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    static TCodeNameRecord *CreateNew(const QString &aName);

    QString SheetName() const;
    void SetSheetName(const QString &Value);
};

class TObProjRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TObProjRecord)
    using TBaseRecord::TBaseRecord;
};

// Base of the records that hold lists of cell ranges.
class TRangeRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TRangeRecord)
    using TBaseRecord::TBaseRecord;
};

class TCellMergingRecord : public TRangeRecord
{
    TARVIX_XLS_RECORD(TCellMergingRecord)
    using TRangeRecord::TRangeRecord;
};

// CONDFMT: the cell ranges of a conditional format; its CF records follow it.
class TCondFmtRecord : public TRangeRecord
{
    TARVIX_XLS_RECORD(TCondFmtRecord)
    // "Record with ID 0x%x is invalid" without the fixed fields and the range count.
    TCondFmtRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TRangeRecord(aId, aData, aDataSize)
    {
        // Two words, the 8-byte enclosing range and the count word: 2 + 2 + 8 + 2 = 14.
        CheckSize(14);
    }
};

class TDValRecord : public TRangeRecord
{
    TARVIX_XLS_RECORD(TDValRecord)
    using TRangeRecord::TRangeRecord;
};

// HEADER and FOOTER: no data means no text.
class TPageHeaderFooterRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TPageHeaderFooterRecord)
    TPageHeaderFooterRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    // Returns an empty string for a record without data.
    QString Text() const;
    void SetText(const QString &Value);
};

class TPageHeaderRecord : public TPageHeaderFooterRecord
{
    TARVIX_XLS_RECORD(TPageHeaderRecord)
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};

class TPageFooterRecord : public TPageHeaderFooterRecord
{
    TARVIX_XLS_RECORD(TPageFooterRecord)
    using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};

class TPrintGridLinesRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TPrintGridLinesRecord)
    TPrintGridLinesRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize) { CheckSize(2); }
    // Only exactly 1 reads as true; a stored 2 reads as false.
    bool Value() const { return GetWord(Data, 0) == 1; }
    void SetValue(bool v) { SetWord(Data, 0, v ? 1 : 0); }
};

// HCENTER and VCENTER.
class TPrintCenteredRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TPrintCenteredRecord)
    TPrintCenteredRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize) { CheckSize(2); }
    // Tests for exactly 1, like the grid lines record.
    bool Centered() const { return GetWord(Data, 0) == 1; }
    void SetCentered(bool v) { SetWord(Data, 0, v ? 1 : 0); }
};

// Independent flags packed in one word. The named setters change their own bit and keep the rest;
// SetValue replaces them all at once.
class TWsBoolRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TWsBoolRecord)
    TWsBoolRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize) { CheckSize(2); }
    uint16_t Value() const { return GetWord(Data, 0); }
    void SetValue(int32_t v) { SetWord(Data, 0, v); }
    // Bit 8 is mask 0x0100, in the upper byte, so the value must stay a full word.
    bool FitToPage() const { return Bit(8); }
    void SetFitToPage(bool v) { SetBit(8, v); }
    bool OutlineSummaryColsRightOfDetail() const { return Bit(7); }
    void SetOutlineSummaryColsRightOfDetail(bool v) { SetBit(7, v); }
    bool OutlineSummaryRowsBelowDetail() const { return Bit(6); }
    void SetOutlineSummaryRowsBelowDetail(bool v) { SetBit(6, v); }
    bool OutlineAutomaticStyles() const { return Bit(5); }
    void SetOutlineAutomaticStyles(bool v) { SetBit(5, v); }

private:
    bool Bit(int n) const { return Value() & (1 << n); }
    // Reads the word, changes one bit and writes it back. From 0x04C1, setting bit 8 gives 0x05C1,
    // while clearing bit 6 gives 0x0481.
    void SetBit(int n, bool v) { SetValue(v ? Value() | (1 << n) : Value() & ~(1 << n)); }
};

class TRefModeRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TRefModeRecord)
    TRefModeRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize) { CheckSize(2); }
    // The stored sense is the reverse: 1 means A1 style and other values read as R1C1. The setter
    // writes 0 for true to match.
    bool IsR1C1() const { return GetWord(Data, 0) != 1; }
    void SetIsR1C1(bool v) { SetWord(Data, 0, v ? 0 : 1); }
};

class TAutoFilterInfoRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TAutoFilterInfoRecord)
    TAutoFilterInfoRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize) { CheckSize(2); }
    int32_t DropDownCount() const { return GetWord(Data, 0); }
    void SetDropDownCount(int32_t v) { SetWord(Data, 0, v); }
};

// LEFTMARGIN, RIGHTMARGIN, TOPMARGIN, BOTTOMMARGIN: inches.
class TMarginRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TMarginRecord)
    TMarginRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    double Value() const;
    void SetValue(double v);
};

// An unpacked copy of the setup data, with fields in stored order. Changing it does nothing to the
// record until it is passed to SetValue.
struct TSetupRec
{
    uint16_t PaperSize = 0;
    uint16_t Scale = 0;
    uint16_t PageStart = 0;
    uint16_t FitWidth = 0;
    uint16_t FitHeight = 0;
    // Goes in and out unfiltered. If bit 2 is set here, the record's getters ignore the paper
    // size, scale, resolutions and copies given alongside.
    uint16_t GrBit = 0;
    uint16_t Resolution = 0;
    uint16_t VResolution = 0;
    double HeaderMargin = 0;
    double FooterMargin = 0;
    uint16_t Copies = 0;
};

// GrBit bit 2 marks paper size, scale, resolutions and copies as not valid.
class TSetupRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TSetupRecord)
    TSetupRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);

    TSetupRec Value() const;
    void SetValue(const TSetupRec &v);
    uint16_t PrintOptions() const { return GetWord(Data, 10); }
    // Keeps the low eight bits only: 0x0104 is stored as 0x0004.
    void SetPrintOptions(int32_t v) { SetWord(Data, 10, v & 0xFF); }
    // 0 stands for no valid paper size; the stored word is not consulted while bit 2 is set.
    int32_t PrintPaperSize() const { return NotValid() ? 0 : GetWord(Data, 0); }
    void SetPrintPaperSize(int32_t v);
    // Falls back to 100, meaning unscaled, when the stored word is not valid.
    uint16_t Scale() const { return NotValid() ? 100 : GetWord(Data, 2); }
    void SetScale(int32_t v);
    // Falls back to a single copy.
    int32_t PrintCopies() const { return NotValid() ? 1 : GetWord(Data, 32); }
    void SetPrintCopies(int32_t v);
    int32_t PrintXResolution() const { return NotValid() ? 100 : GetWord(Data, 12); }
    void SetPrintXResolution(int32_t v);
    int32_t PrintYResolution() const { return NotValid() ? 100 : GetWord(Data, 14); }
    void SetPrintYResolution(int32_t v);
    // Not governed by bit 2, so the stored word is returned as it is and the setter leaves the
    // flags alone. The same holds for FitHeight and the two margins.
    uint16_t FitWidth() const { return GetWord(Data, 6); }
    void SetFitWidth(int32_t v) { SetWord(Data, 6, v); }
    uint16_t FitHeight() const { return GetWord(Data, 8); }
    void SetFitHeight(int32_t v) { SetWord(Data, 8, v); }
    double HeaderMargin() const;
    void SetHeaderMargin(double v);
    double FooterMargin() const;
    void SetFooterMargin(double v);

private:
    // Mask 4 is bit 2. The setters of the fields it governs clear this same bit, so a value just
    // set is the one read back.
    bool NotValid() const { return GetWord(Data, 10) & 4; }
};

// One word for the environment, then driver bytes of free length up to the end of the data. Their
// count is not stored: it is DataSize - 2.
class TPlsRecord : public TBaseRecord
{
    TARVIX_XLS_RECORD(TPlsRecord)
    TPlsRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize);
    static TPlsRecord *CreateFromData(const TPrinterDriverSettings &aPrinterData);
    // Returns a copy, so edits to it reach the record only through SetPrinterData.
    TPrinterDriverSettings PrinterData() const;
    // Refuses more than 65533 driver bytes: with the leading word that makes 65535, the most a
    // record can announce.
    void SetPrinterData(const TPrinterDriverSettings &Value);
};
