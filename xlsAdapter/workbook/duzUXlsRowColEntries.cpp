/*
 * Stores a sheet's records by row and column and carries out reading, writing, inserting, copying,
 * deleting and saving on them. A TBaseRowColList has one slot per row, which stays empty until the
 * row gets a list; TCellList adds values, formats and formulas, and TCells pairs it with the ROW
 * records. The two lists must agree: a row with cells needs its ROW record, whose column span has
 * to cover them. A new cell is built completely, then ReplaceCell swaps it in and adjusts both
 * lists. After loading, CheckLoadedCells and FixRows settle order and missing rows; saving and
 * measuring share one walk.
 */
#include "xlsAdapter/workbook/duzUXlsRowColEntries.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/duzXlsMessages.h"
#include "xlsAdapter/compound/duzUOle2Impl.h"
#include "xlsAdapter/records/duzUXlsBaseRecordLists.h"
#include "xlsAdapter/records/duzUXlsCellRecords.h"
#include "xlsAdapter/records/duzUXlsColInfo.h"
#include "xlsAdapter/formulas/duzUXlsFormula.h"
#include "xlsAdapter/records/duzUXlsSST.h"
#include "xlsAdapter/workbook/duzUXlsWorkbookGlobals.h"
#include "xlsAdapter/formulas/duzUXlsTokenArray.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace {

const char *const SInvalidRow = "Invalid Row (%d)";
const char *const SInvalidColumn = "Invalid Column (%d)";
const char *const SFormulaNotSupported = "Formula at Row %d, column %d is not supported. Token Id: 0x%2x";
const char *const SShrFmlaNotFound = "Can't find Shared Formula";

constexpr uint16_t xlr_DIMENSIONS = 0x0200;
// Rows are written in blocks: the ROW records of up to 32 rows, then the cells of those rows.
constexpr int32_t RowsPerBlock = 32;

// A cell's id names its class: the record factory and the cell setters make each cell id with one
// class, so the id stands for a cast.
bool IsFormula(const TBaseRowColRecord *r) { return r->Id == xlr_FORMULA; }

TFormulaRecord *FormulaOf(TCellRecord *r) { return r && IsFormula(r) ? static_cast<TFormulaRecord *>(r) : nullptr; }

// Called once a pair has failed the test. The row is looked at first, so when both are out of
// range the message names the row.
[[noreturn]] void InvalidRowCol(int32_t Row, int32_t Col)
{
    if (Row < 0 || Row > 65535)
        throw Exception(Format(QString::fromLatin1(SInvalidRow), {Row}));
    throw Exception(Format(QString::fromLatin1(SInvalidColumn), {Col}));
}

// Asked for every cell read or written: the test alone is inline.
inline void CheckRowCol(int32_t Row, int32_t Col)
{
    // The casts turn negative numbers into very large ones, so one comparison covers both ends: -1
    // becomes 4294967295 and fails.
    if (uint32_t(Row) > 65535 || uint32_t(Col) > 255)
        InvalidRowCol(Row, Col);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBaseRowColList

TBaseRowColRecordList *TBaseRowColList::MakeRow(int Index) const
{
    // The row was there, empty, all along: giving it its list changes nothing a caller sees.
    auto *self = const_cast<TBaseRowColList *>(this);
    // NewRowList is the derived class's choice, so a slot gets the kind of row list that its class
    // casts to.
    TBaseRowColRecordList *row = NewRowList();
    self->Storage().set(size_t(Index), row);
    return row;
}

// Takes the record over at once: if growing the list or making the row fails, it is freed here.
// The caller must not touch it after a failure.
void TBaseRowColList::AddRecord(TBaseRowColRecord *aRecord, int32_t aRow)
{
    std::unique_ptr<TBaseRowColRecord> owned(aRecord);
    if (Count() <= aRow)
        SetCount(aRow + 1);
    Items(aRow)->Add(owned.release());
}

// The rows go first and the rest shifts up afterwards, so no work is done on records about to
// vanish. The end is held to the list: deleting 5 rows from row 8 of a list of 10 removes 2. The
// shift runs even when no slot was deleted, because remaining records may refer to the rows.
void TBaseRowColList::DeleteRows(uint16_t aRow, uint16_t aCount, const TSheetInfo &SheetInfo)
{
    const int end = std::min<int>(aRow + aCount, Count());
    if (end > aRow)
        DeleteRange(aRow, end - aRow);
    ArrangeInsertRowsAndCols(aRow, -aCount, 0, 0, SheetInfo);
}

void TBaseRowColList::DeleteCols(uint16_t aCol, uint16_t aCount, const TSheetInfo &SheetInfo)
{
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1)) {
        // The row is walked from its end, so that a deletion does not move cells still to be
        // looked at. Columns aCol to aCol + aCount - 1 go, and what is right of them then moves
        // left.
        TBaseRowColRecordList *row = RowOrNull(i);
        for (int j = row->Count() - 1; j >= 0; --j)
            if (const TBaseRowColRecord *r = row->Items(j); r && r->Column() >= aCol && r->Column() < aCol + aCount)
                row->Delete(j);
    }
    ArrangeInsertRowsAndCols(0, 0, aCol, -aCount, SheetInfo);
}

