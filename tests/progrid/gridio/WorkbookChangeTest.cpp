// A sheet left unchanged since the grid showed it keeps its saved grid as it was; every change of
// the grid in between must still reach the sheet. Each case leaves a sheet that was just loaded,
// changes it, and leaves it again: coming back must bring the changed grid.
#include "framework/controls/Forms.h"
#include "framework/controls/Tabs.h"
#include "framework/rtl/Streams.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "grid/core/base/ProGridUndo.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "tests/common/InputEvents.h"

#include <QStringList>
#include <QApplication>
#include <QTabBar>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace workbook_change {

// Everything the binary stream keeps of the grid, as bytes.
QByteArray Image(TProStringGrid *g)
{
    const bool fixed = g->SaveFixedCells();
    g->SetSaveFixedCells(true);
    TMemoryStream ms;
    g->SaveToBinStream(&ms);
    g->SetSaveFixedCells(fixed);
    return ms.Bytes();
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class WorkbookChange : public ::testing::Test
{
protected:
    WorkbookChange()
    {
        form.SetBounds(40, 40, 640, 480);
        wb = new TProGridWorkbook(&form);
        wb->SetBounds(0, 0, 600, 420);
        wb->SetParent(&form);
        g = wb->Grid();
    }

    // Sheet 0 with texts (column 3 falling, so that a sort moves rows), a coloured cell and a
    // check box when asked; sheet 1 with a text of its own. Sheet 0 shows afterwards, loaded from
    // its saved grid and unchanged since.
    void Fill(bool CheckBox = false)
    {
        wb->SetActiveSheet(0);
        g->SetColCount(6);
        g->SetRowCount(8);
        for (int r = 0; r < g->RowCount(); ++r)
            for (int c = 0; c < g->ColCount(); ++c)
                g->SetCells(c, r, c == 3 ? QStringLiteral("v%1").arg(9 - r) : QStringLiteral("r%1c%2").arg(r).arg(c));
        g->GetCellProperties(2, 2)->SetBrushColor(clBlue);
        if (CheckBox)
            g->AddCheckBox(4, 5, false, false);
        wb->SetActiveSheet(1);
        g->SetCells(1, 1, QStringLiteral("other"));
        wb->SetActiveSheet(0);
    }

    void ClickTab(int Index)
    {
        QTabBar *bar = wb->TabSet()->Bar();
        mouseClick(bar, bar->tabRect(Index).center());
        settle();
    }
    QPoint CentreOf(int ACol, int ARow) const
    {
        const TRect r = g->TCustomGrid::CellRect(ACol, ARow);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    // Keys go where a user's keys would: to the focused widget, the editor once the first opened it.
    QWidget *Keys() const
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f : g->ClientWidget();
    }
    void Type(const QString &Text)
    {
        for (QChar ch : Text) {
            typeText(Keys(), QString(ch));
            settle();
        }
    }

    TForm form{nullptr};
    TProGridWorkbook *wb = nullptr;
    TProStringGrid *g = nullptr;
};

struct TEditCase
{
    const char *Name;
    std::function<void(TProStringGrid *)> Edit;
    bool CheckBox = false;
};

TEST_F(WorkbookChange, EveryChangeSinceTheSheetWasLoadedReachesItsSavedGrid)
{
    const std::vector<TEditCase> cases = {
        {"cell text", [](TProStringGrid *g) { g->SetCells(2, 3, QStringLiteral("typed")); }},
        {"fixed cell text", [](TProStringGrid *g) { g->SetCells(0, 2, QStringLiteral("head")); }},
        {"cell cleared", [](TProStringGrid *g) { g->SetCells(4, 4, QString()); }},
        {"cells cleared", [](TProStringGrid *g) { g->ClearRect(1, 1, 3, 3); }},
        {"colour of a cell with properties", [](TProStringGrid *g) { g->GetCellProperties(2, 2)->SetBrushColor(clRed); }},
        {"font of a cell with properties",
         [](TProStringGrid *g) { g->GetCellProperties(2, 2)->SetFontStyle(TFontStyles{fsItalic}); }},
        {"alignment of a cell with properties",
         [](TProStringGrid *g) { g->GetCellProperties(2, 2)->SetAlignment(taCenter); }},
        {"font colour of a plain cell", [](TProStringGrid *g) { g->GetCellProperties(4, 4)->SetFontColor(clGreen); }},
        {"column width", [](TProStringGrid *g) { g->SetColWidths(3, 97); }},
        {"row height", [](TProStringGrid *g) { g->SetRowHeights(4, 37); }},
        {"default column width", [](TProStringGrid *g) { g->SetDefaultColWidth(50); }},
        {"default row height", [](TProStringGrid *g) { g->SetDefaultRowHeight(31); }},
        {"more rows", [](TProStringGrid *g) { g->SetRowCount(11); }},
        {"fewer columns", [](TProStringGrid *g) { g->SetColCount(4); }},
        {"merged cells", [](TProStringGrid *g) { g->MergeCells(1, 1, 2, 2); }},
        {"sorted", [](TProStringGrid *g) { g->SortByColumn(3); }},
        {"row inserted", [](TProStringGrid *g) { g->InsertRows(2, 1, true); }},
        {"row removed", [](TProStringGrid *g) { g->RemoveRows(2, 1); }},
        {"column inserted", [](TProStringGrid *g) { g->InsertCols(2, 1); }},
        {"column removed", [](TProStringGrid *g) { g->RemoveCols(2, 1); }},
        {"row moved", [](TProStringGrid *g) { g->MoveRow(2, 5); }},
        {"column moved", [](TProStringGrid *g) { g->MoveColumn(1, 4); }},
        {"rows swapped", [](TProStringGrid *g) { g->SwapRows(2, 3); }},
        {"check box ticked", [](TProStringGrid *g) { g->SetCheckBoxState(4, 5, true); }, true},
    };
    for (const TEditCase &k : cases) {
        SCOPED_TRACE(k.Name);
        Fill(k.CheckBox);
        const QByteArray before = Image(g);
        k.Edit(g);
        const QByteArray want = Image(g);
        ASSERT_NE(want, before);
        wb->SetActiveSheet(1);
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("other"));
        wb->SetActiveSheet(0);
        EXPECT_EQ(Image(g), want);
        // Unchanged since, it comes back the same once more.
        wb->SetActiveSheet(1);
        wb->SetActiveSheet(0);
        EXPECT_EQ(Image(g), want);
    }
}

