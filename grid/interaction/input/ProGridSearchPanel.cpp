// The search footer's strip and its search box.
#include "grid/core/base/ProGridSearchPanel.h"
#include "grid/core/base/ProGrid.h"

// ---------------------------------------------------------------------------------------------
// The search box

void TRetEdit::KeyDown(Word &Key, TShiftState Shift)
{
    // Return never reaches TEdit::KeyDown. Key is set to 0 before the handler runs, so the key
    // counts as used even when no handler is assigned.
    if (Key == VK_RETURN) {
        TNotifyEvent &ev = Shift.Contains(ssCtrl) ? OnCtrlReturn : OnReturn;
        Key = 0;
        if (ev)
            ev(this);
        return;
    }
    TEdit::KeyDown(Key, Shift);
}

void TRetEdit::KeyPress(QChar &Key)
{
    // Windows sends character 13 for Enter and 10 for Ctrl+Enter. Both are swallowed, as a
    // single-line edit would beep at them; OnKeyPress is called here because the base method is
    // skipped.
    if (Key == QChar(13) || Key == QChar(10)) {
        if (OnKeyPress)
            OnKeyPress(this, Key);
        Key = QChar(0);
        return;
    }
    TEdit::KeyPress(Key);
}

// ---------------------------------------------------------------------------------------------
// Glyphs

namespace {

void StartGlyph(TBitmap &B, int W, int H)
{
    // Leaves a fuchsia area that is treated as transparent, so whatever the callers do not paint
    // over lets the button show through. A glyph cannot use clFuchsia as a drawing colour.
    B.SetPixelFormat(pf24bit);
    B.SetSize(W, H);
    // The top-left pixel's colour is the transparent one.
    B.Canvas()->Brush()->SetStyle(bsSolid);
    B.Canvas()->Brush()->SetColor(clFuchsia);
    B.Canvas()->FillRect(TRect(0, 0, W, H));
    B.SetTransparent(true);
    B.SetTransparentColor(clFuchsia);
    B.SetTransparentMode(tmFixed);
}

void Arrow(TBitmap &B, bool Down, TColor C)
{
    StartGlyph(B, 12, 12);
    TCanvas *c = B.Canvas();
    c->Pen()->SetColor(C);
    c->Brush()->SetColor(C);
    // Both triangles fill rows 4 to 8 and differ only in which side holds the tip.
    if (Down)
        c->Polygon({TPoint(2, 4), TPoint(9, 4), TPoint(5, 8)});
    else
        c->Polygon({TPoint(2, 8), TPoint(9, 8), TPoint(5, 4)});
}

void Cross(TBitmap &B, TColor Back, TColor C)
{
    StartGlyph(B, 12, 12);
    TCanvas *c = B.Canvas();
    // With clNone the cross stands on the transparent ground. Otherwise the fill covers pixels 1
    // to 10, as FillRect leaves out the right and bottom edges, and a transparent rim of one pixel
    // remains.
    if (Back != clNone) {
        c->Brush()->SetColor(Back);
        c->FillRect(TRect(1, 1, 11, 11));
    }
    c->Pen()->SetColor(C);
    c->Pen()->SetWidth(2);
    c->MoveTo(3, 3);
    c->LineTo(9, 9);
    c->MoveTo(9, 3);
    c->LineTo(3, 9);
    c->Pen()->SetWidth(1);
}

void Marker(TBitmap &B, TColor C)
{
    StartGlyph(B, 12, 12);
    TCanvas *c = B.Canvas();
    c->Brush()->SetColor(C);
    c->FillRect(TRect(1, 3, 11, 9));
    c->Pen()->SetColor(clBlack);
    c->MoveTo(3, 6);
    c->LineTo(9, 6);
}

QChar AccelOf(const QString &Caption)
{
    // A doubled ampersand stands for a literal one and is skipped as a pair, so "Save && &Close"
    // yields C. An ampersand at the very end has no character after it and is ignored.
    for (int i = 0; i + 1 < Caption.size(); ++i) {
        if (Caption[i] != QLatin1Char('&'))
            continue;
        if (Caption[i + 1] != QLatin1Char('&'))
            return Caption[i + 1];
        ++i;
    }
    return QChar();
}

} // namespace

