/*
 * Runs a rich edit control, driven by edit messages, on top of a QTextEdit. The QTextDocument is
 * the one store of the text: the line list edits its blocks directly, while the selection's
 * attributes travel as a TCharFormat2 in a message that DefaultHandler hands on for translation to
 * or from QTextCharFormat. In the other direction Qt's signals become notifications that go to the
 * parent first and then back to the control, where they end in its events. Changes made between
 * BeginUpdate and EndUpdate raise no change event, and the resize request waits until the
 * outermost EndUpdate. The pending count, the last selection and the last requested rectangle are
 * the state that stops repeated or recursive notifications.
 */
#include "framework/controls/RichEdit.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/EditBalloon.h"
#include "framework/controls/TextEditors.h"
#include "framework/graphics/RichText.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace {

// The widget; its formatting rectangle is the viewport's margins.
class TRichEditWidget : public QTextEdit
{
public:
    TRichEditWidget()
    {
        // Without this Qt's own margin would be added to the measured size and would shift the
        // text inside the formatting rectangle.
        document()->setDocumentMargin(0);
        setAcceptRichText(true);
    }
    void SetMargins(int l, int t, int r, int b) { setViewportMargins(l, t, r, b); }
};

// A raised or lowered character is shown as a superscript or subscript.
QTextCharFormat::VerticalAlignment AlignmentOf(int32_t Offset)
{
    return Offset > 0 ? QTextCharFormat::AlignSuperScript
                      : Offset < 0 ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
}

// The offset of a superscript or subscript, in twips.
constexpr int32_t kScriptOffset = 40;

// Only the sign of an offset survives: setting 120 makes a superscript, which reads back as 40.
int32_t OffsetOf(const QTextCharFormat &F)
{
    switch (F.verticalAlignment()) {
    case QTextCharFormat::AlignSuperScript: return kScriptOffset;
    case QTextCharFormat::AlignSubScript: return -kScriptOffset;
    default: return 0;
    }
}

