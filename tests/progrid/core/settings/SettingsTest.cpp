// Settings kept outside the cells: column state strings, the column store, the visual
// properties file, print settings; and the office exchange that has no server here.
#include "framework/controls/Forms.h"
#include "framework/os/ComObj.h"
#include "framework/os/IniFiles.h"
#include "framework/rtl/Strings.h"
#include "grid/core/base/ProGrid.h"
#include "tests/common/TestSupport.h"
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A grid of Cols columns whose row 0 names each column by a letter, so moves show.
void Lettered(TProStringGrid &g, int Cols)
{
    // With nothing fixed, column 0 can be moved and hidden like the others, and row 0 is an
    // ordinary row that can hold the letters.
    g.SetFixedRows(0);
    g.SetFixedCols(0);
    g.SetColCount(Cols);
    g.SetRowCount(2);
    for (int c = 0; c < Cols; ++c)
        g.SetCells(c, 0, QString(QChar('a' + c)));
}

// Row 0 as shown (cells are addressed by real column).
QString Row0(TProStringGrid &g)
{
    // ColCount leaves hidden columns out, so a grid ordered d, a, c, b with c hidden gives "dab".
    QString s;
    for (int c = 0; c < g.ColCount(); ++c)
        s += g.Cells(g.RealColIndex(c), 0);
    return s;
}

// Widths are read by shown position, unlike the cells in Row0, which need the real column. They
// are returned as strings so that whole lists can be compared at once.
QStringList Widths(TProStringGrid &g)
{
    QStringList w;
    for (int c = 0; c < g.ColCount(); ++c)
        w << QString::number(g.ColWidths(c));
    return w;
}

