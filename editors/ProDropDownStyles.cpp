// The colour schemes of the drop-down edit: the component styles that colour the pop-up, its
// header and footer strips and their buttons, the grid's colour tones for the edit's button, the
// selection colour styles, and the item colours of an item selector by component style.
#include "editors/ProButton.h"
#include "editors/ProDropDown.h"
#include "editors/ProDropDownStrips.h"

#include "framework/graphics/Graphics.h"
#include "uikit/ProUtil.h"

#include <iterator>

namespace {

// Stands for "leave the value as it is" in the tables below.
constexpr TColor kKeep = TColor(0x2FFFFFFF);

// Both strips take their values through this struct. All four fields have one type, so a changed
// field order still compiles and silently shifts the colours of every table row.
struct StripColors
{
    TColor color, colorTo, font, border;
};

// One row of the table below. Only popupBorder is applied through keepOr, so it is the one field
// where a usable row may hold kKeep; in another field the marker itself would be set as a colour.
struct ComponentColors
{
    TColor popup, popupTo, popupBorder;
    StripColors header, footer;
};

// TColor keeps blue in the high byte, so 0xFCE1CB is red 0xCB, green 0xE1, blue 0xFC, a light
// blue. A cell with none is not the same as one with kKeep: none is written and replaces the old
// value.
constexpr TColor black = clBlack, white = clWhite, none = clNone, face = clBtnFace;

// One row per style, in the order of TDUZStyle; tsCustom's row is never used.
const ComponentColors componentColors[] = {
    // tsOffice2003Blue
    {white, none, kKeep, {0xFCE1CB, 0xE0A57D, black, black}, {0xFCE1CB, 0xE0A57D, black, 0x962D00}},
    // tsOffice2003Silver
    {white, none, kKeep, {0xECE2E1, 0xB39698, black, 0x947C7C}, {0xECE2E1, 0xB39698, black, 0x947C7C}},
    // tsOffice2003Olive
    {white, none, none, {0xCFF0EA, 0x8CC0B1, black, 0x588060}, {0xCFF0EA, 0x8CC0B1, black, 0x588060}},
    // tsOffice2003Classic
    {0xF2F2F2, 0xF2F2F2, none, {0x808080, 0x808080, white, 0x808080}, {0x808080, 0x808080, white, 0x808080}},
    // tsOffice2007Luna
    {0xF3E5DA, 0xF0DED0, none, {0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF}, {0xFFEFE3, 0xFFD2AF, 0x723708, 0xFFD2AF}},
    // tsOffice2007Obsidian
    {white, none, none, {0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C}, {0xF2F1F0, 0xC9C2BD, 0x433C37, 0x5C534C}},
    // tsWindowsXP
    {white, none, kKeep, {white, face, black, 0x808080}, {white, face, black, 0x808080}},
    // tsWhidbey
    {0xF5F9FA, 0xF5F9FA, none, {0xEBEEEF, 0x7E9898, white, 0x962D00}, {0xEBEEEF, 0x7E9898, white, 0x962D00}},
    // tsCustom
    {kKeep, kKeep, kKeep, {kKeep, kKeep, kKeep, kKeep}, {kKeep, kKeep, kKeep, kKeep}},
    // tsOffice2007Silver
    {0xF8F4F1, 0xF0E8E3, none, {0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F}, {0xF8F7F6, 0xE8E0DB, 0x8B4215, 0x74706F}},
    // tsWindowsVista: the footer's gradient runs the other way round.
    {white, white, 0x979797, {0xFFFDF9, 0xFFFAF0, black, 0xFCF2DA}, {0xFFFAF0, 0xFFFDF9, black, 0xFCF2DA}},
    // tsWindows7
    {white, white, 0x979797, {0xFDFBFA, 0xFDF3EB, black, 0xFBD6B8}, {0xFDFBFA, 0xFDF3EB, black, 0xFBD6B8}},
    // tsTerminal
    {white, white, 0x808080, {face, face, black, none}, {face, face, black, none}},
    // tsOffice2010Blue
    {white, 0xF1EFED, 0xEDEDEC, {0xFDF6EF, 0xF0DAC7, 0x5B391E, 0xC7B29F}, {0xFDF6EF, 0xF0DAC7, 0x5B391E, 0xC7B29F}},
    // tsOffice2010Silver
    {white, 0xF1EFED, 0xEDEDEC, {white, 0xEDE5E0, 0x5B391E, 0xD2CDC8}, {white, 0xEDE5E0, 0x5B391E, 0xD2CDC8}},
    // tsOffice2010Black
    {white, 0xF1EFED, 0xEDEDEC, {0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D}, {0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D}},
};

// The colours of a strip button by state, in the order the rows below are written. The disabled
// state has a colour pair but no border. No field here is tested for kKeep before it is set.
struct ButtonColors
{
    TColor color, colorTo, border;
    TColor hot, hotTo, borderHot;
    TColor down, downTo, borderDown;
    TColor disabled, disabledTo;
    TColor checked, checkedTo, borderChecked;
};

// The hot, down, disabled and checked colours the office styles share.
constexpr ButtonColors office(TColor Color, TColor ColorTo)
{
    // The values follow the field order of ButtonColors: normal, hot, down, disabled, checked. The
    // normal border is none, while hot, down and checked bring their own, so office(0xFCE1CB,
    // 0xE0A57D) gives a button with no border colour until it is hot, when 0x99CEDB applies.
    return {Color,    ColorTo,  none,     0xEBFDFF, 0xACECFF, 0x99CEDB, 0xAAD9FF,
            0x6EBBFF, 0x42AEFE, 0xF2F2F2, 0xB6B6B6, 0x76AFF1, 0x4190F3, 0x45667B};
}

// And those of the 2010 styles.
constexpr ButtonColors office2010(TColor Color, TColor ColorTo, TColor Border)
{
    // Here the hot, down and checked states have clNone as their second colour; the normal and
    // disabled states keep a pair. The border is a parameter because the three styles differ in
    // it.
    return {Color, ColorTo, Border, 0x8AE3FD, none, 0x58CAF1, 0x6CD0FF, none, 0x308AC2, 0xF2F2F2, 0xB6B6B6, 0x45E1FE, none,
            0x4FA0CE};
}

// Indexed by the same style value as componentColors, so a new style needs a row at the same
// position in both tables and in itemColors further down.
const ButtonColors buttonColors[] = {
    office(0xFCE1CB, 0xE0A57D), // tsOffice2003Blue
    office(0xECE2E1, 0xB39698), // tsOffice2003Silver
    office(0xCFF0EA, 0x8CC0B1), // tsOffice2003Olive
    // tsOffice2003Classic
    {white, 0xC9D1D5, none, 0xD2BDB6, 0xD2BDB6, 0x808080, 0xB59285, 0xB59285, 0x808080, 0xD8D5D4, 0xD8D5D4, 0xD8D5D4,
     0xD8D5D4, 0x808080},
    office(0xFFEFE3, 0xFFDDC4), // tsOffice2007Luna
    office(0xF2F1F0, 0xC9C2BD), // tsOffice2007Obsidian
    // tsWindowsXP
    {white, face, none, 0xEFD3C6, 0xEFD3C6, clHighlight, clInactiveCaption, clInactiveCaption, clHighlight, 0xB6B6B6,
     0xB6B6B6, 0xB9D8DC, 0xB9D8DC, black},
    office(white, 0xDFEDF0), // tsWhidbey
    // tsCustom
    {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
    office(0xF9F8F8, 0xE4E2DF), // tsOffice2007Silver
    // tsWindowsVista: the checked border is the down border.
    {0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFFFAF0, 0xFCF2DA, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, white, white, 0xFEF9F0,
     0xFDF0D7, 0xFEDF9A},
    // tsWindows7
    {0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFDFBFA, 0xFDF3EB, 0xFBD6B8, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, white, white, 0xFEF9F0,
     0xFCDBC1, 0xCEA27D},
    // tsTerminal
    {face, face, none, 0xC0C0C0, 0xC0C0C0, 0x808080, clHighlight, clHighlight, 0x808080, face, face, face, face,
     clHighlight},
    office2010(0xFDF6EF, 0xF0DAC7, 0xC7B29F), // tsOffice2010Blue
    office2010(white, 0xEDE5E0, 0xD2CDC8),    // tsOffice2010Silver
    office2010(0xBFBFBF, 0x919191, 0xD7D7D6), // tsOffice2010Black
};

// The tables are indexed without a further check, so a missing row would mean a read past the end.
// The assertion counts rows only: two rows in the wrong order still compile and swap the colours
// of two styles.
static_assert(std::size(componentColors) == tsOffice2010Black + 1);
static_assert(std::size(buttonColors) == tsOffice2010Black + 1);

// Only the marker is skipped; clNone is written like a colour. A change from tsWindows7 to
// tsOffice2003Blue therefore keeps the pop-up border 0x979797, while a change to tsOffice2003Olive
// sets it to clNone.
void keepOr(TColor &Field, TColor v)
{
    if (v != kKeep)
        Field = v;
}

// Writes the values as they are, with no test for kKeep, so it must not be given the tsCustom row.
// A null strip is skipped.
void applyStrip(TStripAppearance *Strip, const StripColors &c)
{
    if (!Strip)
        return;
    Strip->SetColor(c.color);
    Strip->SetColorTo(c.colorTo);
    // Only the colour of the strip's font changes; its name and size stay as they were set.
    Strip->Font()->SetColor(c.font);
    Strip->SetBorderColor(c.border);
}

// Sets every state at once, so colours set by hand on the buttons are lost when a style is
// applied. As with the strips, the caller has to keep the tsCustom row away.
void applyButton(TProButtonAppearance *a, const ButtonColors &c)
{
    if (!a)
        return;
    a->SetColor(c.color);
    a->SetColorTo(c.colorTo);
    a->SetBorderColor(c.border);
    a->SetColorHot(c.hot);
    a->SetColorHotTo(c.hotTo);
    a->SetBorderColorHot(c.borderHot);
    a->SetColorDown(c.down);
    a->SetColorDownTo(c.downTo);
    a->SetBorderColorDown(c.borderDown);
    a->SetColorDisabled(c.disabled);
    a->SetColorDisabledTo(c.disabledTo);
    a->SetColorChecked(c.checked);
    a->SetColorCheckedTo(c.checkedTo);
    a->SetBorderColorChecked(c.borderChecked);
}

} // namespace

// Looks up the rows of the style in componentColors and buttonColors and copies them to the
// pop-up's fields, the two strips and the button look. Colours set by hand before the call are
// overwritten, so they have to be set after it.
void TProCustomDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    // Stored before the test below, so tsCustom is remembered as the style although it changes no
    // colour: the colours of the style before it stay as a base for single changes.
    FDUZStyle = AStyle;
    // tsCustom lies inside the valid range and needs its own test, because its rows hold only
    // kKeep and would put the marker into the strips and buttons. The other two tests keep the
    // index within the tables.
    if (AStyle == tsCustom || int(AStyle) < 0 || int(AStyle) > int(tsOffice2010Black))
        return;
    const ComponentColors &c = componentColors[AStyle];
    FDropDownColor = c.popup;
    FDropDownColorTo = c.popupTo;
    keepOr(FDropDownBorderColor, c.popupBorder);
    applyStrip(FDropDownHeader, c.header);
    applyStrip(FDropDownFooter, c.footer);
    applyButton(FButtonAppearance, buttonColors[AStyle]);
    // An open pop-up shows the new colours at once.
    appearanceChanged();
}

