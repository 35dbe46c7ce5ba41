// Whole colour schemes of the grid: the sixteen styles, the desktop colour schemes, colour
// tones, following the office theme, the look presets and the fonts scaled with the form.
#include "tests/progrid/core/grid/GridFixture.h"
#include "tests/progrid/core/paint/TextPaintFixture.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "uikit/ProStyleIF.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include <gtest/gtest.h>

namespace
{

// Keeps the tables of expected colours narrow. In them it means that no colour is set.
constexpr TColor N = clNone;
// The button face as the desktop paints it now.
TColor BtnFaceRGB() { return TColor(ColorToRGB(clBtnFace)); }

// The grid answers with the office theme a test chooses.
class TThemeGrid : public TTestGrid
{
public:
    using TTestGrid::TTestGrid;
    // otUnknown stands for no known theme. A test sets this before the call that makes the grid
    // ask for the theme.
    TOfficeTheme Reported = otUnknown;
    // Puts the grid in the state it has while its stored properties are read. The tests end that
    // state by calling Loaded.
    void StartLoading() { SetComponentStateItem(csLoading, true); }
    void SetDesigning(bool v) { SetComponentStateItem(csDesigning, v); }

protected:
    // Replaces the lookup of the real theme, so the results do not depend on the machine the tests
    // run on.
    TOfficeTheme ReportedOfficeTheme() override { return Reported; }
};

// Every colour a style may write.
struct TColours
{
    // The order inside the arrays is fixed: from, to, mirror from, mirror to, and for hover and
    // down the border as the fifth. sel holds colour, second colour and text colour; lines holds
    // the cell lines and then the fixed cell lines.
    TColor grad[4], hover[5], down[5], active[2], sel[3], lines[2], footer[2], header[4], clPair[2], clMirror[2];
    TGridSelectionStyle selStyle;
    TGridLook look;
    TColor fixedColor;

    // Copies the values out of the grid, so a snapshot taken before a change can be compared with
    // one taken after it.
    static TColours Of(TProStringGrid &g)
    {
        TSortSettings *s = g.SortSettings();
        TControlLook *l = g.ControlLook();
        // The braces fill the members by position. Nearly all of them are TColor, so swapping two
        // entries, or reordering the members alone, would still compile and compare the wrong
        // colours.
        return {{g.DUZGradientFrom(), g.DUZGradientTo(), g.DUZGradientMirrorFrom(), g.DUZGradientMirrorTo()},
                {g.DUZGradientHoverFrom(), g.DUZGradientHoverTo(), g.DUZGradientHoverMirrorFrom(),
                 g.DUZGradientHoverMirrorTo(), g.DUZGradientHoverBorder()},
                {g.DUZGradientDownFrom(), g.DUZGradientDownTo(), g.DUZGradientDownMirrorFrom(),
                 g.DUZGradientDownMirrorTo(), g.DUZGradientDownBorder()},
                {g.ActiveCellColor(), g.ActiveCellColorTo()},
                {g.SelectionColor(), g.SelectionColorTo(), g.SelectionTextColor()},
                {g.GridLineColor(), g.GridFixedLineColor()},
                {g.SearchFooter()->Color(), g.SearchFooter()->ColorTo()},
                {s->HeaderColor(), s->HeaderColorTo(), s->HeaderMirrorColor(), s->HeaderMirrorColorTo()},
                {l->FixedGradientFrom(), l->FixedGradientTo()},
                {l->FixedGradientMirrorFrom(), l->FixedGradientMirrorTo()},
                g.SelectionStyle(),
                g.Look(),
                g.FixedColor()};
    }
};

// Compares as many entries as the expected list has. A shorter list checks only the first ones and
// an empty list checks nothing, while a list longer than K would read past the array, so each list
// needs the full length of its member.
template <size_t K>
void ExpectColours(const TColor (&got)[K], std::initializer_list<TColor> want, const char *what, int style)
{
    size_t i = 0;
    for (TColor w : want) {
        EXPECT_EQ(got[i], w) << what << "[" << i << "] of style " << style;
        ++i;
    }
}

} // namespace

// ---- Styles ---------------------------------------------------------------------------------