// Gives the caller a new list to own, empty rather than null when the source row is missing or
// outside the list. The copies still carry the source's row number; the caller moves them with
// ArrangeCopyRowsAndCols.
TBaseRowColRecordList *TBaseRowColList::CopyOfRow(int32_t Source, bool OnlyFormulas) const
{
    std::unique_ptr<TBaseRowColRecordList> copy(NewRowList());
    const TBaseRowColRecordList *src = Source < 0 || Source >= Count() ? nullptr : RowOrNull(Source);
    if (!src)
        return copy.release();
    for (int i = 0; i < src->Count(); ++i) {
        const TBaseRowColRecord *r = src->Items(i);
        if (r && (!OnlyFormulas || IsFormula(r))) {
            std::unique_ptr<TBaseRowColRecord> c(CopyOf(r));
            // The copy is let go only after the list has taken it, so a failing Add does not leak
            // it.
            copy->Add(c.get());
            c.release();
        }
    }
    // Copied in the source's order.
    copy->Sorted = src->Sorted;
    return copy.release();
}

// Inserts n * aCount rows and fills them with aCount copies of the block. Rows 2 to 3 copied twice
// to row 5 fill rows 5 to 8. The records shift first, so the copies are taken from records that
// already have their final numbers, and the slots are opened after that.
void TBaseRowColList::InsertAndCopyRows(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                        const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    const int32_t n = LastRow - FirstRow + 1;
    ArrangeInsertRowsAndCols(DestRow, n * aCount, 0, 0, SheetInfo);
    // When the room can be made in one go, the result is how far the source slots moved, and the
    // copies are placed into slots that are already there. A negative result leads to the loop
    // below, which inserts row by row.
    if (const int32_t moved = MakeRoomForRowCopies(*this, FirstRow, LastRow, DestRow, aCount); moved >= 0) {
        int32_t dest = DestRow;
        for (int32_t k = 0; k < aCount; ++k)
            for (int32_t r = FirstRow; r <= LastRow; ++r, ++dest) {
                std::unique_ptr<TBaseRowColRecordList> copy(CopyOfRow(r + moved, OnlyFormulas));
                // The distance is taken from the copy's own row number, which the shift above may
                // have changed. An empty copy has no first record to ask.
                if (copy->Count() > 0)
                    copy->ArrangeCopyRowsAndCols(dest - copy->Items(0)->Row(), 0);
                SetItems(dest, copy.release());
            }
        return;
    }
    // For a source at or below the target, each inserted row pushes the source down by one. Rows 5
    // and 6 copied to row 2 are read at 5 and then, with one row inserted, at 7.
    int32_t dest = DestRow, inserted = 0;
    for (int32_t k = 0; k < aCount; ++k) {
        for (int32_t r = FirstRow; r <= LastRow; ++r) {
            // The source rows have moved down by what was inserted above them.
            std::unique_ptr<TBaseRowColRecordList> copy(CopyOfRow(FirstRow >= DestRow ? r + inserted : r, OnlyFormulas));
            if (copy->Count() > 0)
                copy->ArrangeCopyRowsAndCols(dest - copy->Items(0)->Row(), 0);
            // An insertion can go no further than the end of the list, so a shorter list is first
            // filled up with empty slots.
            if (Count() < dest)
                SetCount(dest);
            TBaseList::Insert(dest, copy.get());
            copy.release();
            ++dest;
            ++inserted;
        }
    }
}

// Opens n * aCount columns, then goes column by column through the rows that have a list. Unlike
// rows, columns have no slots of their own; a copy is placed into its row by column order.
void TBaseRowColList::InsertAndCopyCols(int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aCount,
                                        const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    const int32_t n = LastCol - FirstCol + 1;
    ArrangeInsertRowsAndCols(0, 0, DestCol, n * aCount, SheetInfo);
    // Sources at or right of the target have moved with the insertion. Columns 4 to 5 copied once
    // to column 2 are read at 6 and 7 and written at 2 and 3.
    const int32_t shift = FirstCol >= DestCol ? n * aCount : 0;
    int32_t dest = DestCol;
    for (int32_t k = 0; k < aCount; ++k) {
        for (int32_t c = FirstCol; c <= LastCol; ++c, ++dest) {
            for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1)) {
                TBaseRowColRecordList *row = RowOrNull(i);
                int32_t index;
                if (!row || !row->Find(c + shift, index) || (OnlyFormulas && !IsFormula(row->Items(index))))
                    continue;
                // A copy may not leave the sheet.
                uint16_t target = uint16_t(DestCol);
                IncWordChecked(target, dest - DestCol, 255);
                std::unique_ptr<TBaseRowColRecord> copy(CopyOf(row->Items(index)));
                copy->ArrangeCopyRowsAndCols(0, target - copy->Column());
                // The result is ignored on purpose: the shift has emptied the target column, and
                // Find still sets index to the place where the new record keeps the row in order.
                row->Find(target, index);
                row->Insert(index, copy.get());
                copy.release();
            }
        }
    }
}

// Has the records adjust their own positions and references; negative counts stand for deletion.
// The row slots do not move here, so callers that insert or delete rows must move them as well.
void TBaseRowColList::ArrangeInsertRowsAndCols(int32_t InsRowPos, int32_t InsRowCount, int32_t InsColPos,
                                               int32_t InsColCount, const TSheetInfo &SheetInfo)
{
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        RowOrNull(i)->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
}

// The target is emptied before the source is read, so a list must not be copied from itself. Rows
// without a list stay without one.
void TBaseRowColList::CopyFrom(const TBaseRowColList *aList)
{
    Clear();
    if (!aList)
        return;
    SetCount(aList->Count());
    for (int i = aList->NextAssigned(0); i < aList->Count(); i = aList->NextAssigned(i + 1))
        Storage().set(size_t(i), aList->CopyOfRow(i, false));
}

void TBaseRowColList::SaveToStream(TOle2File *DataStream)
{
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        RowOrNull(i)->SaveToStream(DataStream);
}