// Takes the button's normal, hot and down colours from the background, hover and selected tones.
// Only brush colours and the background's border colour are used. The edit's own border is set
// even when there is no button.
void TProCustomDropDown::SetColorTones(const TColorTones &ATones)
{
    if (FButton) {
        FButton->SetButtonColor(ATones.Background.BrushColor);
        FButton->SetButtonColorHot(ATones.Hover.BrushColor);
        FButton->SetButtonColorDown(ATones.Selected.BrushColor);
        FButton->SetButtonBorderColor(ATones.Background.BorderColor);
    }
    SetBorderColor(ATones.Background.BorderColor);
}

// Sets the colour pair that DrawSelectionBackground reads when it next draws. A style without a
// case, such as scCustom, keeps the present pair, so custom colours survive the call.
void TProCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    FSelectionColorStyle = Value;
    switch (Value) {
    // The three pairs equal the hot colours of the same styles in TItemAppearance::SetColorStyle;
    // a change to one place alone makes the two selections look different.
    case scOffice2007:
        FSelectionColor = TColor(0xD7FFFD);
        FSelectionColorTo = TColor(0x58D4FC);
        break;
    case scWindowsVista:
        FSelectionColor = TColor(0xFDF8F1);
        FSelectionColorTo = TColor(0xFCEFD5);
        break;
    case scWindows7:
        FSelectionColor = TColor(0xFCEBDC);
        FSelectionColorTo = TColor(0xFCDBC1);
        break;
    default:
        break;
    }
}

