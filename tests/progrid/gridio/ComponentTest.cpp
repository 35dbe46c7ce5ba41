// The component's settings, the file object it opens for each call, and the calls that refuse.
#include "IOFixture.h"

#include "framework/rtl/Exceptions.h"
#include "tests/progrid/xls/file/FileFixture.h"

#include <QFile>
#include <iterator>

using namespace gio;

namespace {

// Counts what the component does with the file objects it is handed.
struct Counts
{
    // One set is shared by all file objects of a test. Equal totals at the end mean that every
    // file made was taken through each step.
    int Made = 0, Connected = 0, Closed = 0, Disconnected = 0, Freed = 0;
};

// Works as a real file for connecting and disconnecting, and counts each step. The counts are held
// by reference because the last one is written in the destructor, so they must outlive the file.
class TCountedFile : public TXLSFile
{
public:
    explicit TCountedFile(Counts &c) : TXLSFile(nullptr), C(c) { ++C.Made; }
    ~TCountedFile() override { ++C.Freed; }
    void Connect() override
    {
        ++C.Connected;
        TXLSFile::Connect();
    }
    void CloseFile() override
    {
        ++C.Closed;
        // Closing always fails, which lets a test see whether the component still disconnects and
        // frees the file.
        throw Exception(QStringLiteral("close fails"));
    }
    void Disconnect() override
    {
        ++C.Disconnected;
        TXLSFile::Disconnect();
    }
    Counts &C;
};

// Makes a new file object for each call and keeps no pointer to it, so freeing it is up to the
// component.
class TCountingAdapter : public TExcelAdapter
{
public:
    explicit TCountingAdapter(Counts &c) : C(c) {}
    TExcelFile *GetWorkbook() override { return new TCountedFile(C); }
    Counts &C;
};

// Opens SetAdapter and the stored adapter pointer to the tests.
class TAdaptedIO : public TProGridExcelIO
{
public:
    using TProGridExcelIO::SetAdapter;
    TExcelAdapter *Adapter() const { return FAdapter; }
};

// Returns the text of the raised Exception, or a fixed text if the call comes back normally, so a
// call that should have been refused shows up as a mismatch.
QString Message(const std::function<void()> &Call)
{
    try {
        Call();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QStringLiteral("(nothing raised)");
}

} // namespace

TEST(ExcelIOSettings, DefaultsAndStoredValues)
{
    TProGridExcelIO c;
    EXPECT_TRUE(c.AutoResizeGrid());
    EXPECT_EQ((std::vector<int>{c.GridStartCol(), c.GridStartRow(), c.XlsStartCol(), c.XlsStartRow(), c.Zoom()}),
              (std::vector<int>{1, 1, 1, 1, 100}));
    EXPECT_TRUE(c.ZoomSaved());
    EXPECT_FALSE(c.UseUnicode());
    EXPECT_EQ(c.Version(), QStringLiteral("3.2.1"));
    // The setter exists but changes nothing: the version reads the same after it.
    c.SetVersion(QStringLiteral("9"));
    EXPECT_EQ(c.Version(), QStringLiteral("3.2.1"));
    EXPECT_EQ(c.Options()->ExportOverwriteMessage(), QStringLiteral("File %s already exists\rOk to overwrite ?"));
    EXPECT_EQ(c.Options()->ExportOverwrite(), omNever);
    EXPECT_FALSE(c.Options()->ImportCellProperties());
    EXPECT_TRUE(c.Options()->ImportCellFormats());

    // What each setter stores for a value at or past its limits.
    const struct
    {
        // Member pointers pair each setter with its getter, so one loop covers them all. Zoom is
        // held within 10 to 400. The grid's start cells accept 0 and turn a negative into 1, while
        // the sheet's start cells turn 0 as well into 1.
        void (TProGridExcelIO::*Set)(int);
        int (TProGridExcelIO::*Get)() const;
        int Given, Stored;
    } cases[] = {
        {&TProGridExcelIO::SetZoom, &TProGridExcelIO::Zoom, 5, 10},
        {&TProGridExcelIO::SetZoom, &TProGridExcelIO::Zoom, 1000, 400},
        {&TProGridExcelIO::SetZoom, &TProGridExcelIO::Zoom, 150, 150},
        {&TProGridExcelIO::SetGridStartRow, &TProGridExcelIO::GridStartRow, -3, 1},
        {&TProGridExcelIO::SetGridStartRow, &TProGridExcelIO::GridStartRow, 0, 0},
        {&TProGridExcelIO::SetGridStartCol, &TProGridExcelIO::GridStartCol, -1, 1},
        {&TProGridExcelIO::SetGridStartCol, &TProGridExcelIO::GridStartCol, 0, 0},
        {&TProGridExcelIO::SetXlsStartRow, &TProGridExcelIO::XlsStartRow, 0, 1},
        {&TProGridExcelIO::SetXlsStartCol, &TProGridExcelIO::XlsStartCol, -2, 1},
        {&TProGridExcelIO::SetXlsStartCol, &TProGridExcelIO::XlsStartCol, 3, 3},
    };
    for (const auto &x : cases) {
        (c.*x.Set)(x.Given);
        EXPECT_EQ((c.*x.Get)(), x.Stored) << x.Given;
    }
}

TEST(ExcelIOSettings, AssignCopiesTheImportFlagsOnly)
{
    TPSGIOOptions from, to;
    from.SetImportCellProperties(true);
    from.SetImportCellFormats(false);
    from.SetImportCellSizes(false);
    from.SetImportImages(false);
    from.SetImportClearCells(false);
    from.SetImportPrintOptions(false);
    from.SetImportActiveSheet(true);
    from.SetImportFormulas(false);
    from.SetImportLockedCellsAsReadonly(true);
    from.SetExportImages(false);
    from.SetExportOverwrite(omWarn);
    to.Assign(&from);
    EXPECT_TRUE(to.ImportCellProperties());
    EXPECT_FALSE(to.ImportCellFormats());
    EXPECT_FALSE(to.ImportCellSizes());
    EXPECT_FALSE(to.ImportImages());
    EXPECT_FALSE(to.ImportClearCells());
    EXPECT_FALSE(to.ImportPrintOptions());
    EXPECT_TRUE(to.ImportActiveSheet());
    // Assign passes over these four: formulas, locked cells and both export settings keep the
    // target's own values, although the source was set differently.
    EXPECT_TRUE(to.ImportFormulas());
    EXPECT_FALSE(to.ImportLockedCellsAsReadonly());
    EXPECT_TRUE(to.ExportImages());
    EXPECT_EQ(to.ExportOverwrite(), omNever);

    // Another kind of source is ignored; writing Options keeps the owned object.
    TPersistent other;
    to.Assign(&other);
    EXPECT_TRUE(to.ImportCellProperties());
    TProGridExcelIO c;
    TPSGIOOptions *owned = c.Options();
    // The property setter copies into the object the component already has, by the same rules as
    // Assign: the cell properties flag arrives, the formulas flag does not. The caller keeps its
    // own object.
    c.SetOptions(&from);
    EXPECT_EQ(c.Options(), owned);
    EXPECT_TRUE(owned->ImportCellProperties());
    EXPECT_TRUE(owned->ImportFormulas());
}

TEST(ExcelIOSettings, RemovedGridAndAdapterAreForgotten)
{
    Counts n;
    TAdaptedIO c;
    // Both are made on the heap so that they can be destroyed before the component, which must
    // then drop its pointers to them.
    auto *grid = new TProStringGrid(nullptr);
    auto *adapter = new TCountingAdapter(n);
    c.SetProStringGrid(grid);
    c.SetAdapter(adapter);
    delete grid;
    delete adapter;
    EXPECT_EQ(c.ProStringGrid(), nullptr);
    EXPECT_EQ(c.Adapter(), nullptr);
    // The missing grid is reported first; the test never creates a file of that name. The message
    // is the same as for a component that never had a grid.
    EXPECT_EQ(Message([&] { c.XLSImport(QStringLiteral("x.xls")); }),
              QStringLiteral("There is no ProStringGrid assigned to this component"));
}

TEST_F(IO, RefusedCallsAndTheirMessages)
{
    const QString one = Book([](TXLSFile &F) { F.SetCellValue(1, 1, Variant(1.0)); });
    // A text file opens without an error of its own but offers no sheets, so even the default
    // sheet number 1 is refused, with the range given as 1-0.
    const QString csv = Dir.filePath(QStringLiteral("data.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,2\r\n");
    f.close();

    // This one never gets a grid; the Comp used in the other cases belongs to the fixture.
    TProGridExcelIO none;
    const struct
    {
        // The cases run in order on the same component. Names are indexed from 0, so 1 already
        // lies past the end for a book with one sheet.
        std::function<void()> Call;
        const char *Expected;
    } cases[] = {
        {[&] { none.XLSImport(one); }, "There is no ProStringGrid assigned to this component"},
        {[&] { none.LoadSheetNames(one); }, "There is no ProStringGrid assigned to this component"},
        {[&] { Comp.XLSImport(one, 5); }, "The index \"5\" of the property \"ActiveSheet\" is not in the range 1-1"},
        {[&] { Comp.XLSImport(csv); }, "The index \"1\" of the property \"ActiveSheet\" is not in the range 1-0"},
        {[&] { Comp.XLSImport(one, QString()); }, "Invalid sheet name: \"\""},
        {[&] { Comp.XLSImport(one, QStringLiteral("Nope")); }, "Invalid sheet name: \"Nope\""},
        {[&] { Comp.GetSheetNames(1); }, "List index out of bounds (1)"},
        {[&] { Comp.GetSheetNames(-1); }, "List index out of bounds (-1)"},
    };
    for (const auto &x : cases)
        EXPECT_EQ(Message(x.Call), QString::fromUtf8(x.Expected));
}

TEST_F(IO, FilesTheEngineRefusesLeaveTheGridAlone)
{
    // A good book supplies the raw bytes and the Workbook stream from which the broken files are
    // made.
    const QString good = Book([](TXLSFile &F) {
        for (int r = 1; r <= 40; ++r)
            F.SetCellValue(r, 1, Variant(double(r)));
    });
    QFile g(good);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray bytes = g.readAll();
    const QByteArray wb = xfile::StreamBytes("Workbook");
    // Cuts the first 20 bytes off the stream, its BIFF8 start record with a 4-byte header and 16
    // bytes of data, and puts a shorter one in front that gives the version as 0x0500. The rest of
    // the stream is unchanged.
    const QByteArray biff5 = rec::Record(0x0809, rec::Le16(0x0500) + rec::Le16(0x0005) + QByteArray(4, 0)) + wb.mid(20);
    // The files fail at different depths: no compound file at all, half a file, nothing, a good
    // stream under the wrong name, an older version, and a book with the record that marks
    // password protection.
    const struct
    {
        const char *Name;
        QByteArray Bytes;
    } bad[] = {
        {"plain.xls", QByteArray("this is no compound file at all, just text")},
        {"truncated.xls", bytes.left(bytes.size() / 2)},
        {"empty.xls", QByteArray()},
        {"nobook.xls", xfile::Compound({ole::Stream("Book", wb)})},
        {"biff5.xls", xfile::Compound({ole::Stream("Workbook", biff5)})},
        {"password.xls",
         xfile::Compound({ole::Stream("Workbook", xfile::TemplateBookWith(rec::Record(0x002F, QByteArray(54, 1))))})},
    };
    for (const auto &b : bad) {
        // Set anew for each file, so that every case proves on its own that text and row count
        // were left alone.
        Grid.SetRowCount(3);
        Grid.SetCells(1, 1, QStringLiteral("keep"));
        const QString Path = Dir.filePath(QString::fromUtf8(b.Name));
        QFile f(Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.Bytes);
        f.close();
        EXPECT_THROW(Comp.XLSImport(Path), Exception) << b.Name;
        EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("keep")) << b.Name;
        EXPECT_EQ(Grid.RowCount(), 3) << b.Name;
        // The import has to release its hold on the grid's updates on the way out too, or the grid
        // would stop repainting after a failed file.
        EXPECT_FALSE(Grid.LockUpdate()) << b.Name;
    }
    EXPECT_THROW(Comp.XLSImport(Dir.filePath(QStringLiteral("missing.xls"))), Exception);
}

TEST_F(IO, TheFileObjectIsReleasedOnEveryPath)
{
    const QString one = Book([](TXLSFile &F) { F.SetCellValue(1, 1, Variant(7.0)); });
    Counts n;
    // Declared before the component and after the counts, so the component is destroyed first and
    // the counts last.
    TCountingAdapter adapter(n);
    TAdaptedIO c;
    c.SetProStringGrid(&Grid);
    c.SetAdapter(&adapter);

    // A good import, a sheet that is not there, a file that is not there; closing always fails.
    c.XLSImport(one);
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("7"));
    EXPECT_THROW(c.XLSImport(one, 3), Exception);
    EXPECT_THROW(c.XLSImport(Dir.filePath(QStringLiteral("missing.xls"))), Exception);
    c.LoadSheetNames(one);
    // Four calls were made, three imports and one reading of names, each with a file object of its
    // own. The two that failed had to connect, close, disconnect and free like the others.
    EXPECT_EQ((std::vector<int>{n.Made, n.Connected, n.Closed, n.Disconnected, n.Freed}),
              (std::vector<int>{4, 4, 4, 4, 4}));
}

