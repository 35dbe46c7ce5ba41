// The grid's default text editor: the events of one edit, the character filters of the editor
// types, refused values, line breaks, the clipboard, auto-completion, the length limit, leaving
// with the cursor keys, the focus, placing, and freeing an editor the grid never took.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "tests/common/WindowClicks.h"
#include "grid/interaction/editing/ProInplaceEdit.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/UiSeam.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QLineEdit>
#include <QMarginsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextFrame>
#include <bitset>
#include <string>
#include <vector>

class TInplaceGrid : public TEditingGrid
{
public:
    using TEditingGrid::TEditingGrid;
    using TProStringGrid::CreateEditor;
    void SetLButFlg(bool v) { LButFlg = v; }
    bool LButFlgSet() const { return LButFlg; }
    std::bitset<256> &ValidCharSet() { return FValidCharSet; }
};

class InplaceEditTest : public ShownGridTest<TInplaceGrid>
{
protected:
    void SetUp() override
    {
        savedDecimal = FormatSettings.DecimalSeparator;
        savedThousand = FormatSettings.ThousandSeparator;
        FormatSettings.DecimalSeparator = QChar('.');
        FormatSettings.ThousandSeparator = QChar(',');
        MakeGrid(500, 300, 5, 6);
        grid->SetOptions(grid->Options() + goEditing);
        ShowAndFocus();
    }
    void TearDown() override
    {
        FormatSettings.DecimalSeparator = savedDecimal;
        FormatSettings.ThousandSeparator = savedThousand;
    }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        sendKey(keys(), key, mods, text);
    }
    void type(const QString &s) { typeText(keys(), s); }
    void useType(TEditorType t)
    {
        grid->OnGetEditorType = [t](TObject *, int, int, TEditorType &e) { e = t; };
    }
    // F2 on (ACol, ARow), with the cell's text first.
    TProInplaceEdit *openAt(int ACol, int ARow, const QString &Text = QString())
    {
        grid->SetCells(ACol, ARow, Text);
        grid->FocusCell(ACol, ARow);
        press(Qt::Key_F2);
        TProInplaceEdit *e = grid->NormalEdit();
        EXPECT_NE(e, nullptr);
        EXPECT_TRUE(grid->EditorMode());
        return e;
    }
    int beeps() const { return int(ui.RecordsOf(TUiKind::Beep).size()); }

    TUiScript ui;
    QChar savedDecimal, savedThousand;
};

