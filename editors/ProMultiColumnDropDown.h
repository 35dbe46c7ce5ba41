#pragma once
// A text edit that chooses one item of a table: the pop-up shows the items in a list grid with a
// header row and several columns (TProColGrid), the lookup column gives each item its text,
// typing completes the text from the items, and keys typed in the open list find an item by its
// first characters.
#include "editors/ProDropDown.h"
#include "editors/ProDropDownColumns.h"

#include "framework/controls/Controls.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImgList.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ProMultiColumnDropDown
{

class TProMultiColumnDropDown;

// The list grid of the pop-up. It keeps no item texts in its cells: it paints them from its
// picker's items, and draws its lines itself.
class TProColGrid : public TStringGrid
{
public:
    explicit TProColGrid(TComponent *AOwner);
    ~TProColGrid() override;

    void SetDropDown(TProMultiColumnDropDown *Picker) { FProDropDown = Picker; }
    TProMultiColumnDropDown *DropDown() const { return FProDropDown; }
    // Takes columns, rows, colours and sizes from Picker (before every opening); nothing for nil.
    void LoadFromDropDown(TProMultiColumnDropDown *Picker);
    // The width that shows every column, with a scroll bar when not all rows fit.
    int TotalColumnWidth() const;
    // Content sizing; measures only while the grid sits on a drop-down window.
    void AutoSizeDropDownColumns();
    void AutoSizeDropDownColumn(int Index);
    void AutoSizeWordwrapRows();
    // The cell from its on-screen left and top with the column's and row's whole size.
    TRect FullCellRect(int ACol, int ARow) const;

    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(TDropDownColumns *v) { FColumns->Assign(v); }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor v) { FLineColor = v; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor v) { FFixedLineColor = v; }
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor v) { FHeaderColor = v; }
    // clNone (or a HeaderColor of clNone) paints the header flat.
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor v) { FHeaderColorTo = v; }
    int32_t HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int32_t v) { FHeaderHeight = v; }
    TFont *HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(TFont *v) { FHeaderFont->Assign(v); }
    // The width of the lines the grid paints; the framework's own lines stay at 0.
    int GridLineWidth() const override { return FGridLineWidth; }
    void SetGridLineWidth(int Value) override;
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *v);

    // The row change came from the keyboard or a click (not from the wheel).
    bool ConfirmSelection() const { return FConfirmSelection; }
    // Set while a wheel turn is handled.
    bool MouseWheelSelection() const { return FMouseWheelSelection; }
    int OldRow() const { return FOldRow; }

    // Kept for code that sets them; the grid paints through its picker's events.
    ProMultiColumnDropDown::TGetCellTextEvent OnGetCellText;
    ProMultiColumnDropDown::TDrawCellEvent OnDrawCell;
    ProMultiColumnDropDown::TGetCellPropEvent OnGetCellProp;
    // The user picked a row (Enter, or a click released on a data row).
    TNotifyEvent OnSelect;

protected:
    virtual void DoSelect();
    void DrawCell(int ACol, int ARow, const TRect &ARect, TGridDrawState AState) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Dispatch(TMessage &Message) override;
    LRESULT GetDlgCode() const override;

private:
    // The text of a data cell: the item's string, else the cell's own text.
    QString itemText(int ACol, int ARow) const;
    // The row's item has an image to show in an image column.
    bool itemHasImage(int ARow) const;
    TCanvas *formCanvas() const;

    TProMultiColumnDropDown *FProDropDown = nullptr;
    std::unique_ptr<TDropDownColumns> FColumns;
    TColor FHeaderColor = clWhite;
    TColor FHeaderColorTo = TColor(0x808080);
    TColor FLineColor = TColor(0x808080);
    TCustomImageList *FImages = nullptr;
    int32_t FHeaderHeight = 25;
    std::unique_ptr<TFont> FHeaderFont;
    TColor FFixedLineColor = TColor(0x808080);
    int FGridLineWidth = 1;
    int FOldRow = 0;
    bool FMouseWheelSelection = false;
    bool FConfirmSelection = false;
};

