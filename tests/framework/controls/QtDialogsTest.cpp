// The dialogs behind the dialog seam, used by keys as a person uses them: a file name typed
// with a double quote in it is the name chosen, and a message naming a long path shows all of it.
#include "framework/controls/Dialogs.h"
#include "framework/controls/FileDialog.h"
#include "framework/controls/FolderModel.h"
#include "framework/controls/QtDialogs.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileRead.h"
#include "tests/common/SambaShare.h"
#include "tests/common/SlowFolder.h"
#include "tests/common/TestSupport.h"
#include "tests/common/TwoUsers.h"
#include "tests/common/WindowClicks.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// Types Text and one Return into the focused control of Dialog, as a user does (the Return to the
// name's completions where they show), and gives what the dialog chose (nothing when it was not
// accepted). A box the dialog shows meanwhile is recorded in Warnings and answered with Answer by
// its key (Yes), or closed.
std::optional<QStringList> TypeName(TFileDialog &Dialog, const QString &Text, QStringList &Warnings,
                                    QMessageBox::StandardButton Answer = QMessageBox::NoButton)
{
    Dialog.open();
    Dialog.activateWindow();
    QApplication::processEvents();
    QTimer closer;
    QPointer<QMessageBox> answered;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && box != answered) {
            // What it shows: selected whole, a text read as markup would give its words alone.
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                label->setSelection(0, int(label->text().size()));
                Warnings << label->selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            }
            if (Answer == QMessageBox::Yes) {
                // Y, to the button that has the focus, as the box's keys go.
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Y);
                answered = box;
            } else {
                box->reject();
            }
        }
    });
    closer.start(5);
    QWidget *edit = QApplication::focusWidget();
    EXPECT_TRUE(qobject_cast<QLineEdit *>(edit));
    if (!edit)
        return std::nullopt;
    QTest::keyClicks(edit, Text);
    QApplication::processEvents();
    // The list marks the file the name names, not one Qt reads into its quotes.
    if (const int row = Dialog.Model()->RowOf(Text); row >= 0) {
        const auto *view = Dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        QStringList marked;
        for (const QModelIndex &i : view ? view->selectionModel()->selectedIndexes() : QModelIndexList())
            if (i.column() == 0)
                marked << i.data().toString();
        EXPECT_EQ(marked, QStringList{Dialog.Model()->FileName(row)});
    }
    EXPECT_EQ(static_cast<QLineEdit *>(edit)->text(), Text);
    userKeyAsSent(Qt::Key_Return);
    // The name is looked up as the drive answers (the busy sign shows meanwhile); a box answered
    // Yes closes at its button's click, a moment after the key.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QWidget *modal = QApplication::activeModalWidget();
            return Dialog.cursor().shape() != Qt::BusyCursor && !(modal && modal->inherits("QMessageBox"));
        },
        5000))
        << "the box stays";
    const bool accepted = Dialog.result() == QDialog::Accepted;
    if (Dialog.isVisible())
        Dialog.reject();
    return accepted ? std::optional<QStringList>(Dialog.Chosen()) : std::nullopt;
}

// The program's open dialog on Folder, shown; Listed once its list holds the folder's files.
class TOpenDialogOn
{
public:
    TOpenDialogOn(const QString &Folder, int FilterIndex) : dialog_(requestFor(Folder, FilterIndex), nullptr)
    {
        QObject::connect(dialog_.Model(), &TFolderModel::Listed, &dialog_,
                         [this, Folder](const QString &Path) { listed_ |= Path == Folder; });
        dialog_.open();
        dialog_.activateWindow();
    }
    TFileDialog &Dialog() { return dialog_; }
    bool Listed() const { return listed_; }

private:
    static TFileDialogRequest requestFor(const QString &Folder, int FilterIndex)
    {
        TFileDialogRequest request;
        request.Title = QStringLiteral("Select an ASCII file to open.");
        request.Filter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
        request.FilterIndex = FilterIndex;
        request.InitialDir = Folder;
        return request;
    }

    TFileDialog dialog_;
    bool listed_ = false;
};

}  // namespace

TEST(QtDialogs, ANameTypedWithADoubleQuoteIsTheNameChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"dq\"quote.txt", "quote.txt", "a.txt", "b.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char *Case;
        bool Save, Multi;
        QString Typed;
        QStringList Chosen;
    } cases[] = {
        {"open", false, false, "dq\"quote.txt", {dir.filePath("dq\"quote.txt")}},
        {"save, the extension added", true, false, "dq\"new", {dir.filePath("dq\"new.txt")}},
        {"save over it", true, false, "dq\"quote.txt", {dir.filePath("dq\"quote.txt")}},
        {"several, one named", false, true, "dq\"quote.txt", {dir.filePath("dq\"quote.txt")}},
        {"several, a list", false, true, "\"a.txt\" \"b.txt\"", {dir.filePath("a.txt"), dir.filePath("b.txt")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFileDialogRequest request;
        request.Save = c.Save;
        request.Title = QStringLiteral("Select a file.");
        request.Filter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
        request.InitialDir = dir.path();
        request.DefaultExt = QStringLiteral("txt");
        request.AllowMultiSelect = c.Multi;
        TFileDialog dialog(request, nullptr);
        QStringList warnings;
        const auto chosen = TypeName(dialog, c.Typed, warnings);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.Chosen);
    }
    // A name typed that names no file is still refused with Qt's warning.
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select a file.");
    request.InitialDir = dir.path();
    TFileDialog dialog(request, nullptr);
    QStringList warnings;
    EXPECT_FALSE(TypeName(dialog, "no\"such.txt", warnings).has_value());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("no\"such.txt\nFile not found.")) << warnings[0].toStdString();
    // A file the save dialog would replace is asked about first; No keeps the dialog open.
    TFileDialogRequest saving = request;
    saving.Save = true;
    saving.OverwritePrompt = true;
    TFileDialog replacing(saving, nullptr);
    warnings.clear();
    EXPECT_FALSE(TypeName(replacing, "a.txt", warnings).has_value());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "a.txt already exists.\nDo you want to replace it?");
    // So is one with markup in it, shown as it was typed.
    TFileDialog marked(request, nullptr);
    warnings.clear();
    EXPECT_FALSE(TypeName(marked, "<h1>plot.txt", warnings).has_value());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("<h1>plot.txt\nFile not found.")) << warnings[0].toStdString();
    // A name whose slash makes it a path to a folder that is not there is named whole, not by
    // what follows its last slash ("h1>.txt", a file the user never typed).
    TFileDialog pathed(request, nullptr);
    warnings.clear();
    EXPECT_FALSE(TypeName(pathed, "<h1>nope</h1>.txt", warnings).has_value());
    ASSERT_EQ(warnings.size(), 1);
    // (The box lets a long word wrap between its characters.)
    const QString shown = QString(warnings[0]).remove(QChar(0x200B));
    EXPECT_TRUE(shown.startsWith(dir.filePath("<h1>nope</h1>.txt") + "\nFile not found.")) << shown.toStdString();
}