TEST_F(IO, SheetsByNumberAndNameAndTheirNames)
{
    const QString three = Book(
        [](TXLSFile &F) {
            const char *names[] = {"Alpha", "Beta", "Gamma"};
            for (int s = 1; s <= 3; ++s) {
                // Naming and writing act on the active sheet, so it is switched before either.
                F.SetActiveSheet(s);
                F.SetActiveSheetName(QString::fromUtf8(names[s - 1]));
                F.SetCellValue(1, 1, Variant(QStringLiteral("sheet %1").arg(s)));
            }
        },
        QStringLiteral("three.xls"), 3);

    // Zero and negative numbers fall back to the first sheet, unlike a number past the last one,
    // which is refused. Names are matched without regard to case.
    const struct
    {
        std::function<void()> Call;
        const char *Shown;
    } cases[] = {
        {[&] { Comp.XLSImport(three); }, "sheet 1"},
        {[&] { Comp.XLSImport(three, 2); }, "sheet 2"},
        {[&] { Comp.XLSImport(three, -4); }, "sheet 1"},
        {[&] { Comp.XLSImport(three, 0); }, "sheet 1"},
        {[&] { Comp.XLSImport(three, QStringLiteral("gAMMA")); }, "sheet 3"},
    };
    for (const auto &x : cases) {
        x.Call();
        EXPECT_EQ(Grid.Cells(1, 1), QString::fromUtf8(x.Shown));
    }
    // The imports have filled the list of names as well; no separate LoadSheetNames was needed.
    // Index 2 is the third sheet.
    EXPECT_EQ(Comp.SheetNamesCount(), 3);
    EXPECT_EQ(Comp.GetSheetNames(2), QStringLiteral("Gamma"));

    const QString one = Book([](TXLSFile &F) { F.SetActiveSheetName(QStringLiteral("Only")); }, QStringLiteral("one.xls"));
    Grid.SetCells(1, 1, QStringLiteral("untouched"));
    // Replaces the three names of the earlier file instead of adding to them, and reads no cells
    // into the grid.
    Comp.LoadSheetNames(one);
    EXPECT_EQ(Comp.SheetNamesCount(), 1);
    EXPECT_EQ(Comp.GetSheetNames(0), QStringLiteral("Only"));
    EXPECT_EQ(Grid.Cells(1, 1), QStringLiteral("untouched"));
}