void TBaseRowColList::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    // The search is limited to the row after the range, so a long empty stretch below it costs
    // nothing. The test against Count is still needed for a range that reaches past the list.
    for (int i = NextAssigned(CellRange.Top, CellRange.Bottom + 1); i <= CellRange.Bottom && i < Count();
         i = NextAssigned(i + 1, CellRange.Bottom + 1))
        RowOrNull(i)->SaveRangeToStream(DataStream, CellRange);
}

int64_t TBaseRowColList::TotalSize()
{
    int64_t n = 0;
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        n += RowOrNull(i)->GetTotalSize();
    return n;
}

// Walks the same rows as SaveRangeToStream and has to be changed with it, or the size and the
// written bytes part ways.
int64_t TBaseRowColList::TotalRangeSize(const TXlsCellRange &CellRange)
{
    int64_t n = 0;
    for (int i = NextAssigned(CellRange.Top, CellRange.Bottom + 1); i <= CellRange.Bottom && i < Count();
         i = NextAssigned(i + 1, CellRange.Bottom + 1))
        n += RowOrNull(i)->TotalRangeSize(CellRange, false);
    return n;
}

// ---------------------------------------------------------------------------------------------
// TCellList

TCellList::TCellList(TWorkbookGlobals *aGlobals, TRowRecordList *aRowRecordList, TColInfoList *aColInfoList)
    : FGlobals(aGlobals), FRowRecordList(aRowRecordList), FColInfoList(aColInfoList)
{
}

// The format an empty cell shows: a formatted row wins over its column, and 15 applies when
// neither has one. SetValueX2 compares with it to decide whether a blank cell is worth storing.
int32_t TCellList::DefaultXF(int32_t Row, int32_t Col)
{
    if (FRowRecordList->HasRow(Row) && FRowRecordList->Items(Row)->IsFormatted())
        return FRowRecordList->Items(Row)->XF();
    int32_t index;
    if (FColInfoList && FColInfoList->Find(Col, index))
        return FColInfoList->Items(index)->XF;
    return 15;
}

// Raises an error outside rows 0 to 65535 and columns 0 to 255, and gives null for an empty place.
// It does not create a row list, so reading leaves the sheet as it was.
TCellRecord *TCellList::CellAt(int32_t Row, int32_t Col)
{
    CheckRowCol(Row, Col);
    int32_t index;
    TCellRecordList *cells = Row < Count() ? RowOrNull(Row) : nullptr;
    return cells && cells->Find(Col, index) ? cells->Items(index) : nullptr;
}

void TCellList::GetValueX2(int32_t Row, int32_t Col, TXlsCellValue &V, TRTFRunList *RTFRuns)
{
    const TCellRecord *cell = CellAt(Row, Col);
    // Both results are reset before the cell is looked at, so an empty cell does not hand back the
    // runs or value of an earlier call.
    if (RTFRuns)
        RTFRuns->clear();
    V = TXlsCellValue();
    if (!cell)
        return;
    V.XF = cell->XF();
    V.IsFormula = IsFormula(cell);
    // Only texts with runs need the rich string; every other cell is its value.
    if (cell->Id != xlr_LABELSST && cell->Id != xlr_RSTRING) {
        V.Value = cell->Value();
        return;
    }
    const TRichString text = cell->Id == xlr_LABELSST ? static_cast<const TLabelSSTRecord *>(cell)->AsRichString()
                                                      : static_cast<const TRStringRecord *>(cell)->AsRichString();
    V.Value = text.Value;
    if (RTFRuns)
        *RTFRuns = text.RTFRuns;
}

TXlsCellValue TCellList::GetValue(int32_t Row, int32_t Col)
{
    TXlsCellValue v;
    GetValueX2(Row, Col, v, nullptr);
    return v;
}

// The value alone, for callers that need neither format nor runs. Texts go through the rich string
// here too, so the result matches that of GetValueX2.
Variant TCellList::ValueAt(int32_t Row, int32_t Col)
{
    const TCellRecord *cell = CellAt(Row, Col);
    if (!cell)
        return Variant();
    if (cell->Id == xlr_LABELSST)
        return Variant(static_cast<const TLabelSSTRecord *>(cell)->AsRichString().Value);
    if (cell->Id == xlr_RSTRING)
        return Variant(static_cast<const TRStringRecord *>(cell)->AsRichString().Value);
    return cell->Value();
}

// An empty place gives the XF of a fresh TXlsCellValue, not the row's or column's format that
// DefaultXF would find.
int32_t TCellList::GetXF(int32_t Row, int32_t Col)
{
    const TCellRecord *cell = CellAt(Row, Col);
    return cell ? cell->XF() : TXlsCellValue().XF;
}

