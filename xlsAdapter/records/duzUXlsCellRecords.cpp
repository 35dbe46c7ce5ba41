/*
 * Works on cell records straight in their raw bytes: the row at byte 0, the column at byte 2 and
 * the cell's own entry from byte 4. Value and SetValue convert between those bytes and a Variant,
 * and an RK number passes through TryRKEncode and RKToDouble, which must stay exact opposites. On
 * load a MUL record hands out its cells left to right, with CurrentCol as the shared position. On
 * save a run goes out as SaveFirstMul, SaveMidMul for the cells between, then SaveLastMul, and the
 * file is only well formed in that order.
 */
#include "xlsAdapter/records/duzUXlsCellRecords.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

const char *const SInvalidCellValue = "Invalid cell value: \"%s\"";
const char *const SInvalidErrorCode = "Invalid cell error code: \"%s\"";

struct TErrorCode
{
    uint8_t Code;
    const char *Text;
};
// The order matters in one place: TBoolErrRecord::Value falls back to the first entry for a code
// not listed.
const TErrorCode ErrorCodes[] = {{0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
                                 {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};

[[noreturn]] void InvalidCellValue(const QString &Text)
{
    throw Exception(Format(QString::fromLatin1(SInvalidCellValue), {Text}));
}

// Bit 1 picks a 30-bit signed integer over the top 30 bits of a double, and bit 0 divides the
// result by 100. So 4939 has both bits set: 4939 >> 2 is 1234, which reads as 12.34.
double RKToDouble(uint32_t w)
{
    double d;
    // The shift works on the signed value so that the sign survives: 0xFFFFFFFE gives -1.
    if (w & 2)
        d = double(int32_t(w) >> 2);
    else
        d = std::bit_cast<double>(uint64_t(w & ~3u) << 32);
    return w & 1 ? d / 100 : d;
}

// Neighbouring cells of one kind join into one MUL record, up to the saved range's last column.
// The id names the class: the record factory and the cell setters make each id with one class.
bool JoinsNext(const TCellRecord *Cell, const TCellRecord *NextRecord, int32_t MaxCol)
{
    return NextRecord && NextRecord->Id == Cell->Id && NextRecord->Column() == Cell->Column() + 1
           && NextRecord->Column() <= MaxCol;
}

// The joined record's header, row and first column, then the first cell's entry.
void SaveFirstOfRun(TOle2File *Workbook, uint16_t MulId, uint16_t JoinedRecordSize, const uint8_t *Data,
                    int32_t EntrySize)
{
    // JoinedRecordSize counts the 4 header bytes, WriteHeader wants the data alone. Three blanks
    // come to 10 + 2 + 4 = 16, so 12 is written: row, first column, three entries of 2 bytes and
    // last column.
    Workbook->WriteHeader(MulId, uint16_t(JoinedRecordSize - 4));
    Workbook->WriteRawMem(Data, 4 + EntrySize);
}

// The last cell's entry, then its column as the run's last column.
void SaveLastOfRun(TOle2File *Workbook, const uint8_t *Data, int32_t EntrySize)
{
    Workbook->WriteRawMem(Data + 4, EntrySize);
    Workbook->WriteRawMem(Data + 2, 2);
}

// Cell Index of a MUL record's data as a record of its own: row, column, then its entry.
template <class T> TCellRecord *ExtractCell(uint16_t aId, int32_t EntrySize, const uint8_t *Data, int32_t Index)
{
    uint8_t bytes[TCellRecord::InlineSize];
    SetWord(bytes, 0, GetWord(Data, 0));
    // The column is counted on from the run's first: first column 3 and Index 2 give column 5, and
    // for 6-byte entries the data comes from byte 16.
    SetWord(bytes, 2, GetWord(Data, 2) + Index);
    std::memcpy(bytes + 4, Data + 4 + EntrySize * Index, size_t(EntrySize));
    return new T(aId, TCellRecord::TInline{bytes, 4 + EntrySize});
}

// Cells taken one by one until Max or the end, without a call through the class for each.
template <class FEof, class FExtract> int ExtractCells(TCellRecord **Out, int Max, FEof &&AtEnd, FExtract &&Extract)
{
    int n = 0;
    try {
        while (n < Max && !AtEnd())
            Out[n++] = Extract();
    } catch (...) {
        // The right side of the assignment is evaluated first, so n has not yet counted a cell
        // whose Extract threw, and just the finished records are deleted.
        for (int i = 0; i < n; ++i)
            delete Out[i];
        throw;
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// RK numbers

bool TryRKEncode(int32_t &RK, double Value)
{
    // The first pass tries Value itself, the second Value times 100; k then becomes bit 0 of the
    // encoding, which tells the decoder to divide.
    for (int k = 0; k <= 1; ++k) {
        const double y = (k == 0 ? 1.0 : 100.0) * Value;
        const uint64_t bits = std::bit_cast<uint64_t>(y);
        uint32_t candidates[2];
        int n = 0;
        // The double form keeps just the top 30 bits, so the lower 34 must be zero; two of those
        // give way to the flags.
        if ((bits & 0xFFFFFFFFu) == 0 && ((bits >> 32) & 3) == 0)
            candidates[n++] = uint32_t(bits >> 32) + uint32_t(k);
        // The limits are those of a signed 30-bit integer, so times 4 plus the flags still fits in
        // 32 bits. 524289 needs this form, as its double has a bit among the lower 34: it becomes
        // 524289 * 4 + 2 = 2097158.
        if (y == std::trunc(y) && y >= -536870912.0 && y <= 536870911.0)
            candidates[n++] = uint32_t(int32_t(y) * 4 + k + 2);
        // A form counts only when it reads back as the very same number.
        for (int i = 0; i < n; ++i) {
            // Bits are compared rather than values, which keeps -0.0 apart from 0.0 and turns down
            // a product with 100 that was rounded.
            if (std::bit_cast<uint64_t>(RKToDouble(candidates[i])) == std::bit_cast<uint64_t>(Value)) {
                RK = int32_t(candidates[i]);
                return true;
            }
        }
    }
    return false;
}

// Asks by encoding and drops the result, so it agrees with what TRKRecord::SetValue accepts.
bool IsRKValue(double Value)
{
    int32_t rk;
    return TryRKEncode(rk, Value);
}

// ---------------------------------------------------------------------------------------------
// Single cells

TBlankRecord *TBlankRecord::CreateFromData(uint16_t aRow, uint16_t aCol, uint16_t aXF)
{
    return TCellRecord::CreateFromData<TBlankRecord>(xlr_BLANK, 6, aRow, aCol, aXF);
}

bool TBlankRecord::CanJoinNext(TCellRecord *NextRecord, int32_t MaxCol) const
{
    return JoinsNext(this, NextRecord, MaxCol);
}

void TBlankRecord::SaveFirstMul(TOle2File *Workbook, uint16_t JoinedRecordSize)
{
    SaveFirstOfRun(Workbook, xlr_MULBLANK, JoinedRecordSize, Data, 2);
}

// No column is written for a middle cell: it follows from the cell's position in the run.
void TBlankRecord::SaveMidMul(TOle2File *Workbook) { Workbook->WriteRawMem(Data + 4, 2); }

void TBlankRecord::SaveLastMul(TOle2File *Workbook) { SaveLastOfRun(Workbook, Data, 2); }

TBoolErrRecord::TBoolErrRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TCellRecord(aId, aData, aDataSize)
{
    // Byte 6 holds the value or the error code, byte 7 tells which of the two it is.
    CheckSize(8);
}

TBoolErrRecord *TBoolErrRecord::CreateFromData(uint16_t aRow, uint16_t aCol, uint16_t aXF)
{
    return TCellRecord::CreateFromData<TBoolErrRecord>(xlr_BOOLERR, 8, aRow, aCol, aXF);
}

Variant TBoolErrRecord::Value() const
{
    if (Data[7] == 0)
        return Variant(Data[6] != 0);
    for (const TErrorCode &e : ErrorCodes)
        if (e.Code == Data[6])
            return Variant(QString::fromLatin1(e.Text));
    // A code outside the table reads as "#NULL!" instead of failing.
    return Variant(QString::fromLatin1(ErrorCodes[0].Text));
}

void TBoolErrRecord::SetValue(const Variant &V)
{
    // An error text must match the table exactly, case included. The bytes change only after a
    // match, so a refused value leaves the cell as it was.
    switch (VarType(V)) {
    case varBoolean:
        Data[6] = V.AsBoolean() ? 1 : 0;
        Data[7] = 0;
        return;
    case varOleStr:
    case varString:
    case varUString: {
        const QString s = V.AsString();
        for (const TErrorCode &e : ErrorCodes) {
            if (s == QLatin1String(e.Text)) {
                Data[6] = e.Code;
                Data[7] = 1;
                return;
            }
        }
        throw Exception(Format(QString::fromLatin1(SInvalidErrorCode), {s}));
    }
    // InvalidCellValue does not return, so this case cannot run on into the default.
    case varNull:
        InvalidCellValue(QString());
    default:
        InvalidCellValue(VarToStr(V));
    }
}

TNumberRecord::TNumberRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TCellRecord(aId, aData, aDataSize)
{
    CheckSize(14);
}

TNumberRecord *TNumberRecord::CreateFromData(uint16_t aRow, uint16_t aCol, uint16_t aXF)
{
    return TCellRecord::CreateFromData<TNumberRecord>(xlr_NUMBER, 14, aRow, aCol, aXF);
}

Variant TNumberRecord::Value() const
{
    // The double is stored low half first from byte 6, which need not be aligned, so it is put
    // together from two 32-bit reads.
    uint64_t bits = GetLongWord(Data, 6) | (uint64_t(GetLongWord(Data, 10)) << 32);
    return Variant(std::bit_cast<double>(bits));
}

void TNumberRecord::SetValue(const Variant &V)
{
    const uint64_t bits = std::bit_cast<uint64_t>(V.AsDouble());
    SetLongWord(Data, 6, uint32_t(bits));
    SetLongWord(Data, 10, uint32_t(bits >> 32));
}

TRKRecord::TRKRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TCellRecord(aId, aData, aDataSize)
{
    CheckSize(10);
}

TRKRecord *TRKRecord::CreateFromData(uint16_t aRow, uint16_t aCol, uint16_t aXF)
{
    return TCellRecord::CreateFromData<TRKRecord>(xlr_RK, 10, aRow, aCol, aXF);
}

Variant TRKRecord::Value() const { return Variant(RKToDouble(GetLongWord(Data, 6))); }

void TRKRecord::SetValue(const Variant &V)
{
    const double d = V.AsDouble();
    int32_t rk = 0;
    // Encoding comes before writing, so a number without an exact form leaves the old one in
    // place.
    if (!TryRKEncode(rk, d))
        InvalidCellValue(FloatToStr(d));
    SetRK(rk);
}

void TRKRecord::SetRK(int32_t RK) { SetLongWord(Data, 6, uint32_t(RK)); }

bool TRKRecord::CanJoinNext(TCellRecord *NextRecord, int32_t MaxCol) const
{
    return JoinsNext(this, NextRecord, MaxCol);
}

void TRKRecord::SaveFirstMul(TOle2File *Workbook, uint16_t JoinedRecordSize)
{
    // An entry is 6 bytes here: the 2 that a blank cell has too, then the 4 of the RK number.
    SaveFirstOfRun(Workbook, xlr_MULRK, JoinedRecordSize, Data, 6);
}

void TRKRecord::SaveMidMul(TOle2File *Workbook) { Workbook->WriteRawMem(Data + 4, 6); }

void TRKRecord::SaveLastMul(TOle2File *Workbook) { SaveLastOfRun(Workbook, Data, 6); }

// ---------------------------------------------------------------------------------------------
// Runs of cells

TMultipleValueRecord::TMultipleValueRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize)
    : TBaseRecord(aId, aData, aDataSize)
{
    // The row and the first and last columns take 6 bytes, even in a run that holds no cell.
    CheckSize(6);
}

void TMultipleValueRecord::CheckNextColumn() const
{
    // A run that passes the sheet's last column is refused as the run it is.
    if (GetWord(Data, 2) + CurrentCol > 255)
        Invalid();
}

TCellRecord *TMulBlankRecord::ExtractOneRecord()
{
    // Eof has to be asked first, as it alone keeps the entry's bytes within the data.
    if (Eof())
        ErrorReadingRecord();
    CheckNextColumn();
    return ExtractCell<TBlankRecord>(xlr_BLANK, 2, Data, CurrentCol++);
}

int TMulBlankRecord::ExtractRecords(TCellRecord **Out, int Max)
{
    // The qualified names bind these calls to this class, so an override in a subclass would not
    // be used here.
    return ExtractCells(Out, Max, [this] { return TMulBlankRecord::Eof(); },
                        [this] { return TMulBlankRecord::ExtractOneRecord(); });
}

TCellRecord *TMulRKRecord::ExtractOneRecord()
{
    if (Eof())
        ErrorReadingRecord();
    // Checked before CurrentCol moves on, so a refused cell is not counted as taken.
    CheckNextColumn();
    return ExtractCell<TRKRecord>(xlr_RK, 6, Data, CurrentCol++);
}

int TMulRKRecord::ExtractRecords(TCellRecord **Out, int Max)
{
    return ExtractCells(Out, Max, [this] { return TMulRKRecord::Eof(); },
                        [this] { return TMulRKRecord::ExtractOneRecord(); });
}
