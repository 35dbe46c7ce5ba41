// Forms, modal loops, menus, the exception barrier, dialogs and the shell seam.
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Mask.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileWrite.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/TestSupport.h"
#include "tests/common/InputEvents.h"
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QScreen>
#include <QMenuBar>
#include <QPushButton>
#include <QMenu>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Goes through the Qt button's own click, so the button's handlers and modal result run as they do
// for a user.
void userClick(TButton *b) { static_cast<QPushButton *>(b->Widget())->click(); }

// A small dialog with an edit, an OK and a Cancel button. The form owns the controls, and they go
// with it.
struct Dialog
{
    TForm form{nullptr};
    TEdit *edit = new TEdit(&form);
    TButton *ok = new TButton(&form);
    TButton *cancel = new TButton(&form);
    Dialog()
    {
        for (TWinControl *c : std::initializer_list<TWinControl *>{edit, ok, cancel})
            c->SetParent(&form);
        // A click on a button with a modal result ends the modal loop with that result, with no
        // OnClick needed.
        ok->SetModalResult(mrOk);
        // Default ties the button to Enter, and Cancel below ties the other one to Escape,
        // wherever in the form the focus is.
        ok->SetDefault(true);
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
    }
};

}  // namespace

TEST(ShowModal, EndsWithTheModalResultOfTheClickedButton)
{
    Dialog d;
    int queries = 0;
    // The first query makes queries 1, and 1 > 1 refuses; the second makes it 2 and allows the
    // close.
    d.form.OnCloseQuery = [&](TObject *, bool &CanClose) { CanClose = ++queries > 1; };
    // The first OK is refused by OnCloseQuery; the loop goes on until the second.
    QTimer::singleShot(0, [&] { userClick(d.ok); });
    // ShowModal does not return until the dialog ends, so all input must be queued before it is
    // called. The 10 ms put this click after the refused one.
    QTimer::singleShot(10, [&] {
        EXPECT_TRUE(d.form.Visible());
        userClick(d.ok);
    });
    EXPECT_EQ(d.form.ShowModal(), mrOk);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(d.form.Visible());
    EXPECT_FALSE(d.form.Widget()->isVisible());
}

TEST(ShowModal, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    Dialog d;
    d.form.SetActiveControl(d.edit);
    // The key goes to the edit, not to a button: the form has to pass it on to the button that
    // stands for it.
    QTimer::singleShot(0, [&] { sendKey(d.edit->Widget(), Qt::Key_Escape, Qt::NoModifier); });
    // The same form is run modally several times: each run must start without the result of the
    // one before.
    EXPECT_EQ(d.form.ShowModal(), mrCancel);
    QTimer::singleShot(0, [&] { sendKey(d.edit->Widget(), Qt::Key_Return, Qt::NoModifier); });
    EXPECT_EQ(d.form.ShowModal(), mrOk);
    // Close on a modal form cancels it.
    QTimer::singleShot(0, [&] { d.form.Close(); });
    EXPECT_EQ(d.form.ShowModal(), mrCancel);
    d.form.Show();
    // A form that is already showing cannot be made modal; it has to be hidden first.
    EXPECT_THROW(d.form.ShowModal(), EInvalidOperation);
}

TEST(Form, CloseRunsCloseQueryThenOnCloseWithItsAction)
{
    TForm form(nullptr);
    QStringList log;
    bool allow = false;
    TCloseAction action = caNone;
    form.OnCloseQuery = [&](TObject *, bool &CanClose) { log << "query"; CanClose = allow; };
    // Logs the action it is offered before replacing it, so the log shows the form's default and
    // not the test's choice.
    form.OnClose = [&](TObject *, TCloseAction &Action) { log << QStringLiteral("close %1").arg(Action); Action = action; };
    form.Show();
    // The query refuses, so OnClose is not reached and only "query" is logged.
    form.Close();
    allow = true;
    // Now the query allows it, but the handler answers caNone, which cancels the close: the form
    // is still visible.
    form.Close();
    EXPECT_TRUE(form.Visible());
    action = caHide;
    // The window message takes the same path as Close(): it asks the query and then OnClose, and
    // this time caHide hides the form.
    form.Perform(WM_CLOSE);
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(log, QStringList({"query", "query", "close 1", "query", "close 1"}));
}