[[noreturn]] void listIndexError(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// A twip is 1/1440 inch, so 720 twips at 96 dpi give 48 pixels, rounded to the nearest.
int TwipsToPixels(int Twips, int Dpi) { return int(std::lround(double(Twips) * Dpi / 1440.0)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// TTextAttributes

TCharFormat2 TTextAttributes::get() const
{
    // No mask is needed for reading: charFormat fills in every member and sets the mask itself. A
    // local can be passed by address because Perform answers before it returns.
    TCharFormat2 f;
    owner_->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
    return f;
}

void TTextAttributes::set(const TCharFormat2 &f)
{
    owner_->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
}

QString TTextAttributes::Name() const { return get().szFaceName; }

void TTextAttributes::SetName(const QString &v)
{
    // Only the members named in dwMask are applied, so a new face leaves the sizes, colours and
    // styles of a mixed selection as they are.
    TCharFormat2 f;
    f.dwMask = CFM_FACE;
    f.szFaceName = v;
    set(f);
}

// Twenty twips make a point, and the division drops a fraction: 10.5 points are 210 twips and read
// as 10.
int TTextAttributes::Size() const { return get().yHeight / 20; }

void TTextAttributes::SetSize(int v)
{
    TCharFormat2 f;
    f.dwMask = CFM_SIZE;
    f.yHeight = v * 20;
    set(f);
}

// For a selection of mixed styles this is the style of its first character, because that is the
// one charFormat reads.
TFontStyles TTextAttributes::Style() const
{
    const TCharFormat2 f = get();
    TFontStyles s;
    if (f.dwEffects & CFE_BOLD) s.Include(fsBold);
    if (f.dwEffects & CFE_ITALIC) s.Include(fsItalic);
    if (f.dwEffects & CFE_UNDERLINE) s.Include(fsUnderline);
    if (f.dwEffects & CFE_STRIKEOUT) s.Include(fsStrikeOut);
    return s;
}

void TTextAttributes::SetStyle(const TFontStyles &v)
{
    TCharFormat2 f;
    // All four bits are in the mask, so a style missing from v is switched off rather than left
    // alone.
    f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    f.dwEffects = (v.Contains(fsBold) ? CFE_BOLD : 0) | (v.Contains(fsItalic) ? CFE_ITALIC : 0) |
                  (v.Contains(fsUnderline) ? CFE_UNDERLINE : 0) | (v.Contains(fsStrikeOut) ? CFE_STRIKEOUT : 0);
    set(f);
}

TColor TTextAttributes::Color() const
{
    const TCharFormat2 f = get();
    return f.dwEffects & CFE_AUTOCOLOR ? owner_->Font()->Color() : f.crTextColor;
}

void TTextAttributes::SetColor(TColor v)
{
    TCharFormat2 f;
    f.dwMask = CFM_COLOR;
    // With CFE_AUTOCOLOR set charFormat does not look at crTextColor, so the value stored below
    // does not matter in this case.
    if (v == clDefault)
        f.dwEffects = CFE_AUTOCOLOR;
    f.crTextColor = v;
    set(f);
}

// ---------------------------------------------------------------------------------------------
// TRichEditStrings: the lines are the document's blocks.

QString TRichEditStrings::Get(int Index) const
{
    // GetCount is 0 for an empty document, so index 0 throws there although Qt has a block number
    // 0.
    if (Index < 0 || Index >= GetCount())
        listIndexError(Index);
    return owner_->Editor()->document()->findBlockByNumber(Index).text();
}

int TRichEditStrings::GetCount() const
{
    const QTextDocument *doc = owner_->Editor()->document();
    // An empty document has no line; its one empty block is where typing starts.
    return doc->isEmpty() ? 0 : doc->blockCount();
}

void TRichEditStrings::Put(int Index, const QString &S)
{
    if (Index < 0 || Index >= GetCount())
        listIndexError(Index);
    QTextCursor c(owner_->Editor()->document()->findBlockByNumber(Index));
    // The selection stops before the paragraph separator, so the following line stays a line of
    // its own. A line feed within S starts a further block, so the line count can grow.
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(LfLineBreaks(S));
}

void TRichEditStrings::Insert(int Index, const QString &S)
{
    const int count = GetCount();
    // Unlike the other methods this one takes Index == count, which appends.
    if (Index < 0 || Index > count)
        listIndexError(Index);
    QTextDocument *doc = owner_->Editor()->document();
    const QString line = LfLineBreaks(S);
    if (count == 0) {
        // The one empty block becomes the first line; a line break here would leave an empty line
        // beside it.
        QTextCursor(doc).insertText(line);
    } else if (Index < count) {
        // The break goes after the new text and pushes the old line down: with A and B, inserting
        // X at 1 puts X and a break before B and gives A, X, B.
        QTextCursor(doc->findBlockByNumber(Index)).insertText(line + QLatin1Char('\n'));
    } else {
        QTextCursor c(doc);
        c.movePosition(QTextCursor::End);
        // The last block has no break after it, so the break has to come before the appended text.
        c.insertText(QLatin1Char('\n') + line);
    }
}

void TRichEditStrings::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount())
        listIndexError(Index);
    DeleteDocumentLine(owner_->Editor()->document(), Index);
}

void TRichEditStrings::Clear() { owner_->Clear(); }

void TRichEditStrings::SetText(const QString &Value)
{
    // While the count is raised the textChanged handler returns early, so text set here does not
    // fire OnChange.
    owner_->BeginUpdate();
    // setPlainText gives the new text the caret's character format, so that is reset before the
    // call.
    owner_->Editor()->setCurrentCharFormat(QTextCharFormat());
    owner_->Editor()->setPlainText(LfLineBreaks(Value));
    owner_->EndUpdate();
}

void TRichEditStrings::SetUpdateState(bool Updating)
{
    if (Updating)
        owner_->BeginUpdate();
    else
        owner_->EndUpdate();
}

void TRichEditStrings::LoadFromStream(TStream *Stream)
{
    // Reading starts at the stream's current position and takes the rest; a position past the end
    // gives 0 rather than a negative size.
    const int64_t n = std::max<int64_t>(0, Stream->Size() - Stream->Position());
    QByteArray bytes(qsizetype(n), '\0');
    // Read may deliver fewer bytes than asked for, and the unread zero bytes must not become part
    // of the text.
    bytes.truncate(qsizetype(Stream->Read(bytes.data(), n)));
    QTextEdit *e = owner_->Editor();
    QTextDocument *doc = e->document();
    owner_->BeginUpdate();
    // Switching undo off also drops the old history, so a load can't be undone into the previous
    // text.
    doc->setUndoRedoEnabled(false);
    bool rich = false;
    if (!owner_->PlainText()) {
        try {
            TRichText runs = RTFToRichText(bytes);
            // The last paragraph mark ends the document; it starts no empty line.
            if (!runs.empty() && runs.back().Text.endsWith(QLatin1Char('\n'))) {
                // A text of "a", break, "b", break thus loads as two lines, not three. A last run
                // that held nothing but the break is removed altogether.
                runs.back().Text.chop(1);
                if (runs.back().Text.isEmpty())
                    runs.pop_back();
            }
            RichTextToDocument(runs, doc);
            rich = true;
        } catch (const ERichTextError &) {
            // Not RTF: the bytes are the text.
        }
    }
    if (!rich) {
        // Plain text takes the control's font, not the format the caret had.
        e->setCurrentCharFormat(QTextCharFormat());
        e->setPlainText(LfLineBreaks(AnsiToString(bytes)));
    }
    doc->setUndoRedoEnabled(true);
    // Loading itself marks the document as modified, so the flag is cleared only once the text is
    // in place.
    doc->setModified(false);
    e->moveCursor(QTextCursor::Start);
    owner_->EndUpdate();
}

void TRichEditStrings::SaveToStream(TStream *Stream) const
{
    const QTextDocument *doc = owner_->Editor()->document();
    // Qt separates lines with a bare line feed, so the plain form is turned to CR LF before it is
    // encoded.
    const QByteArray bytes = owner_->PlainText()
                                 ? StringToAnsi(doc->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n")))
                                 : RichTextToRTF(DocumentToRichText(doc));
    Stream->WriteBuffer(bytes.constData(), bytes.size());
}

// ---------------------------------------------------------------------------------------------
// TCustomRichEdit

TCustomRichEdit::TCustomRichEdit(TComponent *AOwner) : TWinControl(AOwner, new TRichEditWidget)
{
    lines_ = std::make_unique<TRichEditStrings>(this);
    selAttributes_ = std::make_unique<TTextAttributes>(this);
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 185, 89);
    SetWordWrap(true);
    SetScrollBars(ssNone);
    ApplyFont();
    QTextEdit *e = Editor();
    // contentsChanged also comes when only the formatting changes, which can alter the room needed
    // as much as typing does. The handlers are connected after the set-up above, so that does not
    // run them.
    QObject::connect(e->document(), &QTextDocument::contentsChanged, SignalContext(), [this] {
        SafeCall(this, [this] {
            if (updating_ == 0)
                requestResize(false);
        });
    });
    QObject::connect(e, &QTextEdit::textChanged, SignalContext(), [this] {
        SafeCall(this, [this] {
            if (updating_ > 0)
                return;
            // The parent hears of the change before the control's own event runs. Changes skipped
            // during an update are not reported later.
            NotifyParentOfChange(this);
            if (OnChange)
                OnChange(this);
        });
    });
    // One notification per change of the selection, whether its end or its anchor moved.
    auto selectionMoved = [this] {
        SafeCall(this, [this] {
            const QTextCursor c = Editor()->textCursor();
            // The anchor is kept as well as the caret, so selecting 3 to 7 forwards (3, 7) and
            // backwards (7, 3) count as different. The update count is not consulted here:
            // selection changes are reported during an update too.
            const TPoint sel(c.anchor(), c.position());
            if (sel == lastSelection_)
                return;
            // Stored before notifying, so a second Qt signal for the same move, or one raised from
            // within a handler, finds nothing new.
            lastSelection_ = sel;
            NMHDR h;
            notify(EN_SELCHANGE, &h);
        });
    };
    QObject::connect(e, &QTextEdit::cursorPositionChanged, SignalContext(), selectionMoved);
    QObject::connect(e, &QTextEdit::selectionChanged, SignalContext(), selectionMoved);
}

TCustomRichEdit::~TCustomRichEdit() = default;

// The cast holds because the constructor hands TWinControl a TRichEditWidget; applyFormatRect
// relies on the same.
QTextEdit *TCustomRichEdit::Editor() const { return static_cast<QTextEdit *>(Widget()); }

QString TCustomRichEdit::GetText() const
{
    return Editor()->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

void TCustomRichEdit::ApplyText(const QString &v) { lines_->SetText(v); }

int TCustomRichEdit::ColorRole() const { return QPalette::Base; }

void TCustomRichEdit::ApplyFont()
{
    TWinControl::ApplyFont();
    // Text without a font of its own is written in the control's font.
    Editor()->document()->setDefaultFont(Font()->ToQFont());
    QPalette p = Editor()->palette();
    // Text without a foreground of its own is painted in this colour, so a new font colour shows
    // without touching the document.
    p.setColor(QPalette::Text, ColorToQColor(Font()->Color()));
    Editor()->setPalette(p);
}

void TCustomRichEdit::SetWordWrap(bool v)
{
    wordWrap_ = v;
    Editor()->setLineWrapMode(v ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    requestResize(false);
}

void TCustomRichEdit::SetBorderStyle(TBorderStyle v)
{
    borderStyle_ = v;
    Editor()->setFrameShape(v == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
}

void TCustomRichEdit::SetScrollBars(TScrollStyle v)
{
    scrollBars_ = v;
    // The bars are fixed on or off, never shown as needed: text that overflows brings up no bar
    // that was not asked for.
    Editor()->setHorizontalScrollBarPolicy(v == ssHorizontal || v == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAlwaysOff);
    Editor()->setVerticalScrollBarPolicy(v == ssVertical || v == ssBoth ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
}

void TCustomRichEdit::SetHideSelection(bool v)
{
    hideSelection_ = v;
    // The selection keeps its colours when the focus leaves.
    QPalette p = Editor()->palette();
    // Qt paints the selection with the Inactive colours when the editor lacks the focus. Hiding it
    // therefore only gives it the colours of ordinary text; the selection itself remains.
    if (!v) {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   p.color(QPalette::Active, QPalette::HighlightedText));
    } else {
        p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Inactive, QPalette::Base));
        p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Inactive, QPalette::Text));
    }
    Editor()->setPalette(p);
}

