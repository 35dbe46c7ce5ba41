// What a screen reader hears change in the main window: a cell typed over is heard with its new
// value when the user comes back to it, and the window with its new title after another file is
// opened or the matrix is saved under another name.
#include "framework/controls/UiSeam.h"
#include "tests/common/ScreenReader.h"
#include "tests/common/WindowClicks.h"
#include "tests/tarvix/workspace/MainWindowFixture.h"
#include <QApplication>
#include <gtest/gtest.h>

namespace HeardChangesTest {

class HeardChanges : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        Open("meadow.txt", "species site1 site2 site3\r\nAgrostol 1 0 3\r\nPoa 0 1 2\r\n");
        Tarvix->Show();
        activateWindowOf(Tarvix->Widget());
    }

    void Open(const QString &Name, const QByteArray &Text)
    {
        TUiScript script;
        script.FileNameNext(Write(Name, Text));
        Tarvix->Spacedelimitedtext1->Click();
    }
};

TEST_F(HeardChanges, ATypedCellIsHeardWithItsNewValueOnReturn)
{
    const TRetypedCell heard = RetypeCell(Tarvix->MainGrid, 2, 2, "9");
    EXPECT_EQ(heard.Before, "1");
    EXPECT_EQ(Tarvix->MainGrid->Cells(2, 2), "9");
    EXPECT_EQ(heard.After, "9");
    EXPECT_EQ(heard.Told, QStringList({"9"}));
}

// The matrix table, named by the window's title, is heard by the new title too.
TEST_F(HeardChanges, TheWindowIsHeardByItsNewTitle)
{
    TScreenReader reader;
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(Tarvix->Widget());
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(Tarvix->MainGrid->Widget());
    ASSERT_EQ(reader.Say(window), Tarvix->Caption());
    ASSERT_TRUE(Tarvix->Caption().endsWith("meadow.txt"));
    ASSERT_EQ(reader.Say(table), Tarvix->Caption().trimmed());

    Open("dune.txt", "species a b\r\nCladstel 1 0\r\nPleuschr 0 1\r\n");
    ASSERT_TRUE(Tarvix->Caption().endsWith("dune.txt"));
    EXPECT_EQ(reader.Say(window), Tarvix->Caption());
    const QStringList told = reader.Told(QAccessible::NameChanged, window);
    ASSERT_FALSE(told.isEmpty()) << "the window's new title was not told";
    EXPECT_EQ(told.last(), Tarvix->Caption());
    EXPECT_EQ(reader.Say(table), Tarvix->Caption().trimmed());

    {
        TUiScript script;
        script.FileNameNext(Path("renamed.txt"));
        Tarvix->Save3Click(nullptr);
    }
    ASSERT_TRUE(Tarvix->Caption().endsWith("renamed.txt"));
    EXPECT_EQ(reader.Say(window), Tarvix->Caption());
    EXPECT_EQ(reader.Say(table), Tarvix->Caption().trimmed());
}

} // namespace HeardChangesTest
