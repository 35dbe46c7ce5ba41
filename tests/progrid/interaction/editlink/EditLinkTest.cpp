// A program's own cell editor through the grid's EditLink: one link on the framework's edit and
// one on its combo box, driven with real keys and clicks; in place over the cell and in the
// pop-up form.
#include "tests/progrid/interaction/editing/EditingFixture.h"
#include "grid/interaction/editing/ProGridEditLink.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What a program writes: the control's key-down and exit wired to the link, every call logged.
template <class TControlClass> class TLoggingLink : public TEditLink
{
public:
    using TEditLink::TEditLink;
    using TEditLink::PopupForm;

    TWinControl *GetEditControl() override { return Control; }
    void CreateEditor(TWinControl *AParent) override
    {
        Log.push_back("CreateEditor");
        ++Creates;
        if (!Control) {
            Control = new TControlClass(this);
            Control->OnKeyDown = [this](TObject *Sender, Word &Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
            Control->OnExit = [this](TObject *Sender) { EditExit(Sender); };
            // Typing goes after the loaded text.
            if constexpr (std::is_same_v<TControlClass, TEdit>)
                Control->SetAutoSelect(false);
        }
        Control->SetParent(AParent);
    }
    void DestroyEditor() override
    {
        ++Destroys;
        if (!Control)
            return;
        // Freed once the key or focus event that ended the edit has run its course.
        TControlClass *c = Control;
        Control = nullptr;
        c->Hide();
        QTimer::singleShot(0, [c, alive = QPointer<QWidget>(c->Widget())] {
            if (alive)
                delete c;
        });
    }
    void SetRect(const TRect &R) override
    {
        Log.push_back("SetRect");
        TEditLink::SetRect(R);
    }
    void SetVisible(bool Value) override
    {
        Log.push_back(Value ? "SetVisible(true)" : "SetVisible(false)");
        TEditLink::SetVisible(Value);
    }
    void SetCellProps(TColor AColor, TFont *AFont) override
    {
        Log.push_back("SetCellProps");
        CellColor = AColor;
    }
    void SetProperties() override { Log.push_back("SetProperties"); }
    void SetFocus(bool Value) override
    {
        Log.push_back("SetFocus");
        TEditLink::SetFocus(Value);
    }
    void SetEditorValue(const QString &s) override
    {
        Log.push_back("SetEditorValue");
        if (Control)
            Control->SetText(s);
    }
    QString GetEditorValue() override { return Control ? Control->Text() : QString(); }

    TControlClass *Control = nullptr;
    std::vector<std::string> Log;
    int Creates = 0;
    int Destroys = 0;
    TColor CellColor = clNone;
};

using TEditControlLink = TLoggingLink<TEdit>;
using TComboControlLink = TLoggingLink<TComboBox>;

std::string str(const QString &s) { return s.toStdString(); }

// A component that says when it is freed.
class TWatchedComponent : public TComponent
{
public:
    TWatchedComponent(TComponent *AOwner, bool *Freed) : TComponent(AOwner), freed(Freed) {}
    ~TWatchedComponent() override { *freed = true; }

private:
    bool *freed;
};

} // namespace

template <class TLink> class EditLinkTestBase : public EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        link = std::make_unique<TLink>(nullptr);
        grid->SetEditLink(link.get());
        grid->OnGetEditorType = [](TObject *, int, int, TEditorType &e) { e = edCustom; };
    }
    void TearDown() override
    {
        link.reset();
        settle();
    }
    void popup(int Width = 120, int Height = 40)
    {
        link->SetEditStyle(esPopup);
        link->SetPopupWidth(Width);
        link->SetPopupHeight(Height);
    }
    // F2 on the cell; a pop-up form takes the activation from the window system afterwards.
    void edit(int ACol, int ARow)
    {
        openAt(ACol, ARow);
        settle();
    }
    bool editing() const { return grid->EditMode() && link->Control && link->Control->Visible(); }

    std::unique_ptr<TLink> link;
};

using EditLinkTest = EditLinkTestBase<TEditControlLink>;
using ComboLinkTest = EditLinkTestBase<TComboControlLink>;