// "All files (*.*)" lists every file, those whose names have no dot too, as the system's dialogs do.
TEST(QtDialogs, AllFilesListsNamesWithoutADot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"a.txt", "readme", "notes.csv"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const auto &[index, listed] : {std::pair{1, QStringList{"a.txt"}}, std::pair{2, QStringList{"a.txt", "notes.csv", "readme"}}}) {
        SCOPED_TRACE(index);
        TOpenDialogOn open(dir.path(), index);
        TFileDialog &dialog = open.Dialog();
        QTest::qWaitFor([&] { return open.Listed(); }, 60000);
        QApplication::processEvents();
        const auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
        ASSERT_TRUE(view);
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
            names << view->model()->index(r, 0, view->rootIndex()).data().toString();
        names.sort();
        EXPECT_EQ(names, listed);
        dialog.reject();
    }
}

// A network drive's folder of 1,000 files lists slowly: a full path typed by keys while its list
// comes in stays as typed, and the file it names is the one opened.
TEST(QtDialogs, AFullPathTypedWhileASlowFolderListsIsTheFileOpened)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    // Made beside the drive, where it takes no call of the drive's.
    const QString source = QFileInfo(drive.Path()).dir().filePath(QStringLiteral("src"));
    for (int i = 1; i <= 1000; ++i) {
        QFile f(source + QStringLiteral("/plot%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Slow enough that the folder, which the dialog reads by its names alone, lists after the
    // name is typed.
    drive.SetDelay(300);
    TOpenDialogOn open(drive.Path(), 1);
    TFileDialog &dialog = open.Dialog();
    QTest::qWait(500);
    EXPECT_FALSE(open.Listed()) << "the list came in before the name was typed";
    const QString typed = drive.FilePath(QStringLiteral("plot1.txt"));
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(edit);
    for (const QChar c : typed)
        QTest::keyClicks(QApplication::focusWidget(), QString(c), Qt::NoModifier, 10);
    QTest::qWaitFor([&] { return open.Listed(); }, 120000);
    EXPECT_TRUE(open.Listed());
    drive.SetDelay(0.2);
    QTest::qWait(200);
    EXPECT_EQ(edit->text(), typed);
    if (QWidget *popup = QApplication::activePopupWidget())
        QTest::keyClick(popup, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The name is looked up as the drive answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 20000));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen(), QStringList{typed});
    if (dialog.isVisible())
        dialog.reject();
}

// A network drive's folder of 3,000 files lists at about the cost of its names: the drive is asked
// next to nothing per file, in the list and in the details view, which reads the details of the
// rows it shows alone. Folders come first, names in the order of the numbers in them, and a file
// picked by type-ahead, by a click or by its name typed is the file opened.
TEST(QtDialogs, AShareFolderOfManyFilesListsAtTheCostOfItsNames)
{
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    constexpr int kFiles = 3000;
    const QString source = QFileInfo(drive.Path()).dir().filePath(QStringLiteral("src"));
    for (int i = 1; i <= kFiles; ++i) {
        QFile f(source + QStringLiteral("/plot%1.txt").arg(i));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(source).mkdir(QStringLiteral("zones")));
    const struct
    {
        const char *Case;
        std::function<void(TFileDialog &)> Pick;
        QString Opened;
    } cases[] = {
        {"type-ahead in the list, Return",
         [](TFileDialog &) {
             userKey(Qt::Key_Tab, Qt::ShiftModifier);
             ASSERT_TRUE(qobject_cast<QAbstractItemView *>(QApplication::focusWidget()));
             userTypes(QStringLiteral("plot25"));
             userKey(Qt::Key_Return);
         },
         "plot25.txt"},
        {"a click on the third file, Return",
         [](TFileDialog &Dialog) {
             auto *view = Dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
             ASSERT_TRUE(view && view->isVisible());
             windowClick(view->viewport(), view->visualRect(view->model()->index(3, 0)).center());
             userKey(Qt::Key_Return);
         },
         "plot3.txt"},
        {"the name typed, Return",
         [](TFileDialog &) {
             userTypes(QStringLiteral("plot2999.txt"));
             userKey(Qt::Key_Return);
         },
         "plot2999.txt"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        drive.ResetCalls();
        TOpenDialogOn open(drive.Path(), 1);
        TFileDialog &dialog = open.Dialog();
        activateWindowOf(&dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 60000));
        QTest::qWait(300);
        const auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        const QAbstractItemModel *files = view->model();
        ASSERT_EQ(files->rowCount(), kFiles + 1);
        EXPECT_EQ(files->index(0, 0).data().toString(), "zones");
        EXPECT_EQ(files->index(1, 0).data().toString(), "plot1.txt");
        EXPECT_EQ(files->index(2, 0).data().toString(), "plot2.txt");
        EXPECT_EQ(files->index(10, 0).data().toString(), "plot10.txt");
        // The rows on view show their details, read for them alone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !files->index(1, 3).data().toString().isEmpty(); }, 20000));
        EXPECT_EQ(files->index(1, 1).data().toString(), QLocale::system().formattedDataSize(0));
        ASSERT_NO_FATAL_FAILURE(c.Pick(dialog));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Chosen(), QStringList{drive.FilePath(c.Opened)});
        EXPECT_LT(double(drive.Calls()) / kFiles, 0.05) << drive.Calls() << " calls";
        if (dialog.isVisible())
            dialog.reject();
    }
}

