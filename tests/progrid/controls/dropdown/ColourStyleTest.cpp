// The component styles: what each colours of the pop-up, its strips and their buttons, what the
// custom style leaves, and the item colours of a selector by style.
#include "tests/progrid/controls/dropdown/DropDownSupport.h"

#include "editors/ProButton.h"
#include "editors/ProDropDownStrips.h"

namespace {

// Held in the order popupOf fills it, as the braces there assign by position.
struct PopupColours
{
    TColor color, colorTo, border;
};

PopupColours popupOf(TTestDropDown *e) { return {e->DropDownColor(), e->DropDownColorTo(), e->DropDownBorderColor()}; }

} // namespace

// One edit goes through all the rows in turn, so each style is applied over the colours of the row
// before. A colour that a style forgets to set therefore shows up as a leftover of the previous
// row.
TEST_F(DropDownForm, ComponentStylesColourThePopupItsStripsAndTheirButtons)
{
    struct Case
    {
        TDUZStyle style;
        PopupColours popup;
        // headerFont is compared with the font of the footer too, so a style is expected to give
        // both strips the same text colour.
        TColor headerFrom, headerTo, headerFont, headerBorder;
        TColor footerFrom, footerTo, footerBorder;
        TColor button, buttonTo, buttonBorder, hotBorder, downBorder, checkedBorder;
    };
    // A border colour that stands for "not touched". Rows with keep as their pop-up border, such
    // as tsWindowsXP, expect the style to leave that border as it was; the others expect it
    // replaced, by clNone in some rows.
    const TColor keep = TColor(0x123456);
    // The rows are filled by position, so a new field has to go into each row at the same place.
    // Colours have blue in the high byte and red in the low one: 0xFCE1CB is blue 0xFC, green
    // 0xE1, red 0xCB.
    const Case cases[] = {
        {tsOffice2003Blue, {clWhite, clNone, keep}, 0xFCE1CB, 0xE0A57D, clBlack, clBlack, 0xFCE1CB, 0xE0A57D, 0x962D00,
         0xFCE1CB, 0xE0A57D, clNone, 0x99CEDB, 0x42AEFE, 0x45667B},
        {tsOffice2003Olive, {clWhite, clNone, clNone}, 0xCFF0EA, 0x8CC0B1, clBlack, 0x588060, 0xCFF0EA, 0x8CC0B1,
         0x588060, 0xCFF0EA, 0x8CC0B1, clNone, 0x99CEDB, 0x42AEFE, 0x45667B},
        {tsOffice2003Classic, {0xF2F2F2, 0xF2F2F2, clNone}, 0x808080, 0x808080, clWhite, 0x808080, 0x808080, 0x808080,
         0x808080, clWhite, 0xC9D1D5, clNone, 0x808080, 0x808080, 0x808080},
        {tsWindowsXP, {clWhite, clNone, keep}, clWhite, clBtnFace, clBlack, 0x808080, clWhite, clBtnFace, 0x808080,
         clWhite, clBtnFace, clNone, clHighlight, clHighlight, clBlack},
        // The footer's gradient runs the other way; the checked border is the down border.
        {tsWindowsVista, {clWhite, clWhite, 0x979797}, 0xFFFDF9, 0xFFFAF0, clBlack, 0xFCF2DA, 0xFFFAF0, 0xFFFDF9,
         0xFCF2DA, 0xFFFDF9, 0xFFFAF0, 0xFCF2DA, 0xFCF2DA, 0xFEDF9A, 0xFEDF9A},
        {tsTerminal, {clWhite, clWhite, 0x808080}, clBtnFace, clBtnFace, clBlack, clNone, clBtnFace, clBtnFace, clNone,
         clBtnFace, clBtnFace, clNone, 0x808080, 0x808080, clHighlight},
        {tsOffice2010Black, {clWhite, 0xF1EFED, 0xEDEDEC}, 0xBFBFBF, 0x919191, 0xD7D7D6, 0x6D6D6D, 0xBFBFBF, 0x919191,
         0x6D6D6D, 0xBFBFBF, 0x919191, 0xD7D7D6, 0x58CAF1, 0x308AC2, 0x4FA0CE},
    };
    for (const Case &c : cases) {
        // Names the style in a failure message, as the expectations below are the same lines for
        // each row.
        SCOPED_TRACE(int(c.style));
        // Put back in each round and before the style: tsOffice2003Classic ends with clNone as
        // border, and the tsWindowsXP row after it could not find keep otherwise.
        edit->SetDropDownBorderColor(keep);
        edit->SetComponentStyle(c.style);
        EXPECT_EQ(edit->GetComponentStyle(), c.style);
        const PopupColours p = popupOf(edit);
        EXPECT_EQ(p.color, c.popup.color);
        EXPECT_EQ(p.colorTo, c.popup.colorTo);
        EXPECT_EQ(p.border, c.popup.border);
        THeaderAppearance *h = edit->DropDownHeader();
        EXPECT_EQ(h->Color(), c.headerFrom);
        EXPECT_EQ(h->ColorTo(), c.headerTo);
        EXPECT_EQ(h->Font()->Color(), c.headerFont);
        EXPECT_EQ(h->BorderColor(), c.headerBorder);
        TFooterAppearance *f = edit->DropDownFooter();
        EXPECT_EQ(f->Color(), c.footerFrom);
        EXPECT_EQ(f->ColorTo(), c.footerTo);
        EXPECT_EQ(f->Font()->Color(), c.headerFont);
        EXPECT_EQ(f->BorderColor(), c.footerBorder);
        TProButtonAppearance *b = edit->ButtonAppearance();
        EXPECT_EQ(b->Color(), c.button);
        EXPECT_EQ(b->ColorTo(), c.buttonTo);
        EXPECT_EQ(b->BorderColor(), c.buttonBorder);
        EXPECT_EQ(b->BorderColorHot(), c.hotBorder);
        EXPECT_EQ(b->BorderColorDown(), c.downBorder);
        EXPECT_EQ(b->BorderColorChecked(), c.checkedBorder);
    }
}

