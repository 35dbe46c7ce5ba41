/*
 * Edits the bytes of formula-bearing XLS records in place and keeps their cached results, sizes
 * and references in step with them. A formula cell decodes its result when built, may take over
 * the tokens of a shared formula, and writes its attached array or table record and its text
 * result after itself. Names keep sheet, text and tokens in one buffer, so offsets are worked out
 * from the name's length. Moves and copies go through the shared token routines, whose token
 * exceptions are turned into messages naming the cell or the name. Size methods must agree with
 * what saving writes, and the Check methods are meant to run before the sheet changes they mirror.
 */
#include "xlsAdapter/formulas/duzUXlsFormula.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/formulas/duzUXlsFormulaParser.h"
#include "xlsAdapter/records/duzUXlsStrings.h"
#include "xlsAdapter/formulas/duzUXlsTokenArray.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const char *const SFormulaNotSupported = "Formula at Row %d, column %d is not supported. Token Id: 0x%2x";
const char *const SNameNotSupported = "Error in Worksheet name: \"%s\". Token Id: 0x%2x";

// A STRING record holds at most 8219 bytes; each CONTINUE repeats the option byte before 8218 more.
constexpr int32_t StringFirstChunk = 8219;
// Both sizes split between characters. The first chunk is 2 count bytes, the option byte and 8216
// bytes, or 4108 two-byte characters; a later one holds 4109.
constexpr int32_t StringNextChunk = 8218;

// Upper limit handed to IncWord for the one-based sheet word of a name.
constexpr int32_t MaxNameSheet = 65001;

// The text of an error code, Empty for a code no formula shows.
Variant ErrorValue(uint8_t Code)
{
    for (const TFormulaErrorText &e : FormulaErrorTexts)
        if (e.Code == Code)
            return Variant(QString::fromLatin1(e.Text));
    return Variant();
}

bool IsText(const Variant &V)
{
    const TVarType t = V.VType();
    return t == varOleStr || t == varString || t == varUString;
}

// The BIFF8 string of a text result, with a 2-byte count.
ByteArray StringBytes(const Variant &V)
{
    // The count takes bytes 0 and 1, so the option byte is at index 2, where SaveToStream picks it
    // up.
    const TExcelString s(2, V.AsString(), false);
    ByteArray b(size_t(s.TotalSize()));
    s.CopyToPtr(b.data(), 0);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TTableRecord

TTableRecord::TTableRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // The last field touched is the column word of the second input cell, at 12 + 2, which ends at
    // byte 16.
    CheckSize(16);
    SetWord(Data, 6, GetWord(Data, 6) | 3);
}

void TTableRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount)
{
    Arrange(aRowPos, aRowCount, aColPos, aColCount);
}

// With both positions 0 the insert logic moves every field that is not an edge marker, so the
// deltas act as plain offsets and may be negative.
void TTableRecord::ArrangeCopyRowsAndCols(int32_t DeltaRow, int32_t DeltaCol) { Arrange(0, DeltaRow, 0, DeltaCol); }

