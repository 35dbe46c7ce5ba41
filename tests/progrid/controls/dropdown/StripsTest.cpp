// The pop-up's header and footer strips: when they are made, where their buttons go, what they
// paint, what their buttons do to the drop-down, and the footer's size grip.
#include "tests/progrid/controls/dropdown/DropDownSupport.h"

#include "editors/ProDropDownStrips.h"
#include "framework/rtl/Exceptions.h"

#include <QCursor>
#include <cstring>

namespace {

// A 16 x 16 image list with one red image.
struct RedImages
{
    TCustomImageList list{16, 16};
    RedImages()
    {
        TBitmap b(16, 16);
        // Pure red stands out from the white and black that the tests use for backgrounds and
        // frames, so one pixel shows whether the image was drawn.
        b.Canvas()->Brush()->SetColor(clRed);
        b.Canvas()->FillRect(Rect(0, 0, 16, 16));
        list.Add(&b, nullptr);
    }
};

// Per channel 255 x 4 / 5 = 204, which is 0xCC. The value holds only over white, so the test that
// uses it first gives the header a plain white background.
const TColor kHighlight = TColor(0xCCCCCC);  // a fifth of black in white

}  // namespace

// Adds visible strips with known frame colours to the drop-down form. The base SetUp runs first
// because the lines after it already use the edit. A test that needs a strip hidden turns it off
// before opening.
struct Strips : DropDownForm
{
    void SetUp() override
    {
        DropDownForm::SetUp();
        edit->DropDownHeader()->SetVisible(true);
        edit->DropDownFooter()->SetVisible(true);
        // The strips' frames and the grip's shadow in black, whatever the creation style gave.
        edit->DropDownHeader()->SetBorderColor(clBlack);
        edit->DropDownFooter()->SetBorderColor(clBlack);
    }
};

TEST_F(Strips, AStripIsMadeTheFirstTimeItsSettingsAreVisible)
{
    // Hidden before the first opening, so the pop-up has had no reason to make a header yet, while
    // the footer is made as usual.
    edit->DropDownHeader()->SetVisible(false);
    edit->ShowDropDown();
    settle();
    EXPECT_EQ(popup()->Header(), nullptr);
    ASSERT_NE(popup()->Footer(), nullptr);
    EXPECT_EQ(popup()->Footer()->Align(), alBottom);

    // Made visible while open: made at the update that the change brings.
    edit->DropDownHeader()->SetVisible(true);
    // No events are processed in between: the setter itself has to bring the update that makes the
    // header.
    ASSERT_NE(popup()->Header(), nullptr);
    // Remembered so that the later checks can tell a kept header from one made anew.
    TProHeader *header = popup()->Header();
    EXPECT_TRUE(header->Visible());
    EXPECT_EQ(header->Height(), 22);
    EXPECT_EQ(header->Align(), alTop);
    EXPECT_EQ(header->ProDropDown(), edit);

    // Hidden again it is kept, only hidden; its size follows its settings.
    edit->DropDownHeader()->SetHeight(30);
    edit->DropDownHeader()->SetVisible(false);
    EXPECT_EQ(popup()->Header(), header);
    EXPECT_FALSE(header->Visible());
    edit->HideDropDown(false);

    // Closed, a change waits for the next opening.
    edit->DropDownHeader()->SetVisible(true);
    // The kept header still carries the old hidden state while the pop-up is closed. Code that
    // changes settings of a closed drop-down cannot expect the strip to show them before
    // ShowDropDown.
    EXPECT_FALSE(header->Visible());
    edit->ShowDropDown();
    EXPECT_TRUE(header->Visible());
    EXPECT_EQ(header->Height(), 30);
}