namespace {

// What the screen shows of W, and what a paint of the whole of W draws.
QImage ShownOnScreen(QWidget *W)
{
    QWidget *top = W->window();
    const QPoint at = W->mapTo(top, QPoint(0, 0));
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), W->width(), W->height()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage WholePaint(QWidget *W) { return W->grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

TEST_F(InplaceEditTest, OneEditFiresTheGridsEventsInOrderAndTheCellDoneLast)
{
    std::vector<std::string> log;
    grid->OnKeyPress = [&](TObject *, QChar &k) {
        if (k != QChar(13))
            log.push_back("key press");
    };
    grid->OnGetEditorType = [&](TObject *, int, int, TEditorType &) { log.push_back("editor type"); };
    // Storing the validated value reloads the open editor, which asks again: the first asking
    // is the one in order here.
    int props = 0;
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *link) {
        if (props++ == 0)
            log.push_back(link ? "editor prop with link" : "editor prop");
    };
    grid->OnEditChange = [&](TObject *, int, int, const QString &v) { log.push_back("change " + v.toStdString()); };
    grid->OnCellValidate = [&](TObject *, int, int, QString &, bool &) { log.push_back("validate"); };
    grid->OnCellsChanged = [&](TObject *, const TRect &) { log.push_back("cells changed"); };
    grid->OnEditingDone = [&](TObject *) { log.push_back("editing done"); };
    grid->OnEditCellDone = [&](TObject *, int ACol, int ARow) {
        log.push_back("cell done " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
    grid->FocusCell(2, 3);
    type("x");
    press(Qt::Key_Return);
    const std::vector<std::string> before{"key press", "editor type", "editor prop", "change x", "validate",
                                          "cells changed", "editing done"};
    EXPECT_EQ(log, before);
    EXPECT_EQ(grid->Cells(2, 3), "x");
    settle();
    std::vector<std::string> after = before;
    after.push_back("cell done 2,3");
    EXPECT_EQ(log, after);
}

TEST_F(InplaceEditTest, TheNumericTypesTakeDigitsAndALeadingMinusOnlyOnce)
{
    struct Case
    {
        TEditorType type;
        const char *keys;
        const char *text;
        int beeps;
    };
    const Case cases[] = {
        {edNumeric, "-12", "-12", 0},
        {edNumeric, "1-2", "12", 1},      // "-" away from the start
        {edNumeric, "-1a", "-1", 1},      // a letter
        {edPositiveNumeric, "-5", "5", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        useType(c.type);
        const int before = beeps();
        TProInplaceEdit *e = openAt(1, 1);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(e->Text(), c.text);
        EXPECT_EQ(beeps() - before, c.beeps);
        grid->HideInplaceEdit();
    }
    // A second "-" with the caret back at the start is refused too.
    useType(edNumeric);
    TProInplaceEdit *e = openAt(1, 1);
    type("-3");
    e->SetSelStart(0);
    const int before = beeps();
    type("-");
    EXPECT_EQ(e->Text(), "-3");
    EXPECT_EQ(beeps() - before, 1);
}

TEST_F(InplaceEditTest, TheFloatFilterKeepsOneDecimalSeparatorAndNoThousandSeparator)
{
    useType(edFloat);
    TProInplaceEdit *e = openAt(1, 1);
    type("1.5.,2");
    EXPECT_EQ(e->Text(), "1.52");
    EXPECT_EQ(beeps(), 0);
    // With the first "." selected, a new one takes its place.
    e->SetSelStart(1);
    e->SetSelLength(1);
    type(".");
    EXPECT_EQ(e->Text(), "1.52");
    // A letter goes silently; with Ctrl held the clipboard keys still work.
    e->SetSelStart(4);
    type("z");
    EXPECT_EQ(e->Text(), "1.52");
    EXPECT_EQ(beeps(), 0);
    Clipboard()->SetAsText("7");
    press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
    EXPECT_EQ(e->Text(), "1.527");
    // "-" only at the start; elsewhere it beeps.
    type("-");
    EXPECT_EQ(e->Text(), "1.527");
    EXPECT_EQ(beeps(), 1);
    e->SetSelStart(0);
    type("-");
    EXPECT_EQ(e->Text(), "-1.527");
    grid->HideInplaceEdit();

    useType(edPositiveFloat);
    e = openAt(1, 1);
    type("-2.5");
    EXPECT_EQ(e->Text(), "2.5");
    EXPECT_EQ(beeps(), 1);
}

TEST_F(InplaceEditTest, TheCaseTypesConvertWhatIsTypedAndPasted)
{
    struct Case
    {
        TEditorType type;
        const char *typed;
        const char *pasted;
    };
    const Case cases[] = {
        {edUpperCase, "AbC", "ABCXY"},
        {edLowerCase, "AbC", "abcxy"},
        {edMixedCase, "john smith", "John Smithxy"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.type));
        useType(c.type);
        TProInplaceEdit *e = openAt(1, 1);
        type(QString::fromLatin1(c.typed));
        e->SetSelStart(int(e->Text().size()));
        Clipboard()->SetAsText("xY");
        e->PasteFromClipboard();
        EXPECT_EQ(e->Text(), c.pasted);
        grid->HideInplaceEdit();
    }
    useType(edCapital);
    TProInplaceEdit *e = openAt(1, 1);
    type("aB");
    EXPECT_EQ(e->Text(), "AB");
    grid->HideInplaceEdit();
    useType(edMixedCase);
    e = openAt(1, 1);
    type("ab");
    EXPECT_EQ(e->Text(), "Ab");
    EXPECT_EQ(e->SelStart(), 2);
}

TEST_F(InplaceEditTest, ValidCharsComeFromTheListOrElseFromTheGridsCharacterSet)
{
    useType(edValidChars);
    grid->SetValidChars("abc");
    TProInplaceEdit *e = openAt(1, 1);
    type("axb");
    EXPECT_EQ(e->Text(), "ab");
    EXPECT_EQ(beeps(), 1);
    // A paste goes in only when each of its characters is in the list.
    Clipboard()->SetAsText("cz");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "ab");
    Clipboard()->SetAsText("cc");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "abcc");
    grid->HideInplaceEdit();

    grid->SetValidChars(QString());
    e = openAt(1, 1);
    type("q1");
    EXPECT_EQ(e->Text(), "q1");
    grid->ValidCharSet().reset('q');
    type("q");
    EXPECT_EQ(e->Text(), "q1");
    EXPECT_EQ(beeps(), 2);
    // Nothing above 255 is in the set.
    type(QString(QChar(0x263A)));
    EXPECT_EQ(e->Text(), "q1");
    EXPECT_EQ(beeps(), 3);
}

TEST_F(InplaceEditTest, ARefusedEnterShowsTheHandlersCorrectionAllSelected)
{
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) {
        if (Value == "bad") {
            Value = "good";
            Valid = false;
        }
    };
    int done = 0;
    grid->OnEditingDone = [&](TObject *) { ++done; };
    TProInplaceEdit *e = openAt(2, 2, "old");
    type("bad");
    press(Qt::Key_Return);
    ASSERT_TRUE(grid->EditorMode());
    e = grid->NormalEdit();
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(e->Text(), "good");
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 4);
    EXPECT_EQ(grid->Cells(2, 2), "good");

    // Without EditSelectAll the caret goes to the end of the refused text.
    grid->Navigation()->SetEditSelectAll(false);
    e->SelectAll();
    type("bad");
    press(Qt::Key_Return);
    e = grid->NormalEdit();
    EXPECT_EQ(e->Text(), "good");
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_EQ(e->SelStart(), 3);
}

TEST_F(InplaceEditTest, WithLineFeedOnEnterEnterBreaksTheLineAndCtrlEnterEndsTheEdit)
{
    grid->Navigation()->SetLineFeedOnEnter(true);
    // Ctrl+Enter reaches the editor only where cells hold several lines.
    grid->SetMultilinecells(true);
    TProInplaceEdit *e = openAt(1, 2);
    type("ab");
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    type("c");
    EXPECT_TRUE(grid->EditorMode());
    EXPECT_EQ(e->Text(), "ab\r\nc");
    press(Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(1, 2), "ab\r\nc");
}

