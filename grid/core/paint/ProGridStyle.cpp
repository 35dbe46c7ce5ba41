// Whole colour schemes for the grid: the office and desktop styles, the desktop colour schemes,
// the flat look built from colour tones, following the office theme, the look presets and the
// scaling of the fixed and active-cell fonts with the form.
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "uikit/ProStyleIF.h"
#include "uikit/ProUtil.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Resources.h"
#include "framework/rtl/System.h"
#include <functional>
#include <memory>

namespace
{

// Table markers: keep the value the grid has, and (footer only) take the grid's current
// DUZGradientMirrorTo.
constexpr TColor Keep = TColor(0x7FFFFFFE);
constexpr TColor CurMirrorTo = TColor(0x7FFFFFFD);
// A row with NoLook leaves FLook and what the current look has set as they are; SetStyle then
// skips its SetLook call.
constexpr int NoLook = -1;

// One row per style, read by SetStyle. Keep and clNone are different things here: Keep means the
// setter is not called, while clNone is a real value that is written and so clears what an earlier
// style left.
struct TStyleColours
{
    int Look;                  // a TGridLook, or NoLook
    TColor Grad[4];            // DUZGradientFrom, To, MirrorFrom, MirrorTo
    TColor Active[2];          // ActiveCellColor, ActiveCellColorTo
    // When true, Sel is ignored. Those rows leave Sel as {}, which is zero and not Keep, so
    // reading it would paint a black selection.
    bool CommonSelection;      // selection colours as the common start sets them
    TColor Sel[3];             // SelectionColor, SelectionColorTo, SelectionTextColor
    TColor Lines[2];           // GridLineColor, GridFixedLineColor
    // Only the second entry may hold CurMirrorTo, because SetStyle tests for that marker in this
    // one place.
    TColor Footer[2];          // SearchFooter.Color, ColorTo
    // When false, both ControlLook colours are written as clNone, except for gsCustom. When true,
    // Grad[0] and Grad[1] must be real colours, because they are copied without a test for Keep.
    bool ControlLookPair;      // ControlLook.FixedGradientFrom / To take Grad From / To
};

constexpr TColor N = clNone;
constexpr TColor K = Keep;

// Indexed by TProGridStyle.
const TStyleColours StyleTable[] = {
    // gsOffice2003Blue
    {glXP, {0xFCE1CB, 0xE0A57D, N, N}, {0x94E6FB, 0x1595EE}, false, {0x94E6FB, 0x1595EE, 0x000000},
     {0xC0C0C0, 0x808080}, {0xFCE1CB, N}, true},
    // gsOffice2003Silver
    {glXP, {0xECE2E1, 0xB39698, N, N}, {0x94E6FB, 0x1595EE}, false, {0x94E6FB, 0x1595EE, 0x000000},
     {0xC0C0C0, 0x808080}, {0xECE2E1, N}, true},
    // gsOffice2003Olive
    {glXP, {0xCFF0EA, 0x8CC0B1, N, N}, {0x94E6FB, 0x1595EE}, false, {0x94E6FB, 0x1595EE, 0x000000},
     {0xC0C0C0, 0x808080}, {0xCFF0EA, N}, true},
    // gsOffice2003Classic
    {glXP, {0xFFFFFF, 0xCCD4D8, N, N}, {0xD8D5D4, 0xD8D5D4}, true, {}, {0xC0C0C0, 0x808080}, {0xFFFFFF, N}, false},
    // gsOffice2007Luna
    {glOffice2007, {0xFBF9F6, 0xE8DBD2, N, N}, {0x9DD8F9, 0x5EC1F1}, false, {0x5EC1F1, N, 0x000000},
     {0xF1EDEB, 0xD1BBA4}, {0xFBF9F6, N}, true},
    // gsOffice2007Obsidian
    {glOffice2007, {0xF7F7F7, 0xDEDEDE, N, N}, {0x9DD8F9, 0x5EC1F1}, false, {0x5EC1F1, N, 0x000000},
     {0xE5D7D0, 0x808080}, {0xF7F7F7, N}, true},
    // gsWindowsXP
    {glXP, {clBtnFace, clBtnFace, N, N}, {clBtnFace, clBtnFace}, true, {}, {0xC0C0C0, 0x808080}, {clBtnFace, N}, false},
    // gsWhidbey
    {NoLook, {0xFFFFFF, clBtnFace, N, N}, {0x94E6FB, 0x1595EE}, true, {}, {0xC0C0C0, 0x808080}, {0xFFFFFF, N}, false},
    // gsCustom
    {NoLook, {K, K, K, K}, {K, K}, true, {}, {K, K}, {K, K}, false},
    // gsOffice2007Silver
    {glOffice2007, {0xF3F3F1, 0xCAC9C8, K, K}, {0x99CCFF, 0x699CFF}, false, {0x95C7F5, N, 0x000000},
     {0xE5D7D0, 0x808080}, {0xF3F3F1, CurMirrorTo}, true},
    // gsWindowsVista
    {glVista, {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, {0xFDF8F1, 0xFCEFD5}, false, {0xEACAB6, N, 0x000000},
     {0xECECF0, 0xD4D2D1}, {0xFFFFFF, 0xF4F2F1}, false},
    // gsWindows7
    {glWin7, {0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD}, {0xFCEBDC, 0xFCDBC1}, false, {0xEACAB6, N, 0x000000},
     {0xECECF0, 0xD4D2D1}, {0xFDFCFA, 0xF7E9DD}, false},
    // gsTerminal
    {glStandard, {K, K, K, K}, {K, K}, true, {}, {K, K}, {K, K}, false},
    // gsOffice2010Blue
    {glOffice2007, {0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA}, {0x5BD5FF, 0x71EFFF}, false, {0xFFDBB7, N, 0x000000},
     {0xC0C0C0, 0xC7B0A0}, {0xF5E7DA, 0xF5E7DA}, false},
    // gsOffice2010Silver
    {glOffice2007, {0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF}, {0x5BD5FF, 0x71EFFF}, false, {0xFFDBB7, N, 0x000000},
     {0xC0C0C0, 0xBAB5B1}, {0xE8E3DF, 0xE8E3DF}, false},
    // gsOffice2010Black
    {glOffice2007, {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A}, {0x5BD5FF, 0x71EFFF}, false, {0xFFDBB7, N, 0x000000},
     {0xC0C0C0, 0x444444}, {0x6A6A6A, 0x6A6A6A}, false},
};
// This catches a missing or surplus row when the enum grows, but not rows in the wrong order. A
// new style needs its row at the position of its enum value, and the upper bound tested in
// SetStyle has to move with it.
static_assert(sizeof(StyleTable) / sizeof(StyleTable[0]) == gsOffice2010Black + 1);

// The hot and pressed fixed-cell colours of a style: From, To, MirrorFrom, MirrorTo, Border.
struct TFixedStates
{
    // SetStyle picks these by index, 0 to 3 for the gradient and 4 for the border, so the order
    // within both arrays is fixed.
    TColor Hover[5];
    TColor Down[5];
};

const TFixedStates Luna = {{0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC, 0xB79F87},
                           {0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D}};
const TFixedStates Vista = {{0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993},
                            {0xF9E4BC, 0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}};
const TFixedStates Win7 = {{0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3},
                           {0xF1E8DD, 0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA}};
const TFixedStates Office2010 = {{0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
                                 {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}};

void Set(TColor v, const std::function<void(TColor)> &apply)
{
    // Keep is the only value filtered out. clNone passes through and is applied, and so would
    // CurMirrorTo, which is why SetStyle handles that marker before it gets here.
    if (v != Keep)
        apply(v);
}

// The check and radio glyphs of the tones look, kept as the program's bitmap resources. The
// fuchsia corner is the transparent colour.
QByteArray MetroGlyph(bool Radio, bool On)
{
    constexpr int Size = 15;
    TBitmap bmp(Size, Size);
    TCanvas *c = bmp.Canvas();
    c->Brush()->SetStyle(bsSolid);
    // The whole square is filled with fuchsia first. The outline drawn afterwards is inset by one
    // pixel, so the corners keep the fill colour and drop out once ResourceGlyph turns
    // transparency on.
    c->Brush()->SetColor(clFuchsia);
    c->Pen()->SetColor(clFuchsia);
    c->Rectangle(0, 0, Size, Size);
    c->Pen()->SetColor(TColor(0x7A7A7A));
    // The inside is opaque white, so the box or circle stays white on a coloured cell.
    c->Brush()->SetColor(clWhite);
    if (Radio)
        c->Ellipse(1, 1, Size - 1, Size - 1);
    else
        c->Rectangle(1, 1, Size - 1, Size - 1);
    if (On) {
        c->Pen()->SetColor(TColor(0x333333));
        c->Brush()->SetColor(TColor(0x333333));
        if (Radio) {
            // The dot is inset four pixels on each side, which gives a box from 4 to 11 centred in
            // the 15 pixel glyph.
            c->Ellipse(4, 4, Size - 4, Size - 4);
        } else {
            c->Pen()->SetWidth(2);
            // The tick runs down from (4,7) to (6,10) and then up to (11,4), inside the box
            // outline. The points are fixed numbers and do not follow Size.
            c->MoveTo(4, 7);
            c->LineTo(6, 10);
            c->LineTo(11, 4);
        }
    }
    return bmp.SaveToData();
}

void RegisterMetroGlyphs()
{
    // The static initialiser runs once per program, so later calls cost nothing and the four
    // resources are not registered again. The lambda returns true only so that there is a value to
    // initialise.
    static const bool registered = [] {
        RegisterResource(RT_BITMAP, QStringLiteral("metrocheckon"), MetroGlyph(false, true));
        RegisterResource(RT_BITMAP, QStringLiteral("metrocheckoff"), MetroGlyph(false, false));
        RegisterResource(RT_BITMAP, QStringLiteral("metroradioon"), MetroGlyph(true, true));
        RegisterResource(RT_BITMAP, QStringLiteral("metroradiooff"), MetroGlyph(true, false));
        return true;
    }();
    (void)registered;
}

// A glyph resource, or nullptr when the module has none.
std::unique_ptr<TBitmap> ResourceGlyph(const QString &Name)
{
    // Registration has to come before the lookup, otherwise the first request for a glyph would
    // not find the ones drawn here.
    RegisterMetroGlyphs();
    QByteArray data;
    if (!FindResourceData(HInstance, Name, RT_BITMAP, data))
        return nullptr;
    auto bmp = std::make_unique<TBitmap>();
    bmp->LoadFromData(data);
    bmp->SetTransparent(true);
    return bmp;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Styles

void TProStringGrid::SetStyle(TProGridStyle AStyle)
{
    // AStyle indexes StyleTable directly below, so a value outside the enum is turned away before
    // anything on the grid has changed.
    if (AStyle < gsOffice2003Blue || AStyle > gsOffice2010Black)
        return;
    const TStyleColours &s = StyleTable[AStyle];
    TControlLook *cl = FControlLook.get();
    TSortSettings *ss = FSortSettings.get();

    // Selection, sort header and control look go back to a common start, so that a style which
    // sets few of them does not inherit leftovers from the one before.
    SetSelectionColor(clHighlight);
    SetSelectionColorTo(clNone);
    SetSelectionTextColor(clHighlightText);
    SetSelectionStyle(ssDefault);
    ss->SetHeaderColor(clNone);
    ss->SetHeaderColorTo(clNone);
    ss->SetHeaderMirrorColor(clNone);
    ss->SetHeaderMirrorColorTo(clNone);
    cl->Init();

    // The look brings its own colours first; the style's own values then win.
    if (s.Look != NoLook)
        SetLook(TGridLook(s.Look));

    // These writes must follow SetLook, which clears the gradients to clNone when the look
    // changes. Keep therefore means the value held at this point, not the one before the call:
    // gsTerminal coming from another look goes through glStandard, and its kept gradients are then
    // clNone.
    Set(s.Grad[0], [&](TColor v) { SetDUZGradientFrom(v); });
    Set(s.Grad[1], [&](TColor v) { SetDUZGradientTo(v); });
    Set(s.Grad[2], [&](TColor v) { SetDUZGradientMirrorFrom(v); });
    Set(s.Grad[3], [&](TColor v) { SetDUZGradientMirrorTo(v); });
    Set(s.Active[0], [&](TColor v) { SetActiveCellColor(v); });
    Set(s.Active[1], [&](TColor v) { SetActiveCellColorTo(v); });
    // The common colours are written a second time because SetLook may have replaced them. For
    // gsOffice2003Classic a change to glXP can set the selection to 0xEACAB6, and this branch
    // brings clHighlight back.
    if (s.CommonSelection) {
        SetSelectionColor(clHighlight);
        SetSelectionColorTo(clNone);
        SetSelectionTextColor(clHighlightText);
    } else {
        SetSelectionColor(s.Sel[0]);
        SetSelectionColorTo(s.Sel[1]);
        SetSelectionTextColor(s.Sel[2]);
    }
    Set(s.Lines[0], [&](TColor v) { SetGridLineColor(v); });
    Set(s.Lines[1], [&](TColor v) { SetGridFixedLineColor(v); });
    Set(s.Footer[0], [&](TColor v) { FSearchFooter->SetColor(v); });
    // The grid's mirror colour is read here, after Grad[3] has been dealt with, so the footer gets
    // the final value. Going through Set instead would apply the marker itself as a colour.
    if (s.Footer[1] == CurMirrorTo)
        FSearchFooter->SetColorTo(DUZGradientMirrorTo());
    else
        Set(s.Footer[1], [&](TColor v) { FSearchFooter->SetColorTo(v); });

    // gsCustom is left out because it names no colours of its own. The other styles write both
    // values on every call, with clNone where the pair is not used.
    if (AStyle != gsCustom) {
        cl->SetFixedGradientFrom(s.ControlLookPair ? s.Grad[0] : TColor(clNone));
        cl->SetFixedGradientTo(s.ControlLookPair ? s.Grad[1] : TColor(clNone));
    }

    // A style without a case below leaves states null and header at Keep. Its hover and pressed
    // colours are then not written here, and the sort header keeps what the steps above gave it.
    const TFixedStates *states = nullptr;
    TColor header[4] = {Keep, Keep, Keep, Keep};
    switch (AStyle) {
    case gsOffice2007Luna:
        states = &Luna;
        if (FLook == glOffice2007)
            SetSelectionStyle(ssOffice2007);
        break;
    case gsWindowsVista:
        states = &Vista;
        header[0] = header[1] = 0xFCF9F2;
        header[2] = 0xF9F1E1;
        header[3] = 0xF6ECD8;
        SetSelectionStyle(ssVista);
        // The two mirror values repeat Grad[2] and Grad[3] of the Vista row as literals, so a
        // change in the table has to be made here too. The Windows 7 case does the same; the
        // Office 2010 case reads them from the row.
        cl->SetFixedGradientMirrorFrom(0xFAF8F7);
        cl->SetFixedGradientMirrorTo(0xF4F2F1);
        break;
    case gsWindows7:
        states = &Win7;
        header[0] = header[1] = 0xFCF9F2;
        header[2] = 0xF9F1E1;
        header[3] = 0xF6ECD8;
        SetSelectionStyle(ssWin7);
        cl->SetFixedGradientMirrorFrom(0xF4E6DC);
        cl->SetFixedGradientMirrorTo(0xF7E9DD);
        break;
    case gsOffice2010Blue:
    case gsOffice2010Silver:
    case gsOffice2010Black: {
        states = &Office2010;
        // The three Office 2010 styles share their hover and pressed colours and differ here only
        // in the header, which gets one flat colour in all four places.
        const TColor h = AStyle == gsOffice2010Blue ? 0xD6CEC7 : AStyle == gsOffice2010Silver ? 0xAAAAAA : 0xBABABA;
        header[0] = header[1] = header[2] = header[3] = h;
        // A change to glOffice2007 above goes through SetLook, which sets ssOffice2007, so the
        // default selection style has to be put back here.
        SetSelectionStyle(ssDefault);
        cl->SetFixedGradientMirrorFrom(s.Grad[2]);
        cl->SetFixedGradientMirrorTo(s.Grad[3]);
        break;
    }
    default: break;
    }
    if (states) {
        SetDUZGradientHoverFrom(states->Hover[0]);
        SetDUZGradientHoverTo(states->Hover[1]);
        SetDUZGradientHoverMirrorFrom(states->Hover[2]);
        SetDUZGradientHoverMirrorTo(states->Hover[3]);
        SetDUZGradientHoverBorder(states->Hover[4]);
        SetDUZGradientDownFrom(states->Down[0]);
        SetDUZGradientDownTo(states->Down[1]);
        SetDUZGradientDownMirrorFrom(states->Down[2]);
        SetDUZGradientDownMirrorTo(states->Down[3]);
        SetDUZGradientDownBorder(states->Down[4]);
    }
    Set(header[0], [&](TColor v) { ss->SetHeaderColor(v); });
    Set(header[1], [&](TColor v) { ss->SetHeaderColorTo(v); });
    Set(header[2], [&](TColor v) { ss->SetHeaderMirrorColor(v); });
    Set(header[3], [&](TColor v) { ss->SetHeaderMirrorColorTo(v); });
    Invalidate();
}

// The two enums are converted by number, so TDUZStyle must keep the same order as TProGridStyle.
// The drop-down editors come last on purpose: for tsOffice2003Blue, SetStyle can enter
// SetLook(glXP), which gives them tsWindowsXP, and the call here then replaces that with the
// requested style.
void TProStringGrid::SetComponentStyle(TDUZStyle AStyle)
{
    FComponentStyle = AStyle;
    SetStyle(TProGridStyle(AStyle));
    DropDownEditorsStyle(AStyle);
}

void TProStringGrid::ApplyOfficeTheme()
{
    if (ComponentState().Contains(csDesigning))
        return;
    const TOfficeTheme theme = ReportedOfficeTheme();
    // An unchanged theme is ignored, so repeated notifications do not overwrite colours that were
    // set on the grid in the meantime.
    if (theme == FOldOfficeTheme)
        return;
    switch (theme) {
    case ot2003Blue: SetComponentStyle(tsOffice2003Blue); break;
    case ot2003Silver: SetComponentStyle(tsOffice2003Silver); break;
    case ot2003Olive: SetComponentStyle(tsOffice2003Olive); break;
    case ot2003Classic: SetComponentStyle(tsOffice2003Classic); break;
    case ot2007Blue: SetComponentStyle(tsOffice2007Luna); break;
    case ot2007Silver: SetComponentStyle(tsOffice2007Silver); break;
    case ot2007Black: SetComponentStyle(tsOffice2007Obsidian); break;
    case ot2010Blue: SetComponentStyle(tsOffice2010Blue); break;
    case ot2010Silver: SetComponentStyle(tsOffice2010Silver); break;
    case ot2010Black: SetComponentStyle(tsOffice2010Black); break;
    case otUnknown: break;
    }
    // The theme is remembered even when it is otUnknown, which changes no colours. Going from
    // ot2007Blue to otUnknown and back therefore applies the blue style again on return.
    FOldOfficeTheme = theme;
}

void TProStringGrid::FollowThemeNotifier(bool Follow)
{
    TThemeNotifier *n = GetThemeNotifier(this);
    // Without an office theme to watch the notifier keeps no windows.
    if (!n->Watching())
        return;
    // Handle() is asked for only past the test above, so a grid with nothing to watch does not
    // need its window here.
    if (Follow)
        n->RegisterWindow(Handle());
    else
        n->UnRegisterWindow(Handle());
}

// ---------------------------------------------------------------------------------------------
// Desktop colour schemes

void TProStringGrid::SetTheme(TXPColorScheme Scheme)
{
    // Rows are indexed by TXPColorScheme and written without a test for Keep, so each entry must
    // be a real colour or clNone. A new scheme needs a row in enum order and a new upper bound in
    // the range check.
    struct TSchemeColours
    {
        TColor Grad[4];
        TColor Footer[2];
    };
    static const TSchemeColours schemes[] = {
        {{0xFFFFFF, clBtnFace, N, N}, {0xFFFFFF, 0xFFD9B3}},           // xpNone
        {{0xFCE1CB, 0xE0A57D, N, N}, {0xFCE1CB, 0xE0A57D}},            // xpBlue
        {{0xCFF0EA, 0x8CC0B1, N, N}, {0xCFF0EA, 0x8CC0B1}},            // xpGreen
        {{0xECE2E1, 0xB39698, N, N}, {0xECE2E1, 0xB39698}},            // xpGray
        {{0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, {0xECE2E1, 0xB39698}}, // vistaAero
    };
    if (Scheme < xpNone || Scheme > vistaAero)
        return;
    const TSchemeColours &s = schemes[Scheme];
    SetDUZGradientFrom(s.Grad[0]);
    SetDUZGradientTo(s.Grad[1]);
    SetDUZGradientMirrorFrom(s.Grad[2]);
    SetDUZGradientMirrorTo(s.Grad[3]);
    FSearchFooter->SetColor(s.Footer[0]);
    FSearchFooter->SetColorTo(s.Footer[1]);
    // Only xpNone clears the control look's gradient and takes a white to 0xFFD9B3 active cell.
    // The other schemes share one active-cell pair and copy their own first two gradient colours
    // to the control look. FLook and the selection colours are not touched by either branch.
    if (Scheme == xpNone) {
        SetActiveCellColor(0xFFFFFF);
        SetActiveCellColorTo(0xFFD9B3);
        FControlLook->SetFixedGradientFrom(clNone);
        FControlLook->SetFixedGradientTo(clNone);
    } else {
        SetActiveCellColor(0x94E6FB);
        SetActiveCellColorTo(0x1595EE);
        FControlLook->SetFixedGradientFrom(s.Grad[0]);
        FControlLook->SetFixedGradientTo(s.Grad[1]);
    }
}

// ---------------------------------------------------------------------------------------------
// Colour tones

void TProStringGrid::SetColorTones(const TColorTones &ATones)
{
    FTones = ATones;
    // The classic look goes first as a base, since it sets fixed, selection, line and footer
    // colours that the tones then replace. If the grid already has glClassic the call returns at
    // once, so what the tones need is set explicitly below.
    SetLook(glClassic);
    SetFlat(true);
    // Scroll type and border must follow SetLook, which ends by setting ssNormal and bsSingle.
    SetScrollType(ssMetro);
    SetBorderStyle(bsNone);

    SetFixedColor(ATones.Foreground.BrushColor);
    FFixedFont->SetColor(ATones.Foreground.TextColor);
    FFixedFont->SetName(QStringLiteral("Segoe UI"));
    SetColor(ATones.Background.BrushColor);
    Font()->SetName(QStringLiteral("Segoe UI"));
    Font()->SetColor(ATones.Background.TextColor);

    SetSelectionColor(ATones.Selected.BrushColor);
    SetSelectionTextColor(ATones.Selected.TextColor);
    // The classic branch of SetLook does not touch SelectionColorTo, so a gradient end left by an
    // earlier style is cleared here to keep the selection flat.
    SetSelectionColorTo(clNone);

    SetGridLineColor(0xE6E6E6);
    SetGridFixedLineColor(ShadeColor(ATones.Foreground.BrushColor, -20));

    FControlLook->SetControlStyle(csGlyph);
    // Each bitmap is freed when its if statement ends, so the pointer handed over is valid only
    // during the setter call. A glyph that is not found leaves the control look's present one in
    // place.
    if (auto g = ResourceGlyph(QStringLiteral("metrocheckon")))
        FControlLook->SetCheckedGlyph(g.get());
    if (auto g = ResourceGlyph(QStringLiteral("metrocheckoff")))
        FControlLook->SetUnCheckedGlyph(g.get());
    if (auto g = ResourceGlyph(QStringLiteral("metroradioon")))
        FControlLook->SetRadioOnGlyph(g.get());
    if (auto g = ResourceGlyph(QStringLiteral("metroradiooff")))
        FControlLook->SetRadioOffGlyph(g.get());
    FControlLook->SetFlatButton(true);

    ToneCellEditors(ATones);
    // This has to come after SetLook, which at run time may have given the drop-down editors the
    // tsWindowsXP style.
    DropDownEditorsTones(ATones);

    FFloatingFooter->SetColor(ATones.Foreground.BrushColor);
    FSearchFooter->SetColor(ATones.Foreground.BrushColor);
    // Both ends get the same colour, so the footer shows no gradient.
    FSearchFooter->SetColorTo(ATones.Foreground.BrushColor);
    FCellNode->SetNodeType(cnFlat);
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Look presets

void TProStringGrid::SetLook(TGridLook V)
{
    // Choosing the current look again does nothing, so it does not restore colours changed since.
    // The test also ends the mutual calls between SetLook and SetStyle.
    if (V == FLook)
        return;
    // FLook must be stored before the switch. SetLook(glVista) calls SetStyle(gsWindowsVista),
    // whose row asks for glVista again; that inner call finds FLook already equal and returns.
    // Stored later, the two would call each other without end.
    FLook = V;
    const bool loading = IsLoading();
    TControlLook *cl = FControlLook.get();

    // glCustom keeps the colours the grid has. Every other look starts from cleared gradients,
    // also while loading.
    if (V != glCustom) {
        cl->SetFixedGradientMirrorFrom(clNone);
        cl->SetFixedGradientMirrorTo(clNone);
        cl->SetFixedGradientFrom(clNone);
        cl->SetFixedGradientTo(clNone);
        SetDUZGradientFrom(clNone);
        SetDUZGradientTo(clNone);
        SetDUZGradientMirrorFrom(clNone);
        SetDUZGradientMirrorTo(clNone);
        FSortSettings->SetHeaderColor(clNone);
    }

    switch (V) {
    case glVista:
        SetStyle(gsWindowsVista);
        SetSelectionStyle(ssVista);
        break;
    case glWin7:
        SetStyle(gsWindows7);
        SetSelectionStyle(ssWin7);
        break;
    case glOffice2007:
        // The look stands for the Luna colours. When another glOffice2007 style, such as
        // gsOffice2010Blue, caused the change of look, Luna is applied first and that style's own
        // values are written over it afterwards.
        SetStyle(gsOffice2007Luna);
        SetSelectionStyle(ssOffice2007);
        break;
    case glStandard:
    case glSoft:
    case glClassic:
    case glDUZ:
    case glXP:
    case glListView: {
        if (!ComponentState().Contains(csDesigning))
            DropDownEditorsStyle(tsWindowsXP);
        SetSelectionStyle(ssDefault);
        // While the grid is loading, this group stops after the selection style, so the fixed,
        // line, active-cell, selection and footer colours set further down keep their present
        // values.
        if (loading)
            break;
        TColor from = 0xFFFFFF, to = clBtnFace;
        // These three looks use a plain button face with no gradient end. glDUZ, glXP and
        // glListView keep the white to clBtnFace gradient.
        if (V == glStandard || V == glSoft || V == glClassic) {
            SetFixedColor(clBtnFace);
            from = clBtnFace;
            to = clNone;
        }
        cl->SetFixedGradientFrom(from);
        cl->SetFixedGradientTo(to);
        SetGridFixedLineColor(0x808080);
        cl->SetFixedGradientMirrorFrom(clNone);
        cl->SetFixedGradientMirrorTo(clNone);
        SetDUZGradientMirrorFrom(clNone);
        SetDUZGradientMirrorTo(clNone);
        SetGridLineColor(0xC0C0C0);
        if (V == glDUZ || V == glXP) {
            SetActiveCellColor(0xEACAB6);
            SetActiveCellColorTo(clNone);
            SetSelectionColor(0xEACAB6);
            SetSelectionColorTo(clNone);
            SetSelectionTextColor(0x000000);
            FSearchFooter->SetColor(DUZGradientFrom());
            FSearchFooter->SetColorTo(DUZGradientTo());
            cl->SetFixedGradientFrom(0xFFFFFF);
            // This is where glDUZ and glXP part: the fixed cells run from white to 0xC0C0C0 for
            // glDUZ and to clBtnFace for glXP. The colours around it are the same for both.
            cl->SetFixedGradientTo(V == glXP ? TColor(clBtnFace) : TColor(0xC0C0C0));
            cl->SetFixedGradientHoverFrom(0xCFD0D1);
            cl->SetFixedGradientHoverTo(0xBEC6C8);
            cl->SetFixedGradientHoverMirrorFrom(0xBEC6C8);
            cl->SetFixedGradientHoverMirrorTo(0xABBCBF);
            cl->SetFixedGradientDownFrom(0x868788);
            cl->SetFixedGradientDownTo(0x737C7E);
            cl->SetFixedGradientDownMirrorFrom(0x737C7E);
            cl->SetFixedGradientDownMirrorTo(0x627376);
        } else {
            // glListView comes through here as well, so it combines the plain active cell,
            // selection and footer with the gradient fixed cells chosen above.
            SetActiveCellColor(0x808080);
            SetActiveCellColorTo(clNone);
            SetSelectionColor(clHighlight);
            SetSelectionTextColor(clHighlightText);
            FSearchFooter->SetColor(clBtnFace);
            FSearchFooter->SetColorTo(clBtnFace);
        }
        break;
    }
    case glCustom: break;
    }

    // This part runs for every look that gets past the first test, glCustom included. A caller
    // that wants another scroll type or border must set it after SetLook.
    SetScrollType(ssNormal);
    SetBorderStyle(bsSingle);
    SetBorderColor(0xB99D7F);
    Invalidate();
    // The footer panel may not exist, and it is repainted separately only once loading is over.
    if (!loading && FFooterPanel)
        FFooterPanel->Invalidate();
}

QString TProStringGrid::LookIdentifier(TGridLook V)
{
    // glCustom and values outside the enum fall through to the empty string. Without a default
    // label a compiler can warn when a new look is missing here.
    switch (V) {
    case glStandard: return QStringLiteral("glStandard");
    case glSoft: return QStringLiteral("glSoft");
    case glClassic: return QStringLiteral("glClassic");
    case glDUZ: return QStringLiteral("glDUZ");
    case glXP: return QStringLiteral("glXP");
    case glListView: return QStringLiteral("glListView");
    case glVista: return QStringLiteral("glVista");
    case glWin7: return QStringLiteral("glWin7");
    case glOffice2007: return QStringLiteral("glOffice2007");
    case glCustom: break;
    }
    return QString();
}

QString TProStringGrid::LookDisplayName(TGridLook V)
{
    // This follows the same cases as LookIdentifier, so a new look has to be added to both.
    // glCustom again gives an empty string.
    switch (V) {
    case glStandard: return QStringLiteral("Standard");
    case glSoft: return QStringLiteral("Soft");
    case glClassic: return QStringLiteral("Classic");
    case glDUZ: return QStringLiteral("DUZ");
    case glXP: return QStringLiteral("Windows XP");
    case glListView: return QStringLiteral("ListView");
    case glVista: return QStringLiteral("Windows Vista");
    case glWin7: return QStringLiteral("Windows 7");
    case glOffice2007: return QStringLiteral("Office2007");
    case glCustom: break;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Form scaling

void TProStringGrid::ChangeScale(int M, int D)
{
    // The base class scales first and in every case; the tests below hold back only the two extra
    // fonts.
    TBaseGrid::ChangeScale(M, D);
    // Equal values would change nothing, and a zero D cannot be divided by.
    if (ComponentState().Contains(csDesigning) || M == D || D == 0)
        return;
    // MulDiv multiplies before dividing and rounds to the nearest whole number: size 9 with M 120
    // and D 96 gives 11.25, so 11. The sizes are replaced in place, so M and D must describe the
    // step from the present scale and not from the original design size.
    FFixedFont->SetSize(MulDiv(FFixedFont->Size(), M, D));
    FActiveCellFont->SetSize(MulDiv(FActiveCellFont->Size(), M, D));
}
