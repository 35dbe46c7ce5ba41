// The grid's rich edits: rich-text cells converted through the hidden RichEdit, and the in-place
// rich editor of edRichEdit cells driven with real keys.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "framework/graphics/RichText.h"
#include "grid/core/paint/ProRichEdit.h"

namespace {

// The bold group closes before \par, so only the two letters carry the style and the readable text
// is "Hi".
const QString kBoldHi = QStringLiteral("{\\rtf1\\ansi {\\b Hi}\\par}");

// Returns the first run whose trimmed text equals Text, so a run "bold " or one ending in a
// paragraph break still matches. With no match it records a non-fatal failure and returns a
// default run, and the caller's own expectation still runs on that.
TRichRun runOf(const QString &Rtf, const QString &Text)
{
    for (const TRichRun &r : RTFToRichText(Rtf.toLatin1()))
        if (r.Text.trimmed() == Text)
            return r;
    ADD_FAILURE() << "no run " << Text.toStdString() << " in " << Rtf.toStdString();
    return TRichRun();
}

class RichEditTest : public EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // The handler ignores the column and row, so every cell in these tests opens the rich
        // editor.
        grid->OnGetEditorType = [](TObject *, int, int, TEditorType &e) { e = edRichEdit; };
    }
    // F2 on the cell opens its rich editor, focused.
    TProRichEdit *edit(int ACol, int ARow)
    {
        openAt(ACol, ARow);
        settle();
        TProRichEdit *re = grid->InplaceRichEdit();
        EXPECT_TRUE(grid->EditMode());
        EXPECT_TRUE(re->Visible());
        EXPECT_TRUE(re->Focused());
        return re;
    }
};

} // namespace

TEST_F(RichEditTest, CellsConvertToAndFromTheHiddenRichEdit)
{
    // The empty entry before the first ";" is colour 0, so \cf1 picks the red entry.
    grid->SetCells(1, 1, QStringLiteral("{\\rtf1\\ansi{\\colortbl ;\\red255\\green0\\blue0;}a {\\b bold} and {\\cf1 red}}"));
    TProRichEdit *re = grid->RichEdit();
    EXPECT_EQ(grid->RichEdit(), re);
    EXPECT_FALSE(re->Visible());
    EXPECT_EQ(re->Width(), 0);
    EXPECT_EQ(re->Height(), 0);
    EXPECT_EQ(re->BorderStyle(), bsNone);

    grid->CellToRich(1, 1, re);
    EXPECT_EQ(re->Text(), "a bold and red");
    grid->RichToCell(2, 1, re);
    const QString out = grid->Cells(2, 1);
    EXPECT_TRUE(out.startsWith(QStringLiteral("{\\"))) << out.toStdString();
    EXPECT_EQ(RichTextPlain(RTFToRichText(out.toLatin1())), "a bold and red");
    EXPECT_EQ(runOf(out, "bold").Style, TFontStyles{fsBold});
    // TColor keeps red in the low byte: \red255\green0\blue0 becomes 0x0000FF.
    EXPECT_EQ(runOf(out, "red").Color, TColor(0x0000FF));

    // Cell (3,1) was never written. Loading it must clear the text left from the cell before, down
    // to no lines at all.
    grid->CellToRich(3, 1, re);
    EXPECT_EQ(re->Text(), "");
    EXPECT_EQ(re->Lines()->Count(), 0);
}

// Characters beyond ASCII: plain text goes in whole; in RTF a raw byte is a code-page character,
// so "€" (0x80 in the code page) must not arrive as the byte of its low eight bits ("¬").
TEST_F(RichEditTest, CellsKeepTheirCharacters)
{
    TProRichEdit *re = grid->RichEdit();
    const struct
    {
        QString cell, text;
    } cases[] = {
        {QStringLiteral("\u03A9mega \u20AC 5"), QStringLiteral("\u03A9mega \u20AC 5")},
        {QStringLiteral("{\\rtf1\\ansi 5 \u20AC \u201Cq\u201D}"), QStringLiteral("5 \u20AC \u201Cq\u201D")},
    };
    for (const auto &c : cases) {
        grid->SetCells(1, 1, c.cell);
        grid->CellToRich(1, 1, re);
        EXPECT_EQ(re->Text(), c.text) << c.cell.toStdString();
        // Loading a cell must not count as an edit, although it replaces the whole text.
        EXPECT_FALSE(re->Modified()) << c.cell.toStdString();
    }
}

