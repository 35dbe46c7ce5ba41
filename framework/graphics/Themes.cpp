/*
 * Draws themed controls through the application's Qt style, and classic frame controls with the
 * canvas's own pen and brush. The DrawThemed functions share one path: prepare checks the painter
 * and fills the style option, ClipTo confines the drawing, and the style then paints the part.
 * DrawThemeBackground maps numbered classes, parts and states onto those functions, using the
 * handle that OpenThemeData returns. The theme and high-contrast switches are process-wide flags
 * which the drawing here does not consult, so a caller has to ask for them before choosing how to
 * draw.
 */
#include "framework/graphics/Themes.h"
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>
#include <QTransform>

// Stays true even after SetThemeActive(false); only IsThemeActive reports the switch.
bool ThemeServicesAvailable() { return true; }
namespace {
bool g_themeActive = true;
}

bool IsThemeActive() { return g_themeActive; }
void SetThemeActive(bool Active) { g_themeActive = Active; }
// Major 6 in the upper 16 bits and minor 0 in the lower, which makes 0x60000.
uint32_t CommonControlsVersion() { return 6u << 16; }

bool IsDarkColorScheme()
{
    // Lightness runs from 0 to 255, so the halves split evenly: 127 counts as dark, 128 as light.
    return ColorToQColor(clWindow).lightness() < 128;
}