TEST_F(InplaceEditTest, AltBackspaceHeldWhileTheFocusMovesKeepsTheEditOpen)
{
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(0, 310, 80, 20);
    int done = 0, validated = 0;
    grid->OnEditingDone = [&](TObject *) { ++done; };
    grid->OnCellValidate = [&](TObject *, int, int, QString &, bool &) { ++validated; };
    TProInplaceEdit *e = openAt(1, 1);
    type("ab");
    QWidget *w = keys();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    QCoreApplication::sendEvent(w, &down);
    EXPECT_TRUE(e->AltBack());
    other->SetFocus();
    settle();
    EXPECT_EQ(done, 0);
    EXPECT_EQ(validated, 0);
    EXPECT_TRUE(grid->EditMode());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Backspace, Qt::AltModifier);
    QCoreApplication::sendEvent(w, &up);
    EXPECT_FALSE(e->AltBack());

    // Without Alt held, the focus leaving the grid validates and ends the edit.
    e->SetFocus();
    settle();
    type("z");
    other->SetFocus();
    settle();
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(InplaceEditTest, APasteDropsOneTrailingLineBreakAndFiltersByType)
{
    std::vector<std::string> log;
    grid->OnClipboardBeforePasteCell = [&](TObject *Sender, int ACol, int ARow, QString &, bool &) {
        EXPECT_EQ(Sender, grid->NormalEdit());
        log.push_back("before " + std::to_string(ACol) + "," + std::to_string(ARow));
    };
    grid->OnClipboardAfterPasteCell = [&](TObject *, int, int, const QString &v) {
        log.push_back("after " + v.toStdString());
    };
    TProInplaceEdit *e = openAt(1, 1);
    Clipboard()->SetAsText("line\r\n");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "line");
    EXPECT_EQ(grid->Cells(1, 1), "line");
    Clipboard()->SetAsText("one\r\ntwo");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "lineone\r\ntwo");
    EXPECT_EQ(log, (std::vector<std::string>{"before 1,1", "after line", "before 1,1", "after lineone\r\ntwo"}));
    // A pasted selection stays selected.
    e->SetSelStart(0);
    e->SetSelLength(4);
    Clipboard()->SetAsText("XY");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "XYone\r\ntwo");
    EXPECT_EQ(e->SelStart(), 0);
    EXPECT_EQ(e->SelLength(), 2);
    grid->HideInplaceEdit();

    useType(edNumeric);
    e = openAt(1, 1, "5");
    e->SetSelStart(1);
    Clipboard()->SetAsText("12a");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "5");
    Clipboard()->SetAsText("-3");
    e->SetSelStart(0);
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "-35");
    EXPECT_EQ(beeps(), 0);
}

// Pasting over a selection or at the caret in a text of several lines, by Ctrl+V and by
// Shift+Insert: the text, the selection after it (line breaks count two), the screen, and undo.
TEST_F(InplaceEditTest, APasteAmongLineBreaksLeavesTheSelectionOverThePastedTextOrTheCaretAfterIt)
{
    struct Case
    {
        const char *cell;
        int selStart, selLength;
        const char *pasted, *text;
        int newStart, newLength;
    };
    const Case cases[] = {
        {"one\r\ntwo", 5, 0, "X\r\nY", "one\r\nX\r\nYtwo", 9, 0},
        {"one\r\ntwo", 1, 6, "AB", "oABo", 1, 2},
        {"ab\r\ncd\r\nef", 4, 2, "1\r\n2\r\n3", "ab\r\n1\r\n2\r\n3\r\nef", 4, 7},
        {"ab\r\ncd", 0, 0, "x\r\ny", "x\r\nyab\r\ncd", 4, 0},
        {"ab\r\ncd", 2, 2, "Q", "abQcd", 2, 1},
        {"ab\r\ncd", 6, 0, "\r\nend", "ab\r\ncd\r\nend", 11, 0},
    };
    QWidget *w = grid->Widget();
    for (const bool shiftInsert : {false, true})
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << c.cell << " " << c.selStart << "+" << c.selLength << " " << shiftInsert);
            TProInplaceEdit *e = openAt(1, 1, QString::fromUtf8(c.cell));
            ASSERT_TRUE(e->IsMultiLine());
            e->SetSelStart(c.selStart);
            e->SetSelLength(c.selLength);
            ASSERT_EQ(e->SelStart(), c.selStart);
            ASSERT_EQ(e->SelLength(), c.selLength);
            Clipboard()->SetAsText(QString::fromUtf8(c.pasted));
            if (shiftInsert)
                press(Qt::Key_Insert, Qt::ShiftModifier);
            else
                press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
            const QString text = QString::fromUtf8(c.text);
            EXPECT_EQ(e->Text(), text);
            EXPECT_EQ(e->SelStart(), c.newStart);
            EXPECT_EQ(e->SelLength(), c.newLength);
            EXPECT_EQ(e->SelText(), text.mid(c.newStart, c.newLength));
            EXPECT_EQ(grid->Cells(1, 1), text);
            settle();
            EXPECT_EQ(ShownOnScreen(w), WholePaint(w));
            // The paste put a new text in: there is nothing before it to undo.
            press(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
            EXPECT_EQ(e->Text(), text);
            grid->HideInplaceEdit();
        }
}

