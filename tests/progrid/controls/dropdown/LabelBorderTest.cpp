// The drop-down edit's caption label and the frames it paints over its own.
#include "tests/progrid/controls/dropdown/DropDownSupport.h"

#include "framework/controls/StdCtrls.h"

using LabelAndBorders = DropDownForm;

// The edit lies at left 100, top 50 and is 200 x 21, so its right edge is 300 and its bottom 71.
// The expected positions are worked out from those edges, the margin of 4 and the label's measured
// size, which keeps the test independent of the font.
TEST_F(LabelAndBorders, TheLabelStandsWhereItsPositionSays)
{
    edit->SetBounds(100, 50, 200, 21);
    edit->SetLabelMargin(4);
    edit->SetLabelCaption(QStringLiteral("Name:"));
    TLabel *label = edit->FLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Parent(), form);
    EXPECT_EQ(edit->LabelCaption(), QStringLiteral("Name:"));

    TCanvas measure;
    measure.Font()->Assign(edit->LabelFont());
    // Two widths are needed: positions left of the edit are reckoned from the measured text width
    // w, centred and right-aligned ones from the label's own width lw.
    const int w = measure.TextWidth(QStringLiteral("Name:"));
    const int lw = label->Width(), lh = label->Height();
    ASSERT_GT(w, 0);
    // A label as high as the edit would make the top, centre and bottom rows coincide: with lh =
    // 21, vc and 71 - lh are both 50.
    ASSERT_LT(lh, 21);
    struct Case
    {
        TLabelPosition position;
        int left, top;
    };
    // With a label 30 wide and 13 high, vc is 50 + 8 / 2 = 54 and hc is 100 + 170 / 2 = 185.
    const int vc = 50 + (21 - lh) / 2, hc = 100 + (200 - lw) / 2;
    // The fixed numbers are edges plus or minus the margin: 304 is 300 + 4, 75 is 71 + 4 and 96 is
    // 100 - 4. The three cases at 96 put the label's left side there, whatever its width.
    const Case cases[] = {
        {lpLeftTop, 100 - w - 4, 50},          {lpLeftCenter, 100 - w - 4, vc},    {lpLeftBottom, 100 - w - 4, 71 - lh},
        {lpTopLeft, 100, 50 - lh - 4},         {lpBottomLeft, 100, 75},            {lpLeftTopLeft, 96, 50},
        {lpLeftCenterLeft, 96, vc},            {lpLeftBottomLeft, 96, 71 - lh},    {lpTopCenter, hc, 50 - lh - 4},
        {lpBottomCenter, hc, 75},              {lpRightTop, 304, 50},              {lpRightCenter, 304, vc},
        {lpRighBottom, 304, 71 - lh},          {lpTopRight, 300 - lw, 50 - lh - 4}, {lpBottomRight, 300 - lw, 75},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.position));
        edit->SetLabelPosition(c.position);
        EXPECT_EQ(label->Left(), c.left);
        EXPECT_EQ(label->Top(), c.top);
    }

    // The label follows the edit when it moves, and its visibility at the next placing.
    edit->SetLabelPosition(lpLeftTop);
    edit->SetBounds(150, 80, 200, 21);
    EXPECT_EQ(label->Left(), 150 - w - 4);
    EXPECT_EQ(label->Top(), 80);
    edit->SetVisible(false);
    EXPECT_TRUE(label->Visible());
    // One change of margin shows both effects of a new placing: the label takes over the hidden
    // state, and its distance grows from 4 to 6.
    edit->SetLabelMargin(6);
    EXPECT_FALSE(label->Visible());
    EXPECT_EQ(label->Left(), 150 - w - 6);
}

// The clicks are raised on the label itself, and the handlers must receive the edit as sender, not
// the label.
TEST_F(LabelAndBorders, TheLabelClicksReachTheEditAndLoadingSetsItsEnabledState)
{
    edit->SetLabelCaption(QStringLiteral("&Species"));
    TLabel *label = edit->FLabel;
    EXPECT_EQ(label->FocusControl(), edit);
    QStringList log;
    edit->OnLabelClick = [&](TObject *Sender) { log << (Sender == edit ? "click" : "?"); };
    edit->OnLabelDblClick = [&](TObject *Sender) { log << (Sender == edit ? "double" : "?"); };
    label->Click();
    label->DblClick();
    EXPECT_EQ(log, QStringList({"click", "double"}));

    for (const bool always : {false, true}) {
        SCOPED_TRACE(always);
        // Enabled anew in each round, so that a disabled label can only result from the loading
        // steps below.
        label->SetEnabled(true);
        edit->SetLabelAlwaysEnabled(always);
        // The edit is disabled while it counts as loading, and the label is checked only after
        // Loaded. It then follows the edit unless it is set to stay enabled; the button is
        // disabled in both rounds.
        edit->setLoading(true);
        edit->SetEnabled(false);
        edit->Loaded();
        EXPECT_EQ(label->Enabled(), always);
        EXPECT_FALSE(edit->Button()->Enabled());
        edit->SetEnabled(true);
    }
}

