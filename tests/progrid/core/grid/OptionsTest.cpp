// The grid's option groups and small containers.
#include "GridFixture.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/graphics/Graphics.h"
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

TEST(SortIndexList, EntriesDirectionsAndText)
{
    TSortIndexList l;
    l.AddIndex(2, true);
    l.AddIndex(5, false);
    // Each entry is written as u for ascending or d for descending plus the column, parted by
    // semicolons, in sort order.
    EXPECT_EQ(l.SaveToString(), "u2;d5");
    EXPECT_EQ(l.FindIndex(5), 1);
    EXPECT_EQ(l.FindIndex(7), -1);
    EXPECT_FALSE(l.GetSortDirections(1));
    // ToggleIndex looks up the column number 5, whereas the setters below take a position in the
    // list.
    l.ToggleIndex(5);
    EXPECT_TRUE(l.GetSortDirections(1));
    l.SetSortDirections(0, false);
    l.SetSortColumns(0, 9);
    EXPECT_EQ(l.GetSortColumns(0), 9);
    EXPECT_FALSE(l.GetSortDirections(0));
    EXPECT_EQ(l.SaveToString(), "d9;u5");

    // Loading replaces the old entries. The piece "x" and the empty one after the last semicolon
    // are skipped, leaving 3 ascending and 1 descending.
    l.LoadFromString("u3;x;d1;");
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.GetSortColumns(0), 3);
    EXPECT_TRUE(l.GetSortDirections(0));
    EXPECT_EQ(l.GetSortColumns(1), 1);
    EXPECT_FALSE(l.GetSortDirections(1));
}

TEST(SortIndexList, WideColumnsRoundTrip)
{
    TSortIndexList l;
    // 70000 is more than 16 bits can hold (65535), so a narrower store for the column would lose
    // it or its direction.
    l.AddIndex(70000, false);
    EXPECT_EQ(l.SaveToString(), "d70000");
    TSortIndexList back;
    back.LoadFromString(l.SaveToString());
    EXPECT_EQ(back.GetSortColumns(0), 70000);
    EXPECT_FALSE(back.GetSortDirections(0));
}

TEST(IntList, ValuesTextAndNotifications)
{
    // The 3 and 4 are handed back to OnChange as column and row, so one handler can tell whose
    // list changed.
    TIntList l(3, 4);
    int changes = 0, col = -1, row = -1;
    l.OnChange = [&](TObject *, int c, int r) {
        ++changes;
        col = c;
        row = r;
    };
    l.Add(1);
    l.Add(20);
    l.Insert(2, 3);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(l.StrValue(), "1,20,3");
    l.DeleteValue(20);
    // 99 is not in the list and nothing is reported for it, so the count moves from 2 to 3 for the
    // 20 alone.
    l.DeleteValue(99);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(l.HasValue(3));
    // Blanks around the numbers are accepted on reading and not written back; a part that is no
    // number raises an error.
    l.SetStrValue("4, 5");
    EXPECT_EQ(l.StrValue(), "4,5");
    EXPECT_THROW(l.SetStrValue("1,x"), EConvertError);
}

// A refill with fewer values leaves nothing of the longer fill behind: slots the list grows into
// again read 0, and one change is reported per refill.
TEST(IntList, ARefillReplacesEveryValue)
{
    TIntList l(0, 0);
    int changes = 0;
    l.OnChange = [&](TObject *, int, int) { ++changes; };
    l.Refill(300, [](auto Put) {
        for (int i = 0; i < 300; ++i)
            Put(i + 7);
    });
    l.Refill(5, [](auto Put) {
        for (int i = 0; i < 5; ++i)
            Put(-i);
    });
    EXPECT_EQ(changes, 2);
    ASSERT_EQ(l.Count(), 5);
    EXPECT_EQ(l.StrValue(), "0,-1,-2,-3,-4");
    l.SetCount(300);
    for (int i = 5; i < 300; ++i)
        ASSERT_EQ(l.GetInteger(i), 0) << i;
}

