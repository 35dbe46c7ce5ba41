#pragma once
// A drop-down edit for a text of several lines: the pop-up holds a memo, and the edit shows the
// first line, with "..." when more follow or when the line is cut to fit.
#include "editors/ProDropDown.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Strings.h"

#include <QString>
#include <memory>

class TProMemoDropDown : public TProCustomDropDown
{
public:
    explicit TProMemoDropDown(TComponent *AOwner);
    ~TProMemoDropDown() override;

    // The value, one string per line; the setter copies.
    TStringList *MemoText() const { return FMemoText.get(); }
    void SetMemoText(TStrings *Value);
    // Given to the memo at each opening.
    TPopupMenu *MemoPopup() const { return FMemoPopup; }
    void SetMemoPopup(TPopupMenu *Value);
    TScrollStyle MemoScrollBars() const { return FMemoScrollBars; }
    void SetMemoScrollBars(TScrollStyle Value) { FMemoScrollBars = Value; }
    // Reaches an open memo at once.
    bool MemoReadOnly() const { return FMemoReadOnly; }
    void SetMemoReadOnly(bool Value);
    // Entering the edit opens the drop-down.
    bool AutoDrop() const { return FAutoDrop; }
    void SetAutoDrop(bool Value) { FAutoDrop = Value; }
    TMemo *Memo() const { return FMemo; }

    // The pop-up's header and footer settings, which the grid's editors take from the grid.
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;

    void HideDropDown(bool CancelChanges) override;

    // Fired when the memo's text changes.
    TNotifyEvent OnMemoChange;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void DropDownClosed() override;
    void ControlKeyDown(Word &Key, TShiftState Shift) override;
    void ControlKeyUp(Word &Key, TShiftState Shift) override;
    void ControlKeyPress(QChar &Key) override;
    void DoEnter() override;
    void Change() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    // Shows the first line of MemoText in the edit, fitted to the text rectangle.
    void memoTextChanged();
    QString displayLine();

    std::unique_ptr<TStringList> FMemoText;
    TPopupMenu *FMemoPopup = nullptr;
    TMemo *FMemo = nullptr;
    TScrollStyle FMemoScrollBars = ssNone;
    bool FMemoReadOnly = false;
    bool FInternalUpdate = false;
    bool FAutoDrop = false;
};