// A click on a heading of the details view sorts the list by that column, a second click turns the
// order round; by size, the files' details are read for it.
TEST(QtDialogs, AClickOnAHeadingSortsTheListByIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &[name, bytes] : {std::pair{"a.txt", 3}, std::pair{"b.txt", 1}, std::pair{"c.txt", 2}}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("zones")));
    for (const auto &[name, bytes] : {std::pair{"zones/d.txt", 5}, std::pair{"zones/e.txt", 1}}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    }
    TOpenDialogOn open(dir.path(), 1);
    TFileDialog &dialog = open.Dialog();
    activateWindowOf(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(view && view->isVisible());
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            out << view->model()->index(r, 0).data().toString();
        return out;
    };
    EXPECT_EQ(names(), QStringList({"zones", "a.txt", "b.txt", "c.txt"}));
    const struct
    {
        int Column;
        QStringList Order;
    } clicks[] = {
        {TFolderModel::SizeColumn, {"zones", "b.txt", "c.txt", "a.txt"}},
        {TFolderModel::SizeColumn, {"a.txt", "c.txt", "b.txt", "zones"}},
        {TFolderModel::NameColumn, {"zones", "a.txt", "b.txt", "c.txt"}},
        {TFolderModel::NameColumn, {"c.txt", "b.txt", "a.txt", "zones"}},
    };
    for (const auto &c : clicks) {
        SCOPED_TRACE(c.Column);
        QHeaderView *header = view->header();
        windowClick(header->viewport(), QPoint(header->sectionViewportPosition(c.Column) + 5, header->height() / 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return names() == c.Order; }, 20000)) << names().join(' ').toStdString();
    }
    // The order by size holds in a folder gone into (it came in name order, sizes unread).
    QHeaderView *header = view->header();
    windowClick(header->viewport(), QPoint(header->sectionViewportPosition(TFolderModel::SizeColumn) + 5, header->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return names() == QStringList({"zones", "b.txt", "c.txt", "a.txt"}); }, 20000));
    windowClick(view->viewport(), view->visualRect(view->model()->index(0, 0)).center());
    userKey(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return names() == QStringList({"e.txt", "d.txt"}); }, 20000))
        << names().join(' ').toStdString();
    dialog.reject();
}

// A name completed from the list of completions is the name, the list marks its file, and the one
// Return that took it acts on it, as on a name typed whole: the file is chosen.
TEST(QtDialogs, ACompletedNameIsMarkedInTheListAndChosenByTheOneReturn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"meadow.txt", "marsh.txt"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    TOpenDialogOn open(dir.path(), 1);
    TFileDialog &dialog = open.Dialog();
    activateWindowOf(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
    auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(edit);
    userTypes(QStringLiteral("ma"));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000));
    // The keys go to the list of completions while it is open, as the window system sends them.
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Return}) {
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        QTest::keyClick(popup, key);
        QApplication::processEvents();
    }
    EXPECT_EQ(edit->text(), "marsh.txt");
    EXPECT_FALSE(dialog.isVisible()) << "one Return on a completion left the dialog open";
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Chosen(), QStringList{QDir(dir.path()).absoluteFilePath("marsh.txt")});
    const auto *view = dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(view);
    const QModelIndexList marked = view->selectionModel()->selectedRows();
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked.first().data().toString(), "marsh.txt");
    dialog.reject();
}

// Every control of the file dialog is reached by Tab from the name field, each named for a screen
// reader, and Tab comes back round to the name field.
TEST(QtDialogs, EveryControlOfTheFileDialogIsReachedByTab)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("zones")));
    TOpenDialogOn open(dir.path() + QStringLiteral("/zones"), 1);
    TFileDialog &dialog = open.Dialog();
    activateWindowOf(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
    QWidget *name = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(name));
    QStringList reached;
    for (int i = 0; i < 20; ++i) {
        QWidget *at = QApplication::focusWidget();
        ASSERT_TRUE(at);
        const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(at);
        ASSERT_TRUE(read);
        // A list is named by the label it is labelled by, and reads what it shows as its name.
        const auto labels = read->relations(QAccessible::Label);
        reached << (labels.isEmpty() ? read->text(QAccessible::Name) : labels.first().first->text(QAccessible::Name));
        userKey(Qt::Key_Tab);
        if (QApplication::focusWidget() == name)
            break;
    }
    EXPECT_EQ(QApplication::focusWidget(), name);
    // Back and forward have nowhere to go yet: they are off, and not reached.
    // A combo's label is read with the value it shows.
    EXPECT_EQ(reached, QStringList({"File name:", "Open", "Files of type: Text files(*.txt)", "Cancel",
                                    "Look in: " + QDir::toNativeSeparators(dir.path() + QStringLiteral("/zones")),
                                    "Parent Directory", "List View", "Detail View", "Files"}));
    dialog.reject();
}

