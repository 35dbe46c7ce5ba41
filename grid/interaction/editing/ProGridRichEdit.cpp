// The grid's rich edits: the hidden one that converts and measures rich-text cells and the
// in-place editor of edRichEdit cells, with its keys, focus loss and growing row; the
// conversion of cells to and from a rich edit, and the editor's show and commit steps.
#include "grid/core/paint/ProRichEdit.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/editing/ProGridEditors.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"

namespace {

constexpr int32_t kScriptTwips = 40;

// The text into the rich edit as the platform streams it: each character as one byte of the
// code page that RichToString reads back.
void LoadRich(TCustomRichEdit *ARichEdit, const QString &Text)
{
    if (Text.isEmpty()) {
        ARichEdit->Clear();
        return;
    }
    // Text that cannot be RTF is plain text: it goes in whole, every character kept.
    if (!Trim(Text).startsWith(QLatin1String("{\\"))) {
        ARichEdit->Lines()->SetText(Text);
        ARichEdit->SetModified(false);
        return;
    }
    const QByteArray bytes = StringToAnsi(Text);
    TMemoryStream ms;
    ms.WriteBuffer(bytes.constData(), bytes.size());
    ms.SetPosition(0);
    ARichEdit->Lines()->LoadFromStream(&ms);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TProRichEdit

TProRichEdit::TProRichEdit(TComponent *AOwner) : TRichEdit(AOwner), FGrid(TGridEditorRules::GridOf(AOwner)) {}

void TProRichEdit::setOffset(int32_t Twips)
{
    TCharFormat2 f;
    f.dwMask = CFM_OFFSET;
    f.yOffset = Twips;
    Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
}

int32_t TProRichEdit::offset() const
{
    TCharFormat2 f;
    const_cast<TProRichEdit *>(this)->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    return f.yOffset;
}

void TProRichEdit::SelNormal() { setOffset(0); }
void TProRichEdit::SelSubscript() { setOffset(-kScriptTwips); }
void TProRichEdit::SelSuperscript() { setOffset(kScriptTwips); }
bool TProRichEdit::IsSelNormal() const { return offset() == 0; }
bool TProRichEdit::IsSelSubscript() const { return offset() == -kScriptTwips; }
bool TProRichEdit::IsSelSuperscript() const { return offset() == kScriptTwips; }

void TProRichEdit::WMKillFocus(TMessage &Message)
{
    // A pop-up editor's focus games are not the end of this edit.
    if (FGrid->InvokedFocusChange())
        return;
    if (HWND(Message.WParam) == FGrid->Handle() && !FGrid->IsDestroying())
        FGrid->HideInplaceEdit();
    TRichEdit::WMKillFocus(Message);
}

void TProRichEdit::KeyDown(Word &Key, TShiftState Shift)
{
    TRichEdit::KeyDown(Key, Shift);
    // Single-line cells: Up and Down move to the next cell as on the grid.
    if ((Key == VK_UP || Key == VK_DOWN) && !FGrid->WordWrap() && !FGrid->Multilinecells()) {
        const Word k = Key;
        Key = 0;
        if (FGrid->CanFocus())
            FGrid->SetFocus();
        TGridEditorRules::GridKeyDown(FGrid, k);
    }
}

void TProRichEdit::CNNotify(TMessage &Message)
{
    const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam);
    if (hdr && hdr->code == EN_REQUESTRESIZE && !ComponentState().Contains(csDesigning)) {
        const TRect &rc = reinterpret_cast<const REQRESIZE *>(hdr)->rc;
        if (this == FGrid->FRichEdit) {
            FReqWidth = rc.Right - rc.Left;
            FReqHeight = rc.Bottom - rc.Top;
        } else if (this == FGrid->FInplaceRichEdit && FGrid->SizeWhileTyping()->Height() && !FLocked) {
            // The row grows with the typed text and never shrinks here.
            const int H = rc.Bottom - rc.Top;
            const int row = FGrid->Row();
            const TRect cell = FGrid->CellRect(FGrid->Col(), row);
            if (FGrid->RowHeights(row) < H + 5 && cell.Top + H + 5 < FGrid->Height()) {
                SetHeight(H + 9);
                FGrid->SetRowHeights(row, H + 10);
                if (FGrid->OnEndRowSize)
                    FGrid->OnEndRowSize(FGrid, row);
            }
        }
    }
    TRichEdit::CNNotify(Message);
}

// ---------------------------------------------------------------------------------------------
// The grid's side

TProRichEdit *TProStringGrid::RichEdit()
{
    if (!FRichEdit) {
        FRichEdit = new TProRichEdit(this);
        FRichEdit->SetParent(this);
        FRichEdit->SetVisible(false);
        FRichEdit->SetBounds(0, 0, 0, 0);
        FRichEdit->SetBorderStyle(bsNone);
        AddWindowExStyle(FRichEdit->Handle(), WS_EX_TRANSPARENT);
    }
    return FRichEdit;
}

TProRichEdit *TProStringGrid::InplaceRichEdit()
{
    if (!FInplaceRichEdit) {
        FInplaceRichEdit = new TProRichEdit(this);
        FInplaceRichEdit->SetParent(this);
        FInplaceRichEdit->SetVisible(false);
        FInplaceRichEdit->OnSelectionChange = [this](TObject *) {
            if (OnRichEditSelectionChange)
                OnRichEditSelectionChange(this);
        };
    }
    return FInplaceRichEdit;
}

void TProStringGrid::DestroyRichEdits()
{
    delete FInplaceRichEdit;
    FInplaceRichEdit = nullptr;
    delete FRichEdit;
    FRichEdit = nullptr;
}

void TProStringGrid::CellToRich(int ACol, int ARow, TCustomRichEdit *ARichEdit)
{
    LoadRich(ARichEdit, GetCellEx(ACol, ARow));
}

QString TProStringGrid::RichToString(TCustomRichEdit *ARichEdit)
{
    if (IsDestroying())
        return QString();
    TMemoryStream ms;
    ARichEdit->Lines()->SaveToStream(&ms);
    return AnsiToString(ms.Bytes());
}

void TProStringGrid::RichToCell(int ACol, int ARow, TCustomRichEdit *ARichEdit)
{
    SetCellEx(ACol, ARow, RichToString(ARichEdit));
}

QString TProStringGrid::RichToPlainText(const QString &Text)
{
    // Text that does not start as RTF is no rich text: it stays as it is, every character kept.
    if (!Trim(Text).startsWith(QLatin1String("{\\rtf")))
        return Text;
    TProRichEdit *re = RichEdit();
    LoadRich(re, Text);
    return re->Text();
}

void TProStringGrid::ShowRichEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C)
{
    TProRichEdit *re = InplaceRichEdit();
    re->ReCreate();
    re->SetParent(this);
    re->SetBorderStyle(bsNone);
    re->SetHideSelection(false);
    re->SetBounds(R.Left, R.Top, W, H);
    GetEditorProp(ACol, ARow, nullptr);
    re->Lock();
    re->Lines()->BeginUpdate();
    CellToRich(ACol, ARow, re);
    re->Lines()->EndUpdate();
    re->Unlock();
    if (FNavigation->EditSelectAll())
        re->SelectAll();
    re->Show();
    re->SetEnabled(true);
    TRect format(2, 2, R.Width() - 2, R.Height() - 2);
    re->Perform(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&format));
    re->SetColor(C);
    re->SetFocus();
    PostStartChar(re);
    FEditCtrl = re;
}

void TProStringGrid::HideRichEditor(int ACol, int ARow)
{
    TProRichEdit *re = InplaceRichEdit();
    FEditMode = false;
    // Unedited, the cell keeps its own text: one that only looks like RTF stays as it was.
    if (re->Modified())
        WriteEditorValue(ACol, ARow, RichToString(re));
    re->SetEnabled(false);
    re->Hide();
}