TEST(GridStyle, EachStyleGivesItsColoursOnANewGrid)
{
    // Row must stay a plain aggregate. Its lists only refer to arrays made by the braces, and
    // those live as long as rows because the braces initialise the members directly. With a
    // constructor taking the lists they would be gone after the initialisation.
    struct Row
    {
        TProGridStyle style;
        std::initializer_list<TColor> grad, active, sel, lines, footer, clPair;
        TGridSelectionStyle selStyle;
        TGridLook look;
    };
    // Symbolic system colours, compared as such. The gradient columns use BtnFaceRGB() instead,
    // since the grid's gradients hold the resolved value.
    const TColor H = clHighlight, HT = clHighlightText;
    // A new grid has the XP look, white to button-face fixed cells, a 0x808080 active cell, silver and
    // grey lines and no search footer colours; a style that keeps a colour shows that value,
    // and a style with another look first gets that look's own colours.
    const Row rows[] = {
        {gsOffice2003Blue, {0xFCE1CB, 0xE0A57D, N, N}, {0x94E6FB, 0x1595EE}, {0x94E6FB, 0x1595EE, 0x000000},
         {0xC0C0C0, 0x808080}, {0xFCE1CB, N}, {0xFCE1CB, 0xE0A57D}, ssDefault, glXP},
        {gsOffice2003Silver, {0xECE2E1, 0xB39698, N, N}, {0x94E6FB, 0x1595EE}, {0x94E6FB, 0x1595EE, 0x000000},
         {0xC0C0C0, 0x808080}, {0xECE2E1, N}, {0xECE2E1, 0xB39698}, ssDefault, glXP},
        {gsOffice2003Olive, {0xCFF0EA, 0x8CC0B1, N, N}, {0x94E6FB, 0x1595EE}, {0x94E6FB, 0x1595EE, 0x000000},
         {0xC0C0C0, 0x808080}, {0xCFF0EA, N}, {0xCFF0EA, 0x8CC0B1}, ssDefault, glXP},
        {gsOffice2003Classic, {0xFFFFFF, 0xCCD4D8, N, N}, {0xD8D5D4, 0xD8D5D4}, {H, N, HT}, {0xC0C0C0, 0x808080},
         {0xFFFFFF, N}, {N, N}, ssDefault, glXP},
        {gsOffice2007Luna, {0xFBF9F6, 0xE8DBD2, N, N}, {0x9DD8F9, 0x5EC1F1}, {0x5EC1F1, N, 0x000000},
         {0xF1EDEB, 0xD1BBA4}, {0xFBF9F6, N}, {0xFBF9F6, 0xE8DBD2}, ssOffice2007, glOffice2007},
        {gsOffice2007Obsidian, {0xF7F7F7, 0xDEDEDE, N, N}, {0x9DD8F9, 0x5EC1F1}, {0x5EC1F1, N, 0x000000},
         {0xE5D7D0, 0x808080}, {0xF7F7F7, N}, {0xF7F7F7, 0xDEDEDE}, ssOffice2007, glOffice2007},
        {gsWindowsXP, {BtnFaceRGB(), BtnFaceRGB(), N, N}, {clBtnFace, clBtnFace}, {H, N, HT}, {0xC0C0C0, 0x808080},
         {clBtnFace, N}, {N, N}, ssDefault, glXP},
        {gsWhidbey, {0xFFFFFF, BtnFaceRGB(), N, N}, {0x94E6FB, 0x1595EE}, {H, N, HT}, {0xC0C0C0, 0x808080},
         {0xFFFFFF, N}, {N, N}, ssDefault, glXP},
        {gsCustom, {0xFFFFFF, BtnFaceRGB(), N, N}, {0x808080, N}, {H, N, HT}, {clSilver, clGray}, {0xFFFFFF, clBtnFace}, {N, N},
         ssDefault, glXP},
        {gsOffice2007Silver, {0xF3F3F1, 0xCAC9C8, N, N}, {0x99CCFF, 0x699CFF}, {0x95C7F5, N, 0x000000},
         {0xE5D7D0, 0x808080}, {0xF3F3F1, N}, {0xF3F3F1, 0xCAC9C8}, ssOffice2007, glOffice2007},
        {gsWindowsVista, {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, {0xFDF8F1, 0xFCEFD5}, {0xEACAB6, N, 0x000000},
         {0xECECF0, 0xD4D2D1}, {0xFFFFFF, 0xF4F2F1}, {N, N}, ssVista, glVista},
        {gsWindows7, {0xFDFCFA, 0xFAF0E6, 0xF4E6DC, 0xF7E9DD}, {0xFCEBDC, 0xFCDBC1}, {0xEACAB6, N, 0x000000},
         {0xECECF0, 0xD4D2D1}, {0xFDFCFA, 0xF7E9DD}, {N, N}, ssWin7, glWin7},
        // The standard look: button-face fixed cells without a second colour.
        {gsTerminal, {BtnFaceRGB(), N, N, N}, {0x808080, N}, {H, N, HT}, {0xC0C0C0, 0x808080}, {clBtnFace, clBtnFace},
         {N, N}, ssDefault, glStandard},
        {gsOffice2010Blue, {0xF5E7DA, 0xF5E7DA, 0xF5E7DA, 0xF5E7DA}, {0x5BD5FF, 0x71EFFF}, {0xFFDBB7, N, 0x000000},
         {0xC0C0C0, 0xC7B0A0}, {0xF5E7DA, 0xF5E7DA}, {N, N}, ssDefault, glOffice2007},
        {gsOffice2010Silver, {0xE8E3DF, 0xE8E3DF, 0xE8E3DF, 0xE8E3DF}, {0x5BD5FF, 0x71EFFF}, {0xFFDBB7, N, 0x000000},
         {0xC0C0C0, 0xBAB5B1}, {0xE8E3DF, 0xE8E3DF}, {N, N}, ssDefault, glOffice2007},
        {gsOffice2010Black, {0x6A6A6A, 0x6A6A6A, 0x6A6A6A, 0x6A6A6A}, {0x5BD5FF, 0x71EFFF}, {0xFFDBB7, N, 0x000000},
         {0xC0C0C0, 0x444444}, {0x6A6A6A, 0x6A6A6A}, {N, N}, ssDefault, glOffice2007},
    };
    for (const Row &r : rows) {
        // A new grid for each row, because a style may leave a colour alone and the value left by
        // the previous style would then be compared.
        TTestGrid g;
        g.SetStyle(r.style);
        const TColours c = TColours::Of(g);
        ExpectColours(c.grad, r.grad, "gradient", r.style);
        ExpectColours(c.active, r.active, "active", r.style);
        ExpectColours(c.sel, r.sel, "selection", r.style);
        ExpectColours(c.lines, r.lines, "lines", r.style);
        ExpectColours(c.footer, r.footer, "footer", r.style);
        ExpectColours(c.clPair, r.clPair, "control look", r.style);
        // The style is printed as a number, which tells which row of the table failed.
        EXPECT_EQ(c.selStyle, r.selStyle) << r.style;
        EXPECT_EQ(c.look, r.look) << r.style;
    }
}

TEST(GridStyle, HotPressedAndHeaderColoursOfTheStylesThatSetThem)
{
    // Covers the values the table above leaves out. Hover and down have five entries with the
    // border last, header has four, and the control look's mirror pair two.
    struct Row
    {
        TProGridStyle style;
        std::initializer_list<TColor> hover, down, header, clMirror;
    };
    const Row rows[] = {
        {gsOffice2007Luna, {0xE4E2DF, 0xDBD3CD, 0xDBD3CD, 0xD2C5BC, 0xB79F87},
         {0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D, 0xE4C19D}, {N, N, N, N}, {N, N}},
        {gsWindowsVista, {0xFFF7E3, 0xFFF7E3, 0xFFEDBD, 0xFBE7B7, 0xE3C993},
         {0xF9E4BC, 0xF9E4BC, 0xF7D68D, 0xF5D18A, 0xAE904F}, {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8},
         {0xFAF8F7, 0xF4F2F1}},
        {gsWindows7, {0xFEFBF8, 0xFAF2ED, 0xF4E4D7, 0xE8D2C1, 0xEEE8E3},
         {0xF1E8DD, 0xF1E4D8, 0xECDBCF, 0xEDDCCF, 0xD5BCAA}, {0xFCF9F2, 0xFCF9F2, 0xF9F1E1, 0xF6ECD8},
         {0xF4E6DC, 0xF7E9DD}},
        {gsOffice2010Blue, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
         {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, {0xD6CEC7, 0xD6CEC7, 0xD6CEC7, 0xD6CEC7},
         {0xF5E7DA, 0xF5E7DA}},
        {gsOffice2010Silver, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
         {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, {0xAAAAAA, 0xAAAAAA, 0xAAAAAA, 0xAAAAAA},
         {0xE8E3DF, 0xE8E3DF}},
        {gsOffice2010Black, {0x6BDFFF, 0xAFEFFF, 0xAFEFFF, 0xE6FCFF, 0x3ABFE8},
         {0x5BD5FF, 0x64E0FF, 0x64E0FF, 0x71EFFF, 0x308AC2}, {0xBABABA, 0xBABABA, 0xBABABA, 0xBABABA},
         {0x6A6A6A, 0x6A6A6A}},
    };
    for (const Row &r : rows) {
        // From the look the style asks for, so that only the style's own values are seen.
        TTestGrid g;
        // The style also switches the look where it asks for another one, so no SetLook call is
        // needed first.
        g.SetStyle(r.style);
        const TColours c = TColours::Of(g);
        // For Luna, for example, the first four values are the hover gradient and its mirror, and
        // 0xB79F87 is the border.
        ExpectColours(c.hover, r.hover, "hover", r.style);
        ExpectColours(c.down, r.down, "down", r.style);
        ExpectColours(c.header, r.header, "header", r.style);
        ExpectColours(c.clMirror, r.clMirror, "control look mirror", r.style);
    }
}

// Fills the grid with values of its own, takes a snapshot, applies gsCustom and compares. The
// values set first have to survive; those set from the selection colour onwards have to be reset.
TEST(GridStyle, CustomResetsOnlySelectionSortHeaderAndControlLookColours)
{
    TTestGrid g;
    // Before the colours, since a look writes its own and would overwrite them. It also differs
    // from the look of a new grid, so the check at the end can tell that the style left it alone.
    g.SetLook(glSoft);
    // Every colour a style can write set to something of its own.
    g.SetDUZGradientFrom(0x010101);
    // Each property gets a value used for no other, so a style that wrote one into the place of
    // another would be noticed.
    g.SetDUZGradientTo(0x020202);
    g.SetDUZGradientMirrorFrom(0x030303);
    g.SetDUZGradientMirrorTo(0x040404);
    g.SetDUZGradientHoverMirrorFrom(0x050505);
    g.SetDUZGradientHoverMirrorTo(0x060606);
    g.SetDUZGradientDownMirrorFrom(0x070707);
    g.SetDUZGradientDownMirrorTo(0x080808);
    g.SetDUZGradientHoverBorder(0x090909);
    g.SetActiveCellColor(0x111111);
    g.SetActiveCellColorTo(0x121212);
    g.SetGridLineColor(0x131313);
    g.SetGridFixedLineColor(0x141414);
    g.SearchFooter()->SetColor(0x151515);
    g.SearchFooter()->SetColorTo(0x161616);
    g.SetFixedColor(0x171717);
    // From here on come the properties that gsCustom is expected to reset.
    g.SetSelectionColor(0x181818);
    g.SetSelectionColorTo(0x191919);
    g.SetSelectionTextColor(0x1A1A1A);
    g.SetSelectionStyle(ssWin7);
    g.SortSettings()->SetHeaderColor(0x1B1B1B);
    g.SortSettings()->SetHeaderMirrorColorTo(0x1C1C1C);
    g.ControlLook()->SetCommentColor(0x1D1D1D);
    g.ControlLook()->SetProgressBorderColor(0x1E1E1E);
    // Taken only after the last setter, since it is the reference for everything that must stay
    // the same.
    const TColours before = TColours::Of(g);

    // The counter is cleared here so that only repaints requested by the style are counted, not
    // those of the setters above.
    g.Invalidates = 0;
    g.SetStyle(gsCustom);
    const TColours after = TColours::Of(g);
    // At least one repaint is needed. The exact number is left open, as several properties change
    // in one call.
    EXPECT_GE(g.Invalidates, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(after.grad[i], before.grad[i]) << i;
    // Not all hover and down colours were set above. The others hold what the soft look gave them,
    // and they must stay as well.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(after.hover[i], before.hover[i]) << i;
        EXPECT_EQ(after.down[i], before.down[i]) << i;
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(after.active[i], before.active[i]) << i;
        EXPECT_EQ(after.lines[i], before.lines[i]) << i;
        EXPECT_EQ(after.footer[i], before.footer[i]) << i;
    }
    EXPECT_EQ(after.fixedColor, before.fixedColor);
    EXPECT_EQ(after.look, glSoft);

    ExpectColours(after.sel, {clHighlight, clNone, clHighlightText}, "selection", gsCustom);
    EXPECT_EQ(after.selStyle, ssDefault);
    // Only the first and the last header colour were set above, but all four must be clear
    // afterwards.
    ExpectColours(after.header, {N, N, N, N}, "header", gsCustom);
    TControlLook *l = g.ControlLook();
    // These return to fixed colours, red and mid grey, while the gradients below are cleared to
    // clNone.
    EXPECT_EQ(l->CommentColor(), TColor(0x0000FF));
    EXPECT_EQ(l->ProgressBorderColor(), TColor(0x808080));
    EXPECT_EQ(l->FixedGradientFrom(), clNone);
    EXPECT_EQ(l->FixedGradientHoverMirrorFrom(), clNone);
}

TEST(GridStyle, Office2010BlackPaintsFlatFixedCellsWithDarkLines)
{
    TPaintGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetStyle(gsOffice2010Black);
    // Column 1, row 0: a cell of the fixed header row, painted alone into an image.
    const QImage img = g.PaintCellOnly(1, 0);
    // The inside of the header cell is one colour: no gradient, no mirror half.
    const TRect inner(3, 3, img.width() - 3, img.height() - 3);
    // The count equals the area only if each pixel inside has the colour. The margin of 3 pixels
    // keeps the border lines out of it. The style gives 0x6A6A6A to all four gradient colours,
    // which is why the cell is flat.
    EXPECT_EQ(CountColor(img, 0x6A6A6A, inner), inner.Width() * inner.Height());
    EXPECT_EQ(g.GridFixedLineColor(), TColor(0x444444));
}

TEST(GridStyle, ComponentStyleIsRememberedAndApplied)
{
    TTestGrid g;
    EXPECT_EQ(g.ComponentStyle(), tsWindowsXP);
    // The call goes through the interface, as it does for code that knows the grid only as an
    // IDUZStyle.
    IDUZStyle *styled = &g;
    styled->SetComponentStyle(tsWindows7);
    EXPECT_EQ(g.ComponentStyle(), tsWindows7);
    // The look and the gradient are the values gsWindows7 has in the table above, so the style was
    // applied and not just stored.
    EXPECT_EQ(g.Look(), glWin7);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xFDFCFA));
}

// ---- Desktop colour schemes -------------------------------------------------------------------

TEST(GridTheme, SchemesSetFixedCellsActiveCellAndFooter)
{
    // Expected values for each desktop scheme. They differ from the styles in places: vistaAero,
    // for example, has the white gradient of the Vista style but the footer of xpGray.
    struct Row
    {
        TXPColorScheme scheme;
        std::initializer_list<TColor> grad, footer, active, clPair;
    };
    const Row rows[] = {
        {xpBlue, {0xFCE1CB, 0xE0A57D, N, N}, {0xFCE1CB, 0xE0A57D}, {0x94E6FB, 0x1595EE}, {0xFCE1CB, 0xE0A57D}},
        {xpGreen, {0xCFF0EA, 0x8CC0B1, N, N}, {0xCFF0EA, 0x8CC0B1}, {0x94E6FB, 0x1595EE}, {0xCFF0EA, 0x8CC0B1}},
        {xpGray, {0xECE2E1, 0xB39698, N, N}, {0xECE2E1, 0xB39698}, {0x94E6FB, 0x1595EE}, {0xECE2E1, 0xB39698}},
        {vistaAero, {0xFFFFFF, 0xFFFFFF, 0xFAF8F7, 0xF4F2F1}, {0xECE2E1, 0xB39698}, {0x94E6FB, 0x1595EE},
         {0xFFFFFF, 0xFFFFFF}},
        {xpNone, {0xFFFFFF, BtnFaceRGB(), N, N}, {0xFFFFFF, 0xFFD9B3}, {0xFFFFFF, 0xFFD9B3}, {N, N}},
    };
    for (const Row &r : rows) {
        TTestGrid g;
        // Mirror colours left from before are cleared by the schemes that have none.
        g.SetDUZGradientMirrorFrom(0x123456);
        // xpNone sets no control look gradient, so for that row this value has to be gone
        // afterwards. The other schemes overwrite it.
        g.ControlLook()->SetFixedGradientFrom(0x654321);
        g.SetTheme(r.scheme);
        const TColours c = TColours::Of(g);
        // The scheme is passed where the helper expects a style, so a failure message says "of
        // style" followed by the scheme's number.
        ExpectColours(c.grad, r.grad, "gradient", r.scheme);
        ExpectColours(c.footer, r.footer, "footer", r.scheme);
        ExpectColours(c.active, r.active, "active", r.scheme);
        ExpectColours(c.clPair, r.clPair, "control look", r.scheme);
    }
}

// ---- Colour tones -----------------------------------------------------------------------------

TEST(GridTones, TonesGiveTheFlatLook)
{
    TTestGrid g;
    TColorTones t;
    // Of the three values in each tone the first comes back below as the fill and the third as the
    // text colour. Background, for example, gives 0xFAFAFA for the cells and 0x101010 for their
    // font.
    t.Background = {0xFAFAFA, 0xEEEEEE, 0x101010};
    t.Foreground = {0x646464, 0x505050, 0xF0F0F0};
    t.Selected = {0xC08020, 0xA06010, 0xFFFFFF};
    t.Hover = {0xE0C080, 0xD0B070, 0x000000};
    t.Disabled = {0xDDDDDD, 0xCCCCCC, 0x999999};
    IDUZTones *toned = &g;
    toned->SetColorTones(t);

    // The tones are kept as given, besides being turned into the properties checked below.
    EXPECT_EQ(g.Tones().Hover.BrushColor, TColor(0xE0C080));
    EXPECT_EQ(g.Look(), glClassic);
    EXPECT_TRUE(g.Flat());
    EXPECT_EQ(g.ScrollType(), ssMetro);
    EXPECT_EQ(g.BorderStyle(), bsNone);
    EXPECT_EQ(g.FixedColor(), TColor(0x646464));
    EXPECT_EQ(g.FixedFont()->Color(), TColor(0xF0F0F0));
    EXPECT_EQ(g.FixedFont()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(g.Color(), TColor(0xFAFAFA));
    EXPECT_EQ(g.Font()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(g.Font()->Color(), TColor(0x101010));
    EXPECT_EQ(g.SelectionColor(), TColor(0xC08020));
    EXPECT_EQ(g.SelectionTextColor(), TColor(0xFFFFFF));
    // The flat look needs the second colour cleared, or the selection would be painted as a
    // gradient.
    EXPECT_EQ(g.SelectionColorTo(), clNone);
    // A fixed light grey that is not among the tones passed in.
    EXPECT_EQ(g.GridLineColor(), TColor(0xE6E6E6));
    // Each channel of 100 shaded by -20 %.
    EXPECT_EQ(g.GridFixedLineColor(), TColor(0x505050));
    TControlLook *l = g.ControlLook();
    EXPECT_EQ(l->ControlStyle(), csGlyph);
    EXPECT_TRUE(l->FlatButton());
    // The tones must supply all four bitmaps. The null check ends the test, because the next
    // statement uses the pointer.
    for (TBitmap *b : {l->CheckedGlyph(), l->UnCheckedGlyph(), l->RadioOnGlyph(), l->RadioOffGlyph()}) {
        ASSERT_NE(b, nullptr);
        EXPECT_FALSE(b->Empty());
    }
    // Checked and unchecked glyphs differ.
    EXPECT_NE(l->CheckedGlyph()->Image(), l->UnCheckedGlyph()->Image());
    // Both footers take the Foreground fill, the same as the fixed cells.
    EXPECT_EQ(g.FloatingFooter()->Color(), TColor(0x646464));
    EXPECT_EQ(g.SearchFooter()->Color(), TColor(0x646464));
    EXPECT_EQ(g.SearchFooter()->ColorTo(), TColor(0x646464));
    EXPECT_EQ(g.CellNode()->NodeType(), cnFlat);
}

// ---- Office theme -------------------------------------------------------------------------------

TEST(GridOfficeTheme, EachThemeGivesItsComponentStyle)
{
    // Theme and style names do not always match: the blue 2007 theme maps to Luna and the black
    // one to Obsidian.
    const struct
    {
        TOfficeTheme theme;
        TDUZStyle style;
    } cases[] = {
        {ot2003Blue, tsOffice2003Blue},     {ot2003Silver, tsOffice2003Silver}, {ot2003Olive, tsOffice2003Olive},
        {ot2003Classic, tsOffice2003Classic}, {ot2007Blue, tsOffice2007Luna},   {ot2007Silver, tsOffice2007Silver},
        {ot2007Black, tsOffice2007Obsidian}, {ot2010Blue, tsOffice2010Blue},    {ot2010Silver, tsOffice2010Silver},
        {ot2010Black, tsOffice2010Black},
    };
    for (const auto &c : cases) {
        TThemeGrid g;
        // Set before the switch below, because turning AutoThemeAdapt on applies the reported
        // theme at once.
        g.Reported = c.theme;
        g.SetAutoThemeAdapt(true);
        EXPECT_EQ(g.ComponentStyle(), c.style) << c.theme;
        // The grid also records which theme it applied, not only the resulting style.
        EXPECT_EQ(g.AppliedOfficeTheme(), c.theme);
    }
    // No theme known: the grid keeps its style.
    TThemeGrid g;
    // Red is no style's selection colour, so it would be lost if any style were applied.
    g.SetSelectionColor(clRed);
    g.SetAutoThemeAdapt(true);
    EXPECT_EQ(g.ComponentStyle(), tsWindowsXP);
    EXPECT_EQ(g.SelectionColor(), clRed);
}

TEST(GridOfficeTheme, ChangeMessageFollowsOnlyANewTheme)
{
    TThemeGrid g;
    g.Reported = ot2007Black;
    // Applies the Obsidian style straight away. This is the theme that the first message below
    // then repeats.
    g.SetAutoThemeAdapt(true);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xF7F7F7));

    // Reported again unchanged: the grid keeps what the program made of it since.
    g.SetSelectionColor(clRed);
    g.SetDUZGradientFrom(0x112233);
    g.Invalidates = 0;
    // The theme is the one already applied, so the message must not run the style again and wipe
    // out the two colours just set.
    g.Perform(WM_OFFICETHEMECHANGED);
    EXPECT_EQ(g.SelectionColor(), clRed);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0x112233));
    // Not even a repaint is requested when the theme is unchanged.
    EXPECT_EQ(g.Invalidates, 0);

    g.Reported = ot2010Blue;
    g.Perform(WM_OFFICETHEMECHANGED);
    EXPECT_EQ(g.ComponentStyle(), tsOffice2010Blue);
    // A really new theme does replace the program's own 0x112233.
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xF5E7DA));

    // A grid that does not follow the theme ignores the message.
    g.SetAutoThemeAdapt(false);
    g.Reported = ot2003Olive;
    g.Perform(WM_OFFICETHEMECHANGED);
    // The theme is new this time, but with AutoThemeAdapt off the style stays that of the last
    // theme applied.
    EXPECT_EQ(g.ComponentStyle(), tsOffice2010Blue);
}