class TProMultiColumnDropDown : public TProCustomDropDown
{
public:
    explicit TProMultiColumnDropDown(TComponent *AOwner);
    ~TProMultiColumnDropDown() override;

    // From another multi-column picker, after the base's settings: its own settings, columns,
    // items and ItemIndex (the text stays).
    void Assign(TPersistent *Source) override;
    void Loaded() override;

    // The first item whose lookup-column text equals Value exactly; -1 for none.
    int GetItemIndex(const QString &Value) const;
    // Nothing; EndUpdate rebuilds the completion list from the items.
    void BeginUpdate() {}
    void EndUpdate() { BuildLookupList(); }
    // Only what the program changes between BeginUpdate and EndUpdate, or before loading, takes
    // part in completion.
    void BuildLookupList();

    // A value at or beyond the item count is ignored; otherwise the text becomes the item's
    // lookup text (empty for -1, without a lookup column or without that string).
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    int RowCount() const { return FItems->Count(); }

    // On ItemIndex; nothing without items. The page steps move by 10.
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();
    void SelectNextPage();
    void SelectPreviousPage();

    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool v) { FCaseSensitive = v; }
    bool DropDownAutoWidth() const { return FDropDownAutoWidth; }
    void SetDropDownAutoWidth(bool v) { FDropDownAutoWidth = v; }
    int32_t DropDownRowHeight() const { return FDropDownRowHeight; }
    void SetDropDownRowHeight(int32_t v) { FDropDownRowHeight = v; }
    TColor LineColor() const { return FLineColor; }
    void SetLineColor(TColor v) { FLineColor = v; }
    TColor FixedLineColor() const { return FFixedLineColor; }
    void SetFixedLineColor(TColor v) { FFixedLineColor = v; }
    bool ColumnSizing() const { return FColumnSizing; }
    void SetColumnSizing(bool v) { FColumnSizing = v; }
    bool ColumnSizeWithDropDown() const { return FColumnSizeWithDropDown; }
    void SetColumnSizeWithDropDown(bool v) { FColumnSizeWithDropDown = v; }
    TDropDownColumns *Columns() const { return FColumns.get(); }
    void SetColumns(TDropDownColumns *v) { FColumns->Assign(v); }
    TColor HeaderColor() const { return FHeaderColor; }
    void SetHeaderColor(TColor v) { FHeaderColor = v; }
    TColor HeaderColorTo() const { return FHeaderColorTo; }
    void SetHeaderColorTo(TColor v) { FHeaderColorTo = v; }
    int32_t HeaderHeight() const { return FHeaderHeight; }
    void SetHeaderHeight(int32_t v) { FHeaderHeight = v; }
    TFont *HeaderFont() const { return FHeaderFont.get(); }
    void SetHeaderFont(TFont *v) { FHeaderFont->Assign(v); }
    // Negative: no completion and no lookup.
    int32_t LookupColumn() const { return FLookupColumn; }
    void SetLookupColumn(int32_t v) { FLookupColumn = v; }
    TColor SelectionTextColor() const { return FSelectionTextColor; }
    void SetSelectionTextColor(TColor v) { FSelectionTextColor = v; }
    TDropDownItems *Items() const { return FItems.get(); }
    void SetItems(TDropDownItems *v) { FItems->Assign(v); }
    // Enter acts as Tab.
    bool ReturnIsTab() const { return FReturnIsTab; }
    void SetReturnIsTab(bool v) { FReturnIsTab = v; }
    // Completion compares case-sensitively.
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool v) { FMatchCase = v; }
    bool MatchStart() const { return FMatchStart; }
    void SetMatchStart(bool v) { FMatchStart = v; }
    bool WorkMode() const { return FWorkMode; }

    TProColGrid *ProColGrid() const { return FProColGrid; }
    // The characters typed into the open list so far.
    const QString &LookupEntry() const { return FLookupEntry; }

    using TProCustomDropDown::DropDownBorderWidth;
    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::Images;
    using TProCustomDropDown::SelectionColor;
    using TProCustomDropDown::SelectionColorTo;
    using TProCustomDropDown::SetDropDownBorderWidth;
    using TProCustomDropDown::SetDropDownColor;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::SetImages;
    using TProCustomDropDown::SetSelectionColor;
    using TProCustomDropDown::SetSelectionColorTo;

    void ShowDropDown() override;
    void HideDropDown(bool CancelChanges) override;
    // A text written by the program is taken as it is, without completion.
    void SetText(const QString &Value) override;
    // The window text as it stands, without completion (hides the base's plain write).
    void SetEditText(const QString &Value);
    void SetComponentStyle(TDUZStyle AStyle) override;
    void Dispatch(TMessage &Message) override;

    TNotifyEvent OnSelect;
    TDrawCellEvent OnDropDownDrawItem;
    // Never fired.
    TGetCellPropEvent OnDropDownGetItemProp;
    TGetCellTextEvent OnDropDownGetItemText;

    // The list grid paints its cells with these.
    using TProCustomDropDown::DrawBackground;
    using TProCustomDropDown::DrawSelectionBackground;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void PlaceDropDownControl() override;
    void SizeDropDownForm() override;
    void ControlKeyDown(Word &Key, TShiftState Shift) override;
    void ControlKeyUp(Word &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void DropDownFormResize() override;
    void WheelDownAction() override;
    void WheelUpAction() override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void KeyUp(Word &Key, TShiftState Shift) override;
    void Change() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TProColGrid;
    bool open() const;
    void FitColumnsToWidth();
    void GridSelectCell(int ARow);
    void GridSelect();
    // The item found for the typed character Ch, or -1.
    int IncrementalLookup(QChar Ch);
    // The first item whose lookup text starts with S; its text in its own spelling.
    int FindLookupPrefix(const QString &S, QString &Found) const;
    // The item's text in the lookup column; empty without a lookup column or that string.
    QString lookupText(int Index) const;
    // The completion list entry equal to S compared without case; -1 for none.
    int lookupListIndex(const QString &S) const;
    void selectStep(int Index);

    bool FShowing = false;
    bool FColumnSizing = false;
    int32_t FLookupColumn = 0;
    TColor FHeaderColorTo = TColor(0x808080);
    TColor FHeaderColor = clWhite;
    TColor FLineColor = TColor(0xF1EDEB);
    std::unique_ptr<TDropDownItems> FItems;
    std::unique_ptr<TDropDownColumns> FColumns;
    int32_t FItemIndex = -1;
    int32_t FHeaderHeight = 25;
    std::unique_ptr<TFont> FHeaderFont;
    TProColGrid *FProColGrid = nullptr;
    TColor FFixedLineColor = TColor(0xD1BBA4);
    bool FWorkMode = true;
    QString FOldValue;
    bool FReturnIsTab = false;
    std::unique_ptr<TStringList> FLookupItems;
    bool FMatchCase = false;
    bool FMatchStart = true;
    bool FItemChange = false;
    int32_t FItemIdx = 0;
    int32_t FItemSel = 0;
    int32_t FOldItemIndex = -1;
    bool FDropDownAutoWidth = true;
    bool FColumnSizeWithDropDown = true;
    TColor FSelectionTextColor = clBlack;
    int32_t FDropDownRowHeight = 22;
    QString FLookupEntry;
    bool FCaseSensitive = false;
    // The text at the opening, which a cancelled close restores when no item was chosen then.
    QString FOpenText;
    // Set while the program writes the text.
    bool FWritingText = false;
};

} // namespace ProMultiColumnDropDown