// A caption is shown as it is written: Qt would read "[*]" as the place of its modified mark and
// show a file a[*]b.txt as ab.txt, a file that is not there.
TEST(Form, TheCaptionShowsItsTextAsWritten)
{
    TForm form(nullptr);
    // Shown first, because the window handle that carries the title exists only once the window
    // has been created.
    form.Show();
    // Covers the mark inside a file name, doubled, nested, cut short and alone, since escaping one
    // form of it can break another.
    for (const char *caption : {"Tarvix Professional: /data/a[*]b.txt", "[*][*]", "[*[*]]", "x[*", "[*]"}) {
        // Names the caption in a failure message, as the checks are shared by all of them.
        SCOPED_TRACE(caption);
        form.SetCaption(QString::fromUtf8(caption));
        EXPECT_EQ(form.Caption(), caption);
        // What the window system shows in the frame and what a reader reads.
        ASSERT_TRUE(form.Widget()->windowHandle());
        EXPECT_EQ(form.Widget()->windowHandle()->title(), caption);
        const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(form.Widget());
        ASSERT_TRUE(read);
        EXPECT_EQ(read->text(QAccessible::Name), caption);
    }
}

TEST(Menu, ShortcutFiresOnlyWhenItemAndParentsAreEnabledAndComesBeforeTheControl)
{
    TForm form(nullptr);
    auto *menu = new TMainMenu(&form);
    auto *file = new TMenuItem(&form);
    file->SetCaption("&File");
    auto *save = new TMenuItem(&form);
    save->SetCaption("&Save");
    save->SetShortCut(TextToShortCut("Ctrl+S"));
    file->Add(save);
    auto *edit = new TMenuItem(&form);
    edit->SetCaption("&Edit");
    auto *copy = new TMenuItem(&form);
    copy->SetCaption("&Copy");
    copy->SetShortCut(ShortCut('K', {ssCtrl}));
    edit->Add(copy);
    menu->Items()->Add(file);
    menu->Items()->Add(edit);
    form.SetMenu(menu);

    auto *box = new TEdit(&form);
    box->SetParent(&form);
    int saves = 0, copies = 0;
    QStringList keys;
    save->OnClick = [&](TObject *) { ++saves; };
    copy->OnClick = [&](TObject *) { ++copies; };
    // Records the keys that get as far as the edit, which tells a key the menu took from one it
    // let through.
    box->OnKeyDown = [&](TObject *, Word &Key, TShiftState) { keys << QString::number(Key); };

    // Save itself stays enabled; disabling the menu above it must be enough to switch its shortcut
    // off.
    file->SetEnabled(false);
    sendKey(box->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);
    // 83 is the code of the letter S.
    EXPECT_EQ(keys, QStringList({"83"}));  // not a shortcut now: the edit gets it

    sendKey(box->Widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(keys.size(), 1);  // the shortcut took the key before the edit saw it

    file->SetEnabled(true);
    // Hiding the item has the same effect as disabling its parent, even though the parent is
    // enabled again by now.
    save->SetVisible(false);
    sendKey(box->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 0);
    save->SetVisible(true);
    sendKey(box->Widget(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);

    // The menu is laid out above the client area.
    EXPECT_GT(form.Height() - form.ClientHeight(), 0);
}

// An item that holds a submenu opens it by its shortcut; of two items sharing a shortcut, the one
// that can be reached takes it.
TEST(Menu, ShortcutOfAnItemWithASubmenuOpensItAndASharedShortcutGoesToTheReachableItem)
{
    TForm form(nullptr);
    auto *menu = new TMainMenu(&form);
    // Creates an item under Parent and returns it. The form owns it, while its place in the menu
    // comes from Add.
    const auto item = [&](TMenuItem *Parent, const char *Caption, const char *Keys = "") {
        auto *i = new TMenuItem(&form);
        i->SetCaption(Caption);
        i->SetShortCut(TextToShortCut(Keys));
        Parent->Add(i);
        return i;
    };
    TMenuItem *file = item(menu->Items(), "&File");
    TMenuItem *folder = item(file, "&Folder", "Ctrl+D");
    TMenuItem *open = item(file, "&Open", "Ctrl+O");
    // A dividing line comes first on purpose: the opened submenu must highlight the first item
    // that can be chosen, not simply the first.
    item(open, "-");
    TMenuItem *text = item(open, "&Text");
    TMenuItem *edit = item(menu->Items(), "&Edit");
    // Shares Ctrl+D with Folder in the other menu, and unlike Folder it holds a submenu.
    TMenuItem *draw = item(edit, "&Draw", "Ctrl+D");
    TMenuItem *dots = item(draw, "&Dots");
    form.SetMenu(menu);
    auto *box = new TEdit(&form);
    box->SetParent(&form);
    form.Show();
    // Shortcuts are meant for the active window, so the form is activated and the events are run
    // before any key is sent.
    form.Widget()->activateWindow();
    box->SetFocus();
    QCoreApplication::processEvents();
    int folders = 0;
    folder->OnClick = [&](TObject *) { ++folders; };
    const auto closePopups = [] {
        // Submenus open on top of their menu, so there may be several popups: the innermost is
        // closed each time until none is left.
        while (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        QCoreApplication::processEvents();
    };

    QTest::keyClick(box->Widget(), Qt::Key_O, Qt::ControlModifier);
    // Opening the submenu opens the File menu that leads to it as well, as if the user had walked
    // there.
    EXPECT_TRUE(file->Action()->menu()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), open->Action()->menu());
    EXPECT_EQ(open->Action()->menu()->activeAction(), text->Action());  // past the line
    closePopups();

    // With Folder hidden, Draw is the only item with Ctrl+D that can be reached.
    folder->SetVisible(false);
    QTest::keyClick(box->Widget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), draw->Action()->menu());
    EXPECT_EQ(draw->Action()->menu()->activeAction(), dots->Action());
    closePopups();

    folder->SetVisible(true);
    QTest::keyClick(box->Widget(), Qt::Key_D, Qt::ControlModifier);
    // Folder comes first again, and since it has no submenu its shortcut clicks it and opens
    // nothing.
    EXPECT_EQ(folders, 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // None of the keys sent in this test was typed into the edit that had the focus.
    EXPECT_TRUE(box->Text().isEmpty());
}

// Alt and a letter or digit that neither the menu nor a control takes types nothing, in every kind
// of edit; Ctrl+Alt, which some keyboards use for their third characters (AltGr), still types.
TEST(Form, AnAltLetterThatNothingTakesTypesNothing)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto *menu = new TMainMenu(&form);
    auto *file = new TMenuItem(&form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    form.SetMenu(menu);
    auto *edit = new TEdit(&form);
    auto *masked = new TMaskEdit(&form);
    masked->SetEditMask("999999;1; ");
    auto *memo = new TMemo(&form);
    int top = 0;
    for (TWinControl *c : std::initializer_list<TWinControl *>{edit, masked, memo}) {
        c->SetParent(&form);
        c->SetTop(top += 40);
    }
    form.Show();
    form.Widget()->activateWindow();
    QCoreApplication::processEvents();
    // Passes the text along with the key, since an Alt key can reach a widget with its letter
    // attached; that is the case the edits must ignore.
    const auto typeIn = [](TWinControl *c, Qt::Key Key, Qt::KeyboardModifiers Mods, const QString &Text) {
        c->SetFocus();
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Key, Text, Mods);
    };
    edit->SetText("12");
    masked->SetText("12");
    memo->Lines()->SetText("12");
    for (TWinControl *c : std::initializer_list<TWinControl *>{edit, masked, memo}) {
        // A memo's text is read through its lines, here and in the check below.
        const QString before = c == memo ? memo->Lines()->Text() : c->Text();
        typeIn(c, Qt::Key_Q, Qt::AltModifier, "q");
        typeIn(c, Qt::Key_Q, Qt::AltModifier | Qt::ShiftModifier, "Q");
        // The mask takes digits only and would turn a letter away by itself, so this digit is what
        // really tries the masked edit.
        typeIn(c, Qt::Key_5, Qt::AltModifier, "5");
        EXPECT_EQ(c == memo ? memo->Lines()->Text() : c->Text(), before) << c->ClassName().toStdString();
    }
    edit->SetText("");
    // The @ differs from the letter of the key, as with AltGr, and must arrive as the text of the
    // event.
    typeIn(edit, Qt::Key_Q, Qt::AltModifier | Qt::ControlModifier, "@");
    EXPECT_EQ(edit->Text(), "@");
}

// Disabled menus and controls are drawn greyed, whatever font colour the form gives them: the
// same item paints other pixels when disabled, and its old ones again when enabled.
TEST(Menu, DisabledMenusAndControlsLookDisabled)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 120);
    // An explicit font colour could override the grey of the disabled state, so the test sets one.
    form.Font()->SetColor(clBlack);
    auto *menu = new TMainMenu(&form);
    auto *file = new TMenuItem(&form);
    file->SetCaption("&File");
    auto *open = new TMenuItem(&form);
    open->SetCaption("&Open");
    file->Add(open);
    menu->Items()->Add(file);
    form.SetMenu(menu);
    auto *button = new TButton(&form);
    button->SetParent(&form);
    button->SetCaption("&Run");
    auto *label = new TLabel(&form);
    label->SetParent(&form);
    label->SetCaption("Iterations");
    label->SetTop(40);

    QMenuBar *bar = menu->MenuBar();
    // Takes only the item's own rectangle from the menu bar, so that changes elsewhere in the bar
    // do not count.
    const auto fileImage = [&] { return bar->grab(bar->actionGeometry(file->Action())).toImage(); };
    const auto controlImage = [](TControl *c) { return c->Widget()->grab().toImage(); };
    // These pictures are taken while everything is enabled, and serve as the reference for both
    // comparisons below.
    const QImage fileOn = fileImage(), buttonOn = controlImage(button), labelOn = controlImage(label);
    file->SetEnabled(false);
    button->SetEnabled(false);
    label->SetEnabled(false);
    EXPECT_NE(fileImage(), fileOn);
    EXPECT_NE(controlImage(button), buttonOn);
    EXPECT_NE(controlImage(label), labelOn);
    file->SetEnabled(true);
    button->SetEnabled(true);
    label->SetEnabled(true);
    EXPECT_EQ(fileImage(), fileOn);
    EXPECT_EQ(controlImage(button), buttonOn);
}