TEST(GridOfficeTheme, LoadedFollowsTheThemeButNotWhileDesigning)
{
    TThemeGrid g;
    g.StartLoading();
    g.Reported = ot2007Blue;
    g.SetAutoThemeAdapt(true);
    // Changed between the switch and the end of loading. The silver 2010 style in the result shows
    // that Loaded asks for the theme itself and does not use an earlier answer.
    g.Reported = ot2010Silver;
    g.Loaded();
    EXPECT_EQ(g.ComponentStyle(), tsOffice2010Silver);

    TThemeGrid d;
    // Set before AutoThemeAdapt, which would otherwise apply the theme at once.
    d.SetDesigning(true);
    d.Reported = ot2007Blue;
    d.SetAutoThemeAdapt(true);
    // Even a direct call does nothing at design time, and the theme is not recorded as applied
    // either.
    d.ApplyOfficeTheme();
    EXPECT_EQ(d.ComponentStyle(), tsWindowsXP);
    EXPECT_EQ(d.AppliedOfficeTheme(), otUnknown);
}

// ---- Look presets ------------------------------------------------------------------------------

TEST(GridLook, XPLookSetsItsColoursAndTheSameLookAgainChangesNothing)
{
    TTestGrid g;
    // A new grid already has the XP look, and setting the same look again does nothing. Going
    // through another look first is what makes the later SetLook(glXP) take effect.
    g.SetLook(glStandard);
    // This and the border style are set to values other than those of the XP look, so that the
    // look has something to change.
    g.SetScrollType(ssFlat);
    g.SetBorderStyle(bsNone);
    g.SetLook(glXP);
    TControlLook *l = g.ControlLook();
    EXPECT_EQ(l->FixedGradientFrom(), TColor(0xFFFFFF));
    // The control look keeps the symbolic button-face colour, while the grid's own gradient below
    // holds the RGB value it resolves to.
    EXPECT_EQ(l->FixedGradientTo(), clBtnFace);
    EXPECT_EQ(g.SelectionColor(), TColor(0xEACAB6));
    EXPECT_EQ(g.SelectionTextColor(), TColor(0x000000));
    EXPECT_EQ(g.ActiveCellColor(), TColor(0xEACAB6));
    EXPECT_EQ(g.GridLineColor(), TColor(0xC0C0C0));
    EXPECT_EQ(g.GridFixedLineColor(), TColor(0x808080));
    EXPECT_EQ(g.BorderColor(), TColor(0xB99D7F));
    EXPECT_EQ(g.BorderStyle(), bsSingle);
    EXPECT_EQ(g.ScrollType(), ssNormal);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xFFFFFF));
    EXPECT_EQ(g.DUZGradientTo(), BtnFaceRGB());
    EXPECT_EQ(g.DUZGradientHoverFrom(), TColor(0xCFD0D1));
    EXPECT_EQ(g.DUZGradientDownMirrorTo(), TColor(0x627376));

    g.SetSelectionColor(clRed);
    g.SetBorderColor(clGreen);
    g.Invalidates = 0;
    // The look is the current one, so the call returns the program's two colours untouched and
    // asks for no repaint.
    g.SetLook(glXP);
    EXPECT_EQ(g.SelectionColor(), clRed);
    EXPECT_EQ(g.BorderColor(), clGreen);
    EXPECT_EQ(g.Invalidates, 0);
}