// A 250-byte path has no blank to wrap at: it wraps between its characters, so its end is on view.
TEST(QtDialogs, AMessageNamingALongPathShowsAllOfIt)
{
    const QString path = "/home/student/" + QString(60, QChar('a')) + "/" + QString(171, QChar('b')) + ".txt";
    ASSERT_EQ(path.size(), 250);
    const QString text = path + ": Error opening file.\nIt is a folder, not a file.";
    TQtMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarvix"), text);
    box.show();
    QApplication::processEvents();
    const QLabel *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_TRUE(label);
    EXPECT_LE(label->minimumSizeHint().width(), label->width());
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_TRUE(box.screen()->availableGeometry().contains(box.frameGeometry()));
    // What shows is the text, and what a screen reader reads and what is copied are the text itself.
    EXPECT_EQ(label->text().remove(QChar(0x200B)), text);
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(const_cast<QLabel *>(label));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), text);
    // Selected as a mouse drag over it selects it, and copied.
    auto *shown = const_cast<QLabel *>(label);
    shown->setSelection(0, int(shown->text().size()));
    QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    box.hide();

    // Breaks go between characters, never inside one, and short words keep none.
    const QString decomposed = QString(40, QChar('e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301"));
    const QString broken = BreakableText(decomposed + " short");
    EXPECT_EQ(broken.count(QChar(0x200B)), 39);
    EXPECT_FALSE(broken.contains(QStringLiteral("\u200B\u0301")));
    EXPECT_TRUE(broken.endsWith(" short"));
}

// Names that are not plain: markup, a right-to-left override, 10,000 characters. The box shows each
// as written, the message's own words stay in their order, and the box, its OK button with it, lies
// within the screen; what is copied and what a reader reads are the text as written.
TEST(QtDialogs, AMessageShowsNamesAsWrittenWithinTheScreen)
{
    const auto refusal = [](const QString &Row, const QString &Column, const QString &Cell) {
        return QStringLiteral("Data cell is not a number: row \"%1\", column \"%2\", text \"%3\". Aborting simulation.")
            .arg(Row, Column, Cell);
    };
    QString words;
    while (words.size() < 10000)
        words += QStringLiteral("lorem ipsum ");
    words.truncate(10000);
    const struct
    {
        const char *Case;
        QString Text;
    } cases[] = {
        {"markup", refusal("<h1>BIG</h1>", "<b>bold</b>", "<h2>cell</h2>")},
        {"an override", refusal(QStringLiteral("\u202Eabc"), QStringLiteral("\u2067site"), "12a")},
        {"a right-to-left name first", QStringLiteral("\u05E9\u05DC\u05D5\u05DD.txt: Error opening file.")},
        {"10,000 characters in words", refusal(words, "site1", "x")},
        {"10,000 characters in one word", refusal(QString(10000, QChar('w')), "site1", "x")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TQtMessageBox box(QMessageBox::Warning, QStringLiteral("Tarvix"), c.Text);
        QAbstractButton *ok = box.addButton(QMessageBox::Ok);
        box.show();
        QApplication::processEvents();
        const QRect screen = box.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(box.frameGeometry())) << box.frameGeometry().height();
        EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        ASSERT_TRUE(label);
        // Its own words keep their order from left to right, as the label lays its text out.
        const QString shown = label->text();
        QTextLayout layout(shown, label->font());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(1e7);
        layout.endLayout();
        qreal last = -1;
        for (const char *word : {"Data", "row", "column", "text", "Aborting"})
            if (const qsizetype at = shown.indexOf(QLatin1String(word)); at >= 0) {
                const qreal x = line.cursorToX(int(at));
                EXPECT_GT(x, last) << word;
                last = x;
            }
        if (const qsizetype at = shown.indexOf(QLatin1String("Error")); at >= 0)
            EXPECT_GT(line.cursorToX(int(at)), line.cursorToX(0)) << "the name leads its line";
        // Selected and copied as a user does: the text as written, markup and controls and all.
        label->setSelection(0, int(shown.size()));
        QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.Text);
        const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), c.Text);
        // The text scrolls to its end by keys, the button still on view.
        if (auto *area = qobject_cast<QScrollArea *>(label->parentWidget() ? label->parentWidget()->parentWidget() : nullptr)) {
            for (int i = 0; i < 4 && QApplication::focusWidget() != area; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), area);
            QTest::keyClick(area, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < 200 && area->verticalScrollBar()->value() < area->verticalScrollBar()->maximum(); ++i)
                QTest::keyClick(area, Qt::Key_PageDown);
            QApplication::processEvents();
            EXPECT_EQ(area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
            const QRect view(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());
            EXPECT_TRUE(view.contains(label->mapToGlobal(QPoint(1, label->height() - 1))));
        }
        // Enter takes the OK button.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Return);
        EXPECT_EQ(box.clickedButton(), ok);
        box.hide();
    }
}

namespace {

TFileDialogRequest TextFileRequest(const QString &Folder, bool Save)
{
    TFileDialogRequest request;
    request.Save = Save;
    request.OverwritePrompt = Save;
    request.Title = Save ? QStringLiteral("Select a file name.") : QStringLiteral("Select an ASCII file to open.");
    request.Filter = QStringLiteral("Text files(*.txt)|*.txt|All files(*.*)|*.*");
    request.FilterIndex = 1;
    request.InitialDir = Folder;
    request.DefaultExt = QStringLiteral("txt");
    return request;
}

// The names the list shows, in order.
QStringList ListedNames(TFileDialog &Dialog)
{
    const auto *view = Dialog.findChild<QAbstractItemView *>(QStringLiteral("treeView"));
    QStringList out;
    for (int r = 0; view && r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, 0).data().toString();
    return out;
}

bool MakeFiles(const QString &Folder, const QStringList &Names)
{
    for (const QString &name : Names) {
        QFile f(QDir(Folder).filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

}  // namespace

// One Return acts on the name typed while the list of its completions shows: it opens the file, a
// whole path too, and saves over a file once the question is answered Yes.
TEST(QtDialogs, OneReturnActsOnTheNameTypedWhileItsCompletionsShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(MakeFiles(dir.path(), {"meadow.txt", "meadow2.txt", "marsh.txt"}));
    const struct
    {
        const char *Case;
        bool Save;
        QString Typed;
        QString Chosen;
        QStringList Asked;
    } cases[] = {
        {"open, the name", false, "meadow.txt", dir.filePath("meadow.txt"), {}},
        {"open, the whole path", false, dir.filePath("meadow.txt"), dir.filePath("meadow.txt"), {}},
        {"save over it", true, "meadow.txt", dir.filePath("meadow.txt"), {"meadow.txt already exists.\nDo you want to replace it?"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFileDialog dialog(TextFileRequest(dir.path(), c.Save), nullptr);
        bool listed = false;
        QObject::connect(dialog.Model(), &TFolderModel::Listed, &dialog, [&] { listed = true; });
        dialog.open();
        activateWindowOf(&dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 20000));
        // The completions show as the name is typed, and the Return goes to them.
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { shown |= QApplication::activePopupWidget() != nullptr; });
        watch.start(1);
        QStringList asked;
        const auto chosen = TypeName(dialog, c.Typed, asked, QMessageBox::Yes);
        EXPECT_TRUE(shown) << "no completions showed";
        EXPECT_EQ(asked, c.Asked);
        ASSERT_TRUE(chosen.has_value()) << "the dialog is still open";
        EXPECT_EQ(*chosen, QStringList{c.Chosen});
    }
}

// The list sorts names without their case in the C locale too, and leaves out a link that leads
// nowhere; the details view opens with its four columns in view.
TEST(QtDialogs, TheListSortsNamesWithoutCaseInEveryLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(MakeFiles(dir.path(), {"'single'.txt", "-dash.txt", "Data.txt", "LLL.txt", "a\"b c.txt", "data.txt"}));
    ASSERT_TRUE(QFile::link(dir.filePath("gone.txt"), dir.filePath("dangle.txt")));
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        TOpenDialogOn open(dir.path(), 1);
        TFileDialog &dialog = open.Dialog();
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
        const QStringList names = ListedNames(dialog);
        if (locale == QLocale::c()) {
            EXPECT_EQ(names, QStringList({"'single'.txt", "-dash.txt", "a\"b c.txt", "Data.txt", "data.txt", "LLL.txt"}))
                << names.join(", ").toStdString();
        }
        const QStringList letters{names.indexOf("Data.txt") >= 0 ? names.mid(names.indexOf("Data.txt"), 3) : QStringList()};
        EXPECT_EQ(letters, QStringList({"Data.txt", "data.txt", "LLL.txt"})) << names.join(", ").toStdString();
        // The four columns fit the dialog's first width: the date is not cut off.
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(view && view->isVisible());
        QHeaderView *header = view->header();
        const int dateEnd = header->sectionViewportPosition(TFolderModel::DateColumn) + header->sectionSize(TFolderModel::DateColumn);
        EXPECT_LE(dateEnd, view->viewport()->width());
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model()->index(0, TFolderModel::DateColumn).data().toString().isEmpty(); }, 20000));
        const QString date = view->model()->index(0, TFolderModel::DateColumn).data().toString();
        EXPECT_LE(view->fontMetrics().horizontalAdvance(date), header->sectionSize(TFolderModel::DateColumn)) << date.toStdString();
        dialog.reject();
    }
    QLocale::setDefault(before);
}