TEST(Menu, ShortcutTextAndItemsRoundTrip)
{
    const struct
    {
        const char *text;
        // A shortcut is one number: the key code combined with the flags for Shift, Ctrl and Alt.
        TShortCut sc;
    } cases[] = {{"Ctrl+C", TShortCut(scCtrl | 'C')}, {"Shift+Ctrl+F5", TShortCut(scShift | scCtrl | VK_F5)},
                 {"Del", VK_DELETE}, {"Alt+X", TShortCut(scAlt | 'X')}, {"Bogus", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(TextToShortCut(c.text), c.sc) << c.text;
        // Text that is no shortcut gives 0, which has no text to turn back into, so only the first
        // direction is checked for it.
        if (c.sc) {
            EXPECT_EQ(ShortCutToText(c.sc), QString::fromLatin1(c.text));
        }
    }
    TPopupMenu popup(nullptr);
    auto *a = new TMenuItem(nullptr);
    auto *b = new TMenuItem(nullptr);
    auto *line = new TMenuItem(nullptr);
    a->SetCaption("&Alpha");
    b->SetCaption("Beta");
    line->SetCaption("-");
    popup.Items()->Add(a);
    popup.Items()->Add(b);
    // Goes in between the two: Alpha keeps index 0, the line takes 1 and Beta moves to 2.
    popup.Items()->Insert(1, line);
    EXPECT_TRUE(line->IsLine());
    // The caption is "&Alpha": the search leaves the shortcut mark out of the comparison.
    EXPECT_EQ(popup.Items()->Find("Alpha"), a);
    EXPECT_EQ(b->MenuIndex(), 2);
    popup.Items()->Delete(1);
    EXPECT_EQ(popup.Items()->Count(), 2);
    // The Qt menu behind the popup has to follow each insertion and removal.
    EXPECT_EQ(popup.QtMenu()->actions().size(), 2);
    // Radio items of one group exclude each other.
    a->SetRadioItem(true);
    b->SetRadioItem(true);
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
}

TEST(ExceptionBarrier, ThrowingOnClickShowsOneBoxAndTheProgramGoesOn)
{
    // While the script lives it answers the message boxes and records them, so no box waits for a
    // user.
    TUiScript script;
    TForm form(nullptr);
    auto *button = new TButton(&form);
    button->SetParent(&form);
    int clicks = 0;
    button->OnClick = [&](TObject *) {
        // Only the first click throws. The second shows that the button and its handler still work
        // afterwards.
        if (++clicks == 1)
            throw Exception("Non-Zero Rows Must be > 0");
    };
    userClick(button);
    // The box adds the full stop that the exception's message lacks.
    EXPECT_EQ(script.Messages(), QStringList({"Non-Zero Rows Must be > 0."}));
    userClick(button);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(script.Messages().size(), 1);

    // OnException takes over when set.
    QString seen;
    Application->OnException = [&](TObject *, const Exception &E) { seen = E.Message(); };
    // An exception that is not of the framework's own kind also reaches OnException, as an
    // Exception with the same text.
    button->OnClick = [](TObject *) { throw std::runtime_error("plain"); };
    userClick(button);
    // The application outlives this test and the handler refers to a local string, so it is taken
    // off again before that string ends.
    Application->OnException = nullptr;
    EXPECT_EQ(seen, QStringLiteral("plain"));
    EXPECT_EQ(script.Messages().size(), 1);
}

TEST(Dialogs, FileDialogsTakeScriptedNamesAndMoveTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is noted here and restored at the
    // end for the tests that follow.
    const QString before = QDir::currentPath();
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkdir("sub"));
    const QString sub = QDir(tmp.path()).filePath("sub");
    {
        TUiScript script;
        // Answers are used up in order, whichever dialog asks: cancel and data.txt go to the open
        // dialog, out to the save dialog.
        script.CancelNext().FileNameNext(sub + "/data.txt").FileNameNext(sub + "/out");
        TOpenDialog open(nullptr);
        open.SetFilter("Text files(*.txt)|*.txt|All files(*.*)|*.*");
        open.SetTitle("Open data");
        EXPECT_FALSE(open.Execute());
        EXPECT_EQ(QDir::currentPath(), before);
        ASSERT_TRUE(open.Execute());
        EXPECT_EQ(open.FileName(), sub + "/data.txt");
        // Compares canonical paths, because the temporary directory may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(sub).canonicalPath());

        TSaveDialog save(nullptr);
        save.SetDefaultExt("txt");
        ASSERT_TRUE(save.Execute());
        // The chosen name "out" had no extension, so the default one was added.
        EXPECT_EQ(save.FileName(), sub + "/out.txt");
        // The cancelled run is recorded too, which is why there are two.
        ASSERT_EQ(script.RecordsOf(TUiKind::OpenFile).size(), 2u);
        EXPECT_EQ(script.RecordsOf(TUiKind::OpenFile)[0].Text, QStringLiteral("Open data"));
    }
    QDir::setCurrent(before);
}

