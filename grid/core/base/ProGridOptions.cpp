/*
 * Holds the settings and small bookkeeping lists that a grid relies on: search, navigation, mouse
 * and band options, integer lists, cell controls, file pictures and hidden rows. Setters apply the
 * rules that tie flags together and report through Changed or a callback, while the Assign methods
 * copy fields directly and so run no setters. The sort list builds on the integer list by packing
 * a column and its direction into one value. Hidden-row queries share sorted caches that Rebuild
 * refreshes on demand while a dirty flag is set.
 */
#include "grid/core/base/ProGridOptions.h"
#include "framework/rtl/SysUtils.h"
#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Search footer

TSearchFooter::TSearchFooter(TComponent *AOwner, bool InitDesign) : FOwner(AOwner)
{
    // The texts are filled in only for InitDesign; otherwise the body leaves them untouched.
    if (!InitDesign)
        return;
    FFindPrevCaption = QStringLiteral("Find &previous");
    FFindNextCaption = QStringLiteral("Find &next");
    FMatchCaseCaption = QStringLiteral("Match case");
    FHighLightCaption = QStringLiteral("Highlight");
    FHintClose = QStringLiteral("Close");
    FHintFindNext = QStringLiteral("Find next occurrence");
    FHintFindPrev = QStringLiteral("Find previous occurrence");
    FHintHighlight = QStringLiteral("Highlight occurrences");
}

// Copies the contents of v into the font held here, so the caller keeps its own object and later
// edits to it do not show up in the footer.
void TSearchFooter::SetFont(TFont *v)
{
    FFont->Assign(v);
    Changed();
}

// A null source or one of another type is silently ignored. The owner is not copied, and Changed
// is not called here, so a caller that needs a refresh has to trigger it.
void TSearchFooter::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TSearchFooter *>(Source);
    if (!src)
        return;
    FAlwaysHighLight = src->FAlwaysHighLight;
    FColor = src->FColor;
    FColorTo = src->FColorTo;
    FFindNextCaption = src->FFindNextCaption;
    FFindPrevCaption = src->FFindPrevCaption;
    FHighLightCaption = src->FHighLightCaption;
    FMatchCaseCaption = src->FMatchCaseCaption;
    FHintClose = src->FHintClose;
    FHintFindNext = src->FHintFindNext;
    FHintFindPrev = src->FHintFindPrev;
    FHintHighlight = src->FHintHighlight;
    FShowClose = src->FShowClose;
    FShowFindNext = src->FShowFindNext;
    FShowFindPrev = src->FShowFindPrev;
    FShowHighLight = src->FShowHighLight;
    FShowMatchCase = src->FShowMatchCase;
    FSearchActiveColumnOnly = src->FSearchActiveColumnOnly;
    FSearchMatchStart = src->FSearchMatchStart;
    FSearchColumn = src->FSearchColumn;
    FSearchDirection = src->FSearchDirection;
    FSearchHiddenRows = src->FSearchHiddenRows;
    FVisible = src->FVisible;
    FFont->Assign(src->FFont.get());
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TNavigation::SetAdvanceInsert(bool v)
{
    if (FAdvanceInsert == v)
        return;
    FAdvanceInsert = v;
    Changed();
}

void TNavigation::SetAdvanceDirection(TAdvanceDirection v)
{
    if (FAdvanceDirection == v)
        return;
    FAdvanceDirection = v;
    Changed();
}

// The link works one way: switching this on also switches on FAdvanceOnEnter, but switching it off
// leaves that flag as it is. Because of the early return, setting true a second time does not turn
// FAdvanceOnEnter back on if it was cleared in between.
void TNavigation::SetAdvanceAuto(bool v)
{
    if (FAdvanceAuto == v)
        return;
    FAdvanceAuto = v;
    if (v)
        FAdvanceOnEnter = true;
}