namespace {

// The painter and style to draw with; nothing is drawn without both.
bool prepare(TCanvas *Canvas, const TRect &R, QPainter *&p, QStyle *&style, QStyleOption &opt, TThemedState State)
{
    // p and style are set before any check, but opt is filled only on the way to a true result.
    // Callers must return at once on false, as p may then be null.
    p = Canvas ? Canvas->Painter() : nullptr;
    style = QApplication::style();
    if (!p || !p->isActive() || !style || R.IsEmpty())
        return false;
    opt.rect = QRect(R.Left, R.Top, R.Width(), R.Height());
    // Styles paint a part into an image of its whole size first: a part far larger than what can
    // show (a cell's control thousands of pixels wide) would cost seconds and gigabytes at every
    // paint. It is cut a margin beyond what shows, so that its cut edges stay out of sight.
    bool invertible = false;
    // A transform that cannot be inverted, such as a scale by zero, gives no visible area to
    // compare with, so the rectangle is then left uncut.
    const QTransform toLogical = p->combinedTransform().inverted(&invertible);
    if (invertible) {
        // The device's area is brought into the painter's logical coordinates, because the part's
        // rectangle is given in those. Under a rotation this is the bounding box, which is never
        // smaller than what shows.
        QRect shows = toLogical.mapRect(QRect(0, 0, p->device()->width(), p->device()->height()));
        if (p->hasClipping())
            shows &= p->clipBoundingRect().toAlignedRect();
        constexpr int Margin = 256;
        // With no transform or clip on a device 800 wide, a part from 0 to 5000 is cut to 0 to
        // 1056. Callers clip to this cut rectangle, not to R.
        opt.rect &= shows.adjusted(-Margin, -Margin, Margin, Margin);
        if (opt.rect.isEmpty())
            return false;
    }
    opt.palette = QApplication::palette();
    // Each part starts out enabled, and the state then adds one flag or, for tsDisabled, takes the
    // enabled flag away. tsNormal falls to the default and changes nothing.
    opt.state = QStyle::State_Enabled;
    switch (State) {
    case tsHot: opt.state |= QStyle::State_MouseOver; break;
    case tsPressed: opt.state |= QStyle::State_Sunken; break;
    case tsDisabled: opt.state &= ~QStyle::State_Enabled; break;
    case tsFocused: opt.state |= QStyle::State_HasFocus; break;
    default: break;
    }
    return true;
}

// Keeps a style's shadows and focus frames inside the part's rectangle.
struct ClipTo
{
    // Borrowed, not owned: the painter must be active and outlive this object. Construct it only
    // after prepare has returned true.
    QPainter *p;
    ClipTo(QPainter *painter, const QRect &r) : p(painter)
    {
        // Pairs with the restore in the destructor, so the composition mode and clip set here end
        // with the caller's scope, on whichever path it leaves.
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        // An existing clip is narrowed, so that drawing cannot escape what the canvas had already
        // set. Without one there is nothing to intersect with, and the rectangle becomes the clip.
        p->setClipRect(r, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    ~ClipTo() { p->restore(); }
};

} // namespace

void DrawThemedButton(TCanvas *Canvas, const TRect &R, TThemedState State, const QString &Caption)
{
    QPainter *p;
    QStyle *style;
    QStyleOptionButton opt;
    if (!prepare(Canvas, R, p, style, opt, State))
        return;
    ClipTo clip(p, opt.rect);
    // prepare has already set the sunken flag for a pressed button; what matters here is that the
    // other states, disabled among them, get the raised one.
    opt.state |= State == tsPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    opt.text = Caption;
    style->drawControl(QStyle::CE_PushButton, &opt, p);
}

void DrawThemedHeader(TCanvas *Canvas, const TRect &R, TThemedState State, const QString &Caption)
{
    QPainter *p;
    QStyle *style;
    QStyleOptionHeader opt;
    if (!prepare(Canvas, R, p, style, opt, State))
        return;
    ClipTo clip(p, opt.rect);
    opt.text = Caption;
    opt.orientation = Qt::Horizontal;
    style->drawControl(QStyle::CE_Header, &opt, p);
}

void DrawThemedCheckBox(TCanvas *Canvas, const TRect &R, TCheckBoxState Check, TThemedState State, bool Radio)
{
    QPainter *p;
    QStyle *style;
    QStyleOptionButton opt;
    if (!prepare(Canvas, R, p, style, opt, State))
        return;
    ClipTo clip(p, opt.rect);
    // Exactly one of the three flags is set, and the style reads the mark from it. It is added to
    // the enabled, hot or pressed flags from prepare.
    opt.state |= Check == cbChecked ? QStyle::State_On : Check == cbGrayed ? QStyle::State_NoChange : QStyle::State_Off;
    style->drawPrimitive(Radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &opt, p);
}

void DrawThemedProgress(TCanvas *Canvas, const TRect &R, int Position, int Min, int Max)
{
    QPainter *p;
    QStyle *style;
    QStyleOptionProgressBar opt;
    if (!prepare(Canvas, R, p, style, opt, tsNormal))
        return;
    ClipTo clip(p, opt.rect);
    // std::clamp needs its lower bound not to exceed the upper one, so reversed limits are swapped
    // first: 30 within 100 to 0 becomes 30 within 0 to 100.
    if (Max < Min)
        std::swap(Min, Max);
    opt.minimum = Min;
    opt.maximum = Max;
    opt.progress = std::clamp(Position, Min, Max);
    opt.textVisible = false;
    opt.state |= QStyle::State_Horizontal;
    style->drawControl(QStyle::CE_ProgressBar, &opt, p);
}

namespace {

// A button face with an arrow on it, the arrow inset from the face's edges.
void drawArrowButton(TCanvas *Canvas, const TRect &R, TThemedState State, QStyle::PrimitiveElement Face,
                     QStyle::PrimitiveElement Arrow, int Inset)
{
    QPainter *p;
    QStyle *style;
    QStyleOption opt;
    if (!prepare(Canvas, R, p, style, opt, State))
        return;
    ClipTo clip(p, opt.rect);
    QStyleOptionButton face;
    face.QStyleOption::operator=(opt);
    face.state |= State == tsPressed ? QStyle::State_Sunken : QStyle::State_Raised;
    style->drawPrimitive(Face, &face, p);
    // Copied from opt rather than from face, so the arrow does not carry the raised flag. An inset
    // of 2 leaves a 16 by 16 arrow area on a 20 by 20 face.
    QStyleOption arrow = opt;
    arrow.rect = opt.rect.adjusted(Inset, Inset, -Inset, -Inset);
    style->drawPrimitive(Arrow, &arrow, p);
}

} // namespace

void DrawThemedComboButton(TCanvas *Canvas, const TRect &R, TThemedState State)
{
    drawArrowButton(Canvas, R, State, QStyle::PE_PanelButtonCommand, QStyle::PE_IndicatorArrowDown, 2);
}

void DrawThemedSpinButton(TCanvas *Canvas, const TRect &R, bool Up, TThemedState State)
{
    drawArrowButton(Canvas, R, State, QStyle::PE_PanelButtonBevel,
                    Up ? QStyle::PE_IndicatorSpinUp : QStyle::PE_IndicatorSpinDown, 1);
}

namespace {
bool g_highContrast = false;
}

bool HighContrastActive() { return g_highContrast; }
void SetHighContrastActive(bool v) { g_highContrast = v; }

int Win32MajorVersion() { return 6; }
int Win32MinorVersion() { return 1; }

void GetCurrentThemeName(QString &FileName, QString &ColorScheme, QString &SizeName)
{
    // Qt styles have no colour schemes of their own; the style's name stands for the theme.
    QStyle *style = QApplication::style();
    // Without a style the name is empty; the other two names are filled in regardless.
    FileName = style ? style->name() : QString();
    ColorScheme = IsDarkColorScheme() ? QStringLiteral("Dark") : QStringLiteral("Light");
    SizeName = QStringLiteral("NormalSize");
}

namespace {

// The values serve as theme handles. thNone has to stay 0, since that is what OpenThemeData
// promises for an unknown class.
enum ThemeClass { thNone, thButton, thHeader, thProgress, thComboBox, thSpin };

// Part states 1..4 of push, combo and spin buttons.
TThemedState buttonState(int StateId)
{
    // State 1 and any number outside 2 to 4 are drawn as normal, so an odd state is not refused
    // here.
    switch (StateId) {
    case 2: return tsHot;
    case 3: return tsPressed;
    case 4: return tsDisabled;
    default: return tsNormal;
    }
}

} // namespace

HTHEME OpenThemeData(uintptr_t, const QString &ClassList)
{
    // A class list names alternatives separated by semicolons; the first known one wins.
    for (const QString &name : ClassList.split(QLatin1Char(';'))) {
        // Spaces and letter case do not matter: "Foo; Button" skips the unknown first name and
        // yields thButton.
        const QString c = name.trimmed().toLower();
        if (c == QLatin1String("button")) return thButton;
        if (c == QLatin1String("header")) return thHeader;
        if (c == QLatin1String("progress")) return thProgress;
        if (c == QLatin1String("combobox")) return thComboBox;
        if (c == QLatin1String("spin")) return thSpin;
    }
    return thNone;
}

// A handle is a plain number with nothing allocated behind it, so there is nothing to release.
void CloseThemeData(HTHEME) {}

// The result tells whether the class, part and, for check boxes and radio buttons, the state are
// known. It stays true when the drawing function finds no active painter or an empty rectangle and
// paints nothing.
bool DrawThemeBackground(HTHEME Theme, TCanvas *Canvas, int PartId, int StateId, const TRect &R)
{
    switch (Theme) {
    case thButton:
        if (PartId == 1) {
            DrawThemedButton(Canvas, R, buttonState(StateId));
            return true;
        }
        if (PartId == 2 || PartId == 3) {
            // Radio buttons have no mixed group, so their states end at 8 while those of check
            // boxes run to 12.
            if (StateId < 1 || StateId > (PartId == 2 ? 8 : 12))
                return false;
            // States come in groups of four, one group for each check value. State 7 gives (7 - 1)
            // / 4 = 1, checked, and (7 - 1) % 4 + 1 = 3, pressed.
            const int check = (StateId - 1) / 4;
            DrawThemedCheckBox(Canvas, R, check == 0 ? cbUnchecked : check == 1 ? cbChecked : cbGrayed,
                               buttonState((StateId - 1) % 4 + 1), PartId == 2);
            return true;
        }
        return false;
    case thHeader:
        if (PartId != 1)
            return false;
        DrawThemedHeader(Canvas, R, buttonState(StateId));
        return true;
    case thProgress:
        // The chunk is the filled part of a bar: a bar full to its end.
        if (PartId != 1 && PartId != 3)
            return false;
        // Relies on the default range of 0 to 100: the chunk is drawn as a full bar and the bar
        // itself as an empty one.
        DrawThemedProgress(Canvas, R, PartId == 3 ? 100 : 0);
        return true;
    case thComboBox:
        if (PartId != 1)
            return false;
        DrawThemedComboButton(Canvas, R, buttonState(StateId));
        return true;
    case thSpin:
        if (PartId == 1 || PartId == 2) {
            DrawThemedSpinButton(Canvas, R, PartId == 1, buttonState(StateId));
            return true;
        }
        if (PartId == 3 || PartId == 4) {
            // DrawThemedSpinButton knows only up and down, so the sideways arrows go straight to
            // the shared helper with the same face and inset.
            drawArrowButton(Canvas, R, buttonState(StateId), QStyle::PE_PanelButtonBevel,
                            PartId == 3 ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft, 1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool DrawFrameControl(TCanvas *Canvas, const TRect &R, uint32_t Type, uint32_t State)
{
    if (!Canvas || R.IsEmpty() || (Type != DFC_SCROLL && Type != DFC_BUTTON))
        return false;
    // The drawing below changes the canvas's own pen and brush. Their settings are copied here and
    // put back at the end, so a new early return after this point would have to restore them too.
    TPen savedPen;
    TBrush savedBrush;
    savedPen.Assign(Canvas->Pen());
    savedBrush.Assign(Canvas->Brush());
    const bool flat = State & DFCS_FLAT, pushed = State & DFCS_PUSHED, inactive = State & DFCS_INACTIVE;
    // The low byte holds the kind of control, and the flags tested here lie above it. The same
    // number means different things by type: 0 is an up arrow for DFC_SCROLL and a check box for
    // DFC_BUTTON.
    const uint32_t kind = State & 0xFF;
    TRect r = R;
    // Fills the face and draws its border. It works on r, which the flat branch shrinks by one
    // pixel on each side, while R keeps the full rectangle.
    auto frame = [&](TColor face) {
        Canvas->Brush()->SetColor(face);
        Canvas->FillRect(r);
        if (flat) {
            Canvas->Brush()->SetColor(clBtnShadow);
            Canvas->FrameRect(r);
            r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        } else {
            Canvas->DrawEdge(r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        }
    };
    if (Type == DFC_BUTTON && (kind == DFCS_BUTTONCHECK || kind == DFCS_BUTTONRADIO || kind == DFCS_BUTTON3STATE)) {
        // A three-state box shows its third state on the button face.
        const TColor face = inactive || pushed || kind == DFCS_BUTTON3STATE ? clBtnFace : clWindow;
        if (kind == DFCS_BUTTONRADIO) {
            Canvas->Pen()->SetColor(flat ? clBtnShadow : clBtnText);
            Canvas->Brush()->SetColor(face);
            Canvas->Ellipse(r);
        } else {
            frame(face);
        }
        if (State & DFCS_CHECKED) {
            Canvas->Pen()->SetColor(inactive ? clGrayText : clBtnText);
            Canvas->Brush()->SetColor(inactive ? clGrayText : clBtnText);
            // Centred on R, not on r, so the border does not shift the mark: a box from 0 to 13
            // gives 6 after integer division.
            const int cx = (R.Left + R.Right) / 2, cy = (R.Top + R.Bottom) / 2;
            if (kind == DFCS_BUTTONRADIO)
                Canvas->Ellipse(cx - 2, cy - 2, cx + 2, cy + 2);
            else
                Canvas->Polygon({TPoint(cx - 3, cy - 1), TPoint(cx - 1, cy + 1), TPoint(cx + 3, cy - 3),
                                 TPoint(cx + 3, cy - 1), TPoint(cx - 1, cy + 3), TPoint(cx - 3, cy + 1)});
        }
    } else {
        // Reached by scroll arrows and by any button kind other than check, radio and three-state,
        // such as a push button, which gets the face alone.
        frame(clBtnFace);
        if (Type == DFC_SCROLL) {
            // The arrow: a small triangle in the middle, nudged like the face when pushed.
            const int shift = pushed ? 1 : 0;
            // Taken after frame has run, so r is the area inside a flat border. For a flat 0 to 16
            // box it is 1 to 15, with its centre at 8, or 9 when pushed.
            const int cx = (r.Left + r.Right) / 2 + shift, cy = (r.Top + r.Bottom) / 2 + shift;
            const TColor c = inactive ? clGrayText : clBtnText;
            Canvas->Pen()->SetColor(c);
            Canvas->Brush()->SetColor(c);
            // Up, left and right are matched by number; every other kind, the combo-box arrow
            // included, gets the down arrow.
            if (kind == DFCS_SCROLLUP)
                Canvas->Polygon({TPoint(cx - 3, cy + 1), TPoint(cx + 3, cy + 1), TPoint(cx, cy - 2)});
            else if (kind == DFCS_SCROLLLEFT)
                Canvas->Polygon({TPoint(cx + 1, cy - 3), TPoint(cx + 1, cy + 3), TPoint(cx - 2, cy)});
            else if (kind == DFCS_SCROLLRIGHT)
                Canvas->Polygon({TPoint(cx - 1, cy - 3), TPoint(cx - 1, cy + 3), TPoint(cx + 2, cy)});
            else
                Canvas->Polygon({TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)});
        }
    }
    Canvas->Pen()->Assign(&savedPen);
    Canvas->Brush()->Assign(&savedBrush);
    return true;
}

int InstalledOfficeVersion() { return 0; }
// The version is ignored: -1 is the answer for each one.
int OfficeThemeSetting(int) { return -1; }