// Other number characters (a fraction, a superscript, other scripts' digits) are no more a
// paste's number than a key's.
TEST_F(InplaceEditTest, ANumberPastedHoldsOnlyWhatTheKeysWouldTake)
{
    struct Case
    {
        TEditorType type;
        const char *pasted;
        const char *result;
    };
    const Case cases[] = {
        {edNumeric, "1\u00bd", "12"},      {edNumeric, "\u00b2", "12"},      {edPositiveNumeric, "\u0663", "12"},
        {edFloat, "1.\u00bd", "12"},       {edPositiveFloat, "\u2167", "12"}, {edNumeric, "7", "172"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        useType(c.type);
        TProInplaceEdit *e = openAt(1, 1, "12");
        e->SetSelStart(1);
        e->SetSelLength(0);
        Clipboard()->SetAsText(QString::fromUtf8(c.pasted));
        press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        EXPECT_EQ(e->Text(), QString::fromUtf8(c.result));
        grid->HideInplaceEdit();
    }
}

TEST_F(InplaceEditTest, TheClipboardEventsMayRefuseCopyCutAndPaste)
{
    bool allow = false;
    int asked = 0;
    auto ask = [&](TObject *, bool &Allow) {
        ++asked;
        Allow = allow;
    };
    grid->OnClipboardCopy = ask;
    grid->OnClipboardCut = ask;
    grid->OnClipboardPaste = ask;
    TProInplaceEdit *e = openAt(1, 1, "text");
    e->SelectAll();
    Clipboard()->SetAsText("clip");
    e->CopyToClipboard();
    e->CutToClipboard();
    e->PasteFromClipboard();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(e->Text(), "text");
    EXPECT_EQ(Clipboard()->AsText(), "clip");
    allow = true;
    e->CutToClipboard();
    EXPECT_EQ(e->Text(), "");
    EXPECT_EQ(Clipboard()->AsText(), "text");
}

TEST_F(InplaceEditTest, TypingCompletesFromTheFirstMatchingLookupItemAndBackspaceDoesNotCompleteAgain)
{
    grid->SetLookup(true);
    grid->LookupItems()->Add("Carrot");
    grid->LookupItems()->Add("Cabbage");
    grid->LookupItems()->Add("caraway");
    TProInplaceEdit *e = openAt(1, 1);
    type("ca");
    EXPECT_EQ(e->Text(), "carrot");
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 4);
    press(Qt::Key_Backspace);
    EXPECT_EQ(e->Text(), "ca");
    EXPECT_EQ(e->SelLength(), 0);
    type("b");
    EXPECT_EQ(e->Text(), "cabbage");
    grid->HideInplaceEdit();

    // Case-sensitive, the upper-case item no longer matches.
    grid->SetLookupCaseSensitive(true);
    e = openAt(1, 1);
    type("ca");
    EXPECT_EQ(e->Text(), "caraway");
}

TEST_F(InplaceEditTest, LeavingAddsTheTextToTheLookupItemsOnce)
{
    grid->SetLookupHistory(true);
    grid->LookupItems()->Add("Apple");
    openAt(1, 1);
    type("apple");
    press(Qt::Key_Return);
    openAt(1, 2);
    type("pear");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->LookupItems()->Count(), 2);
    EXPECT_EQ(grid->LookupItems()->Get(1), "pear");
}

TEST_F(InplaceEditTest, AFullTextTakesOnlyTheKeysThatEndOrShortenIt)
{
    grid->SetMaxEditLength(3);
    TProInplaceEdit *e = openAt(1, 1, "");
    type("abc");
    EXPECT_EQ(e->Text(), "abc");
    e->SetSelStart(1);
    type("x");
    EXPECT_EQ(e->Text(), "abc");
    Clipboard()->SetAsText("z");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "abc");
    press(Qt::Key_Backspace, Qt::NoModifier, "\b");
    EXPECT_EQ(e->Text(), "bc");
    // A paste that would go beyond the limit is dropped whole, not cut.
    Clipboard()->SetAsText("yz");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "bc");
    Clipboard()->SetAsText("y");
    e->PasteFromClipboard();
    EXPECT_EQ(e->Text(), "ybc");
    EXPECT_EQ(grid->Cells(1, 1), "ybc");
    press(Qt::Key_Return);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(InplaceEditTest, AdvanceAutoMovesOnWhenTheTextFillsTheLimit)
{
    grid->SetMaxEditLength(2);
    grid->Navigation()->SetAdvanceOnEnter(true);
    grid->Navigation()->SetAdvanceAuto(true);
    openAt(1, 1);
    type("ab");
    EXPECT_EQ(grid->Cells(1, 1), "ab");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
}

TEST_F(InplaceEditTest, TabWithATabbingGridValidatesAndMovesOrStaysWhenRefused)
{
    grid->SetOptions(grid->Options() + goTabs);
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) { Valid = Value != "no"; };
    TProInplaceEdit *e = openAt(1, 1, "");
    type("no");
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_TRUE(grid->EditorMode());
    e = grid->NormalEdit();
    e->SelectAll();
    type("yes");
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(1, 1), "yes");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
}