// Reads the bytes without text conversion, so CR LF can be checked. A file that cannot be opened
// gives an empty array, the same as an empty file.
QByteArray FileText(const QString &Name)
{
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file and writes the line ends as given. The assertion leaves only this helper
// when it fails, so the calling test goes on with the failure recorded.
void WriteFile(const QString &Name, const QByteArray &Text)
{
    QFile f(Name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Text);
}

// The file's text with the line of Key (the first, whatever its case) holding Value instead.
QByteArray WithLine(const QByteArray &Text, const char *Key, const char *Value)
{
    // Splitting at LF leaves the CR at the end of each line, so the replaced line has to bring its
    // own.
    QList<QByteArray> lines = Text.split('\n');
    for (QByteArray &l : lines)
        if (l.toLower().startsWith(QByteArray(Key).toLower() + '=')) {
            // The equals sign is part of the comparison, so "Color" does not match a line for
            // "ColorTo". The key is written as the caller spelled it, which lets a test change its
            // case.
            l = QByteArray(Key) + '=' + Value + '\r';
            break;
        }
    // If no line has the key, the text comes back unchanged.
    return lines.join('\n');
}

// Makes the component state setter public, so that a test can put the grid into design mode and
// out again.
class TDesignableGrid : public TProStringGrid
{
public:
    TDesignableGrid() : TProStringGrid(nullptr) {}
    using TProStringGrid::SetComponentStateItem;
};

// Gives each test its own temporary folder, which is removed with its files when the fixture goes.
// File names can therefore repeat between tests.
class Settings : public ::testing::Test
{
protected:
    QString Path(const char *Name) const { return dir.filePath(QLatin1String(Name)); }
    // Points the column store at an INI file: the key is then the file's name, and the widths and
    // positions go under the section "cols".
    void UseIni(TProStringGrid &g, const QString &File)
    {
        g.ColumnSize()->SetLocation(clIniFile);
        g.ColumnSize()->SetKey(File);
        g.ColumnSize()->SetSection(QStringLiteral("cols"));
    }
    QTemporaryDir dir;
};

// ---- Column state string -----------------------------------------------------------------------

TEST_F(Settings, ColumnStatesDescribeWidthsOrderAndHiddenColumns)
{
    struct Case
    {
        const char *what;
        std::function<void(TProStringGrid &)> arrange;
        const char *expected;
    };
    // The string holds the column count, the widths by shown position, the original column at each
    // position, and 1 for shown or 0 for hidden. Moving column 2 to position 1 takes its width
    // along, giving widths 64,80,64 and order 0,2,1.
    const Case cases[] = {
        {"three unmoved columns", [](TProStringGrid &) {}, "3#64,64,64#0,1,2#1,1,1"},
        {"last two swapped",
         [](TProStringGrid &g) {
             g.SetColWidths(2, 80);
             g.MoveColumn(2, 1);
         },
         "3#64,80,64#0,2,1#1,1,1"},
        {"second column hidden: the last position takes the default width",
         [](TProStringGrid &g) {
             g.SetColWidths(0, 10);
             g.SetColWidths(2, 30);
             g.HideColumn(1);
         },
         "3#10,30,64#0,1,2#1,0,1"},
    };
    for (const Case &c : cases) {
        TProStringGrid g(nullptr);
        Lettered(g, 3);
        // Equal widths set by hand keep the expected strings readable; a case then changes just
        // the widths it is about.
        for (int i = 0; i < 3; ++i)
            g.SetColWidths(i, 64);
        c.arrange(g);
        EXPECT_EQ(g.ColumnStatesToString(), QLatin1String(c.expected)) << c.what;
    }
}

TEST_F(Settings, ColumnStatesRestoreOrderHiddenColumnsAndWidths)
{
    TProStringGrid src(nullptr);
    Lettered(src, 4);
    // The widths are 20, 30, 40 and 50, all different, so a width given to the wrong column would
    // show.
    for (int c = 0; c < 4; ++c)
        src.SetColWidths(c, 20 + 10 * c);
    src.MoveColumn(3, 0);  // d a b c
    src.MoveColumn(2, 3);  // d a c b
    src.HideColumn(2);     // d a b, c hidden
    const QString state = src.ColumnStatesToString();
    ASSERT_EQ(Row0(src), QStringLiteral("dab"));

    TProStringGrid dst(nullptr);
    Lettered(dst, 4);
    // The target has the same letters in their plain order, so the new order and the hidden column
    // can come only from the string.
    dst.StringToColumnStates(state);
    EXPECT_EQ(Row0(dst), QStringLiteral("dab"));
    EXPECT_EQ(Widths(dst), Widths(src));
    EXPECT_TRUE(dst.IsHiddenColumn(2));
    EXPECT_EQ(dst.ColumnStatesToString(), state);
    dst.UnHideColumnsAll();
    // The hidden column comes back between a and b, at the place it had before hiding, and not at
    // the end.
    EXPECT_EQ(Row0(dst), QStringLiteral("dacb"));
}

TEST_F(Settings, ColumnStateOfFourWithOneHiddenGivesTheShownColumnsTheFirstWidths)
{
    TProStringGrid g(nullptr);
    Lettered(g, 2);
    // The grid starts with two columns and grows to the four the string names, the hidden one
    // included.
    g.StringToColumnStates(QStringLiteral("4#11,12,13,14#0,1,2,3#1,1,0,1"));
    EXPECT_EQ(g.ColCount() + g.NumHiddenColumns(), 4);
    EXPECT_TRUE(g.IsHiddenColumn(2));
    // Widths go to the shown columns in turn, so the fourth column, shown third, takes 13 and not
    // 14.
    EXPECT_EQ(Widths(g), (QStringList{"11", "12", "13"}));
}

TEST_F(Settings, AStretchingGridStretchesItsColumnAgainAfterTheStates)
{
    TForm form(nullptr);
    auto *g = new TProStringGrid(&form);
    g->SetParent(&form);
    Lettered(*g, 3);
    g->SetBounds(0, 0, 400, 100);
    g->ColumnSize()->SetStretch(true);  // the last column
    // The string gives the last column 70, but stretching is still on and must win over it.
    g->StringToColumnStates(QStringLiteral("3#50,60,70#0,1,2#1,1,1"));
    EXPECT_TRUE(g->ColumnSize()->Stretch());
    EXPECT_EQ(g->ColWidths(0), 50);
    EXPECT_EQ(g->ColWidths(1), 60);
    // With more than 200 to fill, the stretched column is at least 201 - 111 = 90 wide, so it
    // cannot be mistaken for the stored 70.
    EXPECT_GT(g->ClientWidth(), 200);
    // The other two columns take 50 + 60 = 110, and one more pixel is kept free.
    EXPECT_EQ(g->ColWidths(2), g->ClientWidth() - 110 - 1);
}

TEST_F(Settings, BrokenColumnStatesLeaveTheGridAsItWas)
{
    struct Case
    {
        const char *text;
        bool listError;  // else a conversion error; "" means nothing happens at all
    };
    // A list that is missing or whose length differs from the count is a list error, such as three
    // widths for a count of 4. A count or an entry that is no number is a conversion error, and so
    // is a count of 0 with nothing after it.
    const Case cases[] = {
        {"no separator at all", false},
        {"4#1,2,3#0,1,2,3#1,1,1,1", true},
        {"3#1,2,3#0,1#1,1,1", true},
        {"3#1,2,3#0,1,2#1,1", true},
        {"3#1,2,3", true},
        {"x#1,2,3#0,1,2#1,1,1", false},
        {"0#", false},
        {"3#1,b,3#0,1,2#1,1,1", false},
        {"3#1,2,3#0,?,2#1,1,1", false},
    };
    for (const Case &c : cases) {
        TProStringGrid g(nullptr);
        Lettered(g, 3);
        // The grid starts from a changed layout, c a b with a hidden, so that a string applied
        // halfway or a reset to the plain order would be noticed.
        g.MoveColumn(2, 0);
        g.HideColumn(1);
        const QString before = g.ColumnStatesToString();
        const QString text = QLatin1String(c.text);
        // Text without any separator is ignored quietly; the other broken strings throw.
        if (!text.contains('#'))
            g.StringToColumnStates(text);
        else if (c.listError)
            EXPECT_THROW(g.StringToColumnStates(text), EListError) << c.text;
        else
            EXPECT_THROW(g.StringToColumnStates(text), EConvertError) << c.text;
        // After an exception the order, widths and hidden columns must still be the old ones, so
        // no part of a broken string may take effect.
        EXPECT_EQ(g.ColumnStatesToString(), before) << c.text;
        EXPECT_EQ(Row0(g), QStringLiteral("cb")) << c.text;
    }
}

// ---- Column store ------------------------------------------------------------------------------

TEST_F(Settings, ColumnStoreKeepsWidthsAndPositionsInItsIniFile)
{
    const QString file = Path("cols.ini");
    TProStringGrid src(nullptr);
    Lettered(src, 3);
    UseIni(src, file);
    src.SetColWidths(0, 30);
    src.SetColWidths(1, 41);
    src.SetColWidths(2, 52);
    src.MoveColumn(0, 2);  // b c a
    src.SaveColSizes();
    src.SaveColPositions();
    TMemIniFile ini(file);
    // Both keys count shown positions. Position 0 now shows b, whose width is 41, and position 2
    // shows the original column 0, which is a.
    EXPECT_EQ(ini.ReadString("cols", "Col0", ""), "41");
    EXPECT_EQ(ini.ReadString("cols", "Pos2", ""), "0");

    TProStringGrid dst(nullptr);
    Lettered(dst, 3);
    UseIni(dst, file);
    // The order is restored first and the widths are then laid on it by shown position: 41 for b,
    // 52 for c and 30 for a.
    dst.LoadColPositions();
    dst.LoadColSizes();
    EXPECT_EQ(Row0(dst), QStringLiteral("bca"));
    EXPECT_EQ(Widths(dst), (QStringList{"41", "52", "30"}));
    EXPECT_EQ(dst.ColumnStatesToString(), src.ColumnStatesToString());
}

TEST_F(Settings, StoredPositionsSwapTwoColumnsAndAHiddenIndexStaysHidden)
{
    const QString file = Path("pos.ini");
    // Position 0 shows original column 1 and position 1 shows column 0, so the letters change
    // places.
    WriteFile(file, "[cols]\r\nPos0=1\r\nPos1=0\r\n");
    TProStringGrid g(nullptr);
    Lettered(g, 2);
    UseIni(g, file);
    g.LoadColPositions();
    EXPECT_EQ(Row0(g), QStringLiteral("ba"));
    ASSERT_EQ(g.ColumnOrder()->Count(), 2);
    // The column order list holds the same numbers as the file, the original column for each
    // position.
    EXPECT_EQ(g.ColumnOrder()->GetInteger(0), 1);
    EXPECT_EQ(g.ColumnOrder()->GetInteger(1), 0);

    WriteFile(file, "[cols]\r\nPos0=2\r\nPos1=0\r\nPos2=1\r\n");
    TProStringGrid h(nullptr);
    Lettered(h, 3);
    UseIni(h, file);
    // The hidden mark is set before loading and stays at index 0 while the order changes. Unhiding
    // then shows the stored order 2, 0, 1 as c, a, b.
    h.HideColumn(0);
    h.LoadColPositions();
    EXPECT_TRUE(h.IsHiddenColumn(0));
    h.UnHideColumnsAll();
    EXPECT_EQ(Row0(h), QStringLiteral("cab"));
}

TEST_F(Settings, ColumnStoreDoesNothingWithoutKeySectionOrPositions)
{
    const QString file = Path("none.ini");
    TDesignableGrid g;
    Lettered(g, 2);
    // A location and a file name are not enough; without a section nothing is saved.
    g.ColumnSize()->SetLocation(clIniFile);
    g.ColumnSize()->SetKey(file);
    g.SaveColSizes();  // no section
    EXPECT_FALSE(QFile::exists(file));
    UseIni(g, file);
    // The store is now complete, so design mode alone is what keeps the sizes from being written.
    g.SetComponentStateItem(csDesigning, true);
    g.SaveColSizes();
    EXPECT_FALSE(QFile::exists(file));
    // Design mode goes off again, so that the calls below are tested on a running grid.
    g.SetComponentStateItem(csDesigning, false);
    g.LoadColSizes();  // loading only reads: no file is made
    g.LoadColPositions();
    EXPECT_FALSE(QFile::exists(file));
    g.SaveColPositions();  // never moved: no order to write
    // The check is for the key and not for the file, so it holds whether or not saving created
    // one.
    EXPECT_FALSE(TMemIniFile(file).ValueExists("cols", "Pos0"));

    // The position list lacks Pos0 and the stored width is no number, so neither is used: the
    // order stays "ab" and the width stays 33.
    WriteFile(file, "[cols]\r\nPos1=0\r\nCol0=zz\r\n");
    g.SetColWidths(0, 33);
    g.LoadColPositions();
    g.LoadColSizes();
    EXPECT_EQ(Row0(g), QStringLiteral("ab"));
    EXPECT_EQ(g.ColWidths(0), 33);
}

TEST_F(Settings, SavedColumnSizesFollowTheGridsLife)
{
    const QString file = Path("life.ini");
    {
        // The inner block ends the grid's life. With Save on, its destruction writes the widths,
        // without a call to SaveColSizes.
        TProStringGrid g(nullptr);
        Lettered(g, 2);
        UseIni(g, file);
        g.ColumnSize()->SetSave(true);
        g.SetColWidths(1, 77);
    }
    EXPECT_EQ(TMemIniFile(file).ReadInteger("cols", "Col1", 0), 77);

    TProStringGrid loaded(nullptr);
    Lettered(loaded, 2);
    UseIni(loaded, file);
    loaded.ColumnSize()->SetSave(true);
    // Called by hand here; with Save on, it reads the stored widths.
    loaded.Loaded();
    EXPECT_EQ(loaded.ColWidths(1), 77);

    TForm form(nullptr);
    auto *shown = new TProStringGrid(&form);
    Lettered(*shown, 2);
    UseIni(*shown, file);
    shown->ColumnSize()->SetSave(true);
    // Giving the grid a parent also reads the stored widths, so the store and Save have to be set
    // before this line.
    shown->SetParent(&form);
    EXPECT_EQ(shown->ColWidths(1), 77);

    // A store that cannot be written does not stop the grid from going away.
    auto *broken = new TProStringGrid(nullptr);
    UseIni(*broken, dir.filePath("missing/folder/x.ini"));
    broken->ColumnSize()->SetSave(true);
    // The destructor tries to save into a folder that does not exist. It must keep that error to
    // itself, since an exception leaving a destructor normally ends the program.
    EXPECT_NO_THROW(delete broken);
}

TEST_F(Settings, ColumnStoreInTheSettingsStore)
{
    // Sends the user's settings to the temporary folder on systems where Qt keeps native settings
    // in files. It has to come before the grid opens its store, because QSettings objects that
    // already exist keep their path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("user"));
    TProStringGrid src(nullptr);
    Lettered(src, 2);
    // No location is set, so the default store is used, and the key is a path inside it instead of
    // a file name.
    src.ColumnSize()->SetKey("Software\\Tarvix\\Test");
    src.ColumnSize()->SetSection("Grid");
    src.SetColWidths(0, 45);
    src.MoveColumn(1, 0);
    src.SaveColSizes();
    src.SaveColPositions();

    TProStringGrid dst(nullptr);
    Lettered(dst, 2);
    dst.ColumnSize()->SetKey("Software\\Tarvix\\Test");
    dst.ColumnSize()->SetSection("Grid");
    // As with the INI file, the order is loaded before the widths, which belong to shown
    // positions.
    dst.LoadColPositions();
    dst.LoadColSizes();
    EXPECT_EQ(Row0(dst), QStringLiteral("ba"));
    EXPECT_EQ(Widths(dst), Widths(src));
}

// ---- Visual properties file --------------------------------------------------------------------

TEST_F(Settings, VisualPropertiesComeBackFromTheirFile)
{
    const QString file = Path("look.txt");
    TProStringGrid src(nullptr);
    // The look is set before the single colours, so that the colours set after it are the ones
    // that stand.
    src.SetLook(glWin7);
    src.SetColor(clRed);
    // This colour has no name among those used here and is written as a dollar sign with eight hex
    // digits, while named colours are written by name.
    src.SetSelectionColor(0x123456);
    src.SetHintColor(clNone);
    src.SetURLShow(false);
    src.Font()->SetStyle({fsBold, fsStrikeOut});
    src.Font()->SetSize(13);
    src.Font()->SetName("Liberation Serif");
    src.ActiveCellFont()->SetColor(clBlue);
    src.Balloon()->SetTransparency(200);
    src.Bands()->SetActive(true);
    src.SortSettings()->SetIndexColor(clAqua);
    src.ControlLook()->SetControlStyle(csGlyph);
    src.ControlLook()->SetFixedGradientFrom(0x010203);
    src.Grouping()->SetSummaryLineWidth(5);
    src.SetGridLineColor(clGreen);
    src.BackGround()->SetDisplay(bdGradientVert);
    src.BackGround()->SetCells(bcAll);
    src.SaveVisualProps(file);

    const QString text = QString::fromLatin1(FileText(file));
    // These lines show the written forms: colours by name or in hex, Booleans in lower case, sets
    // as names joined by commas without brackets, and enumerations by name.
    for (const char *line : {"Color=clRed\r\n", "SelectionColor=$00123456\r\n", "HintColor=clNone\r\n",
                             "URLShow=false\r\n", "Font.Style=fsBold,fsStrikeOut\r\n", "Font.Size=13\r\n",
                             "Font.Name=Liberation Serif\r\n", "Look=glWin7\r\n", "BackGround.Display=bdGradientVert\r\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.startsWith("Color=")) << "lines in table order";
    // ColorTo was not set above, so the expected last line is built from the grid's own value.
    EXPECT_TRUE(text.endsWith("BackGround.ColorTo=" + ColorToString(src.BackGround()->ColorTo()) + "\r\n"));

    // The grid loading it has another look: the file's own colours still win over the look's.
    TProStringGrid dst(nullptr);
    dst.SetLook(glSoft);
    dst.LoadVisualProps(file);
    EXPECT_EQ(dst.Look(), glWin7);
    EXPECT_EQ(dst.Color(), clRed);
    EXPECT_EQ(dst.SelectionColor(), src.SelectionColor());
    EXPECT_EQ(dst.HintColor(), clNone);
    EXPECT_FALSE(dst.URLShow());
    EXPECT_EQ(dst.Font()->Style(), (TFontStyles{fsBold, fsStrikeOut}));
    EXPECT_EQ(dst.Font()->Size(), 13);
    EXPECT_EQ(dst.Font()->Name(), "Liberation Serif");
    EXPECT_EQ(dst.ActiveCellFont()->Color(), clBlue);
    EXPECT_EQ(dst.Balloon()->Transparency(), 200);
    EXPECT_TRUE(dst.Bands()->Active());
    EXPECT_EQ(dst.SortSettings()->IndexColor(), clAqua);
    EXPECT_EQ(dst.ControlLook()->ControlStyle(), csGlyph);
    // Compared with the source grid instead of a literal, so the test checks the round trip and
    // not how the value is held.
    EXPECT_EQ(dst.ControlLook()->FixedGradientFrom(), src.ControlLook()->FixedGradientFrom());
    EXPECT_EQ(dst.Grouping()->SummaryLineWidth(), 5);
    EXPECT_EQ(dst.GridLineColor(), clGreen);
    EXPECT_EQ(dst.BackGround()->Display(), bdGradientVert);
    EXPECT_EQ(dst.BackGround()->Cells(), bcAll);
    dst.SaveVisualProps(Path("again.txt"));
    // Saving the loaded grid must give the same bytes, which also covers the written properties
    // that are not compared one by one above.
    EXPECT_EQ(FileText(Path("again.txt")), FileText(file));
}

TEST_F(Settings, CustomLookIsWrittenEmptyAndLeavesTheLookAlone)
{
    const QString file = Path("custom.txt");
    TProStringGrid src(nullptr);
    src.SetLook(glCustom);
    src.SaveVisualProps(file);
    // The line break in front of the key makes this the whole line "Look=" and not the end of a
    // longer key.
    EXPECT_TRUE(FileText(file).contains("\r\nLook=\r\n"));
    TProStringGrid dst(nullptr);
    // The target has a look other than custom, so reading the empty value as custom would be
    // noticed.
    dst.SetLook(glClassic);
    dst.LoadVisualProps(file);
    EXPECT_EQ(dst.Look(), glClassic);
}

TEST_F(Settings, VisualPropertyValuesAreReadLeniently)
{
    const QString file = Path("loose.txt");
    TProStringGrid src(nullptr);
    src.SaveVisualProps(file);
    QByteArray text = FileText(file);
    // Keys match without regard to case and the first line of a key counts, Booleans are true
    // only for "true" in any case, an empty colour is no colour, names of other enumerations
    // change nothing, and a style is found by its names anywhere in the value.
    text = "color=clMaroon\r\n" + text;
    text = WithLine(text, "urlshow", "TrUe");
    text = WithLine(text, "ActiveRowShow", "yes");
    text = WithLine(text, "HintColor", "");
    text = WithLine(text, "ControlLook.ControlStyle", "csNothing");
    text = WithLine(text, "FixedFont.Style", "[fsItalic]");
    WriteFile(file, text);
    TProStringGrid dst(nullptr);
    // These start with values opposite to the expected ones, so the results must come from the
    // file: URLShow goes from false to true, and "yes" turns ActiveRowShow off.
    dst.SetURLShow(false);
    dst.SetActiveRowShow(true);
    dst.ControlLook()->SetControlStyle(csFlat);
    dst.LoadVisualProps(file);
    EXPECT_EQ(dst.Color(), clMaroon);
    EXPECT_TRUE(dst.URLShow());
    EXPECT_FALSE(dst.ActiveRowShow());
    EXPECT_EQ(dst.HintColor(), clNone);
    // "csNothing" names no style, so the csFlat set before loading remains.
    EXPECT_EQ(dst.ControlLook()->ControlStyle(), csFlat);
    EXPECT_EQ(dst.FixedFont()->Style(), (TFontStyles{fsItalic}));
}

TEST_F(Settings, VisualPropertiesStopAtTheFirstValueThatIsNoNumber)
{
    const QString file = Path("short.txt");
    TProStringGrid src(nullptr);
    src.SetColor(clYellow);
    src.BackGround()->SetColor(clLime);
    src.SaveVisualProps(file);
    // An empty value is no number, so loading throws when it reaches this key.
    WriteFile(file, WithLine(FileText(file), "Balloon.Transparency", ""));
    TProStringGrid dst(nullptr);
    EXPECT_THROW(dst.LoadVisualProps(file), EConvertError);
    // Loading is not undone on an error: Color comes before the bad line and has been applied,
    // while the background colour comes after it and has not.
    EXPECT_EQ(dst.Color(), clYellow);
    EXPECT_NE(dst.BackGround()->Color(), clLime);

    // A colour that cannot be read throws as well; unlike an unknown enumeration name, it is not
    // skipped.
    WriteFile(file, "Color=notacolour\r\n");
    EXPECT_THROW(dst.LoadVisualProps(file), EConvertError);
}

TEST_F(Settings, VisualPropertiesFilesThatCannotBeOpenedOrCreated)
{
    TProStringGrid g(nullptr);
    const QString missing = Path("nothing.txt");
    try {
        g.LoadVisualProps(missing);
        // Reached only if loading did not throw, so a missing exception fails the test too.
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + missing);
    }
    const QString bad = Path("no/such/folder.txt");
    try {
        g.SaveVisualProps(bad);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        // Saving has its own message, and as with loading it ends with the full path.
        EXPECT_EQ(e.Message(), "Cannot Create " + bad);
    }
}

// ---- Print settings ----------------------------------------------------------------------------

TEST_F(Settings, PrintSettingsComeBackFromTheirSection)
{
    const QString file = Path("print.ini");
    TProStringGrid src(nullptr);
    // The pointer leads to the grid's own settings, so the assignments below take effect without
    // handing anything back.
    TPrintSettings *ps = src.PrintSettings();
    ps->ColumnSpacing = 7;
    ps->FixedWidth = 9;
    ps->Centered = false;
    ps->RepeatFixedCols = true;
    ps->UseDisplayFont = false;
    ps->Borders = TPrintBorders::pbAroundVertical;
    ps->BorderColor = 0x00AABBCC;
    ps->BorderStyle = psDashDot;
    ps->Date = ppBottomCenter;
    ps->Title = ppTopLeft;
    ps->DateFormat = "yyyy-mm-dd";
    ps->TitleText = "Sites";
    ps->FooterSize = 150;
    ps->FitToPage = fpShrink;
    ps->Font()->SetName("Courier");
    ps->Font()->SetSize(8);
    ps->Font()->SetStyle({fsItalic, fsUnderline});
    ps->HeaderFont()->SetColor(clRed);
    ps->FooterFont()->SetStyle({fsBold});
    ps->PageNumSep = "-";
    ps->PagePrefix = "p.";
    ps->Orientation = poLandscape;
    ps->TitleLines()->SetText("A\r\nB");
    ps->PrintGraphics = true;
    src.SavePrintSettings(file, "Print");

    TMemIniFile ini(file);
    // The line break is stored as a backslash and an n, which keeps the title lines in one INI
    // value.
    EXPECT_EQ(ini.ReadString("Print", "TitleLines", ""), "A\\nB");
    EXPECT_EQ(ini.ReadString("Print", "Centered", ""), "N");
    // Font styles are stored as a sum of bits: italic is 2 and underline is 4, which makes 6.
    EXPECT_EQ(ini.ReadString("Print", "FontStyle", ""), "6");
    // Positions are stored by number, not by name as in the visual properties file.
    EXPECT_EQ(ini.ReadString("Print", "Date", ""), "6");

    // A new grid does the loading, so the values below can come only from the file or from
    // defaults.
    TProStringGrid dst(nullptr);
    dst.LoadPrintSettings(file, "Print");
    const TPrintSettings *d = dst.PrintSettings();
    EXPECT_EQ(d->ColumnSpacing, 7);
    EXPECT_EQ(d->FixedWidth, 9);
    EXPECT_FALSE(d->Centered);
    EXPECT_TRUE(d->RepeatFixedCols);
    EXPECT_FALSE(d->UseDisplayFont);
    EXPECT_EQ(d->Borders, TPrintBorders::pbAroundVertical);
    EXPECT_EQ(d->BorderColor, 0x00AABBCC);
    EXPECT_EQ(d->BorderStyle, psDashDot);
    EXPECT_EQ(d->Date, ppBottomCenter);
    EXPECT_EQ(d->Title, ppTopLeft);
    EXPECT_EQ(d->DateFormat, "yyyy-mm-dd");
    EXPECT_EQ(d->TitleText, "Sites");
    EXPECT_EQ(d->FooterSize, 150);
    EXPECT_EQ(d->FitToPage, fpShrink);
    EXPECT_EQ(d->Font()->Name(), "Courier");
    EXPECT_EQ(d->Font()->Size(), 8);
    EXPECT_EQ(d->Font()->Style(), (TFontStyles{fsItalic, fsUnderline}));
    EXPECT_EQ(d->HeaderFont()->Color(), clRed);
    EXPECT_EQ(d->FooterFont()->Style(), (TFontStyles{fsBold}));
    EXPECT_EQ(d->PageNumSep, "-");
    EXPECT_EQ(d->PagePrefix, "p.");
    EXPECT_EQ(d->Orientation, poLandscape);
    EXPECT_EQ(d->TitleLines()->ToStringList(), (QStringList{"A", "B"}));
    EXPECT_TRUE(d->PrintGraphics);
}

// Texts with blanks at either end or line breaks are saved and come back as they were; the
// plain ones stay plain in the file.
TEST_F(Settings, PrintTextsWithBlanksAndLineBreaksSaveAndLoadBack)
{
    struct TTexts
    {
        QString sep, title, prefix, suffix, format;
        QStringList lines;
    };
    // The cases mix blanks at the ends, quotes, a tab, a lone backslash, and CR LF beside a bare
    // LF. "C:\new" holds a real backslash followed by n, which must not come back as a line break.
    const TTexts cases[] = {
        {" of ", "Sites ", "Page ", " pages", " dd/mm/yyyy", {"Bird survey ", "2011"}},
        {" / ", "Sites\r\nof Sweden", "\"p\" ", "", "yyyy", {"C:\\new", " x "}},
        {"-", "Line\nbreak", "p.", "\\", "", {"A", ""}},
        {" ", " ", "\t", "\"", "dd", {""}},
    };
    int n = 0;
    for (const TTexts &t : cases) {
        // The file is used again for each case, so an empty text has to replace the one before it:
        // the suffix " pages" of the first case must be gone in the second.
        const QString file = Path("texts.ini");
        TProStringGrid src(nullptr);
        TPrintSettings *ps = src.PrintSettings();
        ps->PageNumSep = t.sep;
        ps->TitleText = t.title;
        ps->PagePrefix = t.prefix;
        ps->PageSuffix = t.suffix;
        ps->DateFormat = t.format;
        // Emptied first, so that the saved lines are exactly those of the case.
        ps->TitleLines()->Clear();
        for (const QString &l : t.lines)
            ps->TitleLines()->Add(l);
        // An error while saving is reported with the number of its case, and the loop goes on to
        // the next.
        try {
            src.SavePrintSettings(file, "Print");
        } catch (const Exception &e) {
            ADD_FAILURE() << "case " << n << ": " << e.Message().toStdString();
        }
        TProStringGrid dst(nullptr);
        dst.LoadPrintSettings(file, "Print");
        const TPrintSettings *d = dst.PrintSettings();
        EXPECT_EQ(d->PageNumSep, t.sep) << n;
        EXPECT_EQ(d->TitleText, t.title) << n;
        EXPECT_EQ(d->PagePrefix, t.prefix) << n;
        EXPECT_EQ(d->PageSuffix, t.suffix) << n;
        EXPECT_EQ(d->DateFormat, t.format) << n;
        // A single empty line must differ from no lines at all, and an empty last line must not be
        // dropped.
        EXPECT_EQ(d->TitleLines()->ToStringList(), t.lines) << n;
        ++n;
    }

    // Plain texts are written as they are, title lines with their line breaks as \n.
    TProStringGrid g(nullptr);
    g.PrintSettings()->PageNumSep = "/";
    g.PrintSettings()->TitleText = "Sites";
    g.PrintSettings()->TitleLines()->SetText("A\r\nB");
    g.SavePrintSettings(Path("plain.ini"), "Print");
    QFile f(Path("plain.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The raw bytes are checked because an INI reader could hide added quotes or escapes.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("\r\nPageNumSep=/\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nTitleText=Sites\r\n"));
    EXPECT_TRUE(bytes.contains("\r\nTitleLines=A\\nB\r\n"));
}

TEST_F(Settings, PrintSettingsMissingOrOddValues)
{
    const QString file = Path("odd.ini");
    WriteFile(file, "[Print]\r\nCentered=y\r\nBorders=9\r\nBorderStyle=-1\r\nDate=7\r\nTime=3\r\n"
                    "FitToPage=5\r\nOrientation=2\r\nFontStyle=0\r\nHeaderFontStyle=9\r\n");
    TProStringGrid g(nullptr);
    TPrintSettings *ps = g.PrintSettings();
    // Valid values are set first, so that a refused number from the file shows as the old value
    // kept.
    ps->Borders = TPrintBorders::pbDouble;
    ps->BorderStyle = psDot;
    ps->Date = ppTopLeft;
    ps->FitToPage = fpAlways;
    ps->Orientation = poLandscape;
    ps->Font()->SetStyle({fsBold});
    ps->TitleLines()->SetText("old");
    g.LoadPrintSettings(file, "Print");
    EXPECT_FALSE(ps->Centered) << "only an upper-case Y is yes";
    // 9, -1, 5 and 2 lie outside the values of their settings, so borders, border style, page
    // fitting and orientation keep what was set above.
    EXPECT_EQ(ps->Borders, TPrintBorders::pbDouble);
    EXPECT_EQ(ps->BorderStyle, psDot);
    // A position is treated differently: 7 gives ppNone and does not keep the earlier ppTopLeft.
    EXPECT_EQ(ps->Date, ppNone);
    EXPECT_EQ(ps->Time, ppTopCenter);
    EXPECT_EQ(ps->FitToPage, fpAlways);
    EXPECT_EQ(ps->Orientation, poLandscape);
    // A stored 0 is a real value, no styles at all, and takes away the bold set before loading.
    EXPECT_TRUE(ps->Font()->Style().Empty()) << "a plain stored font prints plain";
    // 9 is 1 for bold plus 8 for strikeout.
    EXPECT_EQ(ps->HeaderFont()->Style(), (TFontStyles{fsBold, fsStrikeOut}));
    // Keys that are not there take their defaults.
    EXPECT_EQ(ps->ColumnSpacing, 20);
    EXPECT_EQ(ps->FooterSize, 100);
    EXPECT_EQ(ps->FooterFont()->Name(), "Arial");
    EXPECT_EQ(ps->FooterFont()->Size(), 10);
    EXPECT_EQ(ps->DateFormat, "");
    // The title lines have no key in the file, so the old text is cleared and not kept.
    EXPECT_EQ(ps->TitleLines()->Count(), 0);

    // The section is not in the file, so Centered goes from the false just loaded back to its
    // default of true.
    g.LoadPrintSettings(file, "Other");
    EXPECT_TRUE(ps->Centered);

    // Loading only reads: a missing file is not made.
    g.LoadPrintSettings(Path("absent.ini"), "Print");
    EXPECT_FALSE(QFile::exists(Path("absent.ini")));
}

// ---- Office exchange ---------------------------------------------------------------------------

TEST_F(Settings, OfficeExchangeReportsItsMissingServerAndChangesNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(TProStringGrid &)> run;
        const char *message;
    };
    const QString f = Path("book.xls");
    // The sheet list would belong to the caller, so the lambda deletes what it is given. The
    // lambdas hold the file name by reference, and it outlives the loop that runs them.
    const Case cases[] = {
        {"GetXLSSheets", [&](TProStringGrid &g) { delete g.GetXLSSheets(f); }, "Excel OLE server not found"},
        {"LoadFromXLS", [&](TProStringGrid &g) { g.LoadFromXLS(f); }, "Excel OLE server not found"},
        {"LoadFromXLSSheet", [&](TProStringGrid &g) { g.LoadFromXLSSheet(f, "S"); }, "Excel OLE server not found"},
        {"SaveToXLS", [&](TProStringGrid &g) { g.SaveToXLS(f, true); }, "Excel OLE server not found"},
        {"SaveToXLSSheet", [&](TProStringGrid &g) { g.SaveToXLSSheet(f, "S"); }, "Excel OLE server not found"},
        {"SaveToDOC", [&](TProStringGrid &g) { g.SaveToDOC(f, false); }, "Word OLE server not found"},
        {"AppendToDoc", [&](TProStringGrid &g) { g.AppendToDoc(f, "here"); }, "Word OLE server not found"},
    };
    for (const Case &c : cases) {
        TProStringGrid g(nullptr);
        Lettered(g, 3);
        // An unusual cursor is set first, so that a wait cursor left behind, or a reset to the
        // default, would show after the error.
        Screen->SetCursor(crCross);
        try {
            c.run(g);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const EProGridError &e) {
            EXPECT_EQ(e.Message(), QLatin1String(c.message)) << c.what;
        }
        // The error path has to put back the cursor it found, and the letters and row count show
        // that nothing was cleared before the failure.
        EXPECT_EQ(Screen->Cursor(), crCross) << c.what;
        EXPECT_EQ(Row0(g), QStringLiteral("abc")) << c.what;
        EXPECT_EQ(g.RowCount(), 2) << c.what;
    }
    // The two database loads fail with the system's OLE error and its own message instead of a
    // grid error, so they are checked apart from the cases above.
    for (bool table : {false, true}) {
        TProStringGrid g(nullptr);
        Lettered(g, 3);
        Screen->SetCursor(crCross);
        try {
            if (table)
                g.LoadFromMDBTable(Path("db.mdb"), "T");
            else
                g.LoadFromMDBSQL(Path("db.mdb"), "SELECT 1");
            ADD_FAILURE() << "no error";
        } catch (const EOleSysError &e) {
            EXPECT_EQ(e.Message(), "Invalid class string");
        }
        EXPECT_EQ(Screen->Cursor(), crCross);
        EXPECT_EQ(Row0(g), QStringLiteral("abc"));
    }
    // The screen object is shared by the whole program, so the cursor is put back for the tests
    // that follow.
    Screen->SetCursor(crDefault);
}

} // namespace