// What a user types, in a committed cell and in one whose editor is still open as a tab is clicked,
// and an undo afterwards, all survive going to another sheet and back.
TEST_F(WorkbookChange, TypedCellsTheOpenEditorAndAnUndoSurviveTheSwitch)
{
    TProGridUndoRedo undo;
    g->SetUndoRedo(&undo);
    // The sheet's validation sees every value that goes in, the one the switch commits too.
    QStringList validated;
    g->OnCellValidate = [&validated](TObject *, int, int, QString &Value, bool &) { validated << Value; };
    Fill();
    form.Show();
    form.Widget()->activateWindow();
    settle();
    g->SetFocus();
    settle();

    mouseClick(g->ClientWidget(), CentreOf(1, 2));
    settle();
    ASSERT_EQ(g->Col(), 1);
    ASSERT_EQ(g->Row(), 2);
    Type(QStringLiteral("kept"));
    sendKey(Keys(), Qt::Key_Return);
    settle();
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("kept"));

    mouseClick(g->ClientWidget(), CentreOf(2, 4));
    settle();
    Type(QStringLiteral("open"));
    settle();
    ASSERT_TRUE(g->EditorMode());
    ClickTab(1);
    ASSERT_EQ(wb->ActiveSheet(), 1);
    EXPECT_EQ(validated, QStringList({QStringLiteral("kept"), QStringLiteral("open")}));
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("other"));
    ClickTab(0);
    ASSERT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("kept"));
    EXPECT_EQ(g->Cells(2, 4), QStringLiteral("open"));

    // Loaded again and unchanged; the undo takes a typed text back, and that stays too. The text
    // the open editor held went in as an edit of its own: it is the first to go.
    ASSERT_TRUE(undo.CanUndo());
    const QByteArray typed = Image(g);
    undo.Undo();
    const QByteArray undone = Image(g);
    ASSERT_NE(undone, typed);
    EXPECT_EQ(g->Cells(2, 4), QStringLiteral("r4c2"));
    EXPECT_EQ(g->Cells(1, 2), QStringLiteral("kept"));
    ClickTab(1);
    ClickTab(0);
    EXPECT_EQ(Image(g), undone);
}

// The cursor and the scroll position are kept at every switch, changed or not.
TEST_F(WorkbookChange, TheCursorAndScrollPositionOfAnUnchangedSheetAreKept)
{
    Fill();
    g->SetRowCount(200);
    wb->SetActiveSheet(1);
    wb->SetActiveSheet(0);
    g->FocusCell(3, 150);
    g->SetTopRow(140);
    g->SortSettings()->SetColumn(4);
    wb->SetActiveSheet(1);
    wb->SetActiveSheet(0);
    EXPECT_EQ(g->Col(), 3);
    EXPECT_EQ(g->Row(), 150);
    EXPECT_EQ(g->TopRow(), 140);
    EXPECT_EQ(g->SortSettings()->Column(), 4);
}