void TTableRecord::Arrange(int32_t aRowPos, int32_t DeltaRow, int32_t aColPos, int32_t DeltaCol)
{
    // The range is checked whole before any of it is stored.
    uint16_t rows[2] = {GetWord(Data, 0), GetWord(Data, 2)};
    // Columns are single bytes in the record; they are widened here so that IncWordChecked can
    // work on them as on rows.
    uint16_t cols[2] = {Data[4], Data[5]};
    // A bound on the last row (0xFFFF) or last column (255) stays at that edge. Inserting 3 rows
    // at row 10 turns rows 5 to 12 into 5 to 15.
    for (uint16_t &r : rows)
        if (r != 0xFFFF && r >= aRowPos)
            IncWordChecked(r, DeltaRow, 65535);
    for (uint16_t &c : cols)
        if (c != 255 && c >= aColPos)
            IncWordChecked(c, DeltaCol, 255);
    SetWord(Data, 0, rows[0]);
    SetWord(Data, 2, rows[1]);
    Data[4] = uint8_t(cols[0]);
    Data[5] = uint8_t(cols[1]);
    // An input cell pushed off the sheet becomes "none".
    for (const int32_t at : {8, 12}) {
        // Held as int32_t so that a result below 0 or past the edge can be seen before it is
        // stored. A cell already marked "none" reads as row 0xFFFF and column 255, is not moved
        // and is written back the same.
        int32_t row = GetWord(Data, at), col = Data[at + 2];
        if (row != 0xFFFF && row >= aRowPos)
            row += DeltaRow;
        if (col != 255 && col >= aColPos)
            col += DeltaCol;
        // Row 65534 moved by 3 gives 65537, so both words become 0xFFFF. Either coordinate leaving
        // the sheet drops the whole cell.
        if (row < 0 || row > 65535 || col < 0 || col > 255) {
            SetWord(Data, at, 0xFFFF);
            SetWord(Data, at + 2, 0xFFFF);
        } else {
            SetWord(Data, at, row);
            Data[at + 2] = uint8_t(col);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TShrFmlaRecord

TShrFmlaRecord::TShrFmlaRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // Ten bytes reach through the token length word at offset 8, which MixShared reads.
    CheckSize(10);
}

TBaseRecord *TShrFmlaRecord::DoCopyTo() const
{
    auto *r = static_cast<TShrFmlaRecord *>(TBaseRecord::DoCopyTo());
    // Key is held outside Data, so copying the bytes does not bring it along, and the copy could
    // not be found by its formula cell.
    r->Key = Key;
    return r;
}

// ---------------------------------------------------------------------------------------------
// TFormulaRecord

TFormulaRecord::TFormulaRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TCellRecord(aId, aData, aDataSize)
{
    // TokenEnd() reads the length word at offset 20, so the fixed 22 bytes must be checked before
    // the tokens are measured.
    CheckSize(22);
    if (TokenEnd() > DataSize)
        Invalid();
    // Bytes 6 to 13 hold a double unless its top word is 0xFFFF. That bit pattern is a NaN, so no
    // ordinary number is mistaken for the marker; byte 6 then gives the kind of result.
    if (GetWord(Data, 12) == 0xFFFF) {
        switch (Data[6]) {
        case 0: // the text follows in a STRING record
            FormulaValue = Variant(QString(QLatin1String("")));
            break;
        case 1:
            FormulaValue = Variant(Data[8] == 1);
            break;
        case 2:
            FormulaValue = ErrorValue(Data[8]);
            break;
        // Kind 3, which ResetValue writes, ends here and leaves the value Empty.
        default:
            break;
        }
    } else {
        double d = 0;
        std::memcpy(&d, Data + 6, 8);
        FormulaValue = Variant(d);
    }
    // Sets the recalculation bit and leaves the other flags as read.
    SetWord(Data, 14, GetWord(Data, 14) | 2);
}

TFormulaRecord::~TFormulaRecord()
{
    // The formula owns both attached records.
    delete FTableRecord;
    delete FArrayRecord;
}

TFormulaRecord *TFormulaRecord::CreateFromData(uint16_t aId, int32_t aDataSize, uint16_t aRow, uint16_t aCol,
                                               uint16_t aXF, const Variant &aValue, bool Options1904)
{
    std::unique_ptr<TFormulaRecord> r(TCellRecord::CreateFromData<TFormulaRecord>(aId, aDataSize, aRow, aCol, aXF));
    uint8_t *d = r->Data;
    // The constructor has read the zero bytes as the number 0. A value of no handled type must
    // leave the result Empty instead.
    r->FormulaValue = Variant();
    const TVarType t = aValue.VType();
    // Booleans are tested before numbers so that they are stored as kind 1 whatever VarIsNumeric
    // says of them.
    if (t == varBoolean) {
        d[6] = 1;
        d[7] = 0;
        d[8] = aValue.AsBoolean() ? 1 : 0;
        SetWord(d, 12, 0xFFFF);
        r->FormulaValue = aValue;
    } else if (VarIsNumeric(aValue) || t == varDate) {
        double v = aValue.AsDouble();
        // The 1904 date system starts 1462 days after the 1900 one: serial 36526 is stored as
        // 35064. The cached value becomes that plain number too, no longer a date.
        if (t == varDate && Options1904)
            v -= 1462;
        std::memcpy(d + 6, &v, 8);
        r->FormulaValue = Variant(v);
    } else if (IsText(aValue)) {
        // The record holds just the kind; the text itself is kept in FormulaValue until
        // SaveToStream writes it as a STRING record.
        d[6] = 0;
        SetWord(d, 12, 0xFFFF);
        r->FormulaValue = aValue;
    }
    return r.release();
}

void TFormulaRecord::SetTableRecord(TTableRecord *aRecord)
{
    // Takes ownership of aRecord. Setting the same record again must not delete it, and a null
    // pointer drops the old one.
    if (aRecord != FTableRecord)
        delete FTableRecord;
    FTableRecord = aRecord;
}

void TFormulaRecord::SetArrayRecord(TArrayRecord *aRecord)
{
    if (aRecord != FArrayRecord)
        delete FArrayRecord;
    FArrayRecord = aRecord;
}

bool TFormulaRecord::IsExp(uint32_t &Key) const
{
    // 27 bytes are the 22 fixed ones and one 5-byte token: its id, a row word and a column word.
    if (DataSize != 27 || GetWord(Data, 20) != 5 || Data[22] != 0x01)
        return false;
    // Row 4 and column 2 give 0x00020004, the layout of TShrFmlaRecord::Key, so the result can be
    // passed to TShrFmlaRecordList::Find.
    Key = GetWord(Data, 23) | (uint32_t(GetWord(Data, 25)) << 16);
    return true;
}

void TFormulaRecord::MixShared(const uint8_t *PData, int32_t aDataSize)
{
    // The shared tokens must lie inside the shared formula's data.
    if (aDataSize < 10)
        FormulaError(0);
    const int32_t tokenLength = GetWord(PData, 8);
    // The message names the first shared token, or 0 when there is none to read.
    if (10 + tokenLength > aDataSize)
        FormulaError(aDataSize > 10 ? PData[10] : 0);
    // The first 20 bytes of this formula stay and the shared data joins from its length word at
    // offset 8: 20 + (size - 8). A 30-byte shared formula gives a 42-byte record.
    const int32_t newSize = aDataSize + 12;
    if (newSize > 0xFFFF)
        Invalid();
    auto *d = new uint8_t[size_t(newSize)];
    std::memcpy(d, Data, 20);
    std::memcpy(d + 20, PData + 8, size_t(aDataSize - 8));
    // The new buffer goes in before the expansion, because TokenEnd() takes the token length from
    // Data.
    ReplaceData(d, newSize);
    try {
        ExpandSharedTokens(Data, 22, TokenEnd(), Row(), Column());
    } catch (const ETokenException &e) {
        FormulaError(e.Token);
    }
}

// Leaves bytes and value agreeing on "no result". As the kind is no longer 0, a former text result
// stops having a STRING record, in both the size and the save.
void TFormulaRecord::ResetValue()
{
    std::memset(Data + 6, 0, 8);
    // An empty result: it reads back Empty, as the value does now (an error of code 0 would read
    // back as "#NULL!").
    Data[6] = 3;
    SetWord(Data, 12, 0xFFFF);
    std::memset(Data + 16, 0, 4);
    FormulaValue = Variant();
}

bool TFormulaRecord::HasStringRecord() const
{
    // Both sides must agree: the bytes say "text" and a value is present. Assigning text to
    // FormulaValue of a numeric result does not make a STRING record, since the bytes are left
    // alone.
    return GetWord(Data, 12) == 0xFFFF && Data[6] == 0 && !VarIsEmpty(FormulaValue) && !VarIsNull(FormulaValue);
}

// Repeats the chunking of SaveToStream without writing; the two must change together. 5000
// characters stored in two bytes take 10003 bytes: 4 + 8219 for STRING, then 4 + 1 + 1784 for one
// CONTINUE, 10012 with headers.
int32_t TFormulaRecord::StringRecordSize(bool Headers) const
{
    if (!HasStringRecord())
        return 0;
    const int32_t header = Headers ? 4 : 0;
    int32_t remaining = int32_t(StringBytes(FormulaValue).size());
    const int32_t first = std::min(remaining, StringFirstChunk);
    int32_t n = header + first;
    remaining -= first;
    while (remaining > 0) {
        const int32_t chunk = std::min(remaining, StringNextChunk);
        n += header + 1 + chunk;
        remaining -= chunk;
    }
    return n;
}

void TFormulaRecord::SaveToStream(TOle2File *Workbook)
{
    TCellRecord::SaveToStream(Workbook);
    // Readers expect the ARRAY or TABLE record directly after its formula and the STRING record
    // behind them.
    if (FArrayRecord)
        FArrayRecord->SaveToStream(Workbook);
    if (FTableRecord)
        FTableRecord->SaveToStream(Workbook);
    if (!HasStringRecord())
        return;
    const ByteArray s = StringBytes(FormulaValue);
    const int32_t total = int32_t(s.size());
    int32_t pos = std::min(total, StringFirstChunk);
    Workbook->WriteHeader(xlr_STRING, uint16_t(pos));
    Workbook->WriteRawMem(s.data(), pos);
    // Each CONTINUE opens with this byte again, which tells the reader how wide the characters
    // are. It counts in the record's length, hence chunk + 1.
    const uint8_t option = s[2];
    while (pos < total) {
        const int32_t chunk = std::min(total - pos, StringNextChunk);
        Workbook->WriteHeader(xlr_CONTINUE, uint16_t(chunk + 1));
        Workbook->WriteRawMem(&option, 1);
        Workbook->WriteRawMem(s.data() + pos, chunk);
        pos += chunk;
    }
}

int32_t TFormulaRecord::TotalSize() const
{
    return TCellRecord::TotalSize() + (FTableRecord ? FTableRecord->TotalSize() : 0)
           + (FArrayRecord ? FArrayRecord->TotalSize() : 0) + StringRecordSize(true);
}

int32_t TFormulaRecord::TotalSizeNoHeaders() const
{
    return TCellRecord::TotalSizeNoHeaders() + (FTableRecord ? FTableRecord->TotalSizeNoHeaders() : 0)
           + (FArrayRecord ? FArrayRecord->TotalSizeNoHeaders() : 0) + StringRecordSize(false);
}

int64_t TFormulaRecord::FixTotalSize(bool NeedsRecalc)
{
    // The reset must come before measuring, since dropping a text result also removes its STRING
    // record from the total.
    if (NeedsRecalc)
        ResetValue();
    return TotalSize();
}

TBaseRecord *TFormulaRecord::DoCopyTo() const
{
    std::unique_ptr<TFormulaRecord> r(static_cast<TFormulaRecord *>(TCellRecord::DoCopyTo()));
    // Separate copies are needed because each formula deletes its attached records in its
    // destructor.
    r->FTableRecord = CopyOf(FTableRecord);
    r->FArrayRecord = CopyOf(FArrayRecord);
    r->ResetValue();
    return r.release();
}

void TFormulaRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                              const TSheetInfo &SheetInfo)
{
    TCellRecord::ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount, SheetInfo);
    try {
        // Tokens are adjusted whichever sheet the insert is on, as a formula may refer to other
        // sheets.
        ArrangeInsertTokens(Data, 22, TokenEnd(), aRowPos, aRowCount, 0, aColPos, aColCount, 0, SheetInfo, true);
    } catch (const ETokenException &e) {
        FormulaError(e.Token);
    }
    // The attached records describe cells on the formula's own sheet, so an insert elsewhere must
    // not move them.
    if (SheetInfo.FormulaSheet == SheetInfo.InsSheet) {
        if (FTableRecord)
            FTableRecord->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
        if (FArrayRecord)
            FArrayRecord->ArrangeInsertRowsAndCols(aRowPos, aRowCount, aColPos, aColCount);
    }
}