bool TCustomRichEdit::ReadOnly() const { return Editor()->isReadOnly(); }
void TCustomRichEdit::SetReadOnly(bool v) { Editor()->setReadOnly(v); }
bool TCustomRichEdit::Modified() const { return Editor()->document()->isModified(); }
void TCustomRichEdit::SetModified(bool v) { Editor()->document()->setModified(v); }

int TCustomRichEdit::SelStart() const { return EditorSelStart(Editor()); }
void TCustomRichEdit::SetSelStart(int v) { SetEditorSelStart(Editor(), v); }
int TCustomRichEdit::SelLength() const { return EditorSelLength(Editor()); }
void TCustomRichEdit::SetSelLength(int v) { SetEditorSelLength(Editor(), v); }
QString TCustomRichEdit::SelText() const { return EditorSelText(Editor()); }

void TCustomRichEdit::SelectAll() { Editor()->selectAll(); }

void TCustomRichEdit::Clear()
{
    // Keeps the change event quiet and puts off the resize request until both the text and the
    // caret's format are reset.
    BeginUpdate();
    Editor()->clear();
    // Text typed into the empty control takes the control's font again.
    Editor()->setCurrentCharFormat(QTextCharFormat());
    EndUpdate();
}

void TCustomRichEdit::ReCreate()
{
    QTextEdit *e = Editor();
    // Moving without KeepAnchor is what drops the selection.
    e->moveCursor(QTextCursor::Start);
    e->document()->clearUndoRedoStacks();
    hasFormatRect_ = false;
    applyFormatRect();
}