// Without goTabs, Tab ends the edit and goes to the form's next control; on a form where the grid
// is the only control, to the next cell. Either way the keys typed next arrive.
TEST_F(InplaceEditTest, TabWithoutTabbingCommitsAndMovesTheFocusOn)
{
    openAt(1, 1, "");
    type("ab");
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(1, 1), "ab");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_TRUE(grid->Widget()->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == grid->Widget());
    type("c");
    press(Qt::Key_Return);
    EXPECT_EQ(grid->Cells(2, 1), "c");

    TEdit next(&form);
    next.SetParent(&form);
    next.SetBounds(0, 0, 40, 20);
    settle();
    openAt(3, 1, "");
    type("d");
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->Cells(3, 1), "d");
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(QApplication::focusWidget(), next.Widget());
    type("e");
    EXPECT_EQ(next.Text(), "e");
    EXPECT_EQ(grid->Cells(3, 1), "d");
}

TEST_F(InplaceEditTest, TheCursorWalkLeavesTheCellAtEitherEndOfTheText)
{
    grid->Navigation()->SetCursorWalkEditor(true);
    TProInplaceEdit *e = openAt(2, 1, "ab");
    e->SetSelStart(2);
    press(Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);
    // CursorWalkAlwaysEdit opens the editor at the new cell.
    EXPECT_TRUE(grid->EditorMode());
    e = grid->NormalEdit();
    e->SetSelStart(0);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    // A caret inside the text just moves.
    e = grid->NormalEdit();
    e->SetSelStart(1);
    e->SetSelLength(0);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(e->SelStart(), 0);

    grid->Navigation()->SetCursorWalkAlwaysEdit(false);
    press(Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_FALSE(grid->EditorMode());
}

TEST_F(InplaceEditTest, ThePasswordTypeHidesOneLineWithTheGridsCharacter)
{
    useType(edPassword);
    grid->SetPasswordChar(QChar('#'));
    TProInplaceEdit *e = openAt(1, 1, "abc");
    EXPECT_TRUE(e->PasswordMode());
    EXPECT_FALSE(e->IsMultiLine());
    auto *line = qobject_cast<QLineEdit *>(keys());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->displayText(), "###");
    EXPECT_EQ(e->Text(), "abc");
    grid->HideInplaceEdit();
    useType(edNormal);
    e = openAt(1, 1);
    EXPECT_FALSE(e->PasswordMode());
    EXPECT_TRUE(e->IsMultiLine());
}

TEST_F(InplaceEditTest, TheEditorLiesOnePixelInsideItsCellWithItsTextInset)
{
    grid->SetCells(3, 2, "12");
    TProInplaceEdit *e = openAt(3, 2, "12");
    const TRect cell = grid->CellRect(3, 2);
    EXPECT_EQ(e->Left(), cell.Left);
    EXPECT_EQ(e->Top(), cell.Top);
    EXPECT_EQ(e->Width(), cell.Width() - 1);
    EXPECT_EQ(e->Height(), cell.Height() - 1);
    EXPECT_EQ(e->FormatRect(), Rect(3, 3, e->Width() - 2, e->Height()));
    EXPECT_EQ(e->EditCol(), 3);
    EXPECT_EQ(e->EditRow(), 2);
}

// A new text in the open editor (a paste, as the user presses Ctrl+V) keeps the text inset the
// editor was placed with, for an editor opened with F2 and one opened by typing.
TEST_F(InplaceEditTest, TheTextKeepsItsInsetWhenAPasteReplacesItInTheOpenEditor)
{
    auto inset = [&] {
        auto *memo = qobject_cast<QPlainTextEdit *>(keys());
        EXPECT_NE(memo, nullptr);
        if (!memo)
            return QMarginsF();
        const QTextFrameFormat f = memo->document()->rootFrame()->frameFormat();
        return QMarginsF(f.leftMargin(), f.topMargin(), f.rightMargin(), f.bottomMargin());
    };
    // A blinking caret would make two pictures of the same text differ.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    for (const bool byTyping : {false, true}) {
        SCOPED_TRACE(byTyping ? "opened by typing" : "opened with F2");
        TProInplaceEdit *e = nullptr;
        if (byTyping) {
            grid->SetCells(2, 3, QString());
            grid->FocusCell(2, 3);
            type(QStringLiteral("q"));
            e = grid->NormalEdit();
            ASSERT_TRUE(grid->EditorMode());
        } else {
            e = openAt(2, 3, QStringLiteral("ab"));
        }
        ASSERT_TRUE(e->IsMultiLine());
        settle();
        const auto before = inset();
        EXPECT_EQ(before.left(), 3);
        EXPECT_EQ(before.top(), 3);
        // The same text pasted over itself shows the same pixels.
        e->SelectAll();
        settle();
        const QImage shown = keys()->grab().toImage();
        Clipboard()->SetAsText(e->Text());
        e->SelectAll();
        press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        settle();
        e->SelectAll();
        settle();
        EXPECT_EQ(keys()->grab().toImage(), shown);
        EXPECT_EQ(inset(), before);
        Clipboard()->SetAsText(QStringLiteral("xy\r\nzw"));
        press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        settle();
        EXPECT_EQ(e->Text(), QStringLiteral("xy\r\nzw"));
        EXPECT_EQ(inset(), before);
        press(Qt::Key_Escape);
        settle();
    }
    QApplication::setCursorFlashTime(flash);
}