void TFormulaRecord::ArrangeCopyRowsAndCols(int32_t RowOffset, int32_t ColOffset)
{
    try {
        // Nothing is inserted: positions and counts are 0 and just the copy offsets act on the
        // references.
        ArrangeInsertTokens(Data, 22, TokenEnd(), 0, 0, RowOffset, 0, 0, ColOffset, TSheetInfo(), true);
    } catch (const ETokenException &e) {
        FormulaError(e.Token);
    }
    if (FTableRecord)
        FTableRecord->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    if (FArrayRecord)
        FArrayRecord->ArrangeCopyRowsAndCols(RowOffset, ColOffset);
    // The cell itself moves last, so an error raised above still names the place it was copied
    // from.
    TCellRecord::ArrangeCopyRowsAndCols(RowOffset, ColOffset);
}

void TFormulaRecord::FormulaError(int32_t Token) const
{
    // Rows and columns are stored from 0 and shown from 1.
    throw Exception(Format(QString::fromLatin1(SFormulaNotSupported), {Row() + 1, Column() + 1, Token}));
}

// ---------------------------------------------------------------------------------------------
// TNameRecord

TNameRecord::TNameRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // Byte 14 is the option byte of the name; NameSize() needs it, so it must exist before
    // TokenStart() is called.
    CheckSize(15);
    if (TokenStart() + TokenLength() > DataSize)
        Invalid();
}