void TCustomRichEdit::EndUpdate()
{
    // Calls nest: after two BeginUpdate calls only the second EndUpdate reaches zero and asks for
    // a resize. A surplus call does nothing, so the count can't go negative.
    if (updating_ > 0 && --updating_ == 0)
        requestResize(false);
}

void TCustomRichEdit::Resize()
{
    applyFormatRect();
    TWinControl::Resize();
    // A new width can wrap the text into more or fewer lines, so the room needed is measured
    // again.
    requestResize(false);
}

void TCustomRichEdit::applyFormatRect()
{
    auto *w = static_cast<TRichEditWidget *>(Editor());
    if (!hasFormatRect_) {
        w->SetMargins(0, 0, 0, 0);
        return;
    }
    const TRect &m = formatInsets_;
    // A rectangle reaching beyond the control has negative insets, which can't be margins: a right
    // edge of 200 in a control 185 wide is kept as -15 and shown as 0, while formatRect still
    // reports 200.
    w->SetMargins(std::max(0, int(m.Left)), std::max(0, int(m.Top)), std::max(0, int(m.Right)),
                  std::max(0, int(m.Bottom)));
}

TRect TCustomRichEdit::formatRect() const
{
    if (!hasFormatRect_)
        return TRect(0, 0, Width(), Height());
    const TRect &m = formatInsets_;
    return TRect(m.Left, m.Top, Width() - m.Right, Height() - m.Bottom);
}