// Ctrl+Z takes back typing and nothing else: with nothing left to take back (a fresh editor, the
// typing undone, a paste) the editor shows its text as before, the text inset kept.
TEST_F(InplaceEditTest, UndoTakesBackTypingOnlyAndLeavesTheTextInset)
{
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    // The pixels with the whole text selected (an undo with nothing to take back may move the caret).
    auto shown = [&](TProInplaceEdit *e) {
        e->SelectAll();
        settle();
        return keys()->grab().toImage();
    };
    auto undo = [&] {
        press(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
        settle();
    };
    for (const char *cell : {"12", "a b"}) {
        SCOPED_TRACE(cell);
        const QString text = QString::fromUtf8(cell);
        TProInplaceEdit *e = openAt(2, 2, text);
        settle();
        const QImage fresh = shown(e);
        undo();
        EXPECT_EQ(e->Text(), text);
        EXPECT_EQ(shown(e), fresh);
        type(QStringLiteral("x"));
        EXPECT_EQ(e->Text(), QStringLiteral("x"));
        undo();
        EXPECT_EQ(e->Text(), text);
        EXPECT_EQ(shown(e), fresh);
        undo();
        EXPECT_EQ(e->Text(), text);
        EXPECT_EQ(shown(e), fresh);
        Clipboard()->SetAsText(QStringLiteral("pasted"));
        press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        const QImage pasted = shown(e);
        undo();
        EXPECT_EQ(e->Text(), QStringLiteral("pasted"));
        EXPECT_EQ(shown(e), pasted);
        press(Qt::Key_Escape);
        settle();
        EXPECT_EQ(grid->Cells(2, 2), text);
    }
    QApplication::setCursorFlashTime(flash);
}

// Every key that changes the text reports it and reaches the cell, whatever the edit before left:
// typing into an empty cell the text the last edit ended with is a change like any other.
TEST_F(InplaceEditTest, TypingTheLastEditsTextIntoAnEmptyCellIsReportedAndReachesTheCell)
{
    std::vector<std::string> changes;
    grid->OnEditChange = [&](TObject *, int, int, const QString &v) { changes.push_back(v.toStdString()); };
    openAt(1, 1, QStringLiteral("a"));
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    settle();
    ASSERT_FALSE(grid->EditorMode());
    openAt(2, 1, QString());
    changes.clear();
    type(QStringLiteral("a"));
    EXPECT_EQ(changes, std::vector<std::string>{"a"});
    EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("a"));
}

// The grid repaints only what changed: after an edit and the focus leaving and coming back, the
// screen shows what a paint of the whole grid draws, for a selection whose look follows the focus.
TEST_F(InplaceEditTest, AfterAnEditAndFocusChangesTheScreenShowsWhatAWholePaintDraws)
{
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(0, 302, 80, 16);
    grid->SetOptions(grid->Options() + goRangeSelect);
    for (int c = 1; c < 5; ++c)
        for (int r = 1; r < 6; ++r)
            grid->SetCells(c, r, QStringLiteral("c%1 r%2").arg(c).arg(r));
    QWidget *w = grid->Widget();
    auto shown = [w] { return ShownOnScreen(w); };
    auto whole = [w] { return WholePaint(w); };
    for (const TGridSelectionStyle style : {ssDefault, ssWin7}) {
        SCOPED_TRACE(int(style));
        grid->SetSelectionStyle(style);
        openAt(2, 2, QStringLiteral("12"));
        type(QStringLiteral("34"));
        press(Qt::Key_Escape);
        grid->SetSelection(GridRect(1, 2, 3, 3));
        settle();
        ASSERT_FALSE(shown().isNull());
        EXPECT_EQ(shown(), whole());
        other->SetFocus();
        settle();
        ASSERT_FALSE(grid->Focused());
        EXPECT_EQ(shown(), whole());
        grid->SetFocus();
        settle();
        ASSERT_TRUE(grid->Focused());
        EXPECT_EQ(shown(), whole());
    }
}