// Each type of file reads as the program names it, on the screen and to a screen reader, which
// hears the type and the folder listed as the focus lands on their boxes.
TEST(QtDialogs, EachFilterReadsAsTheProgramNamesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOpenDialogOn open(dir.path(), 1);
    auto *types = open.Dialog().findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    ASSERT_TRUE(types);
    QStringList shown;
    for (int i = 0; i < types->count(); ++i)
        shown << types->itemText(i);
    EXPECT_EQ(shown, QStringList({"Text files(*.txt)", "All files(*.*)"}));
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(types);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Value), "Text files(*.txt)");
    // A reader reads a combo by the label that names it, and finds no value after it on the bus:
    // the label carries the value shown, the folder's too, and follows a change.
    const auto labelOf = [](QWidget *W) {
        for (const auto &[label, relation] : QAccessible::queryAccessibleInterface(W)->relations(QAccessible::Label))
            return label->text(QAccessible::Name);
        return QString();
    };
    EXPECT_EQ(labelOf(types), "Files of type: Text files(*.txt)");
    auto *lookIn = open.Dialog().findChild<QComboBox *>(QStringLiteral("lookInCombo"));
    ASSERT_TRUE(lookIn);
    EXPECT_EQ(labelOf(lookIn), "Look in: " + QDir::toNativeSeparators(dir.path()));
    types->setCurrentIndex(1);
    EXPECT_EQ(labelOf(types), "Files of type: All files(*.*)");
    open.Dialog().reject();
}

// A name ending in a slash names a folder: the dialog goes into it, or says it is not there naming
// what was typed; it never makes a file of an empty name. "~name" is that user's home.
TEST(QtDialogs, ASlashOrAHomeTypedNamesAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("zones")));
    // Another user's home that holds a file, as the system's user list has it.
    QString user, home, file;
    ::setpwent();
    while (const passwd *entry = ::getpwent()) {
        if (entry->pw_uid == ::geteuid() || !entry->pw_dir)
            continue;
        const QDir at(QFile::decodeName(entry->pw_dir));
        const QStringList files = at.exists() && !at.isRoot() ? at.entryList(QDir::Files | QDir::Readable, QDir::Name) : QStringList();
        if (!files.isEmpty()) {
            user = QString::fromLocal8Bit(entry->pw_name);
            home = at.absolutePath();
            file = files.first();
            break;
        }
    }
    ::endpwent();
    ASSERT_FALSE(user.isEmpty()) << "no other user's home holds a file here";
    const struct
    {
        const char *Case;
        bool Save;
        QString Typed;
        std::optional<QString> Chosen;
        QString Into, Warning;
    } cases[] = {
        {"save, a folder that is not there", true, "newdir2/", {}, {}, "newdir2/\nDirectory not found."},
        {"open, a folder that is not there", false, "newdir2/", {}, {}, "newdir2/\nDirectory not found."},
        {"save, a file's name with a slash", true, "a.txt/", {}, {}, "a.txt/\nDirectory not found."},
        {"save, a folder that is there", true, "zones/", {}, dir.filePath("zones"), {}},
        {"open, the user's home", false, "~/", {}, QDir::homePath(), {}},
        {"open, no such user", false, "~nosuchuser9/x.txt", {}, {}, dir.filePath("~nosuchuser9/x.txt") + "\nFile not found."},
        {"open, another user's home", false, "~" + user + "/", {}, home, {}},
        {"open, a file of another user's home", false, "~" + user + "/" + file, QDir(home).filePath(file), {}, {}},
        {"save, a file in another user's home", true, "~" + user + "/tarvix-new", QDir(home).filePath("tarvix-new.txt"), {}, {}},
    };
    ASSERT_TRUE(MakeFiles(dir.path(), {"a.txt"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFileDialog dialog(TextFileRequest(dir.path(), c.Save), nullptr);
        QStringList warnings;
        const auto chosen = TypeName(dialog, c.Typed, warnings);
        EXPECT_EQ(chosen.has_value(), c.Chosen.has_value());
        if (chosen && c.Chosen) {
            EXPECT_EQ(*chosen, QStringList{*c.Chosen});
        }
        if (c.Warning.isEmpty()) {
            EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
        } else {
            EXPECT_TRUE(warnings.size() == 1 && QString(warnings[0]).remove(QChar(0x200B)).contains(c.Warning))
                << warnings.join('\n').toStdString();
        }
        if (!c.Into.isEmpty()) {
            EXPECT_EQ(dialog.Directory().absolutePath(), QDir(c.Into).absolutePath());
        }
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(".txt")));
    }
}

