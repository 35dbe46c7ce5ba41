#pragma once
// The rich edit control over Qt's rich-text editor: formatted lines streamed in and out as RTF
// (framework/graphics/RichText.h), the character format of the selection, word wrap, rendering
// into any canvas, and resize requests that tell the parent how much room the text needs.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Controls.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Strings.h"
#include <memory>

class QTextEdit;
class TCustomRichEdit;
class TStream;

// Messages: the character format of the selection (WParam SCF_SELECTION, LParam a
// TCharFormat2), drawing a range into a canvas (WParam non-zero renders, LParam a TFormatRange;
// LParam 0 only releases what a previous call kept) and asking for a resize request now.
constexpr UINT EM_FORMATRANGE = WM_USER + 57;
constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
constexpr WPARAM SCF_SELECTION = 1;

// Notifications to the parent as WM_NOTIFY, then back to the control as CN_NOTIFY.
constexpr int EN_REQUESTRESIZE = 0x0701;
constexpr int EN_SELCHANGE = 0x0702;

constexpr uint32_t CFM_BOLD = 0x1, CFM_ITALIC = 0x2, CFM_UNDERLINE = 0x4, CFM_STRIKEOUT = 0x8,
                   CFM_OFFSET = 0x10000000, CFM_FACE = 0x20000000, CFM_COLOR = 0x40000000, CFM_SIZE = 0x80000000;
constexpr uint32_t CFE_BOLD = 0x1, CFE_ITALIC = 0x2, CFE_UNDERLINE = 0x4, CFE_STRIKEOUT = 0x8,
                   CFE_AUTOCOLOR = 0x40000000;

// A character format; dwMask says which members count. Heights and offsets are in twips; a
// positive offset raises the characters (superscript), a negative one lowers them (subscript).
struct TCharFormat2
{
    uint32_t dwMask = 0;
    uint32_t dwEffects = 0;
    int32_t yHeight = 0;
    int32_t yOffset = 0;
    TColor crTextColor = clBlack;
    QString szFaceName;
};

// EN_REQUESTRESIZE: the rectangle the text needs, from the formatting rectangle's top-left: as
// wide as its widest line (wrapped at the rectangle's width with word wrap) and as high as its lines.
struct REQRESIZE
{
    NMHDR nmhdr;
    TRect rc;
};

// EM_FORMATRANGE: the target rectangle and page in twips on the canvas, and the characters
// cpMin .. cpMax (-1: to the end).
struct TFormatRange
{
    TCanvas *hdc = nullptr;
    TRect rc;
    TRect rcPage;
    int cpMin = 0;
    int cpMax = -1;
};

// The character format of a rich edit's selection (or of what is typed next, without one).
class TTextAttributes : public TPersistent
{
public:
    explicit TTextAttributes(TCustomRichEdit *AOwner) : owner_(AOwner) {}
    QString Name() const;
    void SetName(const QString &v);
    int Size() const;
    void SetSize(int v);
    TFontStyles Style() const;
    void SetStyle(const TFontStyles &v);
    TColor Color() const;
    void SetColor(TColor v);

private:
    TCharFormat2 get() const;
    void set(const TCharFormat2 &f);
    TCustomRichEdit *owner_;
};

// The lines of a rich edit. LoadFromStream reads RTF, or the bytes as plain text when they are
// no RTF (or PlainText is set); SaveToStream writes RTF (plain text with PlainText).
class TRichEditStrings : public TStrings
{
public:
    explicit TRichEditStrings(TCustomRichEdit *AOwner) : owner_(AOwner) {}
    QString Get(int Index) const override;
    int GetCount() const override;
    void Put(int Index, const QString &S) override;
    void Insert(int Index, const QString &S) override;
    void Delete(int Index) override;
    void Clear() override;
    void SetText(const QString &Value) override;
    void LoadFromStream(TStream *Stream);
    void SaveToStream(TStream *Stream) const;

protected:
    void SetUpdateState(bool Updating) override;

private:
    TCustomRichEdit *owner_;
};

class TCustomRichEdit : public TWinControl
{
public:
    ~TCustomRichEdit() override;

    TRichEditStrings *Lines() const { return lines_.get(); }
    TTextAttributes *SelAttributes() const { return selAttributes_.get(); }
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool v) { plainText_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle v);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v);
    // Off: the selection stays shown while the control has no focus.
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    bool Modified() const;
    void SetModified(bool v);

    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    QString SelText() const;
    void SelectAll();
    void Clear();
    // The window starts afresh: the text stays, the selection, undo history and formatting
    // rectangle do not. EM_SETRECT sets the formatting rectangle, which then keeps its distances
    // from the edges as the control is sized.
    void ReCreate();

    // The text sends no resize requests until unlocked, then one.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    QTextEdit *Editor() const;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelectionChange;
    std::function<void(TObject *Sender, TRect &Rect)> OnResizeRequest;

    void Dispatch(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;

protected:
    explicit TCustomRichEdit(TComponent *AOwner);
    // The text with CR LF line breaks.
    QString GetText() const override;
    void ApplyText(const QString &v) override;
    int ColorRole() const override;
    void ApplyFont() override;
    LRESULT GetDlgCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS; }
    void Resize() override;
    // CN_NOTIFY: the control's own notifications back from its parent.
    virtual void CNNotify(TMessage &Message);
    virtual void RequestSize(const TRect &Rect);
    virtual void SelectionChange();

private:
    friend class TRichEditStrings;
    friend class TTextAttributes;
    void notify(int Code, NMHDR *Header);
    // Sends EN_REQUESTRESIZE when the room the text needs changed (always when Force).
    void requestResize(bool Force);
    TRect neededRect();
    TRect formatRect() const;
    void applyFormatRect();
    void charFormat(bool Set, TCharFormat2 &F);
    LRESULT formatRange(const TFormatRange *Range, bool Render);

    std::unique_ptr<TRichEditStrings> lines_;
    std::unique_ptr<TTextAttributes> selAttributes_;
    bool plainText_ = false;
    bool wordWrap_ = true;
    bool hideSelection_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    TScrollStyle scrollBars_ = ssNone;
    bool hasFormatRect_ = false;
    // The formatting rectangle's distances from the left, top, right and bottom edges.
    TRect formatInsets_;
    int updating_ = 0;
    bool hasSent_ = false;
    TPoint lastSelection_;
    TRect lastRequest_;
};

class TRichEdit : public TCustomRichEdit
{
public:
    explicit TRichEdit(TComponent *AOwner) : TCustomRichEdit(AOwner) {}
};