// Picks the record class by the type of the value, builds the record and hands it to ReplaceCell.
// An empty value or empty text leaves either a blank cell that holds the format or no cell at all.
// Without a given XF an existing cell keeps its format.
void TCellList::SetValueX2(int32_t Row, int32_t Col, const TXlsCellValue &Value, const TRTFRunList *RTFRuns,
                           bool Options1904)
{
    CheckRowCol(Row, Col);
    // ReplaceCell expects the ROW record to exist. If the row ends up unused at the end of the
    // sheet, ReplaceCell takes it away again.
    FRowRecordList->AddRow(uint16_t(Row));
    // When the row exists, Find also sets the place for a new cell; 0 fits a row that does not
    // exist yet.
    int32_t index = 0;
    const bool had = Row < Count() && Items(Row)->Find(Col, index);
    // The row's or column's format is looked up only where it counts: a cell of a given format
    // that is not blank does without it.
    const int32_t xf = Value.XF >= 0 ? Value.XF : had ? Items(Row)->Items(index)->XF() : DefaultXF(Row, Col);

    // The new record is complete before the old one goes, so a refused value changes nothing.
    std::unique_ptr<TCellRecord> record;
    const Variant &v = Value.Value;
    // A blank is stored only to keep a format that the place would not have anyway. Otherwise
    // record stays null, and ReplaceCell removes the cell that was there.
    const auto blank = [&] {
        if (xf != DefaultXF(Row, Col))
            record.reset(TBlankRecord::CreateFromData(uint16_t(Row), uint16_t(Col), uint16_t(xf)));
    };
    switch (VarType(v)) {
    case varEmpty:
    case varNull:
        blank();
        break;
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: {
        double d = v.AsDouble();
        // The 1904 date system starts 1462 days later, so the day number 40000 is stored as 38538.
        // Plain numbers are not dates and stay as they are.
        if (Options1904 && VarType(v) == varDate)
            d -= 1462;
        // Encoded once: the encoding decides the record and is its value.
        if (int32_t rk; TryRKEncode(rk, d)) {
            auto *r = TRKRecord::CreateFromData(uint16_t(Row), uint16_t(Col), uint16_t(xf));
            record.reset(r);
            r->SetRK(rk);
        } else {
            // Numbers that have no RK encoding take a NUMBER record with the full double.
            record.reset(TNumberRecord::CreateFromData(uint16_t(Row), uint16_t(Col), uint16_t(xf)));
            record->SetValue(Variant(d));
        }
        break;
    }
    case varOleStr:
    case varString:
    case varUString: {
        const QString s = v.AsString();
        if (s.isEmpty()) {
            blank();
            break;
        }
        auto *label = TLabelSSTRecord::CreateFromData(uint16_t(Row), uint16_t(Col), uint16_t(xf), &FGlobals->SST());
        // The holder gets the label before its text is set, so a failure while the text is stored
        // frees the record.
        record.reset(label);
        if (RTFRuns && !RTFRuns->empty())
            label->SetAsRichString(TRichString{s, *RTFRuns});
        else
            label->SetAsString(s);
        break;
    }
    case varBoolean:
        record.reset(TBoolErrRecord::CreateFromData(uint16_t(Row), uint16_t(Col), uint16_t(xf)));
        record->SetValue(v);
        break;
    default:
        break;
    }
    ReplaceCell(Row, Col, had, index, record.release());
}

// Takes over NewRecord, which may be null to clear the cell. Index is the old cell's position if
// HadCell, else the place for the new one. The order is: remove the old cell, trim the rows at the
// end, then widen the row's span and insert.
void TCellList::ReplaceCell(int32_t Row, int32_t Col, bool HadCell, int32_t Index, TCellRecord *NewRecord)
{
    std::unique_ptr<TCellRecord> record(NewRecord);
    TCellRecordList *cells = Row < Count() ? Items(Row) : nullptr;
    if (HadCell) {
        // Index stays right after the deletion, since a new cell of the same column belongs in the
        // slot just freed.
        cells->DeleteCell(Index);
        if (!record) {
            TRowRecord *row = FRowRecordList->Items(Row);
            if (cells->Count() > 0) {
                // The span is narrowed only when no new cell follows. The upper end is exclusive:
                // cells left in columns 2 and 5 give 2 and 6.
                row->SetMinCol(cells->Items(0)->Column());
                row->SetMaxCol(cells->Items(cells->Count() - 1)->Column() + 1);
            } else if (row->IsModified()) {
                row->SetMinCol(0);
                row->SetMaxCol(0);
            } else {
                FRowRecordList->SetItems(Row, nullptr);
            }
        }
    }
    // Empty rows at the end go, ROW record and all, unless the ROW record carries something.
    for (int32_t i = FRowRecordList->Count() - 1; i >= 0 && (i > Row || !record); --i) {
        const bool noCells = i >= Count() || !RowOrNull(i) || RowOrNull(i)->Count() == 0;
        if (!noCells || (FRowRecordList->HasRow(i) && FRowRecordList->Items(i)->IsModified()))
            break;
        FRowRecordList->Delete(i);
        // The cell list may be shorter than the ROW list, so its slot goes only when it is the
        // last one.
        if (i == Count() - 1)
            Delete(i);
    }
    if (!record)
        return;
    // The callers have added this ROW record, and the trimming above did not reach it. The span
    // only grows here, to take in the new column.
    TRowRecord *row = FRowRecordList->Items(Row);
    if (row->MaxCol() < Col + 1)
        row->SetMaxCol(Col + 1);
    if (row->MinCol() > Col)
        row->SetMinCol(Col);
    if (!cells) {
        if (Count() <= Row)
            SetCount(Row + 1);
        cells = Items(Row);
    }
    cells->InsertCell(Index, record.get());
    record.release();
}

// An existing cell just changes its XF and keeps its value. For an empty place a Null goes through
// SetValueX2, which stores a blank only if XF differs from the format found there already.
void TCellList::SetFormat(int32_t Row, int32_t Col, int32_t XF)
{
    CheckRowCol(Row, Col);
    int32_t index;
    if (FRowRecordList->HasRow(Row) && Row < Count() && Items(Row)->Find(Col, index)) {
        Items(Row)->Items(index)->SetXF(XF);
        return;
    }
    SetValueX2(Row, Col, TXlsCellValue{Null(), XF, false}, nullptr, false);
}