TEST_F(EditLinkTest, ShowingCallsTheLinkInItsOrderAndLaysTheControlOverTheCell)
{
    grid->SetCells(2, 3, "pine");
    std::vector<std::string> *log = &link->Log;
    grid->OnGetEditorProp = [&](TObject *, int ACol, int ARow, TEditLink *AEditLink) {
        log->push_back("OnGetEditorProp " + std::to_string(ACol) + "," + std::to_string(ARow) +
                       (AEditLink == link.get() ? " link" : ""));
    };
    edit(2, 3);
    EXPECT_EQ(link->Log, (std::vector<std::string>{"CreateEditor", "SetRect", "SetVisible(true)", "SetCellProps",
                                                  "SetProperties", "OnGetEditorProp 2,3 link", "SetEditorValue",
                                                  "SetFocus"}));
    ASSERT_TRUE(editing());
    EXPECT_EQ(link->Grid(), grid);
    EXPECT_EQ(link->EditCell(), Point(2, 3));
    EXPECT_EQ(link->Control->Parent(), grid);
    EXPECT_EQ(grid->EditCtrl(), link->Control);
    EXPECT_TRUE(link->Control->Focused());
    EXPECT_EQ(str(link->Control->Text()), "pine");
    const TRect r = grid->CellRect(2, 3);
    const int line = grid->GridLineWidth();
    EXPECT_EQ(link->Control->BoundsRect(), Rect(r.Left, r.Top, r.Right - line, r.Bottom - line));
    EXPECT_EQ(link->GetParent(), grid);

    // Typed text goes into the cell when the control loses the focus to a click on another cell.
    type("s");
    mouseClick(grid->ClientWidget(), centreOf(1, 1));
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(link->Control->Visible());
    EXPECT_EQ(str(grid->Cells(2, 3)), "pines");
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->Row(), 1);

    // The next edit creates nothing new: the in-place control is kept and found again.
    edit(2, 3);
    EXPECT_EQ(link->Creates, 2);
    EXPECT_EQ(link->Destroys, 0);
    EXPECT_TRUE(editing());
}