TEST_F(LabelAndBorders, ColouredFramesFollowTheFocus)
{
    TEdit other(form);
    other.SetParent(form);
    other.SetBounds(20, 200, 100, 21);
    edit->SetBorderColor(clRed);
    edit->SetFocusBorderColor(clBlue);
    // The focus must be elsewhere first, or the red border could not be told from the focus
    // colour.
    other.SetFocus();
    settle();
    QWidget *w = edit->Widget();
    // One point each on the left, top and bottom edges; row 20 is the last of a height of 21.
    for (const QPoint p : {QPoint(0, 10), QPoint(100, 0), QPoint(100, 20)})
        EXPECT_EQ(shownPixel(w, p.x(), p.y()), clRed) << p.x() << "," << p.y();
    edit->SetFocus();
    settle();
    ASSERT_TRUE(edit->Focused());
    for (const QPoint p : {QPoint(0, 10), QPoint(100, 0), QPoint(100, 20)})
        EXPECT_EQ(shownPixel(w, p.x(), p.y()), clBlue) << p.x() << "," << p.y();

    // A focus colour alone frames only the focused edit.
    edit->SetBorderColor(clNone);
    // The edit still has the focus here, so the blue frame stays although the border colour is
    // gone.
    EXPECT_EQ(shownPixel(w, 0, 10), clBlue);
    other.SetFocus();
    settle();
    EXPECT_NE(shownPixel(w, 0, 10), clBlue);
}

TEST_F(LabelAndBorders, ADisabledEditShowsASilverOrAFlatFrame)
{
    TEdit other(form);
    other.SetParent(form);
    other.SetFocus();
    settle();
    // Yellow differs from the silver frame and shows where the parent's colour is painted.
    form->SetColor(clYellow);
    edit->SetEnabled(false);
    settle();
    QWidget *w = edit->Widget();
    EXPECT_EQ(shownPixel(w, 0, 10), clSilver);
    EXPECT_EQ(shownPixel(w, 100, 20), clSilver);
    // Without the disabled border: two frames in the parent's colour.
    edit->SetDisabledBorder(false);
    // Columns 0 and 1 are the outer and the inner frame on the left; (100, 1) is the inner frame
    // at the top.
    EXPECT_EQ(shownPixel(w, 0, 10), clYellow);
    EXPECT_EQ(shownPixel(w, 1, 10), clYellow);
    EXPECT_EQ(shownPixel(w, 100, 1), clYellow);
    // A border colour gives way to the silver frame while disabled.
    edit->SetDisabledBorder(true);
    edit->SetBorderColor(clRed);
    EXPECT_EQ(shownPixel(w, 0, 10), clSilver);
    edit->SetEnabled(true);
    // The red set while disabled was kept and appears once the edit is enabled.
    EXPECT_EQ(shownPixel(w, 0, 10), clRed);
}

TEST_F(LabelAndBorders, AFlatEditIsSunkenWhileHotAndTheButtonShowsIt)
{
    TEdit other(form);
    other.SetParent(form);
    other.SetBounds(20, 200, 100, 21);
    other.SetFocus();
    settle();
    form->SetColor(clYellow);
    edit->SetFlat(true);
    edit->Invalidate();
    QWidget *w = edit->Widget();
    // The speed button is the first control inside the button container. Its Focused state is
    // expected to match the edit's IsHot throughout.
    auto *arrow = dynamic_cast<TProDropDownSpeedButton *>(edit->Button()->Controls(0));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(shownPixel(w, 0, 10), clYellow);
    EXPECT_FALSE(arrow->Focused());

    mouseEnter(w, QPoint(5, 5));
    EXPECT_TRUE(edit->IsHot());
    EXPECT_TRUE(arrow->Focused());
    // The sunken edge outside, the button face inside it.
    EXPECT_EQ(shownPixel(w, 0, 10), rgbOf(clBtnShadow));
    EXPECT_EQ(shownPixel(w, 1, 10), rgbOf(clBtnFace));
    mouseLeave(w);
    EXPECT_FALSE(edit->IsHot());
    EXPECT_FALSE(arrow->Focused());
    EXPECT_EQ(shownPixel(w, 0, 10), clYellow);

    // The active control is hot too.
    edit->SetFocus();
    settle();
    EXPECT_TRUE(edit->IsHot());
    EXPECT_TRUE(arrow->Focused());
}