// Paints the selection either as a flat rectangle or as the rounded shape with a gradient. Ends is
// handed to the shape unchanged and has no effect on the flat form.
void TProCustomDropDown::DrawSelectionBackground(TCanvas *Canvas, TRect Rect, TColor Background, int32_t Ends)
{
    if (!Canvas)
        return;
    // The custom style uses FSelectionColor alone; the second colour and Background play no part.
    if (FSelectionColorStyle == scCustom) {
        Canvas->Brush()->SetStyle(bsSolid);
        Canvas->Brush()->SetColor(FSelectionColor);
        Canvas->Pen()->SetStyle(psSolid);
        // The pen has the colour of the brush, since Rectangle also draws an outline, which would
        // otherwise show in the pen's last colour.
        Canvas->Pen()->SetColor(FSelectionColor);
        Canvas->Rectangle(Rect);
        return;
    }
    // The colours around the gradient, fixed by style. The gradient itself comes from
    // FSelectionColor and FSelectionColorTo.
    struct Shape
    {
        TColor edge, border, bottom, top, mirrorTo, mirrorFrom;
    };
    static const Shape office2007{TColor(0xC3D9DF), TColor(0x8DD7D3), TColor(0xCAF8FF), TColor(0xF4FEFF), TColor(0xB3F1FC),
                                  TColor(0x58D4FC)};
    static const Shape vista{TColor(0xFCEDCB), TColor(0xFDDE99), TColor(0xFDF5E7), TColor(0xFDFBF6), clNone, clNone};
    static const Shape seven{TColor(0xE0C5AE), TColor(0xCEA27D), TColor(0xFDEADB), TColor(0xFDF4EB), clNone, clNone};
    // A style that is neither scOffice2007 nor scWindowsVista gets the Windows 7 shape; scCustom
    // has already returned above.
    const Shape &s = FSelectionColorStyle == scOffice2007 ? office2007 : FSelectionColorStyle == scWindowsVista ? vista : seven;
    // The shape leaves its cut corners and the line above the bottom to the background: painted
    // here, or they keep what the row showed before.
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Background);
    Canvas->FillRect(Rect);
    // The call takes top before bottom and border after them, unlike the order of the fields in
    // Shape, so the values are passed by name.
    DrawRoundedSelectionShape(Canvas, FSelectionColor, FSelectionColorTo, Ends, Rect, Background, s.edge, s.top, s.bottom,
                              s.border, s.mirrorTo, s.mirrorFrom);
}