// A hand-in folder (1733: the user may write there but not list it): no box to answer, the dialog
// says in place of its list that the folder cannot be listed, and a name typed is taken at once.
TEST(QtDialogs, AFolderThatMayNotBeListedTakesATypedName)
{
    if (!CanActAsOthers())
        GTEST_SKIP() << "needs root to act as an ordinary user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString drop = dir.filePath(QStringLiteral("drop"));
    ASSERT_TRUE(QDir().mkdir(drop));
    ASSERT_EQ(::chmod(QFile::encodeName(drop).constData(), 01733), 0);
    ASSERT_TRUE(MakeUsersFile(QDir(drop).filePath("mine.txt"), kStudent, "x\r\n", 0600));
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        TActAs student(kStudent);
        ASSERT_TRUE(student.Acting());
        TFileDialog dialog(TextFileRequest(drop, save), nullptr);
        // A box over the dialog is the fault: it is noted and closed, so that nothing waits.
        QStringList boxes;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->text();
                box->reject();
            }
        });
        watch.start(5);
        dialog.open();
        activateWindowOf(&dialog);
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("unlistedLabel"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(QTest::qWaitFor([&] { return label->isVisible() || !boxes.isEmpty(); }, 20000));
        QTest::qWait(50);
        watch.stop();
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->text(QAccessible::Name).startsWith("This folder's files cannot be listed: ")) << read->text(QAccessible::Name).toStdString();
        EXPECT_EQ(dialog.Directory().absolutePath(), drop);
        QStringList asked;
        const auto chosen = TypeName(dialog, save ? "new" : "mine.txt", asked);
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QStringList{QDir(drop).filePath(save ? "new.txt" : "mine.txt")});
    }
}

// On a drive that ignores case, as a share does, "Text files" lists B.TXT and c.Txt beside a.txt,
// and b.txt typed is B.TXT: opened by its name, and named by the question before a save replaces
// it. A folder that tells case apart lists a.txt alone, as before.
TEST(QtDialogs, TheFiltersSeeNamesAsTheFolderComparesThem)
{
    qputenv("SLOWFS_FOLD_CASE", "1");
    TSlowFolder drive(QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py"), 0);
    qunsetenv("SLOWFS_FOLD_CASE");
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    QTemporaryDir plain;
    ASSERT_TRUE(plain.isValid());
    for (const QString &folder : {drive.SourcePath(), plain.path()})
        ASSERT_TRUE(MakeFiles(folder, {"a.txt", "B.TXT", "c.Txt", "d.csv"}));
    const struct
    {
        const char *Case;
        QString Folder;
        QStringList Listed;
        QString Opened;
    } cases[] = {
        {"a drive that ignores case", drive.Path(), {"a.txt", "B.TXT", "c.Txt"}, drive.FilePath("B.TXT")},
        {"a folder that tells case apart", plain.path(), {"a.txt"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TOpenDialogOn open(c.Folder, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
        EXPECT_EQ(ListedNames(open.Dialog()), c.Listed);
        QStringList warnings;
        const auto chosen = TypeName(open.Dialog(), "b.txt", warnings);
        if (c.Opened.isEmpty()) {
            EXPECT_FALSE(chosen.has_value());
            continue;
        }
        ASSERT_TRUE(chosen.has_value()) << warnings.join('\n').toStdString();
        EXPECT_EQ(*chosen, QStringList{c.Opened});
        TFileDialog saving(TextFileRequest(c.Folder, true), nullptr);
        bool listed = false;
        QObject::connect(saving.Model(), &TFolderModel::Listed, &saving, [&] { listed = true; });
        saving.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 20000));
        QStringList asked;
        const auto saved = TypeName(saving, "b.txt", asked, QMessageBox::Yes);
        EXPECT_EQ(asked, QStringList{"B.TXT already exists.\nDo you want to replace it?"});
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(*saved, QStringList{c.Opened});
    }
}

namespace {

// The message boxes shown while it lives, their texts noted and each closed, so that nothing waits.
class TBoxesNoted
{
public:
    TBoxesNoted()
    {
        QObject::connect(&watch_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // (Less the breaks the box allows in a long path.)
                texts_ << box->text().remove(QChar(0x200B));
                box->reject();
            }
        });
        watch_.start(5);
    }
    const QStringList &Texts() const { return texts_; }

private:
    QTimer watch_;
    QStringList texts_;
};

// The text said in place of the dialog's list ("" where the list shows).
QString NoteOverTheList(TFileDialog &Dialog)
{
    const auto *label = Dialog.findChild<QLabel *>(QStringLiteral("unlistedLabel"));
    return label && label->isVisible() ? label->text() : QString();
}

QString SlowFs()
{
    return QStringLiteral(TARVIX_TEST_DATA "/../common/slowfs.py");
}

}  // namespace