TEST(Dialogs, BoxesRecordTheirTextAndTakeAnswersOrTheirDefault)
{
    TUiScript script;
    // Two answers are queued for the first two boxes; those after them have to fall back on their
    // default.
    script.AnswerNext(mrNo).AnswerNext(IDCANCEL);
    EXPECT_EQ(MessageDlg("Save changes?", mtConfirmation, mbYesNoCancel), mrNo);
    EXPECT_EQ(Application->MessageBox("Retry?", "Tarvix", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    // Out of answers: the default button answers, nothing waits.
    EXPECT_EQ(MessageDlg("Overwrite?", mtWarning, mbYesNo), mrYes);
    EXPECT_EQ(MessageDlg("Done", mtInformation, {mbOK}), mrOk);
    // MB_DEFBUTTON2 makes the second button the default, and of Yes and No that is No.
    EXPECT_EQ(Application->MessageBox("Sure?", "T", MB_YESNO | MB_DEFBUTTON2), IDNO);
    ShowMessage("Batch processing error.");
    MessageBeep(0);
    // The beep is recorded among the others but is no message, so it is missing here.
    EXPECT_EQ(script.Messages(), QStringList({"Save changes?", "Retry?", "Overwrite?", "Done", "Sure?", "Batch processing error."}));
    EXPECT_EQ(script.Records()[0].Caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(script.RecordsOf(TUiKind::Beep).size(), 1u);

    script.InputNext("42").InputCancelNext();
    EXPECT_EQ(InputBox("Seed", "Random number seed:", "0"), QStringLiteral("42"));
    // Cancelling gives back the default text passed in, not an empty one.
    EXPECT_EQ(InputBox("Seed", "Random number seed:", "0"), QStringLiteral("0"));
}

// While a subject is open, messages and shown exceptions begin with it; a question does not, nor
// a text that names the subject already. Subjects nest, and each ends with its scope.
TEST(Dialogs, MessageSubjectNamesWhatIsShownWhileItLives)
{
    TUiScript script;
    ShowMessage("Before.");
    {
        // The subject holds from here to the end of its block, so the object needs a name: a
        // temporary would end at once.
        const TMessageSubject file("/data/a.txt");
        ShowMessage("Row and Column counts incorrect.");
        // Already contains the path, so it is shown unchanged and not with the path twice.
        ShowMessage("File error: /data/a.txt");
        {
            const TMessageSubject sheet("Sheet2");
            ShowMessage("Bad cell.");
            // The braces matter: with parentheses this would declare a function. An empty subject
            // adds nothing to the prefix.
            const TMessageSubject nothing{QString()};
            ShowMessage("Still two.");
        }
        ShowMessage("Inner ended.");
        // A question is about the program and not the file, so it keeps its text without the
        // prefix.
        MessageDlg("Close Tarvix Professional?", mtConfirmation, mbOKCancel);
        Application->ShowException(Exception("Out of memory"));
        // A failed write names the file it could not write: the subject would pass for that file.
        ShowWriteFailure("Error writing file.", "/data/Summarya.txt", "there is not enough room on the disk");
        // The exception names its own file, and the open subject is left out, just as for the
        // failure above.
        Application->ShowException(EFileWriteError("/data/Sim1.txt", "the disk is read-only"));
    }
    ShowMessage("After.");
    EXPECT_EQ(script.Messages(),
              QStringList({"Before.", "/data/a.txt: Row and Column counts incorrect.", "File error: /data/a.txt",
                           "/data/a.txt: Sheet2: Bad cell.", "/data/a.txt: Sheet2: Still two.",
                           "/data/a.txt: Inner ended.", "Close Tarvix Professional?", "/data/a.txt: Out of memory.",
                           "Error writing file.\n\"/data/Summarya.txt\" was not written: there is not enough room on the disk.",
                           "Cannot write file \"/data/Sim1.txt\": the disk is read-only.", "After."}));
}

TEST(Dialogs, UnscriptedBoxesOnTheOffscreenPlatformDoNotBlock)
{
    // The list is kept across the whole run, so the test looks at how much it grows and not at its
    // size.
    const size_t before = UnscriptedUiRecords().size();
    EXPECT_EQ(MessageDlg("Nobody answers", mtError, {mbOK}), mrOk);
    ASSERT_EQ(UnscriptedUiRecords().size(), before + 1);
    EXPECT_EQ(UnscriptedUiRecords().back().Text, QStringLiteral("Nobody answers"));
}

TEST(Shell, OpensFilesAndOnlyWebAndMailAddresses)
{
    TUiScript script;
    QTemporaryDir tmp;
    const QString help = QDir(tmp.path()).filePath("help.html");
    QFile f(help);
    // An empty file is enough: opening it asks only that it exists.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // As with the Windows function, a result above 32 means success and the error codes lie at or
    // below it.
    EXPECT_GT(ShellExecute(0, "open", help), 32);
    EXPECT_GT(ShellExecute(0, "open", "https://example.org/tarvix"), 32);
    EXPECT_GT(ShellExecute(0, "open", "mailto:someone@example.org"), 32);
    EXPECT_EQ(ShellExecute(0, "open", "javascript:alert(1)"), SE_ERR_NOASSOC);
    // A file address is refused even though a plain path to a file, as above, is opened.
    EXPECT_EQ(ShellExecute(0, "open", "file:///etc/passwd"), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecute(0, "open", "smb://host/share"), SE_ERR_NOASSOC);
    EXPECT_EQ(ShellExecute(0, "open", QDir(tmp.path()).filePath("missing.chm")), SE_ERR_FNF);
    // The help file exists, so it is the verb that is refused: only "open" was accepted here.
    EXPECT_EQ(ShellExecute(0, "print", help), SE_ERR_NOASSOC);
    const auto calls = script.RecordsOf(TUiKind::Shell);
    // Refused calls leave no record, so only the page, the web address and the mail address are
    // there.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].Text, QFileInfo(help).absoluteFilePath());
    EXPECT_EQ(calls[1].Text, QStringLiteral("https://example.org/tarvix"));
}

TEST(Application, ClosingTheMainFormEndsRun)
{
    // Run and Terminate change the application for good: checked in a child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's exit code carries the verdict: 0 if Run returned with the form still the main
    // one, the application terminated and the window still visible, otherwise 1. The close is
    // queued before Run because Run returns only once the application ends, and _Exit leaves at
    // once without running destructors.
    EXPECT_EXIT(
        {
            TForm *main = nullptr;
            Application->CreateForm(main);
            QTimer::singleShot(0, [&] { main->Close(); });
            Application->Run();
            const bool ok = Application->MainForm() == main && Application->Terminated() && main->Widget()->isVisible();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

namespace {
// Notes during its construction whether the global variable already points at it, as form code may
// use that variable from its constructor on.
struct TSelfAware : TForm
{
    static TSelfAware *Global;
    bool sawItself;
    explicit TSelfAware(TComponent *AOwner) : TForm(AOwner), sawItself(Global == this) {}
};
TSelfAware *TSelfAware::Global = nullptr;
}  // namespace

// A window's title is its caption as it stands. Once Qt has a display name of the application it
// appends it to every title (" \u2014 Tarvix"), so the application title must not become one; Qt
// then reports the plain application name as the display name.
TEST(Application, TitleIsNotAppendedToWindowCaptions)
{
    const QString name = QCoreApplication::applicationName();
    // A name unlike the title, so that the check below can tell which of the two Qt reports.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    Application->SetTitle(QStringLiteral("Tarvix"));
    EXPECT_EQ(Application->Title(), "Tarvix");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    // The application name is shared by all tests, so the earlier one is put back.
    QCoreApplication::setApplicationName(name);
}

TEST(Application, CreateFormSetsTheVariableBeforeTheConstructorRuns)
{
    // The form's address must be in Global before its constructor runs; assigning it only from the
    // finished object would leave sawItself false.
    Application->CreateForm(TSelfAware::Global);
    ASSERT_NE(TSelfAware::Global, nullptr);
    EXPECT_TRUE(TSelfAware::Global->sawItself);
    EXPECT_EQ(TSelfAware::Global->Owner(), Application);
    delete TSelfAware::Global;
}

TEST(Form, TabMovesTheFocusInTabOrderAndPositionCentres)
{
    TForm form(nullptr);
    // The position takes effect when the form is shown, so the 0, 0 given next is replaced and
    // only the size is kept.
    form.SetPosition(poScreenCenter);
    form.SetBounds(0, 0, 300, 200);
    TEdit *edits[3];
    for (int i = 0; i < 3; ++i) {
        edits[i] = new TEdit(&form);
        edits[i]->SetParent(&form);
        edits[i]->SetTop(30 * i);
    }
    // The order becomes 2, 0, 1, which differs from both the order of creation and the order from
    // top to bottom.
    edits[2]->SetTabOrder(0);  // the last one created comes first
    QStringList entered;
    for (TEdit *e : edits)
        e->OnEnter = [&entered, e](TObject *) { entered << QString::number(e->Top()); };
    form.Show();
    QCoreApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen 800 wide starting at 0, for example, the left edge is (800 - 300) / 2 = 250.
    EXPECT_EQ(form.Left(), screen.x() + (screen.width() - 300) / 2);
    EXPECT_EQ(form.Top(), screen.y() + (screen.height() - 200) / 2);

    // With no active control chosen, showing the form gives the focus to the first in tab order.
    ASSERT_EQ(form.ActiveControl(), edits[2]);
    ASSERT_TRUE(edits[2]->Focused());
    sendKey(edits[2]->Widget(), Qt::Key_Tab, Qt::NoModifier);
    EXPECT_TRUE(edits[0]->Focused());
    sendKey(edits[0]->Widget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(edits[2]->Focused());
    EXPECT_EQ(form.ActiveControl(), edits[2]);
    // The first 60 comes from showing the form, which is why the handlers are attached before
    // that.
    EXPECT_EQ(entered, QStringList({"60", "0", "60"}));
    // The edit never typed the tab.
    EXPECT_TRUE(edits[0]->Text().isEmpty());
}

TEST(Form, FreeingTheActiveControlLeavesNoDanglingActiveControl)
{
    TForm form(nullptr);
    auto *panel = new TGroupBox(&form);
    panel->SetParent(&form);
    auto *edit = new TEdit(&form);
    // The edit sits inside a group box, so the form must notice the loss of a control that is not
    // its direct child.
    edit->SetParent(panel);
    auto *other = new TEdit(&form);
    other->SetParent(&form);
    form.SetActiveControl(edit);
    delete edit;
    EXPECT_EQ(form.ActiveControl(), nullptr);
    // The same again for a control placed directly on the form.
    form.SetActiveControl(other);
    delete other;
    EXPECT_EQ(form.ActiveControl(), nullptr);
}

// A loop polls on every step, but asks the window system (timers included) only once per
// interval of the replaceable tick count; posted events arrive on every poll.
TEST(Application, PollingAsksTheWindowSystemOncePerIntervalOfTheTickCount)
{
    // The count is unsigned, so adding to it past the top wraps round to small values, as a real
    // tick count does.
    uint32_t tick = 0xFFFFFFF0u;  // just before the count wraps
    SetTickCountSource([&] { return tick; });
    int fired = 0, posted = 0;
    QTimer timer;
    // With an interval of 0 the timer is due at any moment, so it fires whenever the poll looks at
    // timers, and its count shows when that happened.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    QObject receiver;
    // A queued call waits in the event queue and needs neither a timer nor the window system to be
    // delivered.
    const auto post = [&] { QMetaObject::invokeMethod(&receiver, [&] { ++posted; }, Qt::QueuedConnection); };

    Application->PollMessages();  // the first poll always asks
    const int afterFirst = fired;
    EXPECT_GE(afterFirst, 1);
    post();
    // One millisecond short of the interval: the posted call must arrive while the timer stays
    // untouched.
    tick += TApplication::PollIntervalMs - 1;
    Application->PollMessages();
    EXPECT_EQ(fired, afterFirst);
    EXPECT_EQ(posted, 1);
    tick += 1;  // the interval has passed, across the wrap
    Application->PollMessages();
    EXPECT_GT(fired, afterFirst);
    timer.stop();
    // The source refers to the local tick, so it is removed before that variable ends, and the
    // polls of later tests get the normal count back.
    SetTickCountSource({});
}

// A window that does not fit its screen's available area shrinks to it and moves in, frame and
// all; one that cannot shrink enough keeps its top-left corner (title and menu) on screen.
TEST(Form, FitIntoAreaKeepsTheWholeFrameOnTheArea)
{
    // Left, top, right and bottom: the tall top edge stands for the title and menu.
    const QMargins frame(4, 30, 4, 4);
    const struct
    {
        // The client rectangle leaves the frame out, while the area has to hold both. For an area
        // of 512 x 384 the client can be at most 512 - 4 - 4 = 504 wide and 384 - 30 - 4 = 350
        // high.
        QRect client, area;
        // The smallest size the window accepts. The default QSize is invalid and stands for no
        // limit.
        QSize least;
        // In the moved case the right frame edge must end at 512, so the left becomes 512 - 4 -
        // 300 = 208, and the top 384 - 4 - 200 = 180. In the last case 600 x 400 is more than 504
        // x 350, so the size stays at the limit and the corner goes to 4, 30, letting the right
        // and bottom run over.
        QRect fitted;
    } cases[] = {
        {{-144, -108, 800, 600}, {0, 0, 512, 384}, {}, {4, 30, 504, 350}},          // larger every way
        {{-4, -33, 520, 450}, {0, 24, 512, 360}, {}, {4, 54, 504, 326}},            // a panel above
        {{100, 50, 300, 200}, {0, 0, 512, 384}, {}, {100, 50, 300, 200}},           // fits: untouched
        {{400, 300, 300, 200}, {0, 0, 512, 384}, {}, {208, 180, 300, 200}},         // moved in only
        {{1100, -50, 300, 200}, {1024, 0, 1366, 768}, {}, {1100, 30, 300, 200}},    // a second screen
        {{0, 0, 800, 600}, {0, 0, 512, 384}, {600, 400}, {4, 30, 600, 400}},        // cannot shrink enough
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitIntoArea(c.client, frame, c.area, c.least), c.fitted) << c.client.x() << "," << c.client.y();
}