TRect TCustomRichEdit::neededRect()
{
    QTextDocument *doc = Editor()->document();
    const TRect f = formatRect();
    const int left = f.Left, top = f.Top;
    int width;
    // The widest line, wrapped at the formatting rectangle's width as the shown control wraps it.
    doc->setTextWidth(wordWrap_ ? std::max(0, int(f.Right - f.Left)) : -1);
    width = int(std::ceil(doc->idealWidth()));
    const int height = int(std::ceil(doc->size().height()));
    return TRect(left, top, left + width, top + height);
}

void TCustomRichEdit::requestResize(bool Force)
{
    // Even a forced request is dropped during an update.
    if (updating_ > 0 || IsDestroying())
        return;
    REQRESIZE r;
    r.rc = neededRect();
    // hasSent_ lets the first request through even if it equals the initial value of lastRequest_.
    if (!Force && hasSent_ && r.rc == lastRequest_)
        return;
    hasSent_ = true;
    // Must be stored before notifying: a handler that sizes the control to the rectangle comes
    // back here through Resize, and the comparison above ends that loop once the need no longer
    // changes.
    lastRequest_ = r.rc;
    notify(EN_REQUESTRESIZE, &r.nmhdr);
}

void TCustomRichEdit::notify(int Code, NMHDR *Header)
{
    Header->hwndFrom = Handle();
    Header->code = Code;
    // The parent's handler may destroy this control, and then nothing of it may be touched after
    // SendMessage returns. The Header lives on the caller's stack, which is enough because both
    // calls finish before notify does.
    QPointer<QObject> alive(SignalContext());
    if (Parent())
        SendMessage(Parent()->Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(Header));
    if (alive)
        Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(Header));
}

void TCustomRichEdit::Dispatch(TMessage &Message)
{
    if (Message.Msg == CN_NOTIFY)
        CNNotify(Message);
    else
        TWinControl::Dispatch(Message);
}

void TCustomRichEdit::CNNotify(TMessage &Message)
{
    const auto *hdr = reinterpret_cast<const NMHDR *>(Message.LParam);
    if (!hdr)
        return;
    if (hdr->code == EN_REQUESTRESIZE) {
        // The header is the first member of REQRESIZE, so the pointer leads back to the whole
        // struct. This is valid for this code alone; EN_SELCHANGE comes with a bare NMHDR.
        TRect r = reinterpret_cast<const REQRESIZE *>(hdr)->rc;
        RequestSize(r);
    } else if (hdr->code == EN_SELCHANGE) {
        SelectionChange();
    }
}

void TCustomRichEdit::RequestSize(const TRect &Rect)
{
    if (OnResizeRequest) {
        // The handler gets a copy to write to; what it changes there is not read back, so it has
        // to size the control itself.
        TRect r = Rect;
        OnResizeRequest(this, r);
    }
}