TEST(GridLook, PresetsOfTheOtherLooks)
{
    // One grid goes through all the looks in turn, so each look must also replace what the one
    // before it left behind.
    TTestGrid g;
    g.SetLook(glSoft);
    EXPECT_EQ(g.FixedColor(), clBtnFace);
    EXPECT_EQ(g.ControlLook()->FixedGradientFrom(), clBtnFace);
    EXPECT_EQ(g.ControlLook()->FixedGradientTo(), clNone);
    // No second colour means a plain fill in place of a gradient, which matches the control look
    // above.
    EXPECT_EQ(g.DUZGradientTo(), clNone);
    EXPECT_EQ(g.ActiveCellColor(), TColor(0x808080));
    EXPECT_EQ(g.SelectionColor(), clHighlight);
    EXPECT_EQ(g.SearchFooter()->Color(), clBtnFace);
    EXPECT_EQ(g.SearchFooter()->ColorTo(), clBtnFace);

    g.SetLook(glDUZ);
    EXPECT_EQ(g.ControlLook()->FixedGradientTo(), TColor(0xC0C0C0));
    EXPECT_EQ(g.DUZGradientTo(), TColor(0xC0C0C0));

    g.SetLook(glVista);
    EXPECT_EQ(g.SelectionStyle(), ssVista);
    EXPECT_EQ(g.DUZGradientMirrorFrom(), TColor(0xFAF8F7));
    g.SetLook(glWin7);
    // The value before this was ssVista, so the selection style has to change along with the look.
    EXPECT_EQ(g.SelectionStyle(), ssWin7);
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xFDFCFA));
    g.SetLook(glOffice2007);
    EXPECT_EQ(g.SelectionStyle(), ssOffice2007);
    EXPECT_EQ(g.SearchFooter()->Color(), TColor(0xFBF9F6));

    // The custom look keeps every colour and still sets the border.
    g.SetBorderColor(clRed);
    g.SetLook(glCustom);
    // This is still the first gradient colour of the Office 2007 look set just before. Red as the
    // border colour, on the other hand, has to give way to the look's own.
    EXPECT_EQ(g.DUZGradientFrom(), TColor(0xFBF9F6));
    EXPECT_EQ(g.BorderColor(), TColor(0xB99D7F));
}