// Takes FAdvanceAuto and FAdvanceOnEnter as two separate values, so the target ends up with the
// exact pair of the source, even one that SetAdvanceAuto would not produce.
void TNavigation::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TNavigation *>(Source);
    if (!s)
        return;
    FAllowInsertRow = s->FAllowInsertRow;
    FAllowDeleteRow = s->FAllowDeleteRow;
    FAdvanceOnEnter = s->FAdvanceOnEnter;
    FAdvanceInsert = s->FAdvanceInsert;
    FAutoGotoWhenSorted = s->FAutoGotoWhenSorted;
    FAutoGotoIncremental = s->FAutoGotoIncremental;
    FAutoComboDropSize = s->FAutoComboDropSize;
    FAllowClipboardShortCuts = s->FAllowClipboardShortCuts;
    FAllowRTFClipboard = s->FAllowRTFClipboard;
    FAllowSmartClipboard = s->FAllowSmartClipboard;
    FAllowClipboardAlways = s->FAllowClipboardAlways;
    FAllowClipboardColGrow = s->FAllowClipboardColGrow;
    FAllowClipboardRowGrow = s->FAllowClipboardRowGrow;
    FClipboardPasteAction = s->FClipboardPasteAction;
    FCopyHTMLTagsToClipboard = s->FCopyHTMLTagsToClipboard;
    FAdvanceDirection = s->FAdvanceDirection;
    FAdvanceAuto = s->FAdvanceAuto;
    FAdvanceAutoEdit = s->FAdvanceAutoEdit;
    FCursorWalkEditor = s->FCursorWalkEditor;
    FCursorWalkAlwaysEdit = s->FCursorWalkAlwaysEdit;
    FMoveRowOnSort = s->FMoveRowOnSort;
    FImproveMaskSel = s->FImproveMaskSel;
    FAlwaysEdit = s->FAlwaysEdit;
    FInsertPosition = s->FInsertPosition;
    FLineFeedOnEnter = s->FLineFeedOnEnter;
    FHomeEndKey = s->FHomeEndKey;
    FKeepHorizScroll = s->FKeepHorizScroll;
    FAllowFmtClipboard = s->FAllowFmtClipboard;
    FTabToNextAtEnd = s->FTabToNextAtEnd;
    FEditSelectAll = s->FEditSelectAll;
    FTabAdvanceDirection = s->FTabAdvanceDirection;
    FSkipFixedCells = s->FSkipFixedCells;
    FSkipDisabledRows = s->FSkipDisabledRows;
    FAllowCtrlEnter = s->FAllowCtrlEnter;
    FAppendOnArrowDown = s->FAppendOnArrowDown;
    FLeftRightRowSelect = s->FLeftRightRowSelect;
    FMoveScrollOnly = s->FMoveScrollOnly;
    FComboGetUpDown = s->FComboGetUpDown;
    FAdvanceOnEnterLoop = s->FAdvanceOnEnterLoop;
    FCursorAdvance = s->FCursorAdvance;
}

// ---------------------------------------------------------------------------------------------
// Mouse actions

TMouseActions::TMouseActions() = default;

