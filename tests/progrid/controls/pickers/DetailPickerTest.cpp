// The detail picker: its items, completion of typed text, Enter, ItemIndex and the selection
// steps, and the open list with clicks, keys, incremental search, wheel and cancelling.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProDetailDropDown.h"
#include "framework/controls/Messages.h"

#include <QImage>

namespace detail_picker_test {

namespace {

// The tests type into the edit while the picker is closed and send keys to the list once it is
// open, since the open list holds the focus. The calls of OnSelect are counted, because several
// ways of changing the index must not fire it.
struct DetailPicker : PickerForm<TProDetailDropDown>
{
    int selects = 0;

    void SetUp() override
    {
        PickerForm<TProDetailDropDown>::SetUp();
        // Apple and Apricot share "Ap" and part at the third letter, so the tests can show both
        // the first match and the change to the second. Banana shares no first letter with them.
        // The indexes are 0, 1 and 2.
        for (const char *c : {"Apple", "Apricot", "Banana"})
            picker->Items()->Add()->SetCaption(QString::fromLatin1(c));
        picker->Items()->Items(1)->SetNotes(QStringLiteral("<b>sweet</b> and <i>small</i>"));
        picker->OnSelect = [this](TObject *) { ++selects; };
    }
    void focus()
    {
        picker->SetFocus();
        settle();
    }
    TProCustomItemSelector *list() const { return picker->ItemSelector(); }
    QWidget *listWidget() const { return list()->Widget(); }
    // The centre of item Index in the list's panel.
    QPoint itemCentre(int Index) const
    {
        // The rectangle is in panel coordinates, so clicks at this point go to ItemSelectorPanel()
        // and not to the list widget itself.
        const TRect r = list()->Items()->Items(Index)->ItemRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Hands a timer message straight to the timer, so a search ends without the wait of 500 ms.
    void tick(TTimer *t)
    {
        TMessage m;
        m.Msg = WM_TIMER;
        t->WndProc(m);
    }
};

} // namespace

TEST_F(DetailPicker, IndexOfFindsTheFirstExactCaption)
{
    // This second Apple gets index 3, so the result 0 shows that the earlier item wins.
    picker->Items()->Add()->SetCaption(QStringLiteral("Apple"));
    EXPECT_EQ(picker->Items()->IndexOf(QStringLiteral("Apple")), 0);
    EXPECT_EQ(picker->Items()->IndexOf(QStringLiteral("Banana")), 2);
    // Letter case counts here, although completion ignores it unless MatchCase is set.
    EXPECT_EQ(picker->Items()->IndexOf(QStringLiteral("apple")), -1);
    EXPECT_EQ(picker->Items()->IndexOf(QString()), -1);

    // A copy takes caption, image index and enabled flag, not the notes.
    TDetailItem *copy = picker->Items()->Add();
    TDetailItem *source = picker->Items()->Items(1);
    source->SetImageIndex(3);
    source->SetEnabled(false);
    // The source has had notes since SetUp, so empty notes on the copy show that Assign leaves
    // them out.
    copy->Assign(source);
    EXPECT_EQ(copy->Caption(), QStringLiteral("Apricot"));
    EXPECT_EQ(copy->ImageIndex(), 3);
    EXPECT_FALSE(copy->Enabled());
    EXPECT_TRUE(copy->Notes().isEmpty());
}

TEST_F(DetailPicker, TypingCompletesWithTheFirstCaptionThatStartsWithIt)
{
    focus();
    typeText(edit(), QStringLiteral("a"));
    // The typed letter keeps its own case and the caption supplies the rest, so the text is
    // "apple" although the caption is "Apple".
    EXPECT_EQ(picker->Text(), QStringLiteral("apple"));
    typeText(edit(), QStringLiteral("p"));
    EXPECT_EQ(picker->Text(), QStringLiteral("apple"));
    // The completed part stays selected, so the next key replaces it: "ap" is typed, "ple" is
    // selected from position 2, and an "r" gives "apr", which fits Apricot.
    EXPECT_EQ(picker->SelText(), QStringLiteral("ple"));
    EXPECT_EQ(picker->SelStart(), 2);
    EXPECT_EQ(picker->ItemIndex(), 0);
    // Completion changes ItemIndex without firing OnSelect.
    EXPECT_EQ(selects, 0);
    typeText(edit(), QStringLiteral("r"));
    EXPECT_EQ(picker->Text(), QStringLiteral("apricot"));
    EXPECT_EQ(picker->ItemIndex(), 1);

    // No caption starts with it: the typed part stays, what followed the caret goes.
    typeText(edit(), QStringLiteral("x"));
    EXPECT_EQ(picker->Text(), QStringLiteral("aprx"));
    EXPECT_EQ(selects, 0);

    // After Backspace nothing completes until another key.
    picker->SetText(QString());
    typeText(edit(), QStringLiteral("b"));
    EXPECT_EQ(picker->Text(), QStringLiteral("banana"));
    // Backspace deletes the selected "anana" and leaves "b". Completing again at once would put
    // the same letters back, and the text could not be shortened.
    sendKey(edit(), Qt::Key_Backspace);
    EXPECT_EQ(picker->Text(), QStringLiteral("b"));
    sendKey(edit(), Qt::Key_Backspace);
    typeText(edit(), QStringLiteral("B"));
    EXPECT_EQ(picker->Text(), QStringLiteral("Banana"));
}

TEST_F(DetailPicker, MatchCaseCompletesOnlyTheSameLetters)
{
    picker->SetMatchCase(true);
    focus();
    // With case compared, "ap" starts neither Apple nor Apricot, so the text and the index are
    // left alone.
    typeText(edit(), QStringLiteral("ap"));
    EXPECT_EQ(picker->Text(), QStringLiteral("ap"));
    EXPECT_EQ(picker->ItemIndex(), -1);
    picker->SetText(QString());
    typeText(edit(), QStringLiteral("Ap"));
    EXPECT_EQ(picker->Text(), QStringLiteral("Apple"));
}

TEST_F(DetailPicker, EnterTakesAnExactCaptionAndOnSelectFiresOnlyForANewIndex)
{
    focus();
    picker->SetText(QStringLiteral("Banana"));
    sendKey(edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(selects, 1);

    // A completion has set the index already.
    picker->SetText(QString());
    typeText(edit(), QStringLiteral("Ap"));
    ASSERT_EQ(picker->ItemIndex(), 0);
    sendKey(edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), QStringLiteral("Apple"));
    EXPECT_EQ(selects, 1);

    // No caption matches: nothing changes.
    picker->SetText(QStringLiteral("Cherry"));
    sendKey(edit(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Text and index may disagree after this: the edit shows "Cherry" while index 0 still means
    // Apple.
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), QStringLiteral("Cherry"));
    EXPECT_EQ(selects, 1);
}

TEST_F(DetailPicker, ItemIndexAndTheSelectionSteps)
{
    picker->SetItemIndex(1);
    EXPECT_EQ(picker->Text(), QStringLiteral("Apricot"));
    EXPECT_EQ(picker->SelText(), QStringLiteral("Apricot"));
    EXPECT_EQ(selects, 1);
    // With three items the valid indexes are 0 to 2, and -1 means none. Both 3 and -2 are ignored,
    // so the index stays 1.
    picker->SetItemIndex(3);
    picker->SetItemIndex(-2);
    EXPECT_EQ(picker->ItemIndex(), 1);
    picker->SetItemIndex(-1);
    EXPECT_EQ(picker->ItemIndex(), -1);
    EXPECT_EQ(picker->Text(), QString());
    // Clearing the selection fires no event, nor do the two ignored indexes; the one call came
    // from SetItemIndex(1).
    EXPECT_EQ(selects, 1);

    // With nothing selected, SelectPrevious goes to 0 and then stays there. The steps do not wrap
    // at either end: SelectNext on the last item stays at 2.
    picker->SelectPrevious();
    EXPECT_EQ(picker->ItemIndex(), 0);
    picker->SelectPrevious();
    EXPECT_EQ(picker->ItemIndex(), 0);
    picker->SelectLast();
    picker->SelectNext();
    EXPECT_EQ(picker->ItemIndex(), 2);
    picker->SelectFirst();
    picker->SelectNext();
    EXPECT_EQ(picker->ItemIndex(), 1);

    // Closed, Up and Down and the wheel step the selection.
    focus();
    sendKey(edit(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 2);
    sendKey(edit(), Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 1);
    mouseWheel(edit(), QPoint(5, 5), -1);
    EXPECT_EQ(picker->ItemIndex(), 2);
    mouseWheel(edit(), QPoint(5, 5), 1);
    EXPECT_EQ(picker->ItemIndex(), 1);
    EXPECT_FALSE(picker->DroppedDown());
}

TEST_F(DetailPicker, TheOpenListMovesWithKeysClosesOnAClickAndEscapeRestores)
{
    picker->SetItemIndex(0);
    focus();
    open();
    EXPECT_EQ(list()->Items()->Count(), 3);
    EXPECT_EQ(list()->ItemIndex(), 0);
    EXPECT_TRUE(list()->Focused());

    sendKey(listWidget(), Qt::Key_Down);
    sendKey(listWidget(), Qt::Key_Down);
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), QStringLiteral("Banana"));
    sendKey(listWidget(), Qt::Key_Down);
    EXPECT_EQ(picker->ItemIndex(), 2);
    sendKey(listWidget(), Qt::Key_Up);
    EXPECT_EQ(picker->ItemIndex(), 1);
    // Each move was written to the picker at once, so Esc has to put back both the index and the
    // text of the opening.
    sendKey(listWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_EQ(picker->Text(), QStringLiteral("Apple"));

    // A click on an item selects it and closes.
    open();
    // The count is reset after the key moves, so the 1 checked below belongs to the click.
    selects = 0;
    QWidget *panel = list()->ItemSelectorPanel()->Widget();
    mouseClick(panel, itemCentre(2));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), QStringLiteral("Banana"));
    EXPECT_EQ(selects, 1);