TEST_F(RichEditTest, SelectionScriptsAreReadBack)
{
    TProRichEdit *re = grid->InplaceRichEdit();
    EXPECT_FALSE(re->Visible());
    re->Lines()->SetText("x2");
    // Start 1 and length 1 select just the "2" of "x2".
    re->SetSelStart(1);
    re->SetSelLength(1);
    EXPECT_TRUE(re->IsSelNormal());
    struct Step
    {
        void (TProRichEdit::*set)();
        bool normal, sub, super;
    };
    // The order matters: subscript is set on text that is already superscript, so it has to
    // replace it, and normal comes last to show that it clears what is there.
    for (const Step s : {Step{&TProRichEdit::SelSuperscript, false, false, true},
                         Step{&TProRichEdit::SelSubscript, false, true, false},
                         Step{&TProRichEdit::SelNormal, true, false, false}}) {
        (re->*s.set)();
        EXPECT_EQ(re->IsSelNormal(), s.normal);
        EXPECT_EQ(re->IsSelSubscript(), s.sub);
        EXPECT_EQ(re->IsSelSuperscript(), s.super);
    }
    // The loop ended on normal, so the superscript is set again before the cell is written.
    re->SelSuperscript();
    grid->RichToCell(1, 1, re);
    EXPECT_EQ(runOf(grid->Cells(1, 1), "2").Vertical, rvSuperscript);
}

TEST_F(RichEditTest, TypedLinesGrowTheRowOnceEachAndDeletingThemDoesNotShrinkIt)
{
    grid->SizeWhileTyping()->SetHeight(true);
    std::vector<int> ends;
    grid->OnEndRowSize = [&](TObject *, int ARow) { ends.push_back(ARow); };
    TProRichEdit *re = edit(1, 2);
    const int start = grid->RowHeights(2);

    type("a");
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(grid->RowHeights(2), start);
    press(Qt::Key_Return);
    EXPECT_EQ(ends, std::vector<int>{2});
    const int two = grid->RowHeights(2);
    EXPECT_GT(two, start);
    // The editor grows along with the row and stays one pixel shorter than it.
    EXPECT_EQ(re->Height(), two - 1);
    type("b");
    // The new line already has its room, so a letter typed in it reports no further sizing.
    EXPECT_EQ(ends.size(), 1u);
    press(Qt::Key_Return);
    EXPECT_EQ(ends, (std::vector<int>{2, 2}));
    const int three = grid->RowHeights(2);
    EXPECT_GT(three, two);

    // The three keys remove the second line break, the "b" and the first line break, leaving "a".
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_EQ(re->Text(), "a");
    EXPECT_EQ(grid->RowHeights(2), three);
    EXPECT_EQ(ends.size(), 2u);

    // Without SizeWhileTyping the row keeps its height.
    grid->SizeWhileTyping()->SetHeight(false);
    // From "a" three Returns make four lines, one more than the row has grown to, so an unchanged
    // height shows that the sizing is off.
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(grid->RowHeights(2), three);
}

TEST_F(RichEditTest, UpAndDownLeaveTheEditorOnlyForSingleLineCells)
{
    grid->SetWordWrap(false);
    edit(1, 2);
    type("x");
    press(Qt::Key_Down);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(grid->InplaceRichEdit()->Visible());
    EXPECT_TRUE(grid->Focused());
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(RichTextPlain(RTFToRichText(grid->Cells(1, 2).toLatin1())), "x");
    edit(1, 3);
    press(Qt::Key_Up);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->Row(), 2);

    // Word-wrapped or multi-line cells keep the keys in the editor.
    for (bool wrap : {true, false}) {
        grid->SetWordWrap(wrap);
        // Each round turns on just one of the two settings, so each of them is shown to keep the
        // keys by itself.
        grid->SetMultilinecells(!wrap);
        edit(1, 2);
        press(Qt::Key_Down);
        EXPECT_TRUE(grid->EditMode()) << wrap;
        EXPECT_EQ(grid->Row(), 2);
        // Moving the focus to the grid ends the edit, so the next round opens the editor afresh.
        grid->SetFocus();
    }
}