// The three disjunct modes exclude one another only while designing; at run time they can be
// combined. The other two are cleared through their fields, not their setters.
void TMouseActions::SetDisjunctRowSelect(bool v)
{
    FDisjunctRowSelect = v;
    if (v && IsDesigning())
        FDisjunctColSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctColSelect(bool v)
{
    FDisjunctColSelect = v;
    if (v && IsDesigning())
        FDisjunctRowSelect = FDisjunctCellSelect = false;
}

void TMouseActions::SetDisjunctCellSelect(bool v)
{
    FDisjunctCellSelect = v;
    if (v && IsDesigning())
        FDisjunctRowSelect = FDisjunctColSelect = false;
}

// Switching this on forces the two flags it depends on; switching it off leaves both set.
// FDisjunctRowSelect is written directly, so the design-time exclusion in SetDisjunctRowSelect
// does not run. The callback fires even when the value stays the same.
void TMouseActions::SetHotmailRowSelect(bool v)
{
    FHotmailRowSelect = v;
    if (v) {
        FDisjunctRowSelect = true;
        FCheckAllCheck = true;
    }
    if (OnInvalidate)
        OnInvalidate(this);
}

// The handler is told only when the option is switched on, and on each such call, even a repeated
// one.
void TMouseActions::SetEditOnDblClickOnly(bool v)
{
    FEditOnDblClickOnly = v;
    if (v && OnDisableEdit)
        OnDisableEdit(this);
}

void TMouseActions::SetWheelAction(TWheelAction v)
{
    if (FWheelAction == v)
        return;
    FWheelAction = v;
    if (OnChange)
        OnChange(this);
}

// Event handlers are not part of the copy: the target keeps its own OnChange, OnInvalidate and
// OnDisableEdit, and none of them is called.
void TMouseActions::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TMouseActions *>(Source);
    if (!s)
        return;
    FColSelect = s->FColSelect;
    FRowSelect = s->FRowSelect;
    FAllSelect = s->FAllSelect;
    FDirectEdit = s->FDirectEdit;
    FDirectComboDrop = s->FDirectComboDrop;
    FDirectComboClose = s->FDirectComboClose;
    FDirectDateClose = s->FDirectDateClose;
    FDirectDateDrop = s->FDirectDateDrop;
    FDisjunctRowSelect = s->FDisjunctRowSelect;
    FDisjunctColSelect = s->FDisjunctColSelect;
    FAllColumnSize = s->FAllColumnSize;
    FAllRowSize = s->FAllRowSize;
    FCaretPositioning = s->FCaretPositioning;
    FSizeFixedCol = s->FSizeFixedCol;
    FDisjunctCellSelect = s->FDisjunctCellSelect;
    FFixedRowsEdit = s->FFixedRowsEdit;
    FFixedColsEdit = s->FFixedColsEdit;
    FFixedRowsEditor = s->FFixedRowsEditor;
    FFixedColsEditor = s->FFixedColsEditor;
    FRangeSelectAndEdit = s->FRangeSelectAndEdit;
    FNoAutoRangeScroll = s->FNoAutoRangeScroll;
    FPreciseCheckBoxCheck = s->FPreciseCheckBoxCheck;
    FPreciseNodeClick = s->FPreciseNodeClick;
    FCheckAllCheck = s->FCheckAllCheck;
    FNodeAllExpandContract = s->FNodeAllExpandContract;
    FMoveRowOnNodeClick = s->FMoveRowOnNodeClick;
    FRowSelectPersistent = s->FRowSelectPersistent;
    FSelectOnRightClick = s->FSelectOnRightClick;
    FNoScrollOnPartialRow = s->FNoScrollOnPartialRow;
    FWheelIncrement = s->FWheelIncrement;
    FWheelAction = s->FWheelAction;
    FAutoSizeColOnDblClick = s->FAutoSizeColOnDblClick;
    FDisjunctRowSelectNoCtrl = s->FDisjunctRowSelectNoCtrl;
}

// ---------------------------------------------------------------------------------------------
// Bands, focus helper, modified rows

void TBands::SetActive(bool v)
{
    if (FActive == v)
        return;
    FActive = v;
    if (OnChange)
        OnChange(this);
}

void TBands::SetPrimaryColor(TColor v)
{
    if (FPrimaryColor == v)
        return;
    FPrimaryColor = v;
    ChangedWhileActive();
}

void TBands::SetSecondaryColor(TColor v)
{
    if (FSecondaryColor == v)
        return;
    FSecondaryColor = v;
    ChangedWhileActive();
}

// FTotalLength is a stored sum, so both length setters must refresh it before the change is
// reported. With a primary length of 3 and a secondary length of 2 it is 5.
void TBands::SetPrimaryLength(int v)
{
    if (FPrimaryLength == v)
        return;
    FPrimaryLength = v;
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::SetSecondaryLength(int v)
{
    if (FSecondaryLength == v)
        return;
    FSecondaryLength = v;
    FTotalLength = FPrimaryLength + FSecondaryLength;
    ChangedWhileActive();
}

void TBands::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TBands *>(Source);
    if (!s)
        return;
    FActive = s->FActive;
    FPrimaryColor = s->FPrimaryColor;
    FSecondaryColor = s->FSecondaryColor;
    FPrimaryLength = s->FPrimaryLength;
    FSecondaryLength = s->FSecondaryLength;
    FPrint = s->FPrint;
    // Recomputed from the two copied lengths, so the sum holds whatever the source had stored.
    FTotalLength = FPrimaryLength + FSecondaryLength;
}

void TFocusHelper::Assign(TPersistent *Source)
{
    if (auto *s = dynamic_cast<TFocusHelper *>(Source))
        FEnabled = s->FEnabled;
}