    // Enter in the list accepts the moved selection; the wheel moves the open list.
    open();
    // The list opens on index 2, left by the click, and one wheel step back gives 1. Here the
    // wheel moves the selected index itself, and Enter keeps it.
    mouseWheel(list()->ItemSelectorPanel()->Widget(), itemCentre(0), 1);
    EXPECT_EQ(list()->ItemIndex(), 1);
    sendKey(listWidget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 1);
}

TEST_F(DetailPicker, EscapeWithNothingSelectedAtTheOpeningGivesBackTheText)
{
    focus();
    // No caption starts with "zz", so the list opens with index -1 and a text that no index could
    // give back.
    typeText(edit(), QStringLiteral("zz"));
    open();
    sendKey(listWidget(), Qt::Key_Down);
    ASSERT_EQ(picker->ItemIndex(), 0);
    sendKey(listWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(picker->ItemIndex(), -1);
    // SetItemIndex(-1) by itself empties the text, so the cancel has to restore the typed text as
    // well as the index.
    EXPECT_EQ(picker->Text(), QStringLiteral("zz"));
}

TEST_F(DetailPicker, TypedKeysSearchTheOpenListUntilTheTimerEndsTheSearch)
{
    focus();
    open();
    TTimer *timer = picker->KeyTimer();
    EXPECT_FALSE(timer->Enabled());
    EXPECT_EQ(timer->Interval(), 500u);
    // The first letter selects its item and starts the timer, which was off until now.
    sendKey(listWidget(), Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_EQ(picker->ItemIndex(), 2);
    EXPECT_EQ(picker->Text(), QStringLiteral("Banana"));
    EXPECT_TRUE(timer->Enabled());
    // Within the half second the keys add up: "BA" matches nothing and the selection stays.
    sendKey(listWidget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(picker->CurrentSearch(), QStringLiteral("BA"));
    EXPECT_EQ(picker->ItemIndex(), 2);
    // Shift for a capital is no part of the search.
    sendKey(listWidget(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(picker->CurrentSearch(), QStringLiteral("BA"));
    tick(timer);
    EXPECT_FALSE(timer->Enabled());
    EXPECT_TRUE(picker->CurrentSearch().isEmpty());
    // Were "BA" still held, this key would make "BAA", which starts no caption. From an empty
    // search "a" finds Apple at 0.
    sendKey(listWidget(), Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_TRUE(picker->DroppedDown());
    // Home and End go to the ends of the list without closing.
    sendKey(listWidget(), Qt::Key_End);
    EXPECT_EQ(picker->ItemIndex(), 2);
    sendKey(listWidget(), Qt::Key_Home);
    EXPECT_EQ(picker->ItemIndex(), 0);
    EXPECT_TRUE(picker->DroppedDown());
}

TEST_F(DetailPicker, TheListItemsAreDrawnByThePickerOrByOnDrawSelectedImage)
{
    QImage plain, custom;
    open();
    EXPECT_EQ(list()->Items()->Items(0)->ItemRect().Height(), 22);
    // This picture has to be taken before the handler is set, as it records the picker's own
    // drawing.
    plain = listWidget()->grab().toImage();
    picker->HideDropDown(true);

    int drawn = 0;
    picker->OnDrawSelectedImage = [&](TObject *, TCanvas *, TRect) { ++drawn; };
    open();
    custom = listWidget()->grab().toImage();
    // Grabbing paints the list, which calls the handler for its three items. A repeated paint
    // would add calls, so 3 is a lower bound and not an exact count.
    EXPECT_GE(drawn, 3);
    // The picker's own drawing put the captions on the list; the handler drew nothing.
    EXPECT_NE(plain, custom);
}

} // namespace detail_picker_test