TEST_F(Strips, TheStripsAddTheirHeightsAndTheHostedControlSitsBelowTheHeader)
{
    QStringList log;
    auto *picker = NewDropDown<TEditPicker>(form, &log);
    picker->SetParent(form);
    picker->SetBounds(20, 100, 200, 21);
    picker->DropDownHeader()->SetVisible(true);
    picker->DropDownFooter()->SetVisible(true);
    picker->DropDownHeader()->SetHeight(25);
    picker->DropDownFooter()->SetHeight(30);
    picker->SetDropDownBorderWidth(2);
    picker->ShowDropDown();
    settle();
    // Two borders of 2, the strips of 25 and 30, and 120 left for the hosted control add up to
    // 179.
    EXPECT_EQ(picker->DropDownForm()->Height(), 2 * 2 + 25 + 30 + 120);
    // The control starts under the top border and the header, at 27. The footer does not move it.
    EXPECT_EQ(picker->inner->Top(), 2 + 25);
    picker->HideDropDown(false);
}

TEST_F(Strips, ButtonsArePackedFromTheRightUpToTheGripOrTwoPixelsFromTheEdge)
{
    TFooterButtons *items = edit->DropDownFooter()->Buttons();
    items->Add()->SetWidth(30);
    items->Add()->SetWidth(20);
    // The second value is the gap between the footer's right edge and the first button. In a
    // footer 200 wide with the grip, the first button spans 156 to 186 and the second 136 to 156;
    // without the grip they span 168 to 198 and 148 to 168.
    for (const auto &[sizeable, reach] : {std::pair{true, 14}, {false, 2}}) {
        SCOPED_TRACE(sizeable);
        // Set while the pop-up is closed, so each opening lays out its buttons for the new value.
        edit->SetDropDownSizeable(sizeable);
        edit->ShowDropDown();
        settle();
        TProFooter *footer = popup()->Footer();
        ASSERT_EQ(footer->ButtonList()->Count(), 2);
        EXPECT_EQ(footer->SizeGripShown(), sizeable);
        TProButton *first = footer->ButtonControl(0), *second = footer->ButtonControl(1);
        EXPECT_EQ(first->Left() + first->Width(), footer->Width() - reach);
        EXPECT_EQ(second->Left() + second->Width(), first->Left());
        EXPECT_EQ(first->Width(), 30);
        // The grip's corner dot (white, its shadow in the border colour) shows only with the grip.
        const int w = footer->Width(), h = footer->Height();
        // Comparing the match itself with the flag checks both ways: the dot must be there with
        // the grip and must be missing without it.
        EXPECT_EQ(shownPixel(footer->Widget(), w - 4, h - 4) == clWhite, sizeable);
        EXPECT_EQ(shownPixel(footer->Widget(), w - 5, h - 5) == clBlack, sizeable);
        edit->HideDropDown(false);
    }

    // Left alignment packs them from the left.
    edit->DropDownFooter()->SetButtonAlignment(baLeft);
    edit->ShowDropDown();
    TProFooter *footer = popup()->Footer();
    EXPECT_EQ(footer->ButtonControl(0)->Left(), 2);
    EXPECT_EQ(footer->ButtonControl(1)->Left(), 32);
}

TEST_F(Strips, AHeaderButtonTakesItsNaturalHeightCappedAtTheButtonArea)
{
    RedImages images;
    // The button item holds only an image index; the list it refers to is set on the edit.
    edit->SetImages(&images.list);
    THeaderButton *item = edit->DropDownHeader()->Buttons()->Add();
    item->SetImageIndex(0);
    struct Case
    {
        int stripHeight, itemHeight, expected;
    };
    // The natural height of a 16-pixel image is 20; the area is the strip less 2 above and 3 below.
    for (const Case &c : {Case{22, 0, 17}, Case{40, 0, 20}, Case{40, 10, 10}, Case{22, 30, 17}}) {
        SCOPED_TRACE(testing::Message() << c.stripHeight << " " << c.itemHeight);
        edit->DropDownHeader()->SetHeight(c.stripHeight);
        item->SetHeight(c.itemHeight);
        edit->ShowDropDown();
        TProHeader *header = popup()->Header();
        ASSERT_EQ(header->ButtonList()->Count(), 1);
        TProButton *b = header->ButtonControl(0);
        EXPECT_EQ(b->Height(), c.expected);
        // The width is the 16-pixel image plus the margin of 8 and is not affected by the cap on
        // the height.
        EXPECT_EQ(b->Width(), 24);
        // The button is centred above the bottom 3 pixels but never higher than 2. A height of 20
        // in a 40-pixel strip gives (40 - 3 - 20) / 2 = 8; a height of 17 in a 22-pixel strip
        // gives 1, raised to 2.
        EXPECT_EQ(b->Top(), std::max(2, (c.stripHeight - 3 - c.expected) / 2));
        edit->HideDropDown(false);
    }
}

