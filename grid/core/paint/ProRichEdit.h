#pragma once
// The grid's rich edit: the hidden instance that converts and measures rich-text cells
// (TProStringGrid::RichEdit) and the in-place editor of edRichEdit cells (InplaceRichEdit).
#include "framework/controls/RichEdit.h"

class TProStringGrid;

class TProRichEdit : public TRichEdit
{
public:
    // AOwner must be a TProStringGrid.
    explicit TProRichEdit(TComponent *AOwner);

    // The selection raised or lowered as a superscript or subscript, or back on the line.
    void SelNormal();
    void SelSubscript();
    void SelSuperscript();
    bool IsSelNormal() const;
    bool IsSelSubscript() const;
    bool IsSelSuperscript() const;

    // While locked (the grid loads text into it) its resize requests are ignored.
    void Lock() { FLocked = true; }
    void Unlock() { FLocked = false; }
    bool Locked() const { return FLocked; }

    // The room the text asked for in the last resize request of the grid's hidden RichEdit.
    int ReqWidth() const { return FReqWidth; }
    int ReqHeight() const { return FReqHeight; }

protected:
    void WMKillFocus(TMessage &Message) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void CNNotify(TMessage &Message) override;

private:
    void setOffset(int32_t Twips);
    int32_t offset() const;

    TProStringGrid *FGrid;
    int FReqHeight = 0;
    int FReqWidth = 0;
    bool FLocked = false;
};