void TCustomRichEdit::SelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TCustomRichEdit::charFormat(bool Set, TCharFormat2 &F)
{
    QTextEdit *e = Editor();
    if (Set) {
        // Starts without properties and gains just those in the mask, so merging it leaves the
        // rest of the text's format alone.
        QTextCharFormat f;
        if (F.dwMask & CFM_BOLD) f.setFontWeight(F.dwEffects & CFE_BOLD ? QFont::Bold : QFont::Normal);
        if (F.dwMask & CFM_ITALIC) f.setFontItalic(F.dwEffects & CFE_ITALIC);
        if (F.dwMask & CFM_UNDERLINE) f.setFontUnderline(F.dwEffects & CFE_UNDERLINE);
        if (F.dwMask & CFM_STRIKEOUT) f.setFontStrikeOut(F.dwEffects & CFE_STRIKEOUT);
        if (F.dwMask & CFM_FACE) f.setFontFamilies(QStringList{F.szFaceName});
        // Twips to points: 210 gives 10.5. The lower limit of 1 keeps zero and negative heights
        // away from Qt, which needs a size above zero.
        if (F.dwMask & CFM_SIZE) f.setFontPointSize(std::max(1, int(F.yHeight)) / 20.0);
        if (F.dwMask & CFM_OFFSET) f.setVerticalAlignment(AlignmentOf(F.yOffset));
        if (F.dwMask & CFM_COLOR) {
            if (F.dwEffects & CFE_AUTOCOLOR)
                f.clearForeground();
            else
                f.setForeground(ColorToQColor(F.crTextColor));
        }
        QTextCursor c = e->textCursor();
        if (c.hasSelection()) {
            c.mergeCharFormat(f);
            if ((F.dwMask & CFM_COLOR) && (F.dwEffects & CFE_AUTOCOLOR)) {
                // Merging cannot take a property away; the text goes back to the control's colour.
                QTextCharFormat plain;
                plain.setForeground(ColorToQColor(Font()->Color()));
                c.mergeCharFormat(plain);
            }
        }
        // Without a selection this sets the format of what is typed next.
        e->mergeCurrentCharFormat(f);
        return;
    }
    // The format of the selection's first character, or of what is typed at the caret.
    QTextCursor c = e->textCursor();
    QTextCharFormat f;
    if (c.hasSelection()) {
        QTextCursor first(e->document());
        // A cursor reports the format of the character before it, hence the + 1: for a selection
        // from 4 to 9, position 5 yields character 4.
        first.setPosition(c.selectionStart() + 1);
        f = first.charFormat();
    } else {
        f = e->currentCharFormat();
    }
    // Properties the text does not set itself are taken from the document's default font, which
    // ApplyFont keeps equal to the control's font.
    const QFont font = f.font().resolve(e->document()->defaultFont());
    F.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_FACE | CFM_SIZE | CFM_OFFSET | CFM_COLOR;
    F.dwEffects = (font.bold() ? CFE_BOLD : 0) | (font.italic() ? CFE_ITALIC : 0) |
                  (font.underline() ? CFE_UNDERLINE : 0) | (font.strikeOut() ? CFE_STRIKEOUT : 0);
    F.szFaceName = f.fontFamilies().toStringList().value(0, font.family());
    // Text without a size of its own reports the control's font size. Rounding after the
    // multiplication keeps fractions of a point: 10.5 becomes 210.
    const double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : Font()->Size();
    F.yHeight = int32_t(std::lround(pt * 20));
    F.yOffset = OffsetOf(f);
    if (f.hasProperty(QTextFormat::ForegroundBrush)) {
        F.crTextColor = QColorToColor(f.foreground().color());
    } else {
        F.dwEffects |= CFE_AUTOCOLOR;
        F.crTextColor = Font()->Color();
    }
}