TEST(GridLook, WhileLoadingOnlyTheResetsApplyAndLoadedBringsBackTheDUZLook)
{
    TThemeGrid g;
    // Away from the XP look of a new grid, since otherwise SetLook(glXP) below would be no change
    // at all.
    g.SetLook(glStandard);
    // This line colour, the red selection and the ssWin7 style are markers: after the look
    // changes, each tells whether it was kept or reset.
    g.SetGridLineColor(0x010203);
    g.SetSelectionColor(clRed);
    g.SetSelectionStyle(ssWin7);
    g.StartLoading();
    // While loading, the look may not write its colours, or it would overwrite properties that
    // have already been read. It still clears the gradients, resets the selection style and sets
    // the border colour.
    g.SetLook(glXP);
    EXPECT_EQ(g.Look(), glXP);
    EXPECT_EQ(g.GridLineColor(), TColor(0x010203));
    EXPECT_EQ(g.SelectionColor(), clRed);
    EXPECT_EQ(g.SelectionStyle(), ssDefault);
    EXPECT_EQ(g.ControlLook()->FixedGradientFrom(), clNone);
    EXPECT_EQ(g.DUZGradientFrom(), clNone);
    EXPECT_EQ(g.BorderColor(), TColor(0xB99D7F));

    // A stored DUZ look is read while loading and takes its colours once loaded.
    TThemeGrid d;
    d.StartLoading();
    d.SetLook(glDUZ);
    // Only the reset has happened so far. The gradient of the DUZ look is still to come.
    EXPECT_EQ(d.ControlLook()->FixedGradientFrom(), clNone);
    // Loaded applies the look that was set during loading, although Look() already returns glDUZ
    // and the value itself does not change.
    d.Loaded();
    EXPECT_EQ(d.Look(), glDUZ);
    EXPECT_EQ(d.ControlLook()->FixedGradientFrom(), TColor(0xFFFFFF));
    EXPECT_EQ(d.ControlLook()->FixedGradientTo(), TColor(0xC0C0C0));
    EXPECT_EQ(d.SelectionColor(), TColor(0xEACAB6));
}