TNameRecord *TNameRecord::CreateFromData(const TXlsNamedRange &Range, const TGetSheetName &SheetName,
                                         IFormulaCellList *CellList)
{
    const TExcelString name(1, Range.Name, false);
    // The character count is stored at byte 3 rather than before the text, so its byte is left out
    // here. Three one-byte characters take 4 bytes, option byte included.
    const int32_t nameSize = int32_t(name.TotalSize()) - 1;
    ByteArray tokens;
    const QString formula = Trim(Range.RangeFormula);
    if (!formula.isEmpty()) {
        const QString sheet = SheetName ? SheetName(std::max(Range.NameSheetIndex, 0)) : QString();
        std::unique_ptr<TParseString> p = TParseString::CreateExt(formula, CellList, true, sheet, fmRef);
        p->Parse();
        // The parser's size includes a 2-byte length, which this record keeps at offset 4 instead.
        tokens.resize(size_t(p->TotalSize() - 2));
        p->CopyToPtrNoLen(tokens.data(), 0);
    }
    const int32_t size = 14 + nameSize + int32_t(tokens.size());
    // The buffer is zeroed, so a global name keeps 0 in the sheet word at offset 8 and
    // RangeSheet() gives -1.
    auto *d = new uint8_t[size_t(size)]();
    SetWord(d, 0, Range.OptionFlags);
    d[3] = uint8_t(name.StrLen);
    SetWord(d, 4, int32_t(tokens.size()));
    if (Range.NameSheetIndex >= 0) {
        SetWord(d, 6, Range.NameSheetIndex + 1);
        SetWord(d, 8, Range.NameSheetIndex + 1);
    }
    name.CopyToPtr(d, 14, false);
    if (!tokens.empty())
        std::memcpy(d + 14 + nameSize, tokens.data(), tokens.size());
    return new TNameRecord(xlr_NAME, d, size);
}