bool LoadSearchPanelGlyph(const QString &ResName, TBitmap &Bitmap)
{
    // Names match in any case. The arrows' disabled variants are told by length, 10 characters
    // against 9 for down and 8 against 7 for up. An unknown name returns false and leaves the
    // bitmap untouched.
    const QString n = ResName.toUpper();
    const TColor grey = TColor(0x999999);
    if (n == QLatin1String("PSGARDOWN") || n == QLatin1String("PSGARDOWND"))
        Arrow(Bitmap, true, n.endsWith(QLatin1Char('D')) && n.size() == 10 ? grey : clBlack);
    else if (n == QLatin1String("PSGARUP") || n == QLatin1String("PSGARUPD"))
        Arrow(Bitmap, false, n.size() == 8 ? grey : clBlack);
    else if (n == QLatin1String("PSGCLOSE"))
        Cross(Bitmap, clNone, TColor(0x404040));
    else if (n == QLatin1String("PSGCLOSEH"))
        Cross(Bitmap, TColor(0xC0C0FF), clBlack);
    else if (n == QLatin1String("PSGCLOSED"))
        Cross(Bitmap, TColor(0x8080E0), clBlack);
    else if (n == QLatin1String("PSGHI"))
        Marker(Bitmap, clYellow);
    else if (n == QLatin1String("PSGHID"))
        Marker(Bitmap, TColor(0xC0C0C0));
    else
        return false;
    return true;
}

bool SearchCaptionAccel(WPARAM Key, const QString &Caption)
{
    // A caption without an accelerator matches no key, not even 0. With "&Next" both n and N
    // match.
    const QChar a = AccelOf(Caption);
    return !a.isNull() && a.toUpper() == QChar(char16_t(Key)).toUpper();
}

// ---------------------------------------------------------------------------------------------
// The panel

namespace {

void LoadGlyph(TBitmap *Target, const char *Name)
{
    TBitmap b;
    // Under an unknown name the target keeps the picture it had.
    if (LoadSearchPanelGlyph(QString::fromLatin1(Name), b))
        Target->Assign(&b);
}

void SetHintIfAny(TControl *C, const QString &Hint)
{
    C->SetHint(Hint);
    C->SetShowHint(!Hint.isEmpty());
}

} // namespace

TSearchPanel::TSearchPanel(TComponent *AOwner) : TCustomPanel(AOwner)
{
    // Null when the owner is not a TProStringGrid, which is why every later use of FGrid tests it
    // first.
    FGrid = dynamic_cast<TProStringGrid *>(AOwner);
    SetBevelOuter(bvNone);
    FEdit = new TRetEdit(this);
    FExitButton = new TProGridButton(this);
    FForwardButton = new TProGridButton(this);
    FBackwardButton = new TProGridButton(this);
    FHiliteButton = new TProGridButton(this);
    FMatchCase = new TProCheckBox(this);
}

void TSearchPanel::SetParent(TWinControl *AParent)
{
    TCustomPanel::SetParent(AParent);
    // The controls are set up once, at the first real parent, since a window handle needs one. A
    // later change of parent leaves them as they are.
    if (AParent && !FWndCreated && !IsDestroying())
        CreateWnd();
}

void TSearchPanel::SetColorTo(TColor Value)
{
    FColorTo = Value;
    Invalidate();
}

bool TSearchPanel::RightToLeft() const { return FGrid && FGrid->BiDiMode() == bdRightToLeft; }

// The highlight button starts at 330 and is 90 wide, so 425 leaves a gap of 5 after it. When it is
// hidden, the check box takes over its place.
int TSearchPanel::MatchCaseLeft() const { return FHiliteButton->Visible() ? 425 : 330; }

void TSearchPanel::Place(TControl *C, int Left, int Top)
{
    // Right to left, the offset counts from the right edge: a control 90 wide with Left 140 on a
    // panel of 600 lands at 600 - 90 - 140 = 370. The control's width must therefore be set before
    // it is placed.
    const int l = RightToLeft() ? Width() - C->Width() - Left : Left;
    C->SetBounds(l, Top, C->Width(), C->Height());
}

void TSearchPanel::Arrange()
{
    // Resizing can happen before CreateWnd has given the controls their parent and size; there is
    // nothing to place until then.
    if (!FWndCreated)
        return;
    Place(FEdit, 25, 6);
    Place(FForwardButton, 140, 5);
    Place(FBackwardButton, 235, 5);
    Place(FExitButton, 5, 7);
    Place(FHiliteButton, 330, 5);
    Place(FMatchCase, MatchCaseLeft(), 8);
}

void TSearchPanel::Resize()
{
    TCustomPanel::Resize();
    Arrange();
}