QString TCellList::GetFormula(int32_t Row, int32_t Col)
{
    int32_t index;
    if (Row < 0 || Row >= Count() || !Items(Row)->Find(Col, index))
        return QString();
    const TFormulaRecord *f = FormulaOf(Items(Row)->Items(index));
    if (!f)
        return QString();
    // The tokens start at byte 22, after 20 fixed bytes and the word that holds their length.
    return DecodeFormulaTokens(f->Data, f->DataSize, 22, this);
}

void TCellList::SetFormula(int32_t Row, int32_t Col, const QString &Value)
{
    AssignFormulaX(Row, Col, Value, Variant(), false);
}

// An empty Formula clears the cell, because record stays null. Value is handed to the new record
// along with Options1904; an existing cell passes its format on.
void TCellList::AssignFormulaX(int32_t Row, int32_t Col, const QString &Formula, const Variant &Value,
                               bool Options1904)
{
    CheckRowCol(Row, Col);
    // Encoded before the ROW record is made, so that a text in error leaves no trace.
    std::unique_ptr<TParseString> parsed;
    if (!Formula.isEmpty()) {
        parsed = std::make_unique<TParseString>(Formula, this, fmValue);
        parsed->Parse();
    }
    FRowRecordList->AddRow(uint16_t(Row));
    int32_t index = 0;
    const bool had = Row < Count() && Items(Row)->Find(Col, index);
    const int32_t xf = had ? Items(Row)->Items(index)->XF() : DefaultXF(Row, Col);
    TFormulaRecord *record = nullptr;
    if (parsed) {
        // The parsed part begins with its own length word and is placed behind the 20 fixed bytes.
        // A parsed size of 9 makes 29 data bytes, with the tokens from byte 22 on.
        record = TFormulaRecord::CreateFromData(xlr_FORMULA, parsed->TotalSize() + 20, uint16_t(Row), uint16_t(Col),
                                                uint16_t(xf), Value, Options1904);
        parsed->CopyToPtr(record->Data, 20);
    }
    ReplaceCell(Row, Col, had, index, record);
}

// Returns a copy of the data of the ARRAY or TABLE record that hangs on the formula at the cell.
// It raises an error for a row past the end of the list, for a cell without a formula, and for a
// formula without that record.
ByteArray TCellList::AttachedFormula(int32_t Row, int32_t Col, bool Table)
{
    if (Row < 0 || Row >= Count())
        throw Exception(Format(QString::fromLatin1(SInvalidRow), {Row}));
    if (Col < 0 || Col > 255)
        throw Exception(Format(QString::fromLatin1(SInvalidColumn), {Col}));
    int32_t index;
    const TFormulaRecord *f =
        Items(Row)->Find(Col, index) ? FormulaOf(Items(Row)->Items(index)) : nullptr;
    if (!f)
        throw Exception(QString::fromLatin1(SShrFmlaNotFound));
    const TBaseRecord *r = Table ? static_cast<const TBaseRecord *>(f->TableRecord()) : f->ArrayRecord();
    if (!r)
        throw Exception(Format(QString::fromLatin1(SFormulaNotSupported), {Row, Col, 1}));
    return ByteArray(r->Data, r->Data + r->DataSize);
}

ByteArray TCellList::ArrayFormula(int32_t Row, int32_t Col) { return AttachedFormula(Row, Col, false); }

ByteArray TCellList::TableFormula(int32_t Row, int32_t Col) { return AttachedFormula(Row, Col, true); }

QString TCellList::GetName(int32_t ExternSheet, int32_t NameId)
{
    // A negative ExternSheet asks for a name of this workbook; otherwise the entry decides whose
    // names are searched.
    return FGlobals->References().GetName(ExternSheet, NameId, FGlobals);
}

QString TCellList::GetSheetName(int32_t SheetNumber) { return FGlobals->References().GetSheetName(SheetNumber, FGlobals); }

// Compares without regard to case and takes the first match. SheetIndex is left untouched when
// there is none, so callers must look at the result.
bool TCellList::FindSheet(const QString &SheetName, int32_t &SheetIndex)
{
    const QString upper = AnsiUpperCase(SheetName);
    for (int32_t i = 0; i < FGlobals->SheetCount(); ++i)
        if (AnsiUpperCase(FGlobals->GetSheetName(i)) == upper) {
            SheetIndex = i;
            return true;
        }
    return false;
}

int32_t TCellList::AddExternSheet(int32_t FirstSheet, int32_t LastSheet)
{
    // The sheet count is passed along in case the references have to create this workbook's
    // SUPBOOK first.
    return FGlobals->References().AddSheet(FGlobals->SheetCount(), FirstSheet, LastSheet);
}

// Replaces the pointer to a shared formula with the formula itself, after both cells and shared
// formulas have been read. Formulas whose key is not in the list stay as they are.
void TCellList::FixFormulas(TShrFmlaRecordList *ShrFmlas)
{
    // Without shared formulas there is nothing to mix in.
    if (ShrFmlas->Count() == 0)
        return;
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1)) {
        TCellRecordList *row = RowOrNull(i);
        for (int j = 0; j < row->Count(); ++j) {
            TFormulaRecord *f = FormulaOf(row->Items(j));
            uint32_t key;
            int32_t index;
            if (!f || !f->IsExp(key) || !ShrFmlas->Find(key, index))
                continue;
            const TShrFmlaRecord *shared = ShrFmlas->Items(index);
            const int64_t before = f->TotalSize();
            f->MixShared(shared->Data, shared->DataSize);
            // The row list keeps a running size, so it is told the difference: a record that grows
            // from 31 to 45 bytes adds 14.
            row->AdaptSize(f->TotalSize() - before);
        }
    }
}