TEST_F(EditLinkTest, EndKeysEndTheEditUnlessAWantKeyFlagKeepsThem)
{
    struct Case {
        int key;
        void (TEditLink::*flag)(bool);
        bool ends;
    };
    const Case cases[] = {
        {Qt::Key_Down, nullptr, true},
        {Qt::Key_Down, &TEditLink::SetWantKeyUpDown, false},
        {Qt::Key_Up, &TEditLink::SetWantKeyUpDown, false},
        {Qt::Key_Right, &TEditLink::SetWantKeyLeftRight, false},
        {Qt::Key_Right, nullptr, true},
        {Qt::Key_End, &TEditLink::SetWantKeyHomeEnd, false},
        {Qt::Key_End, nullptr, true},
        {Qt::Key_PageDown, &TEditLink::SetWantKeyPriorNext, false},
        {Qt::Key_Return, &TEditLink::SetWantKeyReturn, false},
        {Qt::Key_Escape, &TEditLink::SetWantKeyEscape, false},
        // Home never ends the edit, whatever the flags.
        {Qt::Key_Home, nullptr, false},
        {Qt::Key_Home, &TEditLink::SetWantKeyHomeEnd, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        link->SetWantKeyUpDown(false);
        link->SetWantKeyLeftRight(false);
        link->SetWantKeyHomeEnd(false);
        link->SetWantKeyPriorNext(false);
        link->SetWantKeyReturn(false);
        link->SetWantKeyEscape(false);
        if (c.flag)
            (link.get()->*c.flag)(true);
        grid->SetCells(2, 2, "oak");
        edit(2, 2);
        ASSERT_TRUE(editing());
        type("x");
        press(c.key);
        settle();
        EXPECT_EQ(editing(), !c.ends);
        if (c.ends) {
            EXPECT_EQ(str(grid->Cells(2, 2)), c.key == Qt::Key_Escape ? "oak" : "oakx");
        } else {
            // The key stayed in the control: the cursor did not move and the cell is untouched.
            EXPECT_EQ(grid->Col(), 2);
            EXPECT_EQ(grid->Row(), 2);
            EXPECT_EQ(str(grid->Cells(2, 2)), "oak");
            grid->HideInplaceEdit();
        }
    }
}

TEST_F(EditLinkTest, ArrowsEndTheEditAndMoveTheCursorLikeTheGridsOwnKeys)
{
    grid->SetCells(2, 2, "elm");
    edit(2, 2);
    type("s");
    press(Qt::Key_Down);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(str(grid->Cells(2, 2)), "elms");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_FALSE(link->Control->Enabled());
    EXPECT_TRUE(grid->Focused());
}

TEST_F(EditLinkTest, EscPutsTheRawTextTheEditStartedFromBackInPlaceAndInThePopup)
{
    for (bool inPopup : {false, true}) {
        SCOPED_TRACE(inPopup);
        if (inPopup)
            popup();
        grid->SetCells(1, 2, "<b>fir</b>");
        edit(1, 2);
        ASSERT_TRUE(editing());
        // The control shows the text without its tags.
        EXPECT_EQ(str(link->Control->Text()), "fir");
        type("changed");
        press(Qt::Key_Escape);
        settle();
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(str(grid->Cells(1, 2)), "<b>fir</b>");
        EXPECT_EQ(grid->Row(), 2);
    }
    EXPECT_FALSE(link->PopupForm()->Visible());
}

TEST_F(EditLinkTest, TabWithGoTabsMovesOnAndReopensTheEditorInTheNextCell)
{
    grid->SetOptions(grid->Options() + goTabs);
    grid->SetCells(1, 1, "ash");
    grid->SetCells(2, 1, "yew");
    edit(1, 1);
    type("en");
    press(Qt::Key_Tab);
    EXPECT_EQ(str(grid->Cells(1, 1)), "ashen");
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(grid->Row(), 1);
    // The editor of the new cell opens from the posted F2.
    settle();
    ASSERT_TRUE(editing());
    EXPECT_EQ(link->EditCell(), Point(2, 1));
    EXPECT_EQ(str(link->Control->Text()), "yew");
    EXPECT_TRUE(link->Control->Focused());
}

TEST_F(EditLinkTest, WithGoTabsTheControlWantsArrowsTabAndAllKeysWhileItEdits)
{
    grid->SetCells(1, 1, "box");
    edit(1, 1);
    const LRESULT own = link->Control->Perform(WM_GETDLGCODE);
    EXPECT_EQ(own, DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL);
    press(Qt::Key_Escape);

    grid->SetOptions(grid->Options() + goTabs);
    edit(1, 1);
    ASSERT_TRUE(editing());
    // Answered by the grid, without the control's own procedure.
    EXPECT_EQ(link->Control->Perform(WM_GETDLGCODE),
              DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS);
    // So Enter reaches the control, not the form's default button.
    bool defaultButton = false;
    TButton ok(&form);
    ok.SetParent(&form);
    ok.SetDefault(true);
    ok.OnClick = [&](TObject *) { defaultButton = true; };
    // Every other message still reaches the control.
    link->Control->Perform(WM_CHAR, 'z', 0);
    EXPECT_EQ(str(link->Control->Text()), "boxz");
    press(Qt::Key_Return);
    EXPECT_FALSE(defaultButton);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(str(grid->Cells(1, 1)), "boxz");
    // The edit is over: the control answers for itself again.
    EXPECT_EQ(link->Control->Perform(WM_GETDLGCODE), own);
}

TEST_F(EditLinkTest, ARefusedValueOnEnterShowsTheEditorAgainAtTheSameCell)
{
    grid->SetCells(3, 2, "10");
    int calls = 0;
    grid->OnCellValidate = [&](TObject *, int, int, QString &Value, bool &Valid) {
        ++calls;
        Valid = Value != "bad";
    };
    edit(3, 2);
    link->Control->SetText("bad");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(editing());
    EXPECT_EQ(grid->Col(), 3);
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(link->EditCell(), Point(3, 2));
    // The refused value never reaches the cell; the control keeps it for mending.
    EXPECT_EQ(str(grid->Cells(3, 2)), "10");
    EXPECT_EQ(str(link->Control->Text()), "bad");

    link->Control->SetText("12");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(str(grid->Cells(3, 2)), "12");
}

TEST_F(EditLinkTest, ATypedCharacterStartsTheEditAndReachesTheControl)
{
    grid->SetCells(1, 1, "");
    grid->FocusCell(1, 1);
    type("q");
    settle();
    ASSERT_TRUE(editing());
    EXPECT_EQ(str(link->Control->Text()), "q");
}

TEST_F(EditLinkTest, WithoutALinkOrAControlTheCustomEditorOpensNothing)
{
    grid->SetCells(1, 1, "keep");
    grid->SetEditLink(nullptr);
    edit(1, 1);
    EXPECT_FALSE(grid->EditMode());
    EXPECT_EQ(grid->EditCtrl(), nullptr);

    // The base link has no control.
    TEditLink bare(nullptr);
    grid->SetEditLink(&bare);
    edit(1, 1);
    EXPECT_FALSE(grid->EditMode());
    grid->HideInplaceEdit();
    EXPECT_EQ(str(grid->Cells(1, 1)), "keep");
}

TEST_F(EditLinkTest, AFreedLinkLeavesTheGrid)
{
    edit(1, 1);
    grid->HideInplaceEdit();
    link.reset();
    EXPECT_EQ(grid->EditLink(), nullptr);
    edit(1, 1);
    EXPECT_FALSE(grid->EditMode());
}

TEST_F(EditLinkTest, ThePopupFormIsPlacedAtTheCellOrWhereTheLinkSays)
{
    popup(150, 60);
    const TRect r = grid->CellRect(2, 3);
    const TPoint cell = grid->ClientToScreen(Point(r.Left, r.Top));
    struct Case {
        int left, top;
        TPoint at;
    };
    const Case cases[] = {{-1, -1, cell}, {100, -1, cell}, {-1, 100, cell}, {100, 120, Point(100, 120)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left * 1000 + c.top);
        link->SetPopupLeft(c.left);
        link->SetPopupTop(c.top);
        edit(2, 3);
        TForm *popupForm = link->PopupForm();
        ASSERT_NE(popupForm, nullptr);
        EXPECT_TRUE(popupForm->Visible());
        EXPECT_EQ(popupForm->Left(), c.at.X);
        EXPECT_EQ(popupForm->Top(), c.at.Y);
        EXPECT_EQ(popupForm->ClientWidth(), 150);
        EXPECT_EQ(popupForm->ClientHeight(), 60);
        EXPECT_EQ(popupForm->BorderStyle(), bsNone);
        EXPECT_EQ(popupForm->FormStyle(), fsStayOnTop);
        EXPECT_EQ(link->Control->Parent(), popupForm);
        EXPECT_EQ(link->GetParent(), popupForm);
        EXPECT_EQ(link->Control->BoundsRect(), Rect(0, 0, 150 - grid->GridLineWidth(), 60 - grid->GridLineWidth()));
        press(Qt::Key_Return);
        settle();
        EXPECT_FALSE(popupForm->Visible());
    }

    link->SetAutoPopupWidth(true);
    edit(2, 3);
    EXPECT_EQ(link->PopupForm()->ClientWidth(), r.Width());
    EXPECT_EQ(link->PopupWidth(), r.Width());
}

TEST_F(EditLinkTest, ThePopupFormIsTheApplicationsGridformMadeOnceAndHiddenAfterEachEdit)
{
    // A stale component of that name goes when the first pop-up popupForm is made.
    bool staleFreed = false;
    for (int i = Application->ComponentCount() - 1; i >= 0; --i)
        if (Application->Components(i)->Name().compare("gridform", Qt::CaseInsensitive) == 0)
            delete Application->Components(i);
    auto *stale = new TWatchedComponent(Application, &staleFreed);
    stale->SetName("gridform");

    popup();
    grid->SetCells(1, 1, "birch");
    edit(1, 1);
    EXPECT_TRUE(staleFreed);
    TForm *popupForm = link->PopupForm();
    ASSERT_NE(popupForm, nullptr);
    EXPECT_EQ(popupForm->Owner(), Application);
    EXPECT_EQ(str(popupForm->Name()), "gridform");
    EXPECT_EQ(Application->FindComponent("gridform"), popupForm);
    type("es");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(str(grid->Cells(1, 1)), "birches");
    EXPECT_FALSE(popupForm->Visible());
    EXPECT_EQ(link->Destroys, 1);

    edit(1, 1);
    EXPECT_EQ(link->PopupForm(), popupForm);
    EXPECT_TRUE(popupForm->Visible());
    EXPECT_EQ(link->Creates, 2);
    press(Qt::Key_Escape);
    settle();

    // The popupForm outlives the link; a later link frees it and makes its own.
    link.reset();
    EXPECT_EQ(Application->FindComponent("gridform"), popupForm);
    TEditControlLink second(nullptr);
    second.SetEditStyle(esPopup);
    grid->SetEditLink(&second);
    edit(1, 1);
    ASSERT_NE(second.PopupForm(), nullptr);
    EXPECT_EQ(Application->FindComponent("gridform"), second.PopupForm());
    press(Qt::Key_Escape);
    settle();
    grid->SetEditLink(nullptr);
}

TEST_F(EditLinkTest, APopupFormThatLosesTheActivationEndsTheEditAndTheGridIgnoresThatOneFocusChange)
{
    popup();
    grid->Navigation()->SetAlwaysEdit(true);
    grid->SetCells(2, 2, "alder");
    edit(2, 2);
    ASSERT_TRUE(editing());
    type("s");
    TForm *popupForm = link->PopupForm();
    // The window system reports that the user activated another window.
    popupForm->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    settle();
    EXPECT_FALSE(grid->EditMode());
    EXPECT_FALSE(popupForm->Visible());
    EXPECT_EQ(str(grid->Cells(2, 2)), "alders");
    EXPECT_TRUE(grid->InvokedFocusChange());

    // With AlwaysEdit the grid's focus opens the editor of a cell with a list.
    grid->OnHasComboBox = [](TObject *, int, int, bool &HasComboBox) { HasComboBox = true; };
    // The focus coming back to the grid is that change: ignored once, and the flag is gone.
    grid->Perform(WM_SETFOCUS, 0, 0);
    EXPECT_FALSE(grid->InvokedFocusChange());
    EXPECT_FALSE(grid->EditMode());

    // The grid's own focus handling works again.
    grid->Perform(WM_SETFOCUS, 0, 0);
    settle();
    EXPECT_TRUE(editing());
    press(Qt::Key_Escape);
    settle();
}

TEST_F(EditLinkTest, TheNextEditClearsAPendingPopupFocusChange)
{
    popup();
    edit(1, 1);
    link->PopupForm()->Perform(WM_ACTIVATE, WA_INACTIVE, 0);
    settle();
    ASSERT_TRUE(grid->InvokedFocusChange());
    edit(2, 2);
    EXPECT_FALSE(grid->InvokedFocusChange());
    press(Qt::Key_Escape);
    settle();
}

TEST_F(EditLinkTest, TheFormsDeactivationWhileTheLinkGivesTheGridTheFocusOnlyStoresTheValue)
{
    popup();
    grid->SetCells(1, 2, "lime");
    edit(1, 2);
    type("s");
    // The link moving the focus to the grid itself (an end key) deactivates its form.
    link->SetWantKeyReturn(false);
    grid->OnEditingDone = [&](TObject *) {};
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(str(grid->Cells(1, 2)), "limes");
    EXPECT_FALSE(grid->InvokedFocusChange());
}

TEST_F(ComboLinkTest, ItsComboReportsSelectionAndTypingThroughOnComboChange)
{
    std::vector<std::string> log;
    grid->OnComboChange = [&](TObject *, int ACol, int ARow, int AItemIndex, const QString &S) {
        log.push_back(std::to_string(ACol) + "," + std::to_string(ARow) + " " + std::to_string(AItemIndex) + " " +
                      str(S));
    };
    grid->OnGetEditorProp = [&](TObject *, int, int, TEditLink *) {
        TComboBox *c = link->Control;
        if (c->Items()->Count() == 0) {
            c->Items()->Add("spruce");
            c->Items()->Add("larch");
        }
    };
    grid->SetCells(2, 1, "spruce");
    edit(2, 1);
    ASSERT_TRUE(editing());
    EXPECT_EQ(link->Control->ItemIndex(), 0);
    log.clear();

    // The user picks the next item with the keyboard; Down stays in the combo.
    link->SetWantKeyUpDown(true);
    press(Qt::Key_Down);
    ASSERT_TRUE(editing());
    EXPECT_EQ(log, (std::vector<std::string>{"2,1 1 larch"}));

    // Typed text that is no item: no item, no selection text.
    log.clear();
    type("x");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "2,1 -1 ");
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(str(grid->Cells(2, 1)), "larchx");
}