// An order by size on a share's folder of many files reads their sizes behind the keys, told as it
// goes, the files read so far in order; a folder typed meanwhile is shown at once, and once the
// dialog closes the drive is asked nothing more.
TEST(QtDialogs, AnOrderBySizeGivesWayToAFolderTypedAndEndsWithTheDialog)
{
    TSlowFolder drive(SlowFs(), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    constexpr int kFiles = 1000;
    const QDir source(drive.SourcePath());
    ASSERT_TRUE(source.mkdir("big") && source.mkdir("work"));
    // Sizes in another order than the names (1009 is prime: every size differs).
    QHash<QString, int> sizes;
    for (int i = 1; i <= kFiles; ++i) {
        const QString name = QStringLiteral("plot%1.txt").arg(i);
        QFile f(source.filePath("big/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        sizes[name] = i * 37 % 1009;
        f.write(QByteArray(sizes[name], 'x'));
    }
    ASSERT_TRUE(MakeFiles(source.filePath("work"), {"a.txt", "b.txt", "c.txt"}));
    for (const bool typeAFolder : {true, false}) {
        SCOPED_TRACE(typeAFolder ? "a folder typed, then Esc" : "Esc");
        // Each file's details a round trip of 10 ms: 10 s for the folder.
        drive.SetDelay(10);
        TOpenDialogOn open(drive.FilePath("big"), 2);
        TFileDialog &dialog = open.Dialog();
        activateWindowOf(&dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 60000));
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(view && view->isVisible());
        QHeaderView *header = view->header();
        windowClick(header->viewport(), QPoint(header->sectionViewportPosition(TFolderModel::SizeColumn) + 5, header->height() / 2));
        // Told as it goes, to a reader too.
        auto *note = dialog.findChild<QLabel *>(QStringLiteral("sortNote"));
        EXPECT_TRUE(note);
        const auto noted = [&] { return note && note->isVisible() ? note->text() : QString(); };
        const QRegularExpression told("^Reading the files' sizes for the order: ([0-9,]+) of 1,?000 read; those not read yet are listed last\\.$");
        EXPECT_TRUE(QTest::qWaitFor([&] { return told.match(noted()).captured(1).remove(',').toInt() >= 40; }, 3000))
            << noted().toStdString();
        if (QAccessibleInterface *read = note ? QAccessible::queryAccessibleInterface(note) : nullptr) {
            EXPECT_TRUE(told.match(read->text(QAccessible::Name)).hasMatch()) << read->text(QAccessible::Name).toStdString();
        }
        // The files read so far come first, smallest first; the others follow with their sizes blank.
        {
            const QAbstractItemModel *files = view->model();
            int lastSize = -1, known = 0;
            bool blankSeen = false;
            for (int r = 0; r < files->rowCount(); ++r) {
                const bool blank = files->index(r, TFolderModel::SizeColumn).data().toString().isEmpty();
                const int size = sizes.value(files->index(r, 0).data().toString(), -1);
                ASSERT_GE(size, 0);
                if (blank) {
                    blankSeen = true;
                    continue;
                }
                EXPECT_FALSE(blankSeen) << "a file read after one not read, row " << r;
                EXPECT_GE(size, lastSize) << "row " << r;
                lastSize = size;
                ++known;
            }
            EXPECT_GE(known, 20);
            EXPECT_TRUE(blankSeen) << "every size was read already: the drive is too quick for the test";
        }
        if (typeAFolder) {
            userKey(Qt::Key_N, Qt::AltModifier);
            ASSERT_TRUE(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
            userTypes(drive.FilePath("work") + "/");
            userKeyAsSent(Qt::Key_Return);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(dialog) == QStringList({"a.txt", "b.txt", "c.txt"}); }, 3000))
                << ListedNames(dialog).size() << " rows";
            EXPECT_EQ(dialog.Directory().absolutePath(), drive.FilePath("work"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return noted().isEmpty(); }, 5000)) << noted().toStdString();
        }
        userKey(Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        // The call under way when the dialog closed ends; none follows.
        QTest::qWait(300);
        drive.ResetCalls();
        QTest::qWait(1000);
        EXPECT_EQ(drive.Calls(), 0);
    }
}

// With the share's server stopped (every call: Input/output error) or its connection dropped
// (Transport endpoint is not connected): the details that can no longer be read are blank; a folder
// typed is said to be out of reach, with the system's reason, and its list is empty; Up goes to the
// folder above, says so of it too, and the one above that lists.
TEST(QtDialogs, AFolderOnADriveThatIsDownIsSaidToBeOutOfReach)
{
    TSlowFolder drive(SlowFs(), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    const QDir source(drive.SourcePath());
    ASSERT_TRUE(source.mkdir("big") && source.mkdir("big/zones"));
    ASSERT_TRUE(MakeFiles(source.filePath("big"), {"a.txt", "b.txt"}));
    const struct
    {
        QByteArray Error;
        QString Reason;
    } cases[] = {
        {"EIO", "Input/output error"},
        {"ENOTCONN", "Transport endpoint is not connected"},
    };
    const QString big = drive.FilePath("big"), mount = drive.Path();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Error.toStdString());
        drive.Restore();
        TOpenDialogOn open(big, 1);
        TFileDialog &dialog = open.Dialog();
        // The drive goes as the names come, before a row's details are read.
        QObject::connect(dialog.Model(), &TFolderModel::Listed, &dialog, [&] { drive.Drop(c.Error); });
        activateWindowOf(&dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
        EXPECT_EQ(ListedNames(dialog), QStringList({"zones", "a.txt", "b.txt"}));
        auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        QTest::qWait(500);
        for (int r = 1; r < 3; ++r)
            for (const int column : {int(TFolderModel::SizeColumn), int(TFolderModel::DateColumn)})
                EXPECT_EQ(view->model()->index(r, column).data().toString(), "") << "row " << r << ", column " << column;

        TBoxesNoted boxes;
        userKey(Qt::Key_N, Qt::AltModifier);
        userTypes(big + "/");
        userKeyAsSent(Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, 10000));
        const QString outOfReach = "The folder \"%1\" cannot be reached: " + c.Reason + ".";
        EXPECT_EQ(boxes.Texts(), QStringList{outOfReach.arg(big)});
        EXPECT_TRUE(QTest::qWaitFor([&] { return NoteOverTheList(dialog) == outOfReach.arg(big); }, 10000))
            << NoteOverTheList(dialog).toStdString();
        EXPECT_EQ(ListedNames(dialog), QStringList());
        // Up, by its keys.
        activateWindowOf(&dialog);
        userKey(Qt::Key_Up, Qt::AltModifier);
        EXPECT_EQ(dialog.Directory().absolutePath(), mount);
        EXPECT_EQ(ListedNames(dialog), QStringList());
        EXPECT_TRUE(QTest::qWaitFor([&] { return NoteOverTheList(dialog) == outOfReach.arg(mount); }, 10000))
            << NoteOverTheList(dialog).toStdString();
        userKey(Qt::Key_Up, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ListedNames(dialog).contains("mnt"); }, 10000));
        EXPECT_EQ(NoteOverTheList(dialog), "");
        EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
        dialog.reject();
    }
    drive.Restore();
}