void TCellList::ArrangeInsertSheet(const TSheetInfo &SheetInfo)
{
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1)) {
        TCellRecordList *row = RowOrNull(i);
        for (int j = 0; j < row->Count(); ++j) {
            TFormulaRecord *f = FormulaOf(row->Items(j));
            // Below 22 bytes the length word at 20 is not complete and must not be read.
            if (!f || f->DataSize < 22)
                continue;
            // Tokens end where the length word says, but not past the data. With a length of 11
            // the range is 22 to 33, and bytes after it are left alone.
            ArrangeSheetTokens(f->Data, 22, std::min<int32_t>(22 + GetWord(f->Data, 20), f->DataSize), SheetInfo);
        }
    }
}

void TCellList::InsertAndCopyCols(int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aCount,
                                  const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    TBaseRowColList::InsertAndCopyCols(FirstCol, LastCol, DestCol, aCount, SheetInfo, OnlyFormulas);
    if (!FColInfoList)
        return;
    // The column information is read from where the source columns stand after the insertion, by
    // the same rule as for the cells.
    const int32_t shift = FirstCol >= DestCol ? (LastCol - FirstCol + 1) * aCount : 0;
    FColInfoList->CopyCols(FirstCol + shift, LastCol + shift, DestCol, aCount, SheetInfo);
}

void TCellList::ArrangeInsertRowsAndCols(int32_t InsRowPos, int32_t InsRowCount, int32_t InsColPos,
                                         int32_t InsColCount, const TSheetInfo &SheetInfo)
{
    TBaseRowColList::ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
    // Deleted columns leave the column information where it is.
    if (InsColCount > 0 && FColInfoList)
        FColInfoList->ArrangeInsertCols(InsColPos, InsColCount, SheetInfo);
}

int64_t TCellList::FixTotalSize(bool NeedsRecalc)
{
    int64_t n = 0;
    for (int i = NextAssigned(0); i < Count(); i = NextAssigned(i + 1))
        n += RowOrNull(i)->FixTotalSize(NeedsRecalc);
    return n;
}

// ---------------------------------------------------------------------------------------------
// TCells

TCells::TCells(TWorkbookGlobals *aGlobals, TColInfoList *aColInfoList)
    : FRowList(new TRowRecordList()), FCellList(new TCellList(aGlobals, FRowList, aColInfoList))
{
}

TCells::~TCells()
{
    // The cell list holds a pointer to the ROW list, so it goes first.
    delete FCellList;
    delete FRowList;
}

void TCells::AddCell(TCellRecord *aRecord, int32_t aRow)
{
    // Files hold a row's cells together and in column order: only a row that breaks the order can
    // hold two cells at one place, and only such rows are searched once the sheet is read. A cell
    // right of the one added last, in its row, needs no look at the row.
    const int32_t col = aRecord->Column();
    if (aRow != FLastRow || col <= FLastCol)
        return AddCellOutOfStep(aRecord, aRow);
    FLastCol = col;
    FCellList->AddRecord(aRecord, aRow);
}

void TCells::AddCellOutOfStep(TCellRecord *aRecord, int32_t aRow)
{
    const int32_t col = aRecord->Column();
    const TBaseRowColRecordList *row = aRow < FCellList->Count() ? FCellList->RowOrNull(aRow) : nullptr;
    // A row is noted when the new cell is not right of the row's last one: columns 1, 3, 2 note it
    // at the 2. Comparing with the last noted row merely keeps repeats down; CheckLoadedCells
    // removes the others.
    if (const int n = row ? row->Count() : 0; n > 0 && row->Items(n - 1)->Column() >= col
                                              && (FUnorderedRows.empty() || FUnorderedRows.back() != aRow))
        FUnorderedRows.push_back(aRow);
    FLastRow = aRow;
    // This may step back to a smaller column, after which AddCell takes its short way again. That
    // is fine, as the row has been noted by then.
    FLastCol = col;
    FCellList->AddRecord(aRecord, aRow);
}

// To be called once the sheet's cells are in. It takes the noted rows, leaves the note list empty,
// and sorts those rows by column. Two cells at one place then stand side by side, and the file is
// refused.
void TCells::CheckLoadedCells()
{
    std::vector<int32_t> rows;
    rows.swap(FUnorderedRows);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (const int32_t r : rows) {
        TBaseRowColRecordList *row = FCellList->RowOrNull(r);
        row->Sort();
        for (int i = 1; i < row->Count(); ++i)
            if (row->Items(i - 1)->Column() == row->Items(i)->Column())
                ErrExcelInvalid();
    }
}

void TCells::AddMultipleCells(TMultipleValueRecord *aRecord)
{
    if (aRecord->Eof())
        return;
    // The first cell goes in as any other; the rest follow it in its row, column after column,
    // and go in together (a run ends at the sheet's last column: one batch, as a rule).
    TCellRecord *first = aRecord->ExtractOneRecord();
    const int32_t row = first->Row();
    AddCell(first, row);
    TCellRecord *rest[256];
    while (const int n = aRecord->ExtractRecords(rest, 256)) {
        // AppendCells goes past AddCell, so the last column is moved on by hand. Otherwise a
        // following cell of this row would be compared with an outdated column.
        FLastCol = rest[n - 1]->Column();
        FCellList->Items(row)->AppendCells(rest, n);
    }
}

void TCells::AddRow(TRowRecord *aRecord) { FRowList->AddRecord(aRecord); }