// Has no equality check, so OnChange fires on every call, unlike the colour setters of the bands.
void TShowModified::SetColor(TColor v)
{
    FColor = v;
    if (OnChange)
        OnChange(this);
}

void TShowModified::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TShowModified *>(Source);
    if (!s)
        return;
    FColor = s->FColor;
    FEnabled = s->FEnabled;
}

// ---------------------------------------------------------------------------------------------
// Integer lists

void TIntList::SetInteger(int Index, int Value)
{
    // The number itself is stored in the pointer slot, widened through intptr_t to pointer size;
    // nothing is allocated, so the slots must never be dereferenced or freed.
    SetItems(Index, reinterpret_cast<void *>(intptr_t(Value)));
    Changed();
}

int TIntList::Add(int Value)
{
    const int i = TList::Add(reinterpret_cast<void *>(intptr_t(Value)));
    Changed();
    return i;
}

void TIntList::Insert(int Index, int Value)
{
    TList::Insert(Index, reinterpret_cast<void *>(intptr_t(Value)));
}

void TIntList::Delete(int Index)
{
    TList::Delete(Index);
    Changed();
}

int TIntList::IndexOf(int Value) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetInteger(i) == Value)
            return i;
    return -1;
}

// Removes only the first match, so further duplicates stay in the list; a value that is not there
// changes nothing.
void TIntList::DeleteValue(int Value)
{
    const int i = IndexOf(Value);
    if (i >= 0)
        Delete(i);
}

// Unpacks one 64-bit entry: the low half becomes the first coordinate and the high half the
// second. Going through uint32_t and then int restores negative values, so 0xFFFFFFFF00000002
// gives 2 and -1.
TGridCoord TSelectedCellList::Cell(int Index) const
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    const uint64_t v = FCells[size_t(Index)];
    return {int(uint32_t(v)), int(uint32_t(v >> 32))};
}

int TSelectedCellList::IndexOf(int ACol, int ARow) const
{
    // Both coordinates are compared at once as a single packed value, by a linear scan that ends
    // at the first match.
    const auto it = std::find(FCells.begin(), FCells.end(), Pack(ACol, ARow));
    return it == FCells.end() ? -1 : int(it - FCells.begin());
}

void TSelectedCellList::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FCells.erase(FCells.begin() + Index);
}

void TSelectedCellList::Remove(int ACol, int ARow)
{
    const int i = IndexOf(ACol, ARow);
    if (i >= 0)
        Delete(i);
}

QString TIntList::StrValue() const
{
    QStringList parts;
    for (int i = 0; i < Count(); ++i)
        parts << QString::number(GetInteger(i));
    return parts.join(QLatin1Char(','));
}

// Reads the comma-separated form that StrValue writes and replaces the whole list. Values go in
// through Add, so Changed runs once for each of them.
void TIntList::SetStrValue(const QString &Value)
{
    TStringList sl;
    sl.SetCommaText(Value);
    Clear();
    for (int i = 0; i < sl.Count(); ++i)
        Add(StrToInt(sl.Strings(i)));
}

namespace {
// The top bit marks a descending column and the other 31 bits hold the column index. Column 5 is
// stored as 5 when ascending and as 0x80000005 when descending, which reads as a negative int, so
// a raw GetInteger value must not be used as a column.
constexpr uint32_t kDescending = 0x80000000u;
constexpr uint32_t kColumnBits = 0x7FFFFFFFu;
} // namespace

// ColumnIndex must not be negative, since its sign bit would be read as the descending mark.
// Duplicates are not checked; callers that want a column once can ask FindIndex first.
void TSortIndexList::AddIndex(int ColumnIndex, bool Ascending)
{
    uint32_t v = uint32_t(ColumnIndex);
    if (!Ascending)
        v |= kDescending;
    Add(int(v));
}

// Ignores the direction, so column 5 is found whether it is stored as 5 or as 0x80000005. A
// negative argument never matches, because the masked value has its top bit clear.
int TSortIndexList::FindIndex(int ColumnIndex) const
{
    for (int i = 0; i < Count(); ++i)
        if ((uint32_t(GetInteger(i)) & kColumnBits) == uint32_t(ColumnIndex))
            return i;
    return -1;
}

