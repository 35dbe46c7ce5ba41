#pragma once
// The grid's drop-down cell editors: the pickers of editors/ tied to their grid. They share one set
// of rules (TGridDropDownEditor over TGridDropDownRules): the end keys validate the value and close
// the edit, Esc puts the cell's text back, key presses reach the grid's OnKeyPress, changes reach
// OnEditChange, losing the focus commits, and a click that opened the editor places the caret.
//
// A picker becomes a cell editor by deriving TGridDropDownEditor<ThePicker> and overriding the
// hooks of TGridDropDownLink where it differs; the grid makes it in its accessor (made once, kept
// in the grid's list of drop-down editors so that it follows the grid's style, tones and look),
// shows it with ShowDropDownEditor and takes its value back with CommitDropDownEditor.
#include "grid/interaction/editing/ProGridEditors.h"
#include "editors/ProDropDown.h"
#include "editors/ProMemoDropDown.h"
#include "editors/ProTrackBarDropDown.h"
#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Strings.h"
#include "framework/rtl/Types.h"

#include <QString>

class THeaderAppearance;
class TFooterAppearance;

// One drop-down cell editor as its grid and the shared rules see it: the state the rules keep,
// and the hooks where an editor differs from the track bar's rules.
class TGridDropDownLink
{
public:
    virtual ~TGridDropDownLink() = default;

    // Cleared at every key-down.
    bool Forced = false;
    // Off after Backspace or Delete went down, on after any other key.
    bool WorkMode = true;
    // Where the focus placed the caret for the click that opened the editor; -1: nowhere.
    int PlacedCaret = -1;

    virtual TProCustomDropDown *Picker() = 0;
    virtual TProStringGrid *OwnerGrid() const = 0;
    // The pop-up's header and footer take these settings.
    virtual void TakeStrips(THeaderAppearance *Header, TFooterAppearance *Footer) = 0;

    // ---- Where an editor differs; the defaults are the shared rules.
    // The value as the edit holds it; what validation sees and the commit writes.
    virtual QString ValueText() { return Picker()->Text(); }
    // Puts a value back into the editor (Esc, a refused or a corrected value): by default the plain
    // edit text, with no side effect of the picker.
    virtual void RestoreText(const QString &S) { Picker()->SetEditText(S); }
    // Fills the editor from its cell's text as it opens; only for an editor made above the grid,
    // which the grid does not know by type (the others are filled by their own show step).
    virtual void LoadValue(const QString &S) { RestoreText(S); }
    // Keys that end the edit (Alt+Down is never one: it opens the drop-down): Tab, Enter, Esc,
    // PgUp, PgDn, End, Up and Down.
    virtual bool IsEndKey(Word Key);
    // End keys that validate the value before the edit ends: every one that writes the cell but
    // Tab, which validates on its own way out (End of a closed editor only moves the caret).
    virtual bool ValidatesOn(Word Key);
    // Runs before an end key takes the value (a calculator completes its sum on Enter).
    virtual void BeforeValue(Word Key) { (void)Key; }
    // Enter and Esc are wanted from the form's dialog keys.
    virtual bool WantsEnterAndEsc() const { return false; }
    // A click that opened the editor puts the caret under the pointer.
    virtual bool PlacesCaret() const { return false; }

    // ---- The picker's own handling, which the rules call.
    virtual void BaseKeyDown(Word &Key, TShiftState Shift) = 0;
    virtual void BaseKeyPress(QChar &Key) = 0;
};

// The rules every drop-down cell editor shares.
struct TGridDropDownRules
{
    // The end-key steps of a key going down.
    static void KeyDown(TGridDropDownLink &E, Word &Key, TShiftState Shift);
    // The grid's OnKeyPress first; Esc, Enter and Tab go no further than the picker's key press
    // as #0.
    static void KeyPress(TGridDropDownLink &E, QChar &Key);
    // After the picker's answer to CM_WANTSPECIALKEY: Tab when the grid takes it, Enter and Esc
    // for the editors that want them.
    static void WantSpecialKey(TGridDropDownLink &E, TMessage &Message);
    // After the picker's focus handling: the caret under the pointer of the click that opened it.
    static void Focused(TGridDropDownLink &E);
    // After the picker's enter handling, which selects the text: the caret placed on focus again.
    static void Entered(TGridDropDownLink &E);
};

// A picker of class TPicker as the grid's cell editor.
template <class TPicker>
class TGridDropDownEditor : public TPicker, public TGridDropDownLink
{
public:
    explicit TGridDropDownEditor(TComponent *AOwner) : TPicker(AOwner), FGrid(TGridEditorRules::GridOf(AOwner)) {}

    TProCustomDropDown *Picker() override { return this; }
    TProStringGrid *OwnerGrid() const override { return FGrid; }
    void TakeStrips(THeaderAppearance *Header, TFooterAppearance *Footer) override
    {
        this->SetDropDownHeader(Header);
        this->SetDropDownFooter(Footer);
    }
    void BaseKeyDown(Word &Key, TShiftState Shift) override { TPicker::KeyDown(Key, Shift); }
    void BaseKeyPress(QChar &Key) override { TPicker::KeyPress(Key); }

    void Dispatch(TMessage &Message) override
    {
        TPicker::Dispatch(Message);
        if (Message.Msg == CM_WANTSPECIALKEY)
            TGridDropDownRules::WantSpecialKey(*this, Message);
        else if (Message.Msg == WM_SETFOCUS)
            TGridDropDownRules::Focused(*this);
    }

protected:
    void KeyDown(Word &Key, TShiftState Shift) override { TGridDropDownRules::KeyDown(*this, Key, Shift); }
    void KeyPress(QChar &Key) override { TGridDropDownRules::KeyPress(*this, Key); }
    void DoEnter() override
    {
        TPicker::DoEnter();
        TGridDropDownRules::Entered(*this);
    }
    void DoExit() override
    {
        TGridEditorRules::Leave(FGrid);
        TPicker::DoExit();
    }
    void Change() override
    {
        TPicker::Change();
        TGridEditorRules::Changed(FGrid, ValueText());
    }

    TProStringGrid *FGrid;
};

// The track-bar drop-down as a cell editor (edTrackbarDropDown).
class TGridTrackbarDropDown : public TGridDropDownEditor<TProTrackBarDropDown>
{
public:
    explicit TGridTrackbarDropDown(TComponent *AOwner);

    // Nothing to do: kept for code that calls it.
    void DoChange() {}

    // Through Text, so that the track bar follows.
    void RestoreText(const QString &S) override { SetText(S); }
    bool WantsEnterAndEsc() const override { return true; }
    bool PlacesCaret() const override { return true; }
};

// The memo drop-down as a cell editor (edMemoDropDown). Its value is its lines joined by line
// breaks; the edit shows only their first line.
class TGridMemoDropDown : public TGridDropDownEditor<TProMemoDropDown>
{
public:
    explicit TGridMemoDropDown(TComponent *AOwner);

    // The lines of the open memo while it is open, else MemoText.
    QString ValueText() override;
    // The lines of S into MemoText (and into the open memo); the edit shows the first again.
    void RestoreText(const QString &S) override;
    bool PlacesCaret() const override { return true; }

    // Lines joined by CR LF, with none after the last.
    static QString JoinLines(TStrings *Lines);
};