// A saved grid written from outside while its sheet shows is saved over as before.
TEST_F(WorkbookChange, ASavedGridWrittenFromOutsideIsSavedOver)
{
    Fill();
    const QByteArray want = Image(g);
    TMemoryStream *data = wb->Sheets()->Items(0)->Data();
    data->SetPosition(data->Size());
    const QByteArray junk("junk");
    data->Write(junk.constData(), junk.size());
    wb->SetActiveSheet(1);
    wb->SetActiveSheet(0);
    EXPECT_EQ(Image(g), want);
}

// With the last sheet shown, clearing the sheets leaves its grid as the user left it: what was
// typed, the text of an editor still open, the cell's colour and a range still selected.
TEST_F(WorkbookChange, ClearingWithTheLastSheetShownLeavesItsGridAsTheUserLeftIt)
{
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "editor open" : "range selected");
        Fill();
        form.Show();
        form.Widget()->activateWindow();
        wb->SetActiveSheet(2);
        g->SetFocus();
        settle();
        mouseClick(g->ClientWidget(), CentreOf(1, 1));
        settle();
        Type(QStringLiteral("typed"));
        sendKey(Keys(), Qt::Key_Return);
        settle();
        g->GetCellProperties(1, 1)->SetBrushColor(clYellow);
        if (open) {
            mouseClick(g->ClientWidget(), CentreOf(2, 2));
            settle();
            Type(QStringLiteral("open"));
            ASSERT_TRUE(g->EditorMode());
        } else {
            mouseClick(g->ClientWidget(), CentreOf(2, 3));
            settle();
            sendKey(Keys(), Qt::Key_Right, Qt::ShiftModifier);
            settle();
            sendKey(Keys(), Qt::Key_Down, Qt::ShiftModifier);
            settle();
            ASSERT_EQ(g->Selection(), (TGridRect{2, 3, 3, 4}));
        }

        wb->Sheets()->Clear();
        EXPECT_EQ(wb->Sheets()->Count(), 0);
        EXPECT_EQ(wb->TabSet()->Tabs()->Count(), 0);
        EXPECT_EQ(wb->ActiveSheet(), -1);
        EXPECT_FALSE(g->EditorMode());
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("typed"));
        EXPECT_EQ(g->Cells(2, 2), open ? QStringLiteral("open") : QString());
        EXPECT_EQ(g->GetCellProperties(1, 1)->BrushColor(), clYellow);
        if (!open)
            EXPECT_EQ(g->Selection(), (TGridRect{2, 3, 3, 4}));
        for (int s = 0; s < 3; ++s)
            wb->AddSheet(QStringLiteral("Sheet %1").arg(s + 1));
    }
}

} // namespace workbook_change

namespace workbook_change {

// A sheet shown again after the sheet before it went (the grid holding it all along) comes back
// as it was, changed or not, with its cursor; so does the last sheet a clearing leaves in the grid.
TEST_F(WorkbookChange, ASheetShownAgainAfterTheSheetsBeforeItWentIsWhole)
{
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "edited" : "unchanged");
        Fill();
        wb->SetActiveSheet(2);
        wb->SetActiveSheet(1);
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("other"));
        if (edited)
            g->SetCells(2, 2, QStringLiteral("edited"));
        g->FocusCell(3, 2);
        const QByteArray want = Image(g);
        wb->RemoveSheet(0);
        ASSERT_EQ(wb->ActiveSheet(), 0);
        EXPECT_EQ(Image(g), want);
        EXPECT_EQ(g->Col(), 3);
        EXPECT_EQ(g->Row(), 2);
        wb->SetActiveSheet(1);
        wb->SetActiveSheet(0);
        EXPECT_EQ(Image(g), want);

        wb->SetActiveSheet(1);
        g->SetCells(1, 1, QStringLiteral("last"));
        const QByteArray last = Image(g);
        wb->SetActiveSheet(0);
        wb->SetActiveSheet(1);
        wb->Sheets()->Clear();
        EXPECT_EQ(Image(g), last);
        for (int s = 0; s < 3; ++s)
            wb->AddSheet(QStringLiteral("Sheet %1").arg(s + 1));
    }
}

} // namespace workbook_change