QString TNameRecord::Name() const
{
    const int32_t n = Data[3];
    // Bit 0 of the option byte means two bytes per character; the text starts at 15 either way.
    if (!(Data[14] & 1))
        return QString::fromLatin1(reinterpret_cast<const char *>(Data + 15), n);
    QString s(n, QChar());
    for (int32_t i = 0; i < n; ++i)
        s[i] = QChar(char16_t(GetWord(Data, 15 + 2 * i)));
    return s;
}

uint8_t TNameRecord::First3DToken() const
{
    const int32_t len = TokenLength();
    if (len == 0)
        return 0;
    const uint8_t base = BaseToken(Data[TokenStart()]);
    // A reference takes 7 bytes (id, sheet word, row, column) and an area 11 (two rows, two
    // columns). A shorter token run counts as no 3-D token, which keeps Corner and SetCorner
    // inside the tokens.
    if ((base == 0x3A && len >= 7) || (base == 0x3B && len >= 11))
        return base;
    return 0;
}

int32_t TNameRecord::Corner(int32_t RefOffset, int32_t AreaOffset) const
{
    const uint8_t base = First3DToken();
    if (!base)
        return -1;
    // Rows are words at odd offsets from 3 on; columns are the low bytes of the column words.
    const bool isCol = base == 0x3B ? AreaOffset >= 7 : RefOffset >= 5;
    const int32_t at = TokenStart() + (base == 0x3B ? AreaOffset : RefOffset);
    // The high byte of a column word carries the relative flags, so a word of 0xC002 gives column
    // 2.
    return isCol ? Data[at] : GetWord(Data, at);
}