TEST(OptionGroups, SettersAndCopies)
{
    TNavigation nav;
    int navChanges = 0;
    nav.OnChange = [&](TObject *) { ++navChanges; };
    nav.SetAdvanceAuto(true);
    EXPECT_TRUE(nav.AdvanceOnEnter());
    // Switching AdvanceAuto on also switches AdvanceOnEnter on, but switching it off does not take
    // that back.
    nav.SetAdvanceAuto(false);
    EXPECT_TRUE(nav.AdvanceOnEnter());
    nav.SetAdvanceDirection(adTopBottom);
    // The same value again is no change, so the count stays at 1.
    nav.SetAdvanceDirection(adTopBottom);
    EXPECT_EQ(navChanges, 1);
    nav.SetKeepScrollOnSort(true);
    nav.SetTabAdvanceDirection(adTopBottom);
    TNavigation copy;
    copy.Assign(&nav);
    EXPECT_TRUE(copy.AdvanceOnEnter());
    EXPECT_EQ(copy.TabAdvanceDirection(), adTopBottom);
    // Assign leaves KeepScrollOnSort out: the source has it on and the copy keeps its default.
    EXPECT_FALSE(copy.KeepScrollOnSort());

    TMouseActions ma;
    bool designing = false;
    ma.OnIsDesigning = [&](TObject *) { return designing; };
    ma.SetDisjunctRowSelect(true);
    ma.SetDisjunctColSelect(true);
    EXPECT_TRUE(ma.DisjunctRowSelect());
    designing = true;
    // While designing, turning one disjunct mode on turns the others off. At run time, above,
    // setting the column mode left the row mode on.
    ma.SetDisjunctCellSelect(true);
    EXPECT_FALSE(ma.DisjunctRowSelect());
    EXPECT_FALSE(ma.DisjunctColSelect());
    int invalidated = 0;
    ma.OnInvalidate = [&](TObject *) { ++invalidated; };
    // Brings DisjunctRowSelect and CheckAllCheck with it and asks for one repaint. Assign copies
    // the row select but not the Hotmail setting itself.
    ma.SetHotmailRowSelect(true);
    EXPECT_TRUE(ma.DisjunctRowSelect());
    EXPECT_TRUE(ma.CheckAllCheck());
    EXPECT_EQ(invalidated, 1);
    TMouseActions ma2;
    ma2.Assign(&ma);
    EXPECT_FALSE(ma2.HotmailRowSelect());
    EXPECT_TRUE(ma2.DisjunctRowSelect());

    TBands bands;
    bands.SetPrimaryLength(3);
    bands.SetSecondaryLength(2);
    TBands b2;
    b2.Assign(&bands);
    EXPECT_EQ(b2.TotalLength(), 5);
    int bandChanges = 0;
    b2.OnChange = [&](TObject *) { ++bandChanges; };
    b2.SetPrimaryColor(clRed);
    // Inactive bands report nothing. Switching them on and the next colour change make the two
    // reports.
    EXPECT_EQ(bandChanges, 0);
    b2.SetActive(true);
    b2.SetPrimaryColor(clBlue);
    EXPECT_EQ(bandChanges, 2);

    // The second argument decides whether the default captions are filled in; the one made with
    // false starts with them empty.
    TSearchFooter designed(nullptr, true), stored(nullptr, false);
    EXPECT_EQ(designed.FindNextCaption(), "Find &next");
    EXPECT_EQ(designed.HintHighlight(), "Highlight occurrences");
    EXPECT_EQ(stored.FindNextCaption(), "");
    designed.SetAutoSearch(false);
    designed.SetSearchFixedCells(true);
    designed.SetSearchColumn(3);
    stored.Assign(&designed);
    EXPECT_EQ(stored.MatchCaseCaption(), "Match case");
    EXPECT_EQ(stored.SearchColumn(), 3);
    // Captions and the search column are copied, while AutoSearch and SearchFixedCells keep the
    // target's own values.
    EXPECT_TRUE(stored.AutoSearch());
    EXPECT_FALSE(stored.SearchFixedCells());

    TShowModified sm;
    EXPECT_EQ(sm.Color(), clYellow);
}