LRESULT TCustomRichEdit::formatRange(const TFormatRange *Range, bool Render)
{
    // Nothing is kept between calls: a call without a range has nothing to release.
    if (!Range || !Range->hdc)
        return 0;
    QTextDocument *source = Editor()->document();
    // characterCount includes the final paragraph separator: "abc" counts 4 and gives 3 here, an
    // empty document gives 0.
    const int count = source->characterCount() - 1;
    const int first = std::clamp(Range->cpMin, 0, count);
    // Clamped from first upwards, so a reversed range becomes an empty one. In a text of 3
    // characters, 1 to 10 becomes 1 to 3.
    const int last = Range->cpMax < 0 ? count : std::clamp(Range->cpMax, first, count);
    TCanvas *canvas = Range->hdc;
    QPainter *p = canvas->Painter();
    const int dpiX = std::max(1, canvas->PixelsPerInchX()), dpiY = std::max(1, canvas->PixelsPerInchY());
    const TRect R(TwipsToPixels(Range->rc.Left, dpiX), TwipsToPixels(Range->rc.Top, dpiY),
                  TwipsToPixels(Range->rc.Right, dpiX), TwipsToPixels(Range->rc.Bottom, dpiY));
    if (!Render || !p || R.Width() <= 0 || R.Height() <= 0)
        return last;
    // The range is cut out of a copy, so the text, layout and undo history on show stay untouched.
    std::unique_ptr<QTextDocument> doc(source->clone());
    doc->setDocumentMargin(0);
    // The tail has to go before the head, since removing the head shifts all later positions. For
    // 2 to 4 of "abcdef", "ef" goes first, then "ab", and "cd" is left.
    if (last < count) {
        QTextCursor tail(doc.get());
        tail.setPosition(last);
        tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        tail.removeSelectedText();
    }
    if (first > 0) {
        QTextCursor head(doc.get());
        head.setPosition(first, QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
    // Laid out at the screen's resolution and scaled to the canvas's (a printer's is finer).
    const double sx = dpiX / 96.0, sy = dpiY / 96.0;
    // The width is divided by the scale that painting multiplies back in: at 600 dpi the scale is
    // 6.25, so 3600 pixels lay out as 576 units.
    doc->setTextWidth(R.Width() / sx);
    p->save();
    p->translate(R.Left, R.Top);
    p->scale(sx, sy);
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The paint context does not take the editor's palette, so the colour for text without its own
    // is given again here.
    ctx.palette.setColor(QPalette::Text, ColorToQColor(Font()->Color()));
    // Given in layout units because the painter is already scaled. Intersecting below keeps a clip
    // the canvas had before.
    ctx.clip = QRectF(0, 0, R.Width() / sx, R.Height() / sy);
    p->setClipRect(ctx.clip, Qt::IntersectClip);
    doc->documentLayout()->draw(p, ctx);
    p->restore();
    return last;
}

void TCustomRichEdit::DefaultHandler(TMessage &Message)
{
    switch (Message.Msg) {
    case EM_SETCHARFORMAT:
    case EM_GETCHARFORMAT:
        // Without a struct to read or fill, the message leaves Result as it was.
        if (Message.LParam) {
            charFormat(Message.Msg == EM_SETCHARFORMAT, *reinterpret_cast<TCharFormat2 *>(Message.LParam));
            Message.Result = 1;
        }
        break;
    case EM_FORMATRANGE:
        Message.Result = formatRange(reinterpret_cast<const TFormatRange *>(Message.LParam), Message.WParam != 0);
        break;
    case EM_REQUESTRESIZE:
        requestResize(true);
        break;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // Kept as distances from the edges, so that the rectangle follows the control's size.
        hasFormatRect_ = Message.LParam != 0;
        if (hasFormatRect_) {
            const TRect r = *reinterpret_cast<const TRect *>(Message.LParam);
            // In a control of 200 by 100 the rectangle 5, 5, 190, 90 is kept as 5, 5, 10, 10;
            // widened to 300, its right edge is then 290. A message without a rectangle goes back
            // to the whole control.
            formatInsets_ = TRect(r.Left, r.Top, Width() - r.Right, Height() - r.Bottom);
        }
        applyFormatRect();
        requestResize(false);
        break;
    case EM_GETRECT:
        if (Message.LParam)
            *reinterpret_cast<TRect *>(Message.LParam) = formatRect();
        break;
    default:
        TWinControl::DefaultHandler(Message);
        break;
    }
}