TEST_F(EditLinkTest, APopupEditorTakesTheFocusSoTypedKeysReachItAndNotTheGrid)
{
    popup();
    // Keys go where the platform sends a user's: to the focus, else to the active window.
    auto userType = [](const QString &s) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        typeText(to, s);
        settle();
    };
    auto userKey = [](int k) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        sendKey(to, k);
        settle();
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        grid->SetCells(2, 2, "old");
        grid->FocusCell(2, 2);
        settle();
        if (round == 2) {
            // Started by a typed key, which reaches the editor.
            userType(QStringLiteral("n"));
        } else {
            userKey(Qt::Key_F2);
            ASSERT_TRUE(editing());
            link->Control->SelectAll();
            userType(QStringLiteral("n"));
        }
        ASSERT_TRUE(editing());
        EXPECT_TRUE(link->PopupForm()->Visible());
        EXPECT_TRUE(link->Control->Focused());
        userType(QStringLiteral("ew"));
        // The key that started the edit goes after the loaded text.
        const std::string typed = round == 2 ? "oldnew" : "new";
        EXPECT_EQ(str(link->Control->Text()), typed);
        EXPECT_EQ(str(grid->Cells(2, 2)), "old") << "nothing typed reaches the grid's cell";
        userKey(Qt::Key_Return);
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(str(grid->Cells(2, 2)), typed);
    }
}