namespace {

// The colours of a list item when hot and when selected, then those both states share. The field
// top also picks the form: TCustomItemSelector::DrawItem draws a plain gradient box when it is
// clNone and the rounded shape otherwise.
struct ItemColors
{
    TColor hot, hotTo, mirrorHot, mirrorHotTo;
    TColor selected, selectedTo, mirrorSelected, mirrorSelectedTo;
    TColor border, top, bottom, edge, selectedText;
};

// With top set to none these items become gradient boxes with the border 0x42AEFE.
constexpr ItemColors officeItems{0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x7AE1FE,
                                 0x42AEFE, none,     none,     none,     black};
// The same gradients as officeItems, but top, bottom and edge are set, which turns the box into
// the rounded shape.
constexpr ItemColors office2007Items{0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE,
                                     0x7AE1FE, 0x42AEFE, 0xF4FEFF, 0xCAF8FF, 0xC3D9DF, black};
constexpr ItemColors office2010Items{0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0xD9F9FD, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF,
                                     0x7BEEFF, 0x308AC2, none,     none,     none,     black};

// Third table in the order of TDUZStyle. The tsCustom row only holds its place, so that later rows
// keep their index.
const ItemColors itemColors[] = {
    officeItems,                                                                                   // tsOffice2003Blue
    officeItems,                                                                                   // tsOffice2003Silver
    officeItems,                                                                                   // tsOffice2003Olive
    {0xD2BDB6, 0xD2BDB6, none, none, 0xB59285, 0xB59285, none, none, 0x808080, none, none, none, black}, // tsOffice2003Classic
    office2007Items,                                                                               // tsOffice2007Luna
    office2007Items,                                                                               // tsOffice2007Obsidian
    {0xEFD3C6, 0xEFD3C6, none, none, clHighlight, none, none, none, clHighlight, none, none, none,
     clHighlightText},                                                                             // tsWindowsXP
    officeItems,                                                                                   // tsWhidbey
    officeItems,                                                                                   // tsCustom (not used)
    office2007Items,                                                                               // tsOffice2007Silver
    {0xFFFDF9, 0xFFFAF0, none, none, 0xFEF9F0, 0xFDF0D7, none, none, 0xFEDF9A, 0xFDFBF6, 0xFDF5E7, 0xFCEDCB,
     black},                                                                                       // tsWindowsVista
    {0xFDFBFA, 0xFDF3EB, none, none, 0xFCEBDC, 0xFCDBC1, none, none, 0xCEA27D, 0xFDF4EB, 0xFDEADB, 0xE0C5AE,
     black},                                                                                       // tsWindows7
    {0xC0C0C0, 0xC0C0C0, none, none, clHighlight, none, none, none, 0x808080, none, none, none,
     clHighlightText},                                                                             // tsTerminal
    office2010Items,                                                                               // tsOffice2010Blue
    office2010Items,                                                                               // tsOffice2010Silver
    office2010Items,                                                                               // tsOffice2010Black
};

static_assert(std::size(itemColors) == tsOffice2010Black + 1);

} // namespace