// Switching to tsCustom changes the reported style but no colours. One or two values each from the
// pop-up, header, footer and button appearance are compared with what tsWindows7 had set.
TEST_F(DropDownForm, TheCustomStyleLeavesThePreviousStylesColours)
{
    edit->SetComponentStyle(tsWindows7);
    edit->SetComponentStyle(tsCustom);
    EXPECT_EQ(edit->GetComponentStyle(), tsCustom);
    EXPECT_EQ(edit->DropDownBorderColor(), TColor(0x979797));
    EXPECT_EQ(edit->DropDownHeader()->Color(), TColor(0xFDFBFA));
    EXPECT_EQ(edit->DropDownFooter()->BorderColor(), TColor(0xFBD6B8));
    EXPECT_EQ(edit->ButtonAppearance()->BorderColorDown(), TColor(0xCEA27D));
    EXPECT_EQ(edit->ButtonAppearance()->ColorChecked(), TColor(0xFEF9F0));
}

// The tones recolour the edit's own button, which takes the first Background colour, while the
// strips, the pop-up border and the button appearance keep the values of tsOffice2010Blue.
TEST_F(DropDownForm, ColourTonesLeaveTheStripsAndThePopupAlone)
{
    edit->SetComponentStyle(tsOffice2010Blue);
    TColorTones tones;
    // None of the tone colours equals a value expected of the style below, so a tone that leaked
    // into the strips or the pop-up border would fail the comparison.
    tones.Background = {clYellow, clRed, clBlack};
    tones.Hover = {clAqua, clBlue, clBlack};
    tones.Selected = {clFuchsia, clGreen, clBlack};
    edit->SetColorTones(tones);
    EXPECT_EQ(edit->Button()->ButtonColor(), clYellow);
    EXPECT_EQ(edit->DropDownHeader()->Color(), TColor(0xFDF6EF));
    EXPECT_EQ(edit->DropDownFooter()->BorderColor(), TColor(0xC7B29F));
    EXPECT_EQ(edit->DropDownBorderColor(), TColor(0xEDEDEC));
    EXPECT_EQ(edit->ButtonAppearance()->Color(), TColor(0xFDF6EF));
}

