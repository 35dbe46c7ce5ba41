// The tabbed grid workbook: its sheets, the switch that keeps each sheet's grid, inserting and
// removing sheets, the tabs as the user clicks them, and the frame.
#include "framework/controls/Forms.h"
#include "framework/controls/Tabs.h"
#include "framework/rtl/Exceptions.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridSortFilter.h"
#include "grid/core/files/ProGridWorkbook.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"

#include <QImage>
#include <QTabBar>
#include <gtest/gtest.h>
#include <vector>

namespace {

class WorkbookControl : public ::testing::Test
{
protected:
    WorkbookControl()
    {
        form.SetBounds(0, 0, 640, 480);
        wb = new TProGridWorkbook(&form);
        wb->SetBounds(0, 0, 600, 420);
    }

    // The control on the form, its window made.
    TProStringGrid *Placed()
    {
        wb->SetParent(&form);
        return wb->Grid();
    }

    std::vector<QString> SheetNames() const
    {
        std::vector<QString> n;
        for (int i = 0; i < wb->Sheets()->Count(); ++i)
            n.push_back(wb->Sheets()->Items(i)->Name());
        return n;
    }
    // The tab texts, checked against what the tab bar shows.
    std::vector<QString> Tabs() const
    {
        std::vector<QString> n, shown;
        for (int i = 0; i < wb->TabSet()->Tabs()->Count(); ++i)
            n.push_back(wb->TabSet()->Tabs()->Get(i));
        for (int i = 0; i < wb->TabSet()->Bar()->count(); ++i)
            shown.push_back(wb->TabSet()->Bar()->tabText(i));
        EXPECT_EQ(shown, n);
        return n;
    }
    void ClickTab(int Index)
    {
        QTabBar *bar = wb->TabSet()->Bar();
        mouseClick(bar, bar->tabRect(Index).center());
    }

    TForm form{nullptr};
    TProGridWorkbook *wb = nullptr;
};

using NameList = std::vector<QString>;

TEST_F(WorkbookControl, ANewControlHasThreeSheetsAndShowsNoneUntilOneIsAssigned)
{
    EXPECT_EQ(SheetNames(), (NameList{"Sheet 1", "Sheet 2", "Sheet 3"}));
    EXPECT_EQ(wb->Version(), QStringLiteral("3.3.1.0"));
    TProGridWorkbook plain(nullptr);
    EXPECT_EQ(plain.Width(), 320);
    EXPECT_EQ(plain.Height(), 150);
    EXPECT_FALSE(plain.Ctl3D());
    EXPECT_EQ(wb->BorderWidth(), 1);
    EXPECT_TRUE(wb->TabStop());
    // Sheets added before the window exists show nothing: there is no grid yet.
    wb->AddSheet(QStringLiteral("early"));
    EXPECT_EQ(wb->ActiveSheet(), -1);
    EXPECT_EQ(wb->TabSet(), nullptr);

    wb->SetName(QStringLiteral("Book"));
    TProStringGrid *g = Placed();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Parent(), wb);
    EXPECT_EQ(g->Name(), QStringLiteral("BookGrid"));
    EXPECT_TRUE(g->Options().Contains(goEditing));
    EXPECT_EQ(wb->ActiveSheet(), -1);
    EXPECT_EQ(Tabs(), (NameList{"Sheet 1", "Sheet 2", "Sheet 3", "early"}));
    EXPECT_EQ(wb->TabSet()->TabIndex(), 0);
    EXPECT_EQ(wb->TabSet()->Align(), alBottom);
    // The grid fills what the frame (window line and border width) leaves.
    EXPECT_EQ(g->Left(), 2);
    EXPECT_EQ(g->Top(), 2);

    wb->SetName(QStringLiteral("Other"));
    EXPECT_EQ(g->Name(), QStringLiteral("OtherGrid"));