void TCells::FixRows()
{
    // Every row with cells needs its ROW record, or its cells would not be written.
    const int32_t n = FCellList->Count();
    for (int32_t i = FCellList->NextAssigned(0); i < n; i = FCellList->NextAssigned(i + 1))
        if (FCellList->RowOrNull(i)->Count() > 0)
            FRowList->AddRow(uint16_t(i));
    // The cell list can end in rows without cells, which the loop skips. A ROW record for its last
    // row makes the ROW list at least as long, and UsedRange takes the sheet's bottom from that
    // list.
    if (n > FRowList->Count())
        FRowList->AddRow(uint16_t(n - 1));
}

void TCells::Clear()
{
    FRowList->Clear();
    FCellList->Clear();
    FUnorderedRows.clear();
    // No row has the number -1, so the next cell goes through AddCellOutOfStep, which sets both
    // fields anew.
    FLastRow = -1;
}

void TCells::CopyFrom(const TCells *aList)
{
    Clear();
    if (!aList)
        return;
    FRowList->CopyFrom(aList->FRowList);
    FCellList->CopyFrom(aList->FCellList);
}

// Both lists drop the same rows, so that a ROW record and its cells keep the same index.
void TCells::DeleteRows(uint16_t aRow, uint16_t aCount, const TSheetInfo &SheetInfo)
{
    FRowList->DeleteRows(aRow, aCount, SheetInfo);
    FCellList->DeleteRows(aRow, aCount, SheetInfo);
}

void TCells::DeleteCols(uint16_t aCol, uint16_t aCount, const TSheetInfo &SheetInfo)
{
    FCellList->DeleteCols(aCol, aCount, SheetInfo);
    // Cells have gone or moved sideways, but the ROW records still hold the old spans.
    FixColumnSpans();
}

void TCells::InsertAndCopyRows(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                               const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    // The ROW records are copied in full; OnlyFormulas limits just the cells.
    FRowList->InsertAndCopyRows(FirstRow, LastRow, DestRow, aCount, SheetInfo);
    FCellList->InsertAndCopyRows(FirstRow, LastRow, DestRow, aCount, SheetInfo, OnlyFormulas);
}

void TCells::InsertAndCopyCols(int32_t FirstCol, int32_t LastCol, int32_t DestCol, int32_t aCount,
                               const TSheetInfo &SheetInfo, bool OnlyFormulas)
{
    FCellList->InsertAndCopyCols(FirstCol, LastCol, DestCol, aCount, SheetInfo, OnlyFormulas);
    FixColumnSpans();
}

void TCells::ArrangeInsertRowsAndCols(int32_t InsRowPos, int32_t InsRowCount, int32_t InsColPos,
                                      int32_t InsColCount, const TSheetInfo &SheetInfo)
{
    FCellList->ArrangeInsertRowsAndCols(InsRowPos, InsRowCount, InsColPos, InsColCount, SheetInfo);
}

// Takes the span from the first and last cell, which relies on the cells being in column order.
// Rows without cells get 0 and 0.
void TCells::FixColumnSpans()
{
    for (int32_t i = FRowList->NextAssigned(0); i < FRowList->Count(); i = FRowList->NextAssigned(i + 1)) {
        TRowRecord *row = FRowList->Items(i);
        const TCellRecordList *cells = i < FCellList->Count() ? FCellList->RowOrNull(i) : nullptr;
        if (cells && cells->Count() > 0) {
            row->SetMinCol(cells->Items(0)->Column());
            row->SetMaxCol(cells->Items(cells->Count() - 1)->Column() + 1);
        } else {
            row->SetMinCol(0);
            row->SetMaxCol(0);
        }
    }
}

// Finds the range to be written, from the first to the last ROW record and from column 0. It also
// sorts rows that are out of order, so it must run before the cells are written.
TXlsCellRange TCells::UsedRange()
{
    TXlsCellRange r;
    // The walk goes upwards, so the last row visited is the top. An empty sheet keeps Top 0 and
    // Bottom -1, which SaveOrMeasure writes as 0 and 0.
    r.Top = FRowList->Count();
    r.Bottom = FRowList->Count() - 1;
    int32_t maxCol = 0;
    for (int32_t i = FRowList->PrevAssigned(FRowList->Count() - 1); i >= 0; i = FRowList->PrevAssigned(i - 1)) {
        r.Top = i;
        maxCol = std::max<int32_t>(maxCol, FRowList->Items(i)->MaxCol());
        // A ROW record from a file may span fewer columns than its row has cells; cells read
        // out of order are written in column order, so that runs join.
        if (TCellRecordList *cells = i < FCellList->Count() ? FCellList->RowOrNull(i) : nullptr;
            cells && cells->Count() > 0) {
            if (!cells->Sorted)
                cells->Sort();
            // Cells past the sheet's last column (from a file) are never written.
            int32_t last = cells->Count() - 1;
            // Cells in columns 250, 256 and 257 step back to 250, which makes maxCol 251.
            while (last >= 0 && cells->Items(last)->Column() > 255)
                --last;
            if (last >= 0)
                maxCol = std::max<int32_t>(maxCol, cells->Items(last)->Column() + 1);
        }
    }
    r.Left = 0;
    // maxCol is exclusive, Right is not: 6 gives 5. The clamp turns the -1 of a sheet without
    // columns into 0.
    r.Right = std::clamp(maxCol - 1, 0, 255);
    return r;
}