// A name typed on a drive whose server does not answer for 2 s is looked up behind the keys: the
// Return is answered at once, the dialog shows its busy sign while it waits, then says why the
// name cannot be reached.
TEST(QtDialogs, ANameTypedOnADriveThatDoesNotAnswerHoldsNoKey)
{
    TSlowFolder drive(SlowFs(), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    ASSERT_TRUE(MakeFiles(drive.SourcePath(), {"a.txt"}));
    TOpenDialogOn open(drive.Path(), 1);
    TFileDialog &dialog = open.Dialog();
    activateWindowOf(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 20000));
    QTest::qWait(200);
    drive.SetDelay(2000);
    drive.Drop();
    TBoxesNoted boxes;
    userKey(Qt::Key_N, Qt::AltModifier);
    userTypes(QStringLiteral("a.txt"));
    QElapsedTimer answered;
    answered.start();
    userKeyAsSent(Qt::Key_Return);
    EXPECT_LT(answered.elapsed(), 1000);
    EXPECT_EQ(dialog.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, 20000));
    EXPECT_EQ(boxes.Texts(), QStringList{"\"" + drive.FilePath("a.txt") + "\" cannot be reached: Input/output error."});
    EXPECT_NE(dialog.cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
    drive.SetDelay(0);
    drive.Restore();
}

// File > Open on a working folder whose drive went away starts there all the same, names it in the
// look-in list and says in place of the list why it cannot be listed; no box without a folder.
TEST(QtDialogs, AnOpenWhoseWorkingFolderWentAwayNamesItAndWhy)
{
    TSlowFolder drive(SlowFs(), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    ASSERT_TRUE(QDir(drive.SourcePath()).mkdir("big"));
    const QString before = QDir::currentPath(), big = drive.FilePath("big");
    ASSERT_TRUE(QDir::setCurrent(big));
    drive.Drop("ENOTCONN");
    // A look at it fails, as it does once anything looks: the system then no longer gives the
    // working folder's path (getcwd: No such file or directory).
    struct stat st {};
    EXPECT_NE(::stat(QFile::encodeName(big).constData(), &st), 0);
    EXPECT_EQ(WorkingFolder(), "") << "the system still gives the working folder: the case is not made";
    {
        TUiScript script;
        script.CancelNext();
        TOpenDialog opening(nullptr);
        opening.SetTitle(QStringLiteral("Select an ASCII file to open."));
        EXPECT_FALSE(opening.Execute());
        const auto asked = script.RecordsOf(TUiKind::OpenFile);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].Folder, big);
    }
    {
        TBoxesNoted boxes;
        TFileDialog dialog(TextFileRequest(QString(), false), nullptr);
        dialog.open();
        activateWindowOf(&dialog);
        const QString said = "The folder \"" + big + "\" cannot be reached: Transport endpoint is not connected.";
        EXPECT_TRUE(QTest::qWaitFor([&] { return NoteOverTheList(dialog) == said || !boxes.Texts().isEmpty(); }, 10000));
        EXPECT_EQ(NoteOverTheList(dialog), said);
        EXPECT_EQ(boxes.Texts(), QStringList());
        const auto *lookIn = dialog.findChild<QComboBox *>(QStringLiteral("lookInCombo"));
        ASSERT_TRUE(lookIn);
        EXPECT_EQ(lookIn->currentText(), big);
        dialog.reject();
    }
    QDir::setCurrent(before);
    drive.Restore();
}

// A save looks the name typed up once: a new name, and one the question asks about replacing.
TEST(QtDialogs, ASaveLooksTheNameTypedUpOnce)
{
    TSlowFolder drive(SlowFs(), 0);
    if (!drive.Mounted())
        GTEST_SKIP() << drive.WhyNot().toStdString();
    ASSERT_TRUE(MakeFiles(drive.SourcePath(), {"data.txt", "b.txt"}));
    const struct
    {
        QString Typed;
        QStringList Asked;
    } cases[] = {
        {"new.txt", {}},
        {"data.txt", {"data.txt already exists.\nDo you want to replace it?"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TFileDialog saving(TextFileRequest(drive.Path(), true), nullptr);
        bool listed = false;
        QObject::connect(saving.Model(), &TFolderModel::Listed, &saving, [&] { listed = true; });
        saving.open();
        activateWindowOf(&saving);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed; }, 20000));
        // The rows' details read first: they are the list's, not the name's.
        const QAbstractItemModel *files = saving.Model();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return !files->index(0, TFolderModel::DateColumn).data().toString().isEmpty() &&
                   !files->index(1, TFolderModel::DateColumn).data().toString().isEmpty();
        }, 20000));
        QTest::qWait(200);
        // What one look at the name costs on this drive.
        drive.ResetCalls();
        struct stat st {};
        ::stat(QFile::encodeName(drive.FilePath(c.Typed)).constData(), &st);
        const qint64 once = drive.Calls();
        ASSERT_GT(once, 0);
        drive.ResetCalls();
        QStringList asked;
        const auto chosen = TypeName(saving, c.Typed, asked, QMessageBox::Yes);
        EXPECT_EQ(asked, c.Asked);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, QStringList{drive.FilePath(c.Typed)});
        EXPECT_EQ(drive.Calls(), once);
    }
}

// On a real share whose server stopped, a folder typed is said to be out of reach with the reason
// the system gives for it, and the list shows no rows of it.
TEST(QtDialogs, AFolderOnAShareWhoseServerStoppedIsSaidToBeOutOfReach)
{
    TSambaShare share(QStringLiteral(TARVIX_TEST_DATA "/../common/smbhold.py"));
    if (!share.Started())
        GTEST_SKIP() << share.WhyNot().toStdString();
    ASSERT_TRUE(QDir(share.SourcePath()).mkdir("big"));
    ASSERT_TRUE(MakeFiles(QDir(share.SourcePath()).filePath("big"), {"a.txt", "b.txt"}));
    const QString big = share.FilePath("big");
    TOpenDialogOn open(big, 1);
    TFileDialog &dialog = open.Dialog();
    activateWindowOf(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open.Listed(); }, 30000));
    EXPECT_EQ(ListedNames(dialog), QStringList({"a.txt", "b.txt"}));
    share.StopServer();
    // What the system says of the folder now.
    struct stat st {};
    ASSERT_NE(::stat(QFile::encodeName(big).constData(), &st), 0);
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    TBoxesNoted boxes;
    userKey(Qt::Key_N, Qt::AltModifier);
    userTypes(big + "/");
    userKeyAsSent(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, 60000));
    EXPECT_EQ(boxes.Texts(), QStringList{"The folder \"" + big + "\" cannot be reached: " + reason + "."});
    EXPECT_EQ(ListedNames(dialog), QStringList());
    dialog.reject();
}