// Plain, multi-line, HTML and empty cells, and texts of each kind pasted into the open editor
// and taken into the cell: the screen shows what a paint of the whole grid draws.
TEST_F(InplaceEditTest, AfterPastesOfEachKindOfTextTheScreenShowsWhatAWholePaintDraws)
{
    grid->SetColWidths(3, 120);
    grid->SetRowHeights(2, 40);
    grid->SetCells(1, 1, QStringLiteral("plain text"));
    grid->SetCells(2, 1, QStringLiteral("two\r\nlines"));
    grid->SetCells(3, 1, QStringLiteral("<b>bold</b> <u>under</u> <a href=\"x\">link</a> and more words"));
    grid->SetCells(1, 2, QStringLiteral("averyveryverylongwordthatbreaks"));
    grid->SetCells(2, 2, QStringLiteral("tab\ttext"));
    QWidget *w = grid->Widget();
    auto shown = [w] { return ShownOnScreen(w); };
    auto whole = [w] { return WholePaint(w); };
    for (const char *pasted : {"pasted plain", "pasted\r\nthree\r\nlines", "<i>pasted</i> <b>html</b> text", ""}) {
        SCOPED_TRACE(pasted);
        openAt(3, 2, QStringLiteral("12"));
        Clipboard()->SetAsText(QString::fromUtf8(pasted));
        press(Qt::Key_V, Qt::ControlModifier, QString(QChar(22)));
        settle();
        ASSERT_FALSE(shown().isNull());
        EXPECT_EQ(shown(), whole());
        press(Qt::Key_Return, Qt::NoModifier, "\r");
        settle();
        EXPECT_EQ(grid->Cells(3, 2), QString::fromUtf8(pasted));
        EXPECT_EQ(shown(), whole());
    }
}

TEST_F(InplaceEditTest, AClickThatOpenedTheEditorPutsTheCaretUnderThePointer)
{
    TProInplaceEdit *e = openAt(1, 1, "abcdefgh");
    grid->HideInplaceEdit();
    grid->SetFocus();
    settle();
    // Where the pointer rests over the editor's text.
    const TRect cell = grid->CellRect(1, 1);
    const TPoint at = e->PosFromChar(0);
    QCursor::setPos(grid->ClientWidget()->mapToGlobal(QPoint(cell.Left + at.X + 1, cell.Top + cell.Height() / 2)));
    grid->SetLButFlg(true);
    press(Qt::Key_F2);
    ASSERT_TRUE(grid->EditorMode());
    EXPECT_FALSE(grid->LButFlgSet());
    EXPECT_EQ(e->SelLength(), 0);
    EXPECT_LT(e->SelStart(), 8);
}

TEST_F(InplaceEditTest, ADoubleClickInTheEditorReportsTheCell)
{
    std::vector<std::pair<int, int>> clicks;
    grid->OnDblClickCell = [&](TObject *Sender, int ARow, int ACol) {
        EXPECT_EQ(Sender, grid);
        clicks.push_back({ARow, ACol});
    };
    openAt(3, 4, "x");
    // The editor's text area takes the mouse.
    QWidget *w = keys();
    QWidget *area = w->childAt(QPoint(4, 4));
    mouseEvent(area ? area : w, QEvent::MouseButtonDblClick, QPoint(4, 4));
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{4, 3}}));
}

TEST(InplaceEditLifetime, AnEditorTheGridNeverTookIsFreedSafelyWhicheverGoesFirst)
{
    // The grid first: the editor it made is freed with it, and one owned elsewhere forgets it.
    {
        auto *grid = new TInplaceGrid(nullptr);
        TInplaceEdit *made = grid->CreateEditor();
        ASSERT_EQ(made->Grid(), grid);
        TComponent keeper(nullptr);
        auto *kept = new TProInplaceEdit(grid);
        grid->RemoveComponent(kept);
        keeper.InsertComponent(kept);
        delete grid;
        EXPECT_EQ(kept->Grid(), nullptr);
    }
    // The editor first: the grid still makes and frees its own afterwards.
    {
        TInplaceGrid grid(nullptr);
        const int owned = grid.ComponentCount();
        delete grid.CreateEditor();
        EXPECT_EQ(grid.ComponentCount(), owned);
        EXPECT_EQ(grid.InplaceEditor(), nullptr);
    }
}