// Writes when there is a stream and measures when it is null, along the same path, so that size
// and output cover the same rows. The result counts only when measuring; with a stream it stays at
// 18. NeedsRecalc is passed on to the rows and cells when measuring.
int64_t TCells::SaveOrMeasure(TOle2File *DataStream, const TXlsCellRange &CellRange, bool NeedsRecalc)
{
    if (DataStream) {
        DataStream->WriteHeader(xlr_DIMENSIONS, 14);
        DataStream->Write32(uint32_t(CellRange.Top));
        // Last row and last column are written as one past the end.
        DataStream->Write32(uint32_t(CellRange.Bottom + 1));
        DataStream->Write16(uint16_t(CellRange.Left));
        DataStream->Write16(uint16_t(CellRange.Right + 1));
        DataStream->Write16(0);
    }
    // The DIMENSIONS record: 4 bytes of header and 4 + 4 + 2 + 2 + 2 = 14 of data.
    int64_t total = 18;
    const int32_t top = std::max(CellRange.Top, 0);
    // Each list's next item at or after the block, looked for again only once a block passes it.
    const auto nextIn = [](const TList *l, int32_t From) {
        const int i = l->NextAssigned(From);
        // The largest number stands for "no more", so the minimum below picks the other list, and
        // the loop ends when both have run out.
        return i < l->Count() ? i : std::numeric_limits<int32_t>::max();
    };
    int32_t nextRow = -1, nextCells = -1;
    for (int32_t block = top; block <= CellRange.Bottom; block += RowsPerBlock) {
        // Blocks with no row and no cell write nothing: on to the block of the next one.
        if (nextRow < block)
            nextRow = nextIn(FRowList, block);
        if (nextCells < block)
            nextCells = nextIn(FCellList, block);
        const int32_t next = std::min(nextRow, nextCells);
        if (next > CellRange.Bottom)
            break;
        // Goes to the block that holds the next item while staying on the grid that starts at top:
        // with top 5 and next 100, 95 / 32 = 2 blocks lead to row 69, whose block ends at 100.
        block = top + (next - top) / RowsPerBlock * RowsPerBlock;
        const int32_t last = std::min(block + RowsPerBlock - 1, CellRange.Bottom);
        for (int32_t r = FRowList->NextAssigned(block, last + 1); r <= last && r < FRowList->Count();
             r = FRowList->NextAssigned(r + 1, last + 1)) {
            if (DataStream)
                FRowList->Items(r)->SaveRangeToStream(DataStream, CellRange.Left, CellRange.Right);
            else
                total += FRowList->Items(r)->FixTotalSize(NeedsRecalc);
        }
        // The cells follow once the block's ROW records are out, so the two loops must not be
        // merged into one.
        for (int32_t r = FCellList->NextAssigned(block, last + 1); r <= last && r < FCellList->Count();
             r = FCellList->NextAssigned(r + 1, last + 1)) {
            TCellRecordList *cells = FCellList->RowOrNull(r);
            if (DataStream)
                cells->SaveRangeToStream(DataStream, CellRange);
            else
                total += cells->TotalRangeSize(CellRange, NeedsRecalc);
        }
    }
    return total;
}

void TCells::SaveToStream(TOle2File *DataStream) { SaveOrMeasure(DataStream, UsedRange(), false); }

void TCells::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    // The caller's range is used as it is. UsedRange does not run here, so its sorting of rows
    // does not take place either.
    SaveOrMeasure(DataStream, CellRange, false);
}

int64_t TCells::TotalSize() { return SaveOrMeasure(nullptr, UsedRange(), false); }

// Measures the range that SaveToStream would write, but lets rows and cells take NeedsRecalc into
// account.
int64_t TCells::FixTotalSize(bool NeedsRecalc) { return SaveOrMeasure(nullptr, UsedRange(), NeedsRecalc); }

int64_t TCells::TotalRangeSize(const TXlsCellRange &CellRange) { return SaveOrMeasure(nullptr, CellRange, false); }

// ---------------------------------------------------------------------------------------------
// TRangeList

void TRangeList::CopyFrom(const TRangeList *aRangeList)
{
    // Copies are added to what the list already holds; nothing is cleared first, unlike the
    // CopyFrom of the row lists.
    if (!aRangeList)
        return;
    for (int i = 0; i < aRangeList->Count(); ++i) {
        std::unique_ptr<TRangeEntry> e(TRangeEntry::CopyTo(aRangeList->Items(i)));
        // The entry is released only once the list has it, so a failing Add frees the copy.
        TBaseList::Add(e.get());
        e.release();
    }
}

// With UseCols the numbers in aRow and aCount are columns; the entries decide what that means for
// their ranges.
void TRangeList::DeleteRowsOrCols(int32_t aRow, int32_t aCount, const TSheetInfo &SheetInfo, bool UseCols)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->DeleteRowsOrCols(aRow, aCount, SheetInfo, UseCols);
}

void TRangeList::InsertAndCopyRowsOrCols(int32_t FirstRow, int32_t LastRow, int32_t DestRow, int32_t aCount,
                                         const TSheetInfo &SheetInfo, bool UseCols)
{
    // The list keeps its number of entries here; an entry takes up the inserted copies by itself.
    for (int i = 0; i < Count(); ++i)
        Items(i)->InsertAndCopyRowsOrCols(FirstRow, LastRow, DestRow, aCount, SheetInfo, UseCols);
}

void TRangeList::SaveToStream(TOle2File *DataStream)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->SaveToStream(DataStream);
}

void TRangeList::SaveRangeToStream(TOle2File *DataStream, const TXlsCellRange &CellRange)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->SaveRangeToStream(DataStream, CellRange);
}

int64_t TRangeList::TotalSize()
{
    int64_t n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->TotalSize();
    return n;
}

// Counts what SaveRangeToStream writes for the same range, so the two have to stay in step entry
// by entry.
int64_t TRangeList::TotalRangeSize(const TXlsCellRange &CellRange)
{
    int64_t n = 0;
    for (int i = 0; i < Count(); ++i)
        n += Items(i)->TotalRangeSize(CellRange);
    return n;
}
