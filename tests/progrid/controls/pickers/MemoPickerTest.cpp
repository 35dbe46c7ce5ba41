// The memo picker: the display line of its lines, typing into the edit, and editing the memo with
// accepting, cancelling and the keys that stay in it.
#include "tests/progrid/controls/pickers/PickerSupport.h"

#include "editors/ProMemoDropDown.h"
#include "framework/graphics/Graphics.h"

namespace memo_picker_test {

namespace {

// Splits the text at its line breaks through a TStringList and hands the list to the picker. The
// list dies on return, while the tests read MemoText afterwards, so the picker's lines must not
// depend on it.
void setLines(TProMemoDropDown *p, const QString &text)
{
    TStringList l;
    l.SetText(text);
    p->SetMemoText(&l);
}

} // namespace

using MemoPicker = PickerForm<TProMemoDropDown>;

TEST_F(MemoPicker, TheEditShowsTheFirstLineFittedToItsTextRectangle)
{
    // A lone line that fits is shown as it is. A second line adds "..." even though "first" would
    // fit by itself, and no lines at all give an empty text.
    setLines(picker, QStringLiteral("short"));
    EXPECT_EQ(picker->Text(), QStringLiteral("short"));
    setLines(picker, QStringLiteral("first\nsecond"));
    EXPECT_EQ(picker->Text(), QStringLiteral("first..."));
    EXPECT_EQ(picker->MemoText()->Count(), 2);
    setLines(picker, QString());
    EXPECT_EQ(picker->Text(), QString());

    // A line wider than the edit: its longest head that fits with "...".
    const QString wide = QStringLiteral("a rather long line of words that cannot fit into two hundred pixels");
    setLines(picker, wide + QStringLiteral("\nmore"));
    const QString shown = picker->Text();
    ASSERT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
    // Without the three dots, what is left must be an unchanged beginning of the wide line.
    const QString head = shown.chopped(3);
    EXPECT_TRUE(wide.startsWith(head));
    TCanvas measure;
    // The widths only compare with the picker's own fitting if they are measured in the same font.
    measure.Font()->Assign(picker->Font());
    const int room = picker->GetEditRect().Width();
    EXPECT_LT(measure.TextWidth(shown), room);
    // One more character plus the dots must reach the room, which proves the head is the longest
    // possible. A text exactly as wide as the rectangle counts as not fitting.
    EXPECT_GE(measure.TextWidth(wide.left(head.size() + 1) + QStringLiteral("...")), room);
    // The value itself is not cut.
    EXPECT_EQ(picker->MemoText()->Strings(0), wide);
}

TEST_F(MemoPicker, TypingIntoTheEditReplacesTheLines)
{
    setLines(picker, QStringLiteral("one\ntwo"));
    picker->SetFocus();
    settle();
    // The edit holds the display line "one...", so all of it is selected for the typing to
    // replace. The hidden second line has to go with it.
    picker->SelectAll();
    typeText(edit(), QStringLiteral("new"));
    EXPECT_EQ(picker->MemoText()->Count(), 1);
    EXPECT_EQ(picker->MemoText()->Strings(0), QStringLiteral("new"));
    EXPECT_EQ(picker->Text(), QStringLiteral("new"));
}

TEST_F(MemoPicker, EditsOfTheOpenMemoAreKeptByAClickOutsideAndEnterStartsALine)
{
    setLines(picker, QStringLiteral("alpha"));
    int memoChanges = 0;
    picker->OnMemoChange = [&](TObject *) { ++memoChanges; };
    picker->SetFocus();
    settle();
    sendKey(edit(), Qt::Key_Down, Qt::AltModifier);
    settle();
    ASSERT_TRUE(picker->DroppedDown());
    TMemo *memo = picker->Memo();
    ASSERT_NE(memo, nullptr);
    // Text() ends every line with a line break, the last one included, so the single line "alpha"
    // reads back with "\r\n".
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("alpha\r\n"));
    EXPECT_TRUE(memo->Focused());
    // Counting starts afresh here, so that only the typing below can satisfy the check on the
    // changes.
    memoChanges = 0;
    // Position 5 is the end of "alpha", so Enter breaks the line there and "beta" gets a line of
    // its own.
    memo->SetSelStart(5);
    sendKey(memo->Widget(), Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    typeText(memo->Widget(), QStringLiteral("beta"));
    EXPECT_TRUE(picker->DroppedDown());
    EXPECT_GT(memoChanges, 0);
    EXPECT_EQ(memo->Lines()->Count(), 2);
    // Nothing reaches the value while the memo is open.
    EXPECT_EQ(picker->MemoText()->Count(), 1);

    clickOutside();
    EXPECT_FALSE(picker->DroppedDown());
    ASSERT_EQ(picker->MemoText()->Count(), 2);
    EXPECT_EQ(picker->MemoText()->Strings(0), QStringLiteral("alpha"));
    EXPECT_EQ(picker->MemoText()->Strings(1), QStringLiteral("beta"));
    EXPECT_EQ(picker->Text(), QStringLiteral("alpha..."));
}

TEST_F(MemoPicker, EscapeDropsTheMemosEditsAndKeepsTheLines)
{
    setLines(picker, QStringLiteral("keep\nthese"));
    picker->SetFocus();
    settle();
    sendKey(edit(), Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    // The same pointer is used again after the closing and the second opening, so the test relies
    // on the picker keeping one memo.
    TMemo *memo = picker->Memo();
    memo->SelectAll();
    typeText(memo->Widget(), QStringLiteral("gone"));
    sendKey(memo->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->MemoText()->Text(), QStringLiteral("keep\r\nthese\r\n"));
    EXPECT_EQ(picker->Text(), QStringLiteral("keep..."));
    // The memo is reset too, not just the value: the typed "gone" must not turn up at the next
    // opening.
    EXPECT_EQ(memo->Lines()->Text(), QStringLiteral("keep\r\nthese\r\n"));

    // Alt+Up in the memo closes with the edits.
    ticks += 1000;
    // The clock was moved on by 1000 first, because an opening too soon after a closing falls into
    // the pause that follows it.
    sendKey(edit(), Qt::Key_F4);
    ASSERT_TRUE(picker->DroppedDown());
    memo->SelectAll();
    typeText(memo->Widget(), QStringLiteral("x"));
    sendKey(memo->Widget(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_EQ(picker->MemoText()->Text(), QStringLiteral("x\r\n"));
}

TEST_F(MemoPicker, TheMemoTakesTheSettingsAtEachOpeningAndReadOnlyAtOnce)
{
    picker->SetMemoScrollBars(ssVertical);
    TPopupMenu menu(form);
    picker->SetMemoPopup(&menu);
    picker->ShowDropDown();
    ASSERT_TRUE(picker->DroppedDown());
    TMemo *memo = picker->Memo();
    EXPECT_EQ(memo->ScrollBars(), ssVertical);
    EXPECT_EQ(memo->PopupMenu(), &menu);
    EXPECT_FALSE(memo->ReadOnly());
    // Set while the memo is open and checked on that same memo, with no new opening in between.
    picker->SetMemoReadOnly(true);
    EXPECT_TRUE(memo->ReadOnly());
    picker->HideDropDown(false);
}

TEST_F(MemoPicker, AutoDropOpensOnEnteringAndClosingDoesNotReopen)
{
    auto *before = new TEdit(form);
    before->SetParent(form);
    before->SetBounds(20, 100, 100, 21);
    // Another control takes the focus first, so that the picker's SetFocus below is a real
    // entering.
    before->SetFocus();
    settle();
    picker->SetAutoDrop(true);
    picker->SetFocus();
    settle();
    EXPECT_TRUE(picker->DroppedDown());
    sendKey(picker->Memo()->Widget(), Qt::Key_Escape);
    // Esc hands the focus back to the picker, which could pass for another entering. The pending
    // events are run first, so a late reopening would be caught by the next check.
    settle();
    EXPECT_FALSE(picker->DroppedDown());
    EXPECT_TRUE(picker->Focused());
    EXPECT_TRUE(picker->AutoDrop());
}

} // namespace memo_picker_test
