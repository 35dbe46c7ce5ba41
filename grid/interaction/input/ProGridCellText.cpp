// Wide cell texts, line counts, cells addressed by their row before sorting, and the text that
// goes to and comes back from the in-place editor.
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"

// ---------------------------------------------------------------------------------------------
// Wide texts

QString TProStringGrid::GetWideCellsEx(int ACol, int ARow) { return DecodeWideCellText(GetCellsEx(ACol, ARow)); }

void TProStringGrid::SetWideCellsEx(int ACol, int ARow, const QString &Value)
{
    SetCellsEx(ACol, ARow, EncodeWideCellText(Value));
}

QString TProStringGrid::GetWideCells(int ACol, int ARow) { return DecodeWideCellText(GetCellEx(ACol, ARow)); }

void TProStringGrid::SetWideCells(int ACol, int ARow, const QString &Value)
{
    SetCellEx(ACol, ARow, EncodeWideCellText(Value));
}

int TProStringGrid::GetLinesInCell(int ACol, int ARow) { return CountTextLines(GetCellEx(ACol, ARow), true); }

// ---------------------------------------------------------------------------------------------
// Rows by their index before sorting. The cross-reference holds, at each position, the index the
// row standing there had before the sorts; it stays empty until the first sort.

int TProStringGrid::UnSortedRowPosition(int ARow) const
{
    const int n = FSortRowXRef->Count();
    if (n == 0 || n < ARow)
        return ARow;
    const int k = FSortRowXRef->IndexOf(ARow);
    return k >= 0 ? k : n;
}

QString TProStringGrid::GetUnSortedCell(int ACol, int ARow) { return GetCellEx(ACol, UnSortedRowPosition(ARow)); }

void TProStringGrid::SetUnSortedCell(int ACol, int ARow, const QString &Value)
{
    SetCellEx(ACol, UnSortedRowPosition(ARow), Value);
}

int TProStringGrid::SortedRowIndex(int ARow)
{
    const bool listed = ARow >= 0 && ARow < FSortRowXRef->Count();
    return RealRowIndex(listed ? FSortRowXRef->GetInteger(ARow) : ARow);
}

int TProStringGrid::UnSortedRowIndex(int ARow)
{
    const int n = FSortRowXRef->Count();
    if (n == 0)
        return ARow;
    const int k = FSortRowXRef->IndexOf(ARow);
    return k >= 0 ? k : n;
}

// ---------------------------------------------------------------------------------------------
// The in-place editor's text

QString TProStringGrid::GetEditText(int ACol, int ARow)
{
    FNoEditChange = true;
    const int c = RealColIndex(ACol);
    if (auto *ed = dynamic_cast<TProInplaceEdit *>(InplaceEditor())) {
        TAlignment ha = taLeftJustify;
        TVAlignment va = vtaTop;
        GetCellAlignment(c, ARow, ha, va);
        ed->SetVAlign(ha == taRightJustify);
    }
    const TPoint b = BaseCell(c, ARow);
    return EditorView(TBaseGrid::GetEditText(b.X, b.Y));
}

QString TProStringGrid::EditorView(const QString &Raw)
{
    // Only mini-HTML loses its tags: "3 < 4 > 2" is plain text and is edited as it stands.
    if (EditWithTags() || CellTextKind(Raw, true) != ctkHTML)
        return Raw;
    return StripHTMLText(Raw);
}

void TProStringGrid::SetEditText(int ACol, int ARow, const QString &Value)
{
    // Cell properties, and with them merged blocks, are kept by real column.
    const TPoint b = BaseCell(RealColIndex(ACol), ARow);
    // The editor showed the plain text of a mini-HTML cell: when that comes back unchanged, the
    // cell keeps its mark-up.
    const QString raw = GetGridCell(b.X, b.Y);
    TBaseGrid::SetEditText(b.X, b.Y, Value != raw && EditorView(raw) == Value ? raw : Value);
}

void TProStringGrid::SetCurrentEditText(const QString &Value) { SetEditText(Col(), Row(), Value); }