    // Renaming a sheet renames its tab; the control made the grid, so it is stored with it.
    wb->Sheets()->Items(1)->SetName(QStringLiteral("renamed"));
    EXPECT_EQ(Tabs()[1], QStringLiteral("renamed"));
    std::vector<TComponent *> children;
    wb->GetChildren([&](TComponent *c) { children.push_back(c); }, &form);
    EXPECT_NE(std::find(children.begin(), children.end(), g), children.end());
}

TEST_F(WorkbookControl, LeavingAndComingBackRestoresTheSheetAndANewSheetStartsFromTheFirstSizes)
{
    TProStringGrid *g = Placed();
    const int cols0 = g->ColCount(), rows0 = g->RowCount();
    const int colW = g->DefaultColWidth(), rowH = g->DefaultRowHeight();
    wb->SetActiveSheet(0);
    EXPECT_EQ(wb->ActiveSheet(), 0);

    g->SetColCount(30);
    g->SetRowCount(60);
    g->SetCells(1, 1, QStringLiteral("first"));
    g->SetCells(29, 59, QStringLiteral("last"));
    g->SetCells(0, 3, QStringLiteral("fixed"));
    g->SetColWidths(2, 91);
    g->SetColWidths(29, 17);
    g->SetRowHeights(5, 40);
    g->SetRowHeights(59, 11);
    g->FocusCell(4, 7, true);
    g->SetTopRow(12);
    g->SetLeftCol(3);
    g->SortSettings()->SetColumn(2);

    wb->SetActiveSheet(1);
    EXPECT_EQ(wb->ActiveSheet(), 1);
    EXPECT_EQ(g->ColCount(), cols0);
    EXPECT_EQ(g->RowCount(), rows0);
    EXPECT_EQ(g->Cells(1, 1), QString());
    for (int c = 0; c < g->ColCount(); ++c)
        EXPECT_EQ(g->ColWidths(c), colW) << c;
    for (int r = 0; r < g->RowCount(); ++r)
        EXPECT_EQ(g->RowHeights(r), rowH) << r;
    EXPECT_EQ(g->TopRow(), g->FixedRows());
    EXPECT_EQ(g->LeftCol(), g->FixedCols());
    g->SetCells(1, 1, QStringLiteral("second"));
    g->SetDefaultColWidth(33);

    wb->SetActiveSheet(0);
    EXPECT_EQ(g->ColCount(), 30);
    EXPECT_EQ(g->RowCount(), 60);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("first"));
    EXPECT_EQ(g->Cells(29, 59), QStringLiteral("last"));
    EXPECT_EQ(g->Cells(0, 3), QStringLiteral("fixed"));
    EXPECT_EQ(g->ColWidths(2), 91);
    EXPECT_EQ(g->ColWidths(29), 17);
    EXPECT_EQ(g->ColWidths(1), colW);
    EXPECT_EQ(g->RowHeights(5), 40);
    EXPECT_EQ(g->RowHeights(59), 11);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_EQ(g->Row(), 7);
    EXPECT_EQ(g->TopRow(), 12);
    EXPECT_EQ(g->LeftCol(), 3);
    EXPECT_EQ(g->SortSettings()->Column(), 2);

    // Sheet 1 was saved on the way out; sheet 2 was never shown and starts from the first sizes.
    wb->SetActiveSheet(1);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("second"));
    EXPECT_EQ(g->ColWidths(1), 33);
    wb->SetActiveSheet(2);
    EXPECT_EQ(g->ColWidths(1), colW);
    EXPECT_EQ(g->DefaultColWidth(), colW);

    // Indices outside the sheets change nothing.
    g->SetCells(1, 1, QStringLiteral("third"));
    for (int bad : {3, 17, -1, -5}) {
        wb->SetActiveSheet(bad);
        EXPECT_EQ(wb->ActiveSheet(), 2) << bad;
        EXPECT_EQ(g->Cells(1, 1), QStringLiteral("third")) << bad;
    }
}