TEST_F(InplaceEditTest, EscapeClosesTheEditorAndTheCellKeepsItsOldText)
{
    openAt(2, 2, "old");
    type("new");
    ASSERT_EQ(grid->Cells(2, 2), "new");
    press(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_EQ(grid->Cells(2, 2), "old");
}

TEST_F(InplaceEditTest, UpAndDownLeaveOnlyFromTheFirstOrLastLineAndOnlyWithAValidValue)
{
    grid->SetMultilinecells(true);
    grid->OnCellValidate = [](TObject *, int, int, QString &Value, bool &Valid) { Valid = Value != "no"; };
    TProInplaceEdit *e = openAt(2, 2, "");
    type("no");
    press(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    ASSERT_TRUE(grid->EditorMode());
    e = grid->NormalEdit();
    e->SetText("one\r\ntwo");
    e->SetSelStart(0);
    // From the first of two lines Down moves the caret, not the cell.
    press(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(e->LineFromChar(e->SelStart()), 1);
    press(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->Cells(2, 2), "one\r\ntwo");
}

TEST_F(InplaceEditTest, SizingWhileTypingGrowsTheRowForANewLineAndFitsTheColumn)
{
    grid->SetMultilinecells(true);
    grid->SizeWhileTyping()->SetHeight(true);
    int ended = -1;
    grid->OnEndRowSize = [&](TObject *, int ARow) { ended = ARow; };
    TProInplaceEdit *e = openAt(1, 2, "");
    type("a");
    const int before = grid->RowHeights(2);
    // Ctrl+Enter breaks the line in a multi-line cell, and the row takes the new line at once.
    press(Qt::Key_Return, Qt::ControlModifier, "\r");
    EXPECT_EQ(e->Text(), "a\r\n");
    EXPECT_EQ(ended, 2);
    EXPECT_GT(grid->RowHeights(2), before);
    grid->HideInplaceEdit();

    grid->SizeWhileTyping()->SetHeight(false);
    grid->SizeWhileTyping()->SetWidth(true);
    const int width = grid->ColWidths(3);
    e = openAt(3, 1, "");
    type("a rather long text for a narrow column");
    EXPECT_GT(grid->ColWidths(3), width);
    (void)e;
}

// Every key that ends an edit keeps what was typed, also where it has no cell to move to: there
// the cursor stays and the next text typed is a new edit of the cell. Cells clicked at their
// point through the window, keys to the focused widget; each cell holds the last text typed into
// it.
TEST_F(InplaceEditTest, EveryKeyThatEndsAnEditKeepsTheLastTextTypedAlsoAtTheEdges)
{
    // Each key to the widget that has the focus as it is pressed: the first opens the editor.
    auto typeKeys = [this](const QString &s) {
        for (const QChar ch : s)
            type(QString(ch));
    };
    grid->SetOptions(grid->Options() + goTabs);
    grid->Navigation()->SetCursorWalkEditor(true);
    grid->Navigation()->SetCursorWalkAlwaysEdit(false);
    const struct
    {
        const char *Name;
        std::vector<int> Keys;  // the last one ends the edit
    } ends[] = {
        {"Up", {Qt::Key_Up}},          {"Down", {Qt::Key_Down}},
        {"Page Up", {Qt::Key_PageUp}}, {"Page Down", {Qt::Key_PageDown}},
        {"Tab", {Qt::Key_Tab}},        {"Return", {Qt::Key_Return}},
        {"Right", {Qt::Key_Right}},    {"Home, Left", {Qt::Key_Home, Qt::Key_Left}},
    };
    const TGridCoord starts[] = {{2, 5}, {2, 1}, {4, 3}, {4, 5}, {1, 1}};
    for (const TGridCoord start : starts) {
        for (const auto &e : ends) {
            SCOPED_TRACE(testing::Message() << e.Name << " from " << start.X << ", " << start.Y);
            for (int c = 1; c < 5; ++c)
                for (int r = 1; r < 6; ++r)
                    grid->SetCells(c, r, "0");
            QString expected[5][6];
            for (int c = 1; c < 5; ++c)
                for (int r = 1; r < 6; ++r)
                    expected[c][r] = "0";
            windowClick(grid->ClientWidget(), centreOf(start.X, start.Y));
            ASSERT_EQ(grid->Col(), start.X);
            ASSERT_EQ(grid->Row(), start.Y);
            for (const QString v : {"71", "82", "93"}) {
                expected[grid->Col()][grid->Row()] = v;
                typeKeys(v);
                for (const int k : e.Keys)
                    press(k);
                settle();
                // Tab opens the cell it moves to; nothing else leaves an editor open.
                if (e.Keys.back() != Qt::Key_Tab)
                    EXPECT_FALSE(grid->EditorMode()) << "after " << v.toStdString();
            }
            press(Qt::Key_Escape);
            for (int c = 1; c < 5; ++c)
                for (int r = 1; r < 6; ++r)
                    EXPECT_EQ(grid->Cells(c, r), expected[c][r]) << "cell " << c << ", " << r;
        }
    }
}

// At the edge, Up, Down and the paging keys validate what was typed before the edit ends, as a
// move would: a refused value keeps the edit open on the cell; an accepted one (or the handler's
// correction of it) is stored once and the cursor stays.
TEST_F(InplaceEditTest, AtTheEdgeUpDownAndThePagingKeysValidateBeforeTheEditEnds)
{
    auto typeKeys = [this](const QString &s) {
        for (const QChar ch : s)
            type(QString(ch));
    };
    int calls = 0;
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
        ++calls;
        Valid = Value != "no";
        if (Value == "low")
            Value = "LOW";
    };
    const struct
    {
        int Key;
        int Row;
    } edges[] = {{Qt::Key_Down, 5}, {Qt::Key_PageDown, 5}, {Qt::Key_Up, 1}, {Qt::Key_PageUp, 1}};
    for (const auto &edge : edges) {
        SCOPED_TRACE(edge.Key);
        grid->SetCells(2, edge.Row, "old");
        windowClick(grid->ClientWidget(), centreOf(2, edge.Row));
        calls = 0;
        typeKeys("no");
        press(edge.Key);
        settle();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(grid->EditorMode());
        EXPECT_EQ(grid->Row(), edge.Row);
        EXPECT_EQ(grid->NormalEdit()->Text(), "no");
        grid->NormalEdit()->SelectAll();
        typeKeys("low");
        press(edge.Key);
        settle();
        EXPECT_EQ(calls, 2);
        EXPECT_FALSE(grid->EditorMode());
        EXPECT_EQ(QApplication::focusWidget(), grid->Widget());
        EXPECT_EQ(grid->Row(), edge.Row);
        EXPECT_EQ(grid->Cells(2, edge.Row), "LOW");
        // The next key starts a new edit of the cell.
        type("5");
        press(edge.Key);
        settle();
        EXPECT_EQ(calls, 3);
        EXPECT_EQ(grid->Cells(2, edge.Row), "5");
    }
}