// The XOR flips only the direction bit, so 0x80000005 becomes 5 and the next call turns it back.
// The entry keeps its place in the sort order, and a column not in the list is not added.
void TSortIndexList::ToggleIndex(int ColumnIndex)
{
    const int i = FindIndex(ColumnIndex);
    if (i >= 0)
        SetInteger(i, int(uint32_t(GetInteger(i)) ^ kDescending));
}

int TSortIndexList::GetSortColumns(int i) const
{
    return int(uint32_t(GetInteger(i)) & kColumnBits);
}

// Replaces the column but keeps the direction already stored at that position.
void TSortIndexList::SetSortColumns(int i, int Value)
{
    const uint32_t old = uint32_t(GetInteger(i));
    SetInteger(i, int((old & kDescending) | (uint32_t(Value) & kColumnBits)));
}

bool TSortIndexList::GetSortDirections(int i) const
{
    return (uint32_t(GetInteger(i)) & kDescending) == 0;
}

// True means ascending and clears the top bit; false sets it. The column bits survive either way.
void TSortIndexList::SetSortDirections(int i, bool Value)
{
    const uint32_t old = uint32_t(GetInteger(i));
    SetInteger(i, int(Value ? (old & kColumnBits) : (old | kDescending)));
}

// The whole column is written: cutting it to 16 bits would load a different column back.
QString TSortIndexList::SaveToString() const
{
    // Column 5 ascending followed by column 2 descending gives "u5;d2"; the order of the pieces is
    // the order of the list.
    QStringList parts;
    for (int i = 0; i < Count(); ++i)
        parts << (GetSortDirections(i) ? QStringLiteral("u") : QStringLiteral("d")) +
                     QString::number(GetSortColumns(i));
    return parts.join(QLatin1Char(';'));
}

// Replaces the list with the pieces of a string such as "u5;d2". Any first letter other than u
// counts as descending, and an empty string leaves the list empty.
void TSortIndexList::LoadFromString(const QString &s)
{
    Clear();
    QString rest = s;
    while (!rest.isEmpty()) {
        const qsizetype p = rest.indexOf(QLatin1Char(';'));
        const QString piece = p < 0 ? rest : rest.left(p);
        rest = p < 0 ? QString() : rest.mid(p + 1);
        // A piece needs a letter and at least one digit, so the empty piece left by a doubled
        // separator is skipped rather than passed to StrToInt.
        if (piece.size() < 2)
            continue;
        AddIndex(StrToInt(piece.mid(1)), piece[0] == QLatin1Char('u'));
    }
}

// ---------------------------------------------------------------------------------------------
// Cell controls

TControlList::~TControlList()
{
    // The list owns its TControlItem records, and RemoveControl frees each one along with its
    // slot. Working from the end avoids shifting the remaining entries.
    while (Count() > 0)
        RemoveControl(Count() - 1);
}

// Does not check whether the cell already has a control; with two entries for one cell,
// ControlIndex returns the earlier one.
void TControlList::AddControl(int X, int Y, TControl *AObject)
{
    TList::Add(new TControlItem(X, Y, AObject));
}

int TControlList::ControlIndex(int X, int Y) const
{
    for (int i = 0; i < Count(); ++i)
        if (GetControl(i)->FX == X && GetControl(i)->FY == Y)
            return i;
    return -1;
}

void TControlList::RemoveControl(int i)
{
    // The item has to be fetched and freed before its slot goes, because afterwards index i refers
    // to the next item or to none.
    delete GetControl(i);
    TList::Delete(i);
}

bool TControlList::HasHandle(HWND Handle) const
{
    // The cast skips entries whose object is null or is not a TWinControl, as only windowed
    // controls have a handle to compare.
    for (int i = 0; i < Count(); ++i)
        if (auto *w = dynamic_cast<TWinControl *>(GetControl(i)->FObject); w && w->Handle() == Handle)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// File pictures

void TFilePicture::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TFilePicture *>(Source);
    if (!s)
        return;
    FFilename = s->FFilename;
    FWidth = s->FWidth;
    FHeight = s->FHeight;
}

// Loads the picture at once just to learn its size, then drops it; only the name and the
// dimensions are kept. A load error reaches the caller here, while DrawPicture swallows it.
void TFilePicture::SetFilename(const QString &Value)
{
    FFilename = Value;
    TPicture pic;
    pic.LoadFromFile(Value);
    FWidth = pic.Width();
    FHeight = pic.Height();
}