TEST_F(DropDownForm, AStyleReachesTheOpenPopupsStrips)
{
    // The constructor of TTestDropDown hides both strips, so the header has to be switched on
    // before the pop-up opens.
    edit->DropDownHeader()->SetVisible(true);
    edit->SetDropDownHeight(80);
    clickArrow();
    ASSERT_TRUE(popup()->Visible());
    // Set while the pop-up is showing: the colours are read from the strip on the pop-up, not from
    // the edit's header settings, so the change has to be carried over to it.
    edit->SetComponentStyle(tsOffice2003Classic);
    EXPECT_EQ(popup()->Header()->StripAppearance()->Color(), TColor(0x808080));
    EXPECT_EQ(popup()->Header()->StripAppearance()->Font()->Color(), clWhite);
    // Closes the pop-up before TearDown deletes the form.
    edit->HideDropDown(true);
}

// Needs no form: a single appearance without an owner takes the styles one after another, so each
// row also has to overwrite what the row before left.
TEST(ItemAppearanceStyle, EachStyleColoursHotAndSelectedItems)
{
    TItemAppearance a(nullptr);
    struct Case
    {
        TDUZStyle style;
        TColor hot, hotTo, mirrorHot, selected, selectedTo, border, top, bottom, edge, selectedText;
    };
    const Case cases[] = {
        {tsOffice2003Silver, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, clNone, clNone, clNone, clBlack},
        {tsOffice2007Obsidian, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0xF4FEFF, 0xCAF8FF, 0xC3D9DF,
         clBlack},
        {tsWindowsXP, 0xEFD3C6, 0xEFD3C6, clNone, clHighlight, clNone, clHighlight, clNone, clNone, clNone,
         clHighlightText},
        {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, clNone, 0xFEF9F0, 0xFDF0D7, 0xFEDF9A, 0xFDFBF6, 0xFDF5E7, 0xFCEDCB, clBlack},
        {tsOffice2010Silver, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0x7BEEFF, 0x6CD0FF, 0x308AC2, clNone, clNone, clNone, clBlack},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.style));
        // Red is expected by none of the rows, so the three properties pass only if the style
        // writes them itself. They are set again in each round because the style before has
        // already cleared them.
        a.SetBorderColorHot(clRed);
        a.SetBorderColorSelected(clRed);
        a.SetColorHotText(clRed);
        SetItemAppearanceStyle(&a, c.style);
        EXPECT_EQ(a.ColorHot(), c.hot);
        EXPECT_EQ(a.ColorHotTo(), c.hotTo);
        EXPECT_EQ(a.ColorMirrorHot(), c.mirrorHot);
        EXPECT_EQ(a.ColorSelected(), c.selected);
        EXPECT_EQ(a.ColorSelectedTo(), c.selectedTo);
        EXPECT_EQ(a.BorderColor(), c.border);
        EXPECT_EQ(a.BorderColorTop(), c.top);
        EXPECT_EQ(a.BorderColorBottom(), c.bottom);
        EXPECT_EQ(a.EdgeColor(), c.edge);
        EXPECT_EQ(a.ColorSelectedText(), c.selectedText);
        EXPECT_EQ(a.BorderColorHot(), clNone);
        EXPECT_EQ(a.BorderColorSelected(), clNone);
        EXPECT_EQ(a.ColorHotText(), clBlack);
    }
    // The custom style and a missing appearance change nothing.
    a.SetColorHotText(clRed);
    SetItemAppearanceStyle(&a, tsCustom);
    EXPECT_EQ(a.ColorHotText(), clRed);
    // The value is the hot colour of tsOffice2010Silver, the last row of the table. A row added
    // after it changes what is expected here.
    EXPECT_EQ(a.ColorHot(), TColor(0xD9F9FD));
    // Has no expectation of its own; the call passes by returning without touching the null
    // pointer.
    SetItemAppearanceStyle(nullptr, tsWindows7);
}