void TSearchPanel::CreateWnd()
{
    HandleNeeded();
    FWndCreated = true;

    FEdit->SetParent(this);
    FEdit->SetWidth(110);
    FEdit->OnChange = [this](TObject *Sender) { EditChanged(Sender); };
    // Return and Ctrl+Return raise the same events as the two arrow buttons. The events are looked
    // up at the time of the key press, so they may be assigned after this setup.
    FEdit->OnReturn = [this](TObject *) {
        if (OnForwardClick)
            OnForwardClick(this);
    };
    FEdit->OnCtrlReturn = [this](TObject *) {
        if (OnBackwardClick)
            OnBackwardClick(this);
    };
    FEdit->OnKeyDown = [](TObject *, Word &, TShiftState) {};

    struct TButtonDef
    {
        TProGridButton *Button;
        const char *Glyph, *Disabled;
        const QString *Caption, *Hint;
        // A pointer to the event member, not the event itself, so that a click finds the handler
        // assigned at that moment.
        TNotifyEvent TSearchPanel::*Event;
    };
    const TButtonDef defs[] = {
        {FForwardButton, "PSGARDOWN", "PSGARDOWND", &FindNextCaption, &HintFindNext, &TSearchPanel::OnForwardClick},
        {FBackwardButton, "PSGARUP", "PSGARUPD", &FindPrevCaption, &HintFindPrev, &TSearchPanel::OnBackwardClick},
        {FHiliteButton, "PSGHI", "PSGHID", &HighLightCaption, &HintHighlight, &TSearchPanel::OnHighlightClick},
        {FExitButton, "PSGCLOSE", nullptr, nullptr, &HintClose, &TSearchPanel::OnExitClick},
    };
    for (const TButtonDef &d : defs) {
        TProGridButton *b = d.Button;
        b->SetParent(this);
        b->SetParentFont(true);
        LoadGlyph(b->Glyph(), d.Glyph);
        if (d.Disabled)
            LoadGlyph(b->GlyphDisabled(), d.Disabled);
        b->SetCaption(d.Caption ? *d.Caption : QString());
        SetHintIfAny(b, *d.Hint);
        // Copied so that the lambda can capture it by value; the table d refers to is gone when
        // the button is clicked.
        const auto ev = d.Event;
        b->OnClick = [this, ev](TObject *) {
            if (this->*ev)
                (this->*ev)(this);
        };
        if (b == FExitButton) {
            b->SetBounds(0, 0, 14, 14);
            LoadGlyph(b->GlyphHot(), "PSGCLOSEH");
            LoadGlyph(b->GlyphDown(), "PSGCLOSED");
        } else {
            // The search buttons start disabled because the box is still empty; EditChanged
            // enables them with the first text. The exit button stays usable throughout.
            b->SetBounds(0, 0, 90, 23);
            b->SetEnabled(false);
        }
    }
    FHiliteButton->SetStyle(tasCheck);
    TFontStyles plain;
    FHiliteButton->Font()->SetStyle(plain);

    FMatchCase->SetParent(this);
    FMatchCase->SetCaption(MatchCaseCaption);
    FMatchCase->SetChecked(false);
    Arrange();
    // Raised last, so the handler finds the controls parented, sized and placed.
    if (FGrid && FGrid->OnCreatedSearchFooter)
        FGrid->OnCreatedSearchFooter(FGrid);
}

void TSearchPanel::EditChanged(TObject *)
{
    const bool any = !FEdit->Text().isEmpty();
    // The buttons are updated before OnEditChange, so a handler sees their new state and can still
    // change it.
    FForwardButton->SetEnabled(any);
    FBackwardButton->SetEnabled(any);
    FHiliteButton->SetEnabled(any);
    if (OnEditChange)
        OnEditChange(this);
}

void TSearchPanel::Paint()
{
    TCustomPanel::Paint();
    TCanvas *c = Canvas();
    const TRect r = ClientRect();
    // clNone as the second colour means a plain fill in the panel's own colour instead of a
    // gradient.
    if (FColorTo == clNone) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(Color());
        c->FillRect(r);
    } else {
        DrawButtonGradient(c, Color(), FColorTo, false, r, 32, clNone);
    }
    c->Pen()->SetStyle(psSolid);
    // The line along the top edge takes the grid's line colour, or silver when the panel has no
    // grid.
    c->Pen()->SetColor(FGrid ? FGrid->GridLineColor() : clSilver);
    c->MoveTo(0, 0);
    c->LineTo(Width(), 0);
}