TEST_F(WorkbookControl, InsertingAndRemovingSheets)
{
    TProStringGrid *g = Placed();
    wb->SetActiveSheet(0);
    g->SetCells(1, 1, QStringLiteral("zero"));

    // Beyond the sheets nothing happens; a negative index is the collection's error and changes
    // nothing either.
    wb->InsertSheet(5, QStringLiteral("x"));
    wb->InsertSheet(3, QStringLiteral("x"));
    wb->RemoveSheet(3);
    EXPECT_THROW(wb->InsertSheet(-1, QStringLiteral("x")), EListError);
    EXPECT_THROW(wb->RemoveSheet(-1), EListError);
    EXPECT_EQ(SheetNames(), (NameList{"Sheet 1", "Sheet 2", "Sheet 3"}));
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));

    wb->InsertSheet(1, QStringLiteral("x"));
    EXPECT_EQ(SheetNames(), (NameList{"Sheet 1", "x", "Sheet 2", "Sheet 3"}));
    EXPECT_EQ(Tabs(), SheetNames());
    EXPECT_EQ(wb->ActiveSheet(), 1);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 1);
    EXPECT_EQ(g->Cells(1, 1), QString());
    wb->RemoveSheet(1);

    // Sheet 2 active: it is saved, sheet 1 goes, and the former sheet 0 shows with what it held.
    wb->SetActiveSheet(2);
    g->SetCells(1, 1, QStringLiteral("two"));
    wb->RemoveSheet(1);
    EXPECT_EQ(SheetNames(), (NameList{"Sheet 1", "Sheet 3"}));
    EXPECT_EQ(Tabs(), SheetNames());
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));
    wb->SetActiveSheet(1);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("two"));

    // Clearing removes them all; the grid keeps what it showed last and no sheet is active.
    wb->Sheets()->Clear();
    EXPECT_EQ(wb->Sheets()->Count(), 0);
    EXPECT_EQ(wb->TabSet()->Tabs()->Count(), 0);
    EXPECT_EQ(wb->ActiveSheet(), -1);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("two"));
    wb->AddSheet(QStringLiteral("fresh"));
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(Tabs(), (NameList{"fresh"}));
    EXPECT_EQ(g->Cells(1, 1), QString());
}

TEST_F(WorkbookControl, ClickedTabsAskOnSheetChangeAndARefusalKeepsTheSheet)
{
    form.Show();
    TProStringGrid *g = Placed();
    wb->SetActiveSheet(0);
    g->SetCells(1, 1, QStringLiteral("zero"));
    std::vector<int> asked;
    bool allow = false;
    wb->OnSheetChange = [&](TObject *Sender, int NewSheet, bool &AllowChange) {
        EXPECT_EQ(Sender, wb);
        asked.push_back(NewSheet);
        AllowChange = allow;
    };

    ClickTab(1);
    EXPECT_EQ(asked, (std::vector<int>{1}));
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 0);
    EXPECT_EQ(wb->TabSet()->Bar()->currentIndex(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));

    allow = true;
    ClickTab(2);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));
    EXPECT_EQ(wb->ActiveSheet(), 2);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 2);
    EXPECT_EQ(g->Cells(1, 1), QString());

    // A switch by the program is not the user's: the tab follows the sheet and nobody is asked,
    // so a refusing handler cannot leave the tab on another sheet than the grid shows.
    allow = false;
    wb->SetActiveSheet(0);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 0);
    EXPECT_EQ(wb->TabSet()->Bar()->currentIndex(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));
}

TEST_F(WorkbookControl, ABrokenSavedGridRaisesAndTheActiveSheetStaysAsItWas)
{
    TProStringGrid *g = Placed();
    wb->SetActiveSheet(0);
    g->SetCells(1, 1, QStringLiteral("zero"));
    const QByteArray junk("this is no grid stream at all");
    wb->Sheets()->Items(1)->Data()->Write(junk.constData(), junk.size());

    EXPECT_THROW(wb->SetActiveSheet(1), Exception);
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(wb->TabSet()->TabIndex(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));
    EXPECT_TRUE(g->SaveFixedCells());
    // Sheet 0 is still whole when it is left again.
    wb->SetActiveSheet(2);
    wb->SetActiveSheet(0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("zero"));
}