void TNameRecord::SetCorner(int32_t AreaOffset, int32_t Value)
{
    if (TokenLength() == 0)
        return;
    // Stays valid after the buffer is replaced, since the name ahead of the tokens does not
    // change.
    int32_t ts = TokenStart();
    if (First3DToken() == 0x3A) {
        // The reference becomes an area whose both corners are that cell.
        const int32_t newSize = DataSize + 4;
        if (newSize > 0xFFFF)
            Invalid();
        auto *d = new uint8_t[size_t(newSize)];
        // Copies all up to the end of the first row. Row and column are then each written twice,
        // giving row, row, column, column at offsets 3, 5, 7 and 9, and the tokens behind the
        // reference move from 7 to 11.
        std::memcpy(d, Data, size_t(ts + 5));
        std::memcpy(d + ts + 5, Data + ts + 3, 2);
        std::memcpy(d + ts + 7, Data + ts + 5, 2);
        std::memcpy(d + ts + 9, Data + ts + 5, 2);
        std::memcpy(d + ts + 11, Data + ts + 7, size_t(DataSize - ts - 7));
        // Adding one turns a reference id into the area id of the same class, such as 0x5A into
        // 0x5B.
        d[ts] = uint8_t(d[ts] + 1);
        // TokenLength() still reads the old buffer here, so this has to precede ReplaceData.
        SetWord(d, 4, TokenLength() + 4);
        ReplaceData(d, newSize);
    }
    // Asked again because a reference has become an area by now. Other first tokens are left
    // unchanged.
    if (First3DToken() == 0x3B)
        SetWord(Data, ts + AreaOffset, Value);
}

int32_t TNameRecord::RefersToSheet(const TGetSheet &GetSheet) const
{
    if (!First3DToken() || !GetSheet)
        return -1;
    return GetSheet(GetWord(Data, TokenStart() + 1));
}

void TNameRecord::ArrangeInsertRowsAndCols(int32_t aRowPos, int32_t aRowCount, int32_t aColPos, int32_t aColCount,
                                           const TSheetInfo &SheetInfo)
{
    try {
        ArrangeInsertTokens(Data, TokenStart(), TokenStart() + TokenLength(), aRowPos, aRowCount, 0, aColPos,
                            aColCount, 0, SheetInfo, true);
    } catch (const ETokenException &e) {
        NameError(e.Token);
    }
}

void TNameRecord::ArrangeInsertSheets(int32_t FirstSheet, int32_t SheetCount)
{
    const int32_t sheet = RangeSheet();
    // A global name gives -1 and stays. The stored word is one-based: a name on sheet 2 holds 3,
    // and two sheets inserted before sheet 1 make it 5, which is sheet 4.
    if (sheet >= 0 && sheet >= FirstSheet)
        IncWord(Data, 8, SheetCount, MaxNameSheet);
}

void TNameRecord::CheckInsertSheets(int32_t FirstSheet, int32_t SheetCount) const
{
    const int32_t sheet = RangeSheet();
    // IncWord runs on a copy of the sheet word, so it meets the same limit as in
    // ArrangeInsertSheets while the record stays as it is.
    uint8_t Word[2] = {Data[8], Data[9]};
    if (sheet >= 0 && sheet >= FirstSheet)
        IncWord(Word, 0, SheetCount, MaxNameSheet);
}

TNameRecord *TNameRecord::ArrangeCopySheet(const TSheetInfo &SheetInfo)
{
    try {
        ArrangeSheetTokens(Data, TokenStart(), TokenStart() + TokenLength(), SheetInfo);
    } catch (const ETokenException &e) {
        NameError(e.Token);
    }
    // Written whatever was there before, so the copy of a global name becomes local to the new
    // sheet.
    SetWord(Data, 8, SheetInfo.InsSheet + 1);
    return this;
}

void TNameRecord::NameError(int32_t Token) const
{
    throw Exception(Format(QString::fromLatin1(SNameNotSupported), {Name(), Token}));
}

// ---------------------------------------------------------------------------------------------
// TShrFmlaRecordList

void TShrFmlaRecordList::Sort()
{
    TList::Sort([](void *a, void *b) {
        // Keys are widened to 64 bits so that a null entry, as -1, sorts before key 0 and large
        // unsigned keys keep their order.
        const int64_t ka = a ? static_cast<TShrFmlaRecord *>(static_cast<TObject *>(a))->Key : -1;
        const int64_t kb = b ? static_cast<TShrFmlaRecord *>(static_cast<TObject *>(b))->Key : -1;
        return ka < kb ? -1 : ka > kb ? 1 : 0;
    });
    Sorted = true;
}