// With ImportActiveSheet a grid takes the sheet the file opens on where no sheet is named, unless
// that one holds no value; a sheet named by number or name comes in as without it.
TEST_F(IO, TheSheetAFileOpensOnComesInWithImportActiveSheet)
{
    // Saves a book of three sheets with values on the first two only, so passing 3 gives a file
    // that opens on a sheet without a value.
    const auto saved = [&](int Selected, const QString &Name) {
        return Book(
            [Selected](TXLSFile &F) {
                for (int s = 1; s <= 2; ++s) {
                    F.SetActiveSheet(s);
                    F.SetCellValue(1, 1, Variant(QStringLiteral("sheet %1").arg(s)));
                }
                F.SelectSheet(Selected);
            },
            Name, 3);
    };
    const QString second = saved(2, QStringLiteral("second.xls"));
    const QString empty = saved(3, QStringLiteral("empty.xls"));
    const QString chart = saved(3, QStringLiteral("chart.xls"));
    MakeChartSheet(chart, 3);

    // Only no number at all or -1 lets the opening sheet decide. A 0 still counts as a chosen
    // number and gives the first sheet, as does an opening sheet with nothing in it.
    const struct
    {
        bool Option;
        std::function<void()> Call;
        const char *Shown;
    } cases[] = {
        {false, [&] { Comp.XLSImport(second); }, "sheet 1"},
        {true, [&] { Comp.XLSImport(second); }, "sheet 2"},
        {true, [&] { Comp.XLSImport(second, -1); }, "sheet 2"},
        {true, [&] { Comp.XLSImport(second, 1); }, "sheet 1"},
        {true, [&] { Comp.XLSImport(second, 0); }, "sheet 1"},
        {true, [&] { Comp.XLSImport(second, QStringLiteral("Sheet1")); }, "sheet 1"},
        {true, [&] { Comp.XLSImport(empty); }, "sheet 1"},
        {true, [&] { Comp.XLSImport(chart); }, "sheet 1"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // All cases share one component, so the option has to be written on each pass, off as well
        // as on.
        Comp.Options()->SetImportActiveSheet(cases[i].Option);
        // Several cases in a row expect "sheet 1"; without this text an import that did nothing
        // would pass on the value left by the case before.
        Grid.SetCells(1, 1, QStringLiteral("before"));
        cases[i].Call();
        EXPECT_EQ(Grid.Cells(1, 1), QString::fromUtf8(cases[i].Shown));
    }
    Comp.LoadSheetNames(chart);
    // The chart sheet is listed by name like the others, even though no cells are taken from it.
    EXPECT_EQ(Comp.SheetNamesCount(), 3);
}