TEST_F(Strips, TheHeaderFramesItselfOnlyWhereThePopupDrawsNoFrame)
{
    edit->DropDownHeader()->SetColor(clWhite);
    // Without a second colour the background is plain, so the middle and the highlight each have
    // one exact expected value.
    edit->DropDownHeader()->SetColorTo(clNone);
    // The width is 1 in both rounds, so only the colour differs: clNone counts as no pop-up frame
    // even with a border width set.
    edit->SetDropDownBorderWidth(1);
    for (const TColor popupFrame : {clBlack, clNone}) {
        SCOPED_TRACE(popupFrame == clNone ? "no pop-up frame" : "pop-up frame");
        edit->SetDropDownBorderColor(popupFrame);
        edit->ShowDropDown();
        settle();
        QWidget *w = popup()->Header()->Widget();
        const int width = popup()->Header()->Width(), h = popup()->Header()->Height();
        const bool full = popupFrame == clNone;
        // The line towards the hosted control is always there.
        EXPECT_EQ(shownPixel(w, width / 2, h - 1), clBlack);
        // The middles of the left, top and right edges. They carry the frame when the pop-up draws
        // none; otherwise the highlight moves out to the edge.
        for (const QPoint p : {QPoint(0, h / 2), QPoint(width / 2, 0), QPoint(width - 1, h / 2)})
            EXPECT_EQ(shownPixel(w, p.x(), p.y()), full ? clBlack : kHighlight) << p.x() << "," << p.y();
        // The highlight lies inside the frame.
        EXPECT_EQ(shownPixel(w, full ? 1 : 0, h / 2), kHighlight);
        // The bottom line is there in both rounds, so the highlight above it stays at h - 2 either
        // way.
        EXPECT_EQ(shownPixel(w, width / 2, h - 2), kHighlight);
        EXPECT_EQ(shownPixel(w, width / 2, h / 2), clWhite);
        edit->HideDropDown(false);
    }
}

TEST_F(Strips, ACaptionCanComeFromTheEventAndDrawingTheBackgroundLeavesTheRestUnpainted)
{
    RedImages images;
    edit->SetImages(&images.list);
    TFooterAppearance *a = edit->DropDownFooter();
    a->SetImageIndex(0);
    a->SetColor(clWhite);
    a->SetColorTo(clNone);
    a->SetHeight(30);
    a->Buttons()->Add()->SetCaption(QStringLiteral("OK"));
    // The handler receives the caption by reference and replaces it. No caption is set on the
    // footer itself, so text found below can only come from here.
    edit->OnGetFooterText = [](TObject *, QString &Text) { Text = QStringLiteral("<b>WWWWWW</b>"); };
    edit->ShowDropDown();
    settle();
    TProFooter *footer = popup()->Footer();
    const QImage plain = footer->Widget()->grab().toImage();
    const int w = footer->Width(), h = footer->Height();
    // The image 4 pixels into the content, the caption after it, the grip in the corner.
    EXPECT_EQ(shownPixel(footer->Widget(), 1 + 4 + 8, h / 2), clRed);
    // Counts dark pixels between the image and the first button. The scan starts at 1 + 4 + 16 + 4
    // = 25 and skips the top and bottom rows, which keeps the image and the black frame out of the
    // count. The highlight is too light to pass the threshold.
    int dark = 0;
    for (int x = 1 + 4 + 16 + 4; x < footer->ButtonControl(0)->Left(); ++x)
        for (int y = 1; y < h - 1; ++y)
            dark += qGray(plain.pixel(x, y)) < 100;
    // A loose lower limit, since the exact number of dark pixels depends on how the font is
    // rendered.
    EXPECT_GT(dark, 20);
    EXPECT_EQ(shownPixel(footer->Widget(), w - 4, h - 4), clWhite);
    edit->HideDropDown(false);

    int drawn = 0;
    // The handler gets the whole footer, frame included, and fills it with one colour, so anything
    // the strip painted on top afterwards would show up in the scan below.
    edit->OnDrawFooter = [&](TObject *Sender, TCanvas *ACanvas, TRect ARect) {
        EXPECT_EQ(Sender, popup()->Footer());
        EXPECT_EQ(ARect, Rect(0, 0, w, h));
        ++drawn;
        ACanvas->Brush()->SetColor(clLime);
        ACanvas->FillRect(ARect);
    };
    edit->ShowDropDown();
    settle();
    const QImage custom = footer->Widget()->grab().toImage();
    // Only that it ran is checked, because the number of paints in an opening is not fixed.
    EXPECT_GT(drawn, 0);
    TProButton *b = footer->ButtonControl(0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The button is a child control that paints itself over the strip, so its rectangle is
            // left out.
            if (b->BoundsRect().Contains(Point(x, y)))
                continue;
            // This covers the places where the image, caption, frame and grip were found before,
            // so none of them may be painted once the handler has drawn.
            ASSERT_EQ(custom.pixel(x, y) & 0xFFFFFF, 0x00FF00u) << x << "," << y;
        }
}