bool TShrFmlaRecordList::Find(uint32_t aItem, int32_t &Index)
{
    // Add clears Sorted, so the list is sorted again at the first search after an addition. Key is
    // a plain field: changing one after a sort does not clear the flag, so keys must be settled
    // before searching.
    if (!Sorted)
        Sort();
    return FindSortedKey(Count(), aItem, [this](int32_t i) -> int64_t {
        const TShrFmlaRecord *r = Items(i);
        // Null entries must get the same -1 as in Sort, or the search would meet keys out of
        // order.
        return r ? int64_t(r->Key) : -1;
    }, Index);
}

// ---------------------------------------------------------------------------------------------
// TNameRecordList

void TNameRecordList::ArrangeInsertRowsAndCols(int32_t InsRow, int32_t aRowCount, int32_t InsCol, int32_t aColCount,
                                               const TSheetInfo &SheetInfo)
{
    for (int i = 0; i < Count(); ++i)
        if (TNameRecord *r = Items(i))
            r->ArrangeInsertRowsAndCols(InsRow, aRowCount, InsCol, aColCount, SheetInfo);
}

void TNameRecordList::DeleteSheets(int32_t SheetIndex, int32_t SheetCount)
{
    // Runs backwards so that Delete(i) does not shift entries still to be visited. Deleting 2
    // sheets from sheet 1 removes the names of sheets 1 and 2 and moves those of sheet 4 to sheet
    // 2.
    for (int i = Count() - 1; i >= 0; --i) {
        TNameRecord *r = Items(i);
        if (!r)
            continue;
        const int32_t sheet = r->RangeSheet();
        if (sheet >= SheetIndex && sheet < SheetIndex + SheetCount)
            Delete(i);
        else
            r->ArrangeInsertSheets(SheetIndex, -SheetCount);
    }
}

void TNameRecordList::CheckInsertSheets(int32_t BeforeSheet, int32_t SheetCount) const
{
    // InsertSheets changes names one by one, so an error halfway would leave the earlier ones
    // moved; checking beforehand avoids that.
    for (int i = 0; i < Count(); ++i)
        if (const TNameRecord *r = Items(i))
            r->CheckInsertSheets(BeforeSheet, SheetCount);
}

void TNameRecordList::CheckDeleteSheets(int32_t SheetIndex, int32_t SheetCount) const
{
    for (int i = 0; i < Count(); ++i)
        if (const TNameRecord *r = Items(i)) {
            const int32_t sheet = r->RangeSheet();
            // Names of the deleted sheets are skipped because DeleteSheets removes them without
            // moving them.
            if (sheet < SheetIndex || sheet >= SheetIndex + SheetCount)
                r->CheckInsertSheets(SheetIndex, -SheetCount);
        }
}

void TNameRecordList::InsertSheets(int32_t CopyFrom, int32_t BeforeSheet, int32_t SheetCount,
                                   const TSheetInfo &SheetInfo)
{
    // The count is taken once: copies are appended to this list and must be neither copied again
    // nor moved.
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TNameRecord *r = Items(i);
        if (!r)
            continue;
        const int32_t sheet = r->RangeSheet();
        // Names local to the copied sheet are copied, and also global ones whose first token
        // refers to SheetInfo.FormulaSheet.
        if (CopyFrom >= 0
            && (sheet == CopyFrom || (sheet == -1 && r->RefersToSheet(SheetInfo.GetSheet) == SheetInfo.FormulaSheet))) {
            TSheetInfo info = SheetInfo;
            for (int32_t k = 0; k < SheetCount; ++k) {
                std::unique_ptr<TNameRecord> copy(CopyOf(r));
                // Copying sheet 0 twice before sheet 1 gives its names copies on sheets 1 and 2,
                // while a name local to the old sheet 1 moves to 3.
                info.InsSheet = BeforeSheet + k;
                copy->ArrangeCopySheet(info);
                Add(copy.get());
                // Released after Add has returned, so a copy is still freed if adding it throws.
                copy.release();
            }
        }
        r->ArrangeInsertSheets(BeforeSheet, SheetCount);
    }
}