// A sheet that goes is not loaded: one whose saved grid is broken can be removed, and so can all
// the sheets around it; the grid keeps what it shows, and after clearing, the last sheet.
TEST_F(WorkbookControl, ABrokenSavedGridDoesNotKeepItsSheetFromGoing)
{
    TProStringGrid *g = Placed();
    for (int s = 0; s < 3; ++s) {
        wb->SetActiveSheet(s);
        g->SetCells(1, 1, QString::number(s));
    }
    wb->SetActiveSheet(0);
    const QByteArray junk("this is no grid stream at all");
    wb->Sheets()->Items(1)->Data()->Write(junk.constData(), junk.size());

    wb->RemoveSheet(1);
    EXPECT_EQ(SheetNames(), (NameList{"Sheet 1", "Sheet 3"}));
    EXPECT_EQ(Tabs(), SheetNames());
    EXPECT_EQ(wb->ActiveSheet(), 0);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("0"));

    wb->InsertSheet(1, QStringLiteral("broken"));
    wb->SetActiveSheet(0);
    wb->Sheets()->Items(1)->Data()->Write(junk.constData(), junk.size());
    wb->Sheets()->Clear();
    EXPECT_EQ(wb->Sheets()->Count(), 0);
    EXPECT_EQ(wb->TabSet()->Tabs()->Count(), 0);
    EXPECT_EQ(wb->ActiveSheet(), -1);
    EXPECT_EQ(g->Cells(1, 1), QStringLiteral("2"));
}

TEST_F(WorkbookControl, TheTabLookReachesTheTabsAndTheFrameIsDrawn)
{
    form.SetColor(clYellow);
    Placed();
    TTabLook *look = wb->TabLook();
    EXPECT_TRUE(look->DitherBackground());
    EXPECT_EQ(look->SelectColor(), clBtnFace);
    EXPECT_EQ(look->UnSelectColor(), clWhite);
    int changes = 0;
    look->OnChange = [&](TObject *) { ++changes; };
    look->SetSelectColor(clRed);
    look->Font()->SetSize(15);
    EXPECT_EQ(changes, 2);
    TTabLook other;
    other.SetSelectColor(clLime);
    other.SetUnSelectColor(clAqua);
    other.SetBackgroundColor(clNavy);
    other.SetDitherBackground(false);
    other.Font()->SetSize(13);
    wb->SetTabLook(&other);
    EXPECT_EQ(changes, 3);

    // A control whose look is changed through its own connection passes it to its tab set.
    auto *fresh = new TProGridWorkbook(&form);
    fresh->SetBounds(0, 0, 200, 100);
    fresh->SetParent(&form);
    fresh->SetTabLook(&other);
    EXPECT_EQ(fresh->TabSet()->SelectedColor(), clLime);
    EXPECT_EQ(fresh->TabSet()->UnselectedColor(), clAqua);
    EXPECT_EQ(fresh->TabSet()->BackgroundColor(), clNavy);
    EXPECT_FALSE(fresh->TabSet()->DitherBackground());
    EXPECT_EQ(fresh->TabSet()->Font()->Size(), 13);
    fresh->TabLook()->Font()->SetSize(9);
    EXPECT_EQ(fresh->TabSet()->Font()->Size(), 9);
    delete fresh;

    const QImage shot = wb->Widget()->grab().toImage();
    const int w = shot.width(), h = shot.height();
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w / 2, 0)})
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, 0xFFFF00u) << p.x() << "," << p.y();
    for (QPoint p : {QPoint(1, 1), QPoint(w - 2, h - 2), QPoint(1, h / 2)})
        EXPECT_EQ(shot.pixel(p) & 0xFFFFFF, qRgb(127, 157, 185) & 0xFFFFFFu) << p.x() << "," << p.y();
}

TEST_F(WorkbookControl, AGridFreedFromOutsideIsForgotten)
{
    TProStringGrid *g = Placed();
    wb->SetActiveSheet(0);
    delete g;
    EXPECT_EQ(wb->Grid(), nullptr);
    wb->SetActiveSheet(1);
    EXPECT_EQ(wb->ActiveSheet(), 0);
}

} // namespace