TEST(GridLook, IdentifiersAndDisplayNames)
{
    // Both functions are called on the class, without a grid. The identifier is the name used in
    // code, the display name is text for the user, and the two can differ, as with "Windows XP"
    // for glXP.
    EXPECT_EQ(TProStringGrid::LookIdentifier(glOffice2007), QStringLiteral("glOffice2007"));
    EXPECT_EQ(TProStringGrid::LookDisplayName(glXP), QStringLiteral("Windows XP"));
    EXPECT_EQ(TProStringGrid::LookDisplayName(glOffice2007), QStringLiteral("Office2007"));
    // The custom look has neither name, so a caller that lists the looks must be ready for an
    // empty string.
    EXPECT_TRUE(TProStringGrid::LookIdentifier(glCustom).isEmpty());
    EXPECT_TRUE(TProStringGrid::LookDisplayName(glCustom).isEmpty());
}

// ---- Form scaling -------------------------------------------------------------------------------

TEST(GridScaling, FixedAndActiveFontsFollowTheForm)
{
    TForm form(nullptr);
    auto *g = new TThemeGrid(&form);
    g->SetParent(&form);
    // The odd top of 21 is chosen so that scaling by 3 / 2 gives 31.5 and the rounding shows.
    g->SetBounds(10, 21, 100, 50);
    g->FixedFont()->SetSize(9);
    g->ActiveCellFont()->SetSize(7);
    // The first argument multiplies and the second divides, so everything grows by half. The grid
    // is reached as a child of the form.
    form.ScaleBy(3, 2);
    // 13.5 and 10.5 round away from zero, and so does the top of 31.5.
    EXPECT_EQ(g->FixedFont()->Size(), 14);
    EXPECT_EQ(g->ActiveCellFont()->Size(), 11);
    // Bounds takes width and height, not right and bottom: 100 x 50 becomes 150 x 75.
    EXPECT_EQ(g->BoundsRect(), Bounds(15, 32, 150, 75));

    // A factor of 1 must leave the size alone, so repeated rounding cannot make the font drift.
    form.ScaleBy(4, 4);
    EXPECT_EQ(g->FixedFont()->Size(), 14);

    // At design time the two fonts keep their sizes even when the form is doubled.
    g->SetDesigning(true);
    form.ScaleBy(2, 1);
    EXPECT_EQ(g->FixedFont()->Size(), 14);
    EXPECT_EQ(g->ActiveCellFont()->Size(), 11);
}