TEST(OptionGroups, GridCopiesWhatItIsGiven)
{
    TTestGrid g, other;
    // A grid cannot be synchronised with itself, so the setting is ignored.
    g.SyncGrid()->SetGrid(&g);
    EXPECT_EQ(g.SyncGrid()->Grid(), nullptr);
    TBands bands;
    bands.SetActive(true);
    // The grid copies the values into its own TBands, so the local object may go. A change to that
    // inner object repaints the grid.
    g.SetBands(&bands);
    EXPECT_TRUE(g.Bands()->Active());
    EXPECT_NE(g.Bands(), &bands);
    const int before = g.Invalidates;
    g.Bands()->SetSecondaryLength(4);
    EXPECT_GT(g.Invalidates, before);
}

TEST(SmallContainers, ControlListAndFileStringList)
{
    TControlList list;
    TPanel a(nullptr), b(nullptr);
    list.AddControl(1, 2, &a);
    list.AddControl(3, 4, &b);
    EXPECT_EQ(list.ControlIndex(3, 4), 1);
    EXPECT_EQ(list.ControlIndex(0, 0), -1);
    EXPECT_TRUE(list.HasHandle(b.Handle()));
    // The later entry moves up, so b is found at index 0 afterwards.
    list.RemoveControl(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetControl(0)->FObject, &b);

    TFileStringList f;
    // Write ends no line, so "a" and the "b" that follows are read back as one line, "ab". Reset
    // goes back to the start for reading.
    f.Write("a");
    f.WriteLn("b");
    f.WriteLn("c");
    f.Reset();
    QString s;
    f.ReadLn(s);
    EXPECT_EQ(s, "ab");
    EXPECT_FALSE(f.Eof());
    f.ReadLn(s);
    EXPECT_TRUE(f.Eof());
}

TEST(SmallContainers, FilePictureLoadsOnDemand)
{
    QTemporaryDir dir;
    const QString name = QDir(dir.path()).filePath("p.bmp");
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(name, "BMP"));
    TFilePicture p;
    p.SetFilename(name);
    EXPECT_EQ(p.Width(), 6);
    EXPECT_EQ(p.Height(), 4);
    TFilePicture copy;
    copy.Assign(&p);
    EXPECT_EQ(copy.Filename(), name);
    EXPECT_EQ(copy.Height(), 4);

    TBitmap canvasBmp(20, 20);
    canvasBmp.Canvas()->Brush()->SetColor(clWhite);
    canvasBmp.Canvas()->FillRect(TRect(0, 0, 20, 20));
    // The 6 x 4 picture is drawn into 12 x 8, so a red pixel at (5, 5), below the picture's own
    // height, shows that it was stretched.
    p.DrawPicture(canvasBmp.Canvas(), TRect(0, 0, 12, 8));
    EXPECT_EQ(canvasBmp.Canvas()->Pixels(5, 5), clRed);
    // A file gone since draws nothing, and painting goes on.
    QFile::remove(name);
    // Painted white again so that the red of the first drawing cannot be taken for a second one.
    canvasBmp.Canvas()->FillRect(TRect(0, 0, 20, 20));
    EXPECT_NO_THROW(p.DrawPicture(canvasBmp.Canvas(), TRect(0, 0, 12, 8)));
    EXPECT_EQ(canvasBmp.Canvas()->Pixels(5, 5), clWhite);
    // Naming a file that is not there raises an error, unlike drawing one that has vanished since.
    EXPECT_THROW(p.SetFilename(name), Exception);
}