TEST_F(RichEditTest, ACommittedEditKeepsTheFormatAndTheFocusOnTheGridEndsIt)
{
    int selectionChanges = 0, done = 0;
    grid->OnRichEditSelectionChange = [&](TObject *Sender) {
        EXPECT_EQ(Sender, grid);
        ++selectionChanges;
    };
    grid->OnEditingDone = [&](TObject *) { ++done; };
    grid->SetCells(1, 2, kBoldHi);
    TProRichEdit *re = edit(1, 2);
    EXPECT_EQ(re->Text(), "Hi");
    EXPECT_EQ(re->SelLength(), 2); // EditSelectAll
    // Opening the editor may already have reported selection changes. The count restarts here so
    // that the check below sees only those of the End key.
    selectionChanges = 0;
    // End drops the selection of the whole text; otherwise the "!" would replace "Hi" instead of
    // following it.
    press(Qt::Key_End);
    EXPECT_EQ(re->SelLength(), 0) << re->SelStart();
    EXPECT_GT(selectionChanges, 0);
    type("!");

    grid->SetFocus();
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(re->Visible());
    EXPECT_EQ(done, 1);
    const QString cell = grid->Cells(1, 2);
    EXPECT_TRUE(cell.startsWith(QStringLiteral("{\\rtf")));
    // Finding "Hi!" as one run shows that the typed character took on the bold format of the text
    // before it.
    const TRichRun r = runOf(cell, "Hi!");
    EXPECT_EQ(r.Style, TFontStyles{fsBold});
}

TEST_F(RichEditTest, AFocusChangeOfAPopupLeavesTheEditOpen)
{
    edit(1, 2);
    // With this flag set, the grid taking the focus does not end the edit as it does in the test
    // above.
    grid->SetInvokedFocusChange(true);
    grid->SetFocus();
    settle();
    EXPECT_TRUE(grid->EditMode());
    EXPECT_TRUE(grid->InplaceRichEdit()->Visible());
}

TEST_F(RichEditTest, AnUneditedCellKeepsItsTextAndBadRtfLoadsAsPlainText)
{
    // The first text lacks its closing brace, the second has one too many, and the third is valid
    // and so shows "Hi" instead of its source.
    for (const QString &text : {QStringLiteral("{\\rtf1 not closed"), QStringLiteral("{\\rtf1 {\\b a} }}"), kBoldHi}) {
        grid->SetCells(1, 2, text);
        TProRichEdit *re = edit(1, 2);
        if (text != kBoldHi) {
            EXPECT_EQ(re->Text(), text);
        }
        grid->SetFocus();
        settle();
        EXPECT_FALSE(grid->EditMode());
        // Closing an editor in which nothing was typed must leave the cell's source as it was,
        // character for character, not a rewritten form of it.
        EXPECT_EQ(grid->Cells(1, 2), text);
    }
    // Edited, bad RTF becomes rich text holding what was typed.
    grid->SetCells(1, 2, QStringLiteral("{\\rtf1 not closed"));
    edit(1, 2);
    press(Qt::Key_End);
    type("!");
    grid->SetFocus();
    EXPECT_EQ(RichTextPlain(RTFToRichText(grid->Cells(1, 2).toLatin1())), "{\\rtf1 not closed!");
    // Painting and measuring it show the plain text.
    grid->SetCells(2, 2, QStringLiteral("{\\rtf1 not closed"));
    grid->Repaint();
    EXPECT_GT(grid->GetCellTextSize(2, 2, false, false).cx, 0);
}

TEST_F(RichEditTest, ABoldCellMeasuresAndCopiesThroughTheRichEdit)
{
    grid->SetCells(1, 1, kBoldHi);
    grid->SetCells(2, 1, QStringLiteral("{\\rtf1\\ansi Hi\\par}"));
    const TSize plain = grid->GetCellTextSize(2, 1, false, false);
    const TSize bold = grid->GetCellTextSize(1, 1, false, false);
    // ReqWidth and ReqHeight hold the result of the last measurement, so the bold cell has to be
    // measured after the plain one.
    EXPECT_EQ(bold, (TSize{grid->RichEdit()->ReqWidth(), grid->RichEdit()->ReqHeight()}));
    EXPECT_GT(bold.cy, 0);
    EXPECT_EQ(bold.cy, plain.cy);
    EXPECT_GE(bold.cx, plain.cx);
    EXPECT_GT(plain.cx, 0);

    grid->SelectCells(1, 1, 2, 1);
    // The copy holds plain text with a tab between the columns, and the closing \par adds no line
    // break.
    EXPECT_EQ(grid->SelectedText(), "Hi\tHi");
}