// Loads a whole row into the look. For a null look, tsCustom or a value outside the table nothing
// is touched.
void SetItemAppearanceStyle(TItemAppearance *Appearance, TDUZStyle AStyle)
{
    if (!Appearance || AStyle == tsCustom || int(AStyle) < 0 || int(AStyle) > int(tsOffice2010Black))
        return;
    // DrawItem prefers these two borders to the common one and then drops the rounded shape, so a
    // value left from earlier would hide the row's border and form.
    Appearance->SetBorderColorHot(clNone);
    Appearance->SetBorderColorSelected(clNone);
    Appearance->SetColorSelectedText(clBlack);
    Appearance->SetColorHotText(clBlack);
    const ItemColors &c = itemColors[AStyle];
    Appearance->SetColorHot(c.hot);
    Appearance->SetColorHotTo(c.hotTo);
    Appearance->SetColorMirrorHot(c.mirrorHot);
    Appearance->SetColorMirrorHotTo(c.mirrorHotTo);
    Appearance->SetColorSelected(c.selected);
    Appearance->SetColorSelectedTo(c.selectedTo);
    Appearance->SetColorMirrorSelected(c.mirrorSelected);
    Appearance->SetColorMirrorSelectedTo(c.mirrorSelectedTo);
    Appearance->SetBorderColor(c.border);
    Appearance->SetBorderColorTop(c.top);
    Appearance->SetBorderColorBottom(c.bottom);
    Appearance->SetEdgeColor(c.edge);
    // Replaces the black set above. It differs only for tsWindowsXP and tsTerminal, which fill the
    // selected item with clHighlight and need clHighlightText on it.
    Appearance->SetColorSelectedText(c.selectedText);
}