// Reads the file again on each call, so a change on disk shows at the next paint. The picture is
// stretched to fill r without keeping its proportions.
void TFilePicture::DrawPicture(TCanvas *Canvas, const TRect &r) const
{
    if (FFilename.isEmpty())
        return;
    TPicture pic;
    try {
        pic.LoadFromFile(FFilename);
    } catch (const Exception &) {
        // A file that cannot be loaded leaves the area undrawn instead of breaking the paint.
        return;
    }
    Canvas->StretchDraw(r, pic.Graphic());
}

// ---------------------------------------------------------------------------------------------
// Hidden-row items

TGridItem::TGridItem(TCollection *Collection) : TCollectionItem(Collection), FItems(new TStringList) {}

// The objects attached to the strings go back to the grid on restoring; the grid frees the
// ones still here when it goes.
TGridItem::~TGridItem()
{
    delete FItems;
}

void TGridItem::SetIdx(int Value)
{
    FIdx = Value;
    // The collection's sorted caches are built from Idx, so it must hear of a new value. An item
    // outside a TGridItems collection has nobody to tell.
    if (auto *items = dynamic_cast<TGridItems *>(Collection()))
        items->IndexChanged();
}

// Takes ownership of Value and frees the previous list, so the caller must neither delete it nor
// give it to a second item. The identity check keeps the list from being freed when it is assigned
// to itself.
void TGridItem::SetItems(TStringList *Value)
{
    if (Value == FItems)
        return;
    delete FItems;
    FItems = Value;
}

// Items with Idx 7, 2, 3, 3 give FSorted (2,1), (3,2), (3,3), (7,0), where the second number is
// the position in the collection. FDistinct becomes 2, 3, 7 and FGaps 2, 2, 5.
void TGridItems::Rebuild() const
{
    if (!FDirty)
        return;
    FSorted.clear();
    FSorted.reserve(size_t(Count()));
    for (int i = 0; i < Count(); ++i)
        FSorted.emplace_back(Items(i)->Idx(), i);
    // Items are mostly kept in ascending order already.
    if (!std::is_sorted(FSorted.begin(), FSorted.end()))
        std::sort(FSorted.begin(), FSorted.end());
    FDistinct.clear();
    FGaps.clear();
    for (const auto &[idx, pos] : FSorted) {
        // Negative rows and repeats stay in FSorted but are left out here, since either would
        // shift the count in NthShownRow.
        if (idx < 0 || (!FDistinct.empty() && FDistinct.back() == idx))
            continue;
        // Must come before the push to FDistinct, whose size is still k at this point. As the rows
        // are distinct and ascending, the gaps never decrease, which the binary search in
        // NthShownRow needs.
        FGaps.push_back(idx - int(FDistinct.size()));
        FDistinct.push_back(idx);
    }
    FDirty = false;
}

TGridItem *TGridItems::Find(int ARow) const
{
    Rebuild();
    // Positions start at 0, so pairing the row with -1 lands on its first entry; among items with
    // the same Idx, the one earliest in the collection is returned.
    auto it = std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(ARow, -1));
    if (it == FSorted.end() || it->first != ARow)
        return nullptr;
    return Items(it->second);
}

// Counts items, not distinct rows: with Idx values 2, 3, 3, 7 the result for row 4 is 3. Items
// with a negative Idx are counted as well.
int TGridItems::CountBelow(int ARow) const
{
    Rebuild();
    return int(std::lower_bound(FSorted.begin(), FSorted.end(), std::make_pair(ARow, -1)) - FSorted.begin());
}

// With d the hidden rows in ascending order, the k hidden rows before the answer are those
// with d[k] - k <= ARow, and the answer is ARow + k.
int TGridItems::NthShownRow(int ARow) const
{
    // With rows 2, 3 and 7 hidden the gaps are 2, 2, 5. ARow 0 gives k = 0 and row 0, ARow 2 gives
    // k = 2 and row 4, and ARow 5 gives k = 3 and row 8.
    Rebuild();
    const auto k = std::upper_bound(FGaps.begin(), FGaps.end(), ARow) - FGaps.begin();
    return ARow + int(k);
}