TEST_F(EditLinkTest, KeysTypedBeforeThePopupWindowIsActiveStillReachTheEditor)
{
    // The window system activates the pop-up's window a moment after the editor opens; keys the
    // user typed ahead are meanwhile handed to the window that was active: the grid's.
    popup();
    for (const bool byCharacter : {false, true}) {
        SCOPED_TRACE(byCharacter);
        grid->SetCells(2, 2, "old");
        grid->FocusCell(2, 2);
        settle();
        QWidget *active = keys();
        ASSERT_EQ(active->window(), grid->Widget()->window());
        if (byCharacter) {
            typeText(active, QStringLiteral("new"));
        } else {
            sendKey(active, Qt::Key_F2);
            typeText(active, QStringLiteral("new"));
        }
        settle();
        ASSERT_TRUE(editing());
        EXPECT_EQ(str(link->Control->Text()), "oldnew");
        EXPECT_EQ(str(grid->Cells(2, 2)), "old");
        // Enter typed ahead too ends the edit as it would in the editor.
        sendKey(active, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        settle();
        EXPECT_FALSE(grid->EditMode());
        EXPECT_EQ(str(grid->Cells(2, 2)), "oldnew");
        EXPECT_FALSE(link->PopupForm()->Visible());
    }
}

// A pop-up link opened with F2 holds the keyboard focus in its control, edit after edit: the
// focus is not left on the grid.
TEST_F(EditLinkTest, APopupLinkOpenedWithF2HasTheKeyboardFocusInItsControl)
{
    popup();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        grid->SetCells(2, 2, "old");
        grid->FocusCell(2, 2);
        settle();
        sendKey(keys(), Qt::Key_F2);
        ASSERT_TRUE(editing());
        QWidget *f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(f == link->Control->Widget() || link->Control->Widget()->isAncestorOf(f))
            << f->metaObject()->className();
        sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(grid->EditMode());
    }
}