TEST_F(Strips, AFooterButtonClosesTheDropDownByItsModalResult)
{
    // The text before opening is what a cancelled drop-down has to bring back.
    edit->SetText(QStringLiteral("kept"));
    TFooterButton *item = edit->DropDownFooter()->Buttons()->Add();
    item->SetCaption(QStringLiteral("Go"));
    QStringList log;
    // Logs the outcome together with the text at that moment, so the test also proves that a
    // cancelled edit has its old text back by the time the event fires.
    edit->OnDropUp = [&](TObject *, bool cancelled) { log << (cancelled ? "cancelled" : "accepted") << edit->Text(); };
    int clicked = -1;
    edit->OnDropDownFooterButtonClick = [&](TObject *Sender, int32_t Index) {
        EXPECT_EQ(Sender, edit);
        clicked = Index;
    };
    struct Case
    {
        TModalResult result;
        const char *closes;
    };
    // A null second field means that the result is only stored and the drop-down stays open, as
    // with mrRetry and mrClose.
    const Case cases[] = {{mrOk, "accepted"}, {mrYes, "accepted"},   {mrCancel, "cancelled"}, {mrNo, "cancelled"},
                          {mrAbort, "cancelled"}, {mrRetry, nullptr}, {mrClose, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        log.clear();
        clicked = -1;
        item->SetModalResult(c.result);
        ticks += 1000;
        edit->ShowDropDown();
        settle();
        // Typed while open, so that accepting and cancelling end with different texts.
        edit->SetEditText(QStringLiteral("typed"));
        mouseClick(popup()->Footer()->ButtonControl(0)->Widget(), QPoint(3, 3));
        settle();
        EXPECT_EQ(clicked, 0);
        // The result reaches the pop-up in every case, also where it does not close it.
        EXPECT_EQ(popup()->ModalResult(), c.result);
        if (c.closes) {
            EXPECT_FALSE(edit->DroppedDown());
            // strcmp gives 0 for equal strings, so "accepted" expects "typed" and any other
            // outcome expects "kept".
            EXPECT_EQ(log, QStringList({c.closes, QString::fromLatin1(std::strcmp(c.closes, "accepted") ? "kept" : "typed")}));
        } else {
            EXPECT_TRUE(edit->DroppedDown());
            EXPECT_TRUE(log.isEmpty());
            // Closes what the button left open, so that the next case starts with a closed
            // drop-down. Anything this logs is cleared at the top of the loop.
            edit->HideDropDown(true);
        }
        edit->SetText(QStringLiteral("kept"));
    }
}

TEST_F(Strips, KeysAndAcceleratorsPressFooterButtons)
{
    TFooterButtons *items = edit->DropDownFooter()->Buttons();
    items->Add()->SetCaption(QStringLiteral("&Apply"));
    items->Add()->SetCaption(QStringLiteral("&Close"));
    // Only the second button closes the drop-down; the first has no result set, so the pop-up is
    // still open for the key checks that follow.
    items->Items(1)->SetModalResult(mrOk);
    QList<int> clicked;
    edit->OnDropDownFooterButtonClick = [&](TObject *, int32_t Index) { clicked << Index; };

    edit->ShowDropDown();
    settle();
    TProFooter *footer = popup()->Footer();
    // Alt and the marked letter clicks the enabled button only.
    sendKey(footer->Widget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(clicked, QList<int>({0}));
    // Disables the control in the strip, not its item in the settings. The same key must then add
    // nothing to the list.
    footer->ButtonControl(0)->SetEnabled(false);
    sendKey(footer->Widget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(clicked, QList<int>({0}));
    // No caption marks X, so the key presses nothing.
    sendKey(footer->Widget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(clicked, QList<int>({0}));

    // Space on the focused button closes by its result without the click event.
    TProButton *close = footer->ButtonControl(1);
    sendKey(close->Widget(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    settle();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(clicked, QList<int>({0}));
    // The button still reports absDown once the key has closed the pop-up.
    EXPECT_EQ(close->State(), absDown);

    ticks += 1000;
    edit->ShowDropDown();
    settle();
    // An accelerator, unlike Space, goes through the click event: index 1 is logged and then the
    // button's mrOk closes the drop-down.
    sendKey(popup()->Footer()->Widget(), Qt::Key_C, Qt::AltModifier);
    settle();
    EXPECT_FALSE(edit->DroppedDown());
    EXPECT_EQ(clicked, QList<int>({0, 1}));
}

TEST_F(Strips, DraggingTheGripSizesThePopupAndShowsTheSizingCursor)
{
    edit->ShowDropDown();
    settle();
    TProFooter *footer = popup()->Footer();
    const int w0 = popup()->Width(), h0 = popup()->Height();
    const int fw = footer->Width(), fh = footer->Height();
    // The cursor belongs to the global Screen object, so it is set to a known value before the
    // moves are checked.
    Screen->SetCursor(crDefault);

    mouseEnter(footer->Widget(), QPoint(5, 5));
    // 5 pixels from the right edge is on the grip, 20 pixels is beside it; both points are used
    // again for the presses below.
    mouseMove(footer->Widget(), QPoint(fw - 5, fh - 5));
    EXPECT_EQ(Screen->Cursor(), crSizeNWSE);
    mouseMove(footer->Widget(), QPoint(fw - 20, fh - 5));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // Back onto the grip before leaving, so that the leave itself has to restore the default
    // cursor.
    mouseMove(footer->Widget(), QPoint(fw - 5, fh - 5));
    mouseLeave(footer->Widget());
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // A press outside the corner does nothing; in it, the pop-up follows the mouse.
    QWidget *client = popup()->ClientWidget();
    mousePress(footer->Widget(), QPoint(fw - 20, fh - 5));
    // After the press on the footer, the moves go to the pop-up's client widget, because that is
    // where a size drag is followed. With no drag started, the same moves must leave the width
    // alone.
    mouseMove(client, QPoint(w0 + 40, h0 + 30), Qt::LeftButton);
    mouseRelease(client, QPoint(w0 + 40, h0 + 30));
    mouseRelease(footer->Widget(), QPoint(fw - 20, fh - 5));
    EXPECT_EQ(popup()->Width(), w0);

    const QPoint grip(fw - 5, fh - 5);
    // The press is given in footer coordinates and the moves in client coordinates. Mapping the
    // grip point first makes the drag exactly 40 by 30.
    const QPoint start = footer->Widget()->mapTo(popup()->ClientWidget(), grip);
    mousePress(footer->Widget(), grip);
    mouseMove(client, start + QPoint(40, 30), Qt::LeftButton);
    mouseRelease(client, start + QPoint(40, 30));
    EXPECT_EQ(popup()->Width(), w0 + 40);
    EXPECT_EQ(popup()->Height(), h0 + 30);
    // One notice for the one real drag; the press beside the grip added none.
    EXPECT_EQ(edit->resized, 1);
    // The footer stays at the bottom with its grip.
    EXPECT_EQ(footer->Top() + footer->Height(), popup()->ClientHeight() - edit->DropDownBorderWidth());
}

TEST_F(Strips, SettingsCopyAllOrOnlyTheColoursAndOnlyFromTheirOwnKind)
{
    THeaderAppearance a(nullptr), b(nullptr);
    // These values differ from the defaults, such as height 40 against 22 and hidden against
    // visible, so a setting that was not copied is noticed.
    a.SetCaption(QStringLiteral("<b>x</b>"));
    a.SetColor(clRed);
    a.SetHeight(40);
    a.SetButtonAlignment(baLeft);
    a.Font()->SetSize(14);
    a.Buttons()->Add()->SetCaption(QStringLiteral("one"));
    a.SetVisible(false);
    int changes = 0;
    b.OnChange = [&](TObject *) { ++changes; };

    // Takes over the colour and the font but leaves the height, the caption and the rest alone. It
    // raises no OnChange.
    b.AssignColors(&a);
    EXPECT_EQ(b.Color(), clRed);
    EXPECT_EQ(b.Font()->Size(), 14);
    EXPECT_EQ(b.Height(), 22);
    EXPECT_TRUE(b.Caption().isEmpty());
    EXPECT_EQ(changes, 0);

    // Many settings change at once, yet OnChange comes only once for the whole copy. The button
    // items are copied along.
    b.Assign(&a);
    EXPECT_EQ(b.Caption(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(b.Height(), 40);
    EXPECT_EQ(b.ButtonAlignment(), baLeft);
    ASSERT_EQ(b.Buttons()->Count(), 1);
    EXPECT_EQ(b.Buttons()->Items(0)->Caption(), QStringLiteral("one"));
    EXPECT_FALSE(b.Visible());
    EXPECT_EQ(changes, 1);

    TFooterAppearance f(nullptr);
    // A header's settings given to a footer are ignored without an exception: the footer keeps its
    // default height of 22 and stays visible.
    f.Assign(&a);
    EXPECT_EQ(f.Height(), 22);
    EXPECT_TRUE(f.Visible());

    // Caption, enabled state and width of a button tell the collection; its height does not.
    int buttonChanges = 0;
    f.OnButtonsChanged = [&](TObject *) { ++buttonChanges; };
    TFooterButton *item = f.Buttons()->Add();
    // Adding an item may raise notices of its own, so the count is taken after it and only later
    // ones are compared.
    const int added = buttonChanges;
    item->SetHeight(9);
    item->SetModalResult(mrOk);
    EXPECT_EQ(buttonChanges, added);
    item->SetCaption(QStringLiteral("c"));
    item->SetEnabled(false);
    item->SetWidth(9);
    EXPECT_EQ(buttonChanges, added + 3);
}

TEST(DbgList, ReadsAndWritesPastTheEndRaise)
{
    int a = 1, b = 2;
    TList source;
    source.Add(&a);
    source.Add(&b);
    TDbgList list;
    list.Add(&b);
    // Replaces the contents instead of appending: the list held one item and ends with the
    // source's two, not three.
    list.AssignList(&source);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.ItemsEx(1), &b);
    list.SetItemsEx(1, &a);
    EXPECT_EQ(list.ItemsEx(1), &a);
    // With two items, index 2 is the first one past the end and 5 lies well beyond it.
    for (int index : {2, 5}) {
        try {
            list.ItemsEx(index);
            // Reached only if the read did not throw; without it a missing exception would pass
            // unnoticed.
            ADD_FAILURE() << "no exception at " << index;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds in list read access"));
        }
        try {
            list.SetItemsEx(index, &a);
            ADD_FAILURE() << "no exception at " << index;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Index out of bounds in list write access"));
        }
    }
}
