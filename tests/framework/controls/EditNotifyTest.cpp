// What edits tell their parent when their text changes, and the balloon an edit shows.
#include "framework/controls/EditBalloon.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/grids/Grids.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Records the WM_COMMAND messages that reach it.
class TListeningPanel : public TPanel
{
public:
    using TPanel::TPanel;
    // Both lists get one entry per message: commands holds the raw parameters, textsThen what the
    // watched control contained at that moment.
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    std::vector<QString> textsThen;
    // While this is null an empty string is noted, which keeps the two lists the same length.
    TWinControl *watched = nullptr;
    void WndProc(TMessage &Message) override
    {
        if (Message.Msg == WM_COMMAND) {
            commands.emplace_back(Message.WParam, Message.LParam);
            // The text is read inside the handler, not afterwards. That is how a test can tell
            // that the control already held its new text when its parent was told.
            textsThen.push_back(watched ? watched->Text() : QString());
        }
        TPanel::WndProc(Message);
    }
};

// The form is a plain member and owns the panel and whatever controls a test creates with it, so
// no test frees anything.
struct EditNotifyTest : ::testing::Test
{
    TForm form{nullptr};
    TListeningPanel *panel = new TListeningPanel(&form);
    void SetUp() override
    {
        form.SetBounds(20, 20, 300, 200);
        panel->SetParent(&form);
        panel->SetBounds(0, 0, 300, 200);
        form.Show();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(EditNotifyTest, EditsAndMemosReportEachChangeToTheirParentBeforeTheirOwnChangeEvent)
{
    auto *edit = new TEdit(&form);
    edit->SetParent(panel);
    auto *memo = new TMemo(&form);
    memo->SetParent(panel);
    memo->SetTop(40);
    for (TWinControl *c : std::initializer_list<TWinControl *>{edit, memo}) {
        // One panel serves both passes, so what the edit left behind must go before the memo is
        // counted.
        panel->commands.clear();
        panel->textsThen.clear();
        panel->watched = c;
        // The -1 marks a handler that never ran, which a real count of messages cannot be.
        int changes = 0, commandsAtChange = -1;
        // Notes how many messages the panel had when the control's own event ran. After the second
        // letter this must be 2: with the opposite order it would be 1.
        auto onChange = [&](TObject *) {
            ++changes;
            commandsAtChange = int(panel->commands.size());
        };
        if (c == edit)
            edit->OnChange = onChange;
        else
            memo->OnChange = onChange;
        c->SetFocus();
        typeText(QApplication::focusWidget(), "ab");
        ASSERT_EQ(panel->commands.size(), 2u);
        // The high word of WParam carries the notification code and LParam the handle of the
        // control that sent it.
        for (const auto &[w, l] : panel->commands) {
            EXPECT_EQ(w >> 16, EN_CHANGE);
            EXPECT_EQ(HWND(l), c->Handle());
        }
        EXPECT_EQ(panel->textsThen, (std::vector<QString>{"a", "ab"}));
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(commandsAtChange, 2);
        // A change made by the program is reported as well.
        c->SetText("xyz");
        EXPECT_EQ(panel->commands.size(), 3u);
    }
}

// The in-place editor's parent is the grid, so the grid's own WndProc is the place to listen, not
// the panel.
TEST_F(EditNotifyTest, TheGridsInPlaceEditReportsToItsGrid)
{
    struct TCountingGrid : TStringGrid
    {
        using TStringGrid::TStringGrid;
        std::vector<QString> seen;
        void WndProc(TMessage &Message) override
        {
            if (Message.Msg == WM_COMMAND && Message.WParamHi() == EN_CHANGE)
                seen.push_back(InplaceEditor()->Text());
            TStringGrid::WndProc(Message);
        }
    };
    auto *grid = new TCountingGrid(&form);
    grid->SetParent(panel);
    grid->SetBounds(0, 0, 300, 200);
    // Without goEditing the grid would not open an editor on the cell.
    grid->SetOptions(grid->Options() + goEditing);
    grid->SetFocus();
    QApplication::processEvents();
    grid->SetCells(1, 1, "z");
    grid->ShowEditor();
    ASSERT_TRUE(grid->EditorMode());
    // Drops whatever opening the editor may have reported, leaving only the typed letter to be
    // checked.
    grid->seen.clear();
    typeText(QApplication::focusWidget(), "q");
    // The typed q replaces the z that was in the cell; had it been added, the text seen would hold
    // both letters.
    EXPECT_EQ(grid->seen, std::vector<QString>{"q"});
}

TEST_F(EditNotifyTest, TheBalloonShowsUnderTheEditUntilTheUserTypes)
{
    auto *edit = new TEdit(&form);
    edit->SetParent(panel);
    edit->SetBounds(10, 10, 120, 22);
    edit->SetFocus();
    QApplication::processEvents();
    // The tip record stores only pointers into these two strings, so they have to stay alive and
    // unchanged as long as the record is used.
    const QString title = "Too many", text = "At most 3 letters.";
    EDITBALLOONTIP bt;
    bt.pszTitle = reinterpret_cast<const char16_t *>(title.utf16());
    bt.pszText = reinterpret_cast<const char16_t *>(text.utf16());
    bt.ttiIcon = TTI_WARNING;
    EXPECT_EQ(edit->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt)), 1);
    TEditBalloonInfo b = ShownEditBalloon();
    EXPECT_EQ(b.Edit, edit->Handle());
    EXPECT_EQ(b.Title, title);
    EXPECT_EQ(b.Text, text);
    EXPECT_EQ(b.Icon, TTI_WARNING);
    QWidget *w = EditBalloonWindow();
    ASSERT_NE(w, nullptr);
    // Both sides are screen coordinates: the top of the balloon is at or below the lower edge of
    // the edit, so it does not cover the text.
    EXPECT_GE(w->pos().y(), edit->Widget()->mapToGlobal(QPoint(0, edit->Height())).y());
    QStringList labels;
    // Labels with no text are skipped, as one may be there only for the icon; those left must be
    // the title and then the text.
    for (QLabel *l : w->findChildren<QLabel *>())
        if (!l->text().isEmpty())
            labels << l->text();
    EXPECT_EQ(labels, (QStringList{title, text}));
    // The short text holds one line; a long one wraps within a bounded width.
    QLabel *textLabel = nullptr;
    for (QLabel *l : w->findChildren<QLabel *>())
        if (l->text() == text)
            textLabel = l;
    ASSERT_NE(textLabel, nullptr);
    const QFontMetrics fm = textLabel->fontMetrics();
    // Less than two line heights means that the text was not broken.
    EXPECT_LT(textLabel->height(), 2 * fm.lineSpacing());
    const QString longText = QString("word ").repeated(60);
    // Copies the record so that only the text differs, and bt can show the short tip again later.
    EDITBALLOONTIP longTip = bt;
    longTip.pszText = reinterpret_cast<const char16_t *>(longText.utf16());
    edit->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&longTip));
    ASSERT_NE(EditBalloonWindow(), nullptr);
    // The text is 300 characters. A balloon narrower than that text on one line must have wrapped
    // it.
    EXPECT_LT(EditBalloonWindow()->width(), fm.horizontalAdvance(longText));
    edit->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt));

    typeText(QApplication::focusWidget(), "x");
    EXPECT_EQ(ShownEditBalloon().Edit, HWND(0));
    EXPECT_EQ(EditBalloonWindow(), nullptr);

    // A click on it takes it away: it may lie over the next field.
    edit->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt));
    ASSERT_NE(EditBalloonWindow(), nullptr);
    QTest::mouseClick(EditBalloonWindow(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(EditBalloonWindow(), nullptr);

    // EM_HIDEBALLOONTIP takes it away; a missing record shows nothing.
    edit->Perform(EM_SHOWBALLOONTIP, 0, LPARAM(&bt));
    ASSERT_NE(EditBalloonWindow(), nullptr);
    // Here the window is gone as soon as the call returns, with no turn of the event loop between.
    edit->Perform(EM_HIDEBALLOONTIP);
    EXPECT_EQ(EditBalloonWindow(), nullptr);
    EXPECT_EQ(edit->Perform(EM_SHOWBALLOONTIP, 0, 0), 0);
    EXPECT_EQ(EditBalloonWindow(), nullptr);
}

TEST_F(EditNotifyTest, CombosReportPicksEditsAndTheirListToTheParentBeforeTheirOwnEvents)
{
    auto *combo = new TComboBox(&form);
    combo->SetParent(panel);
    combo->SetBounds(10, 10, 150, 24);
    combo->Items()->Add("Alpha");
    combo->Items()->Add("Beta");
    panel->watched = combo;
    // Pairs each event of the combo with the number of messages its parent had received by then.
    std::vector<std::pair<QString, size_t>> events;
    auto record = [&](const char *name) {
        // The name is copied, since the parameter ends when record returns; the rest is captured
        // by reference and outlives the handlers' use here.
        return [&, name](TObject *) { events.emplace_back(name, panel->commands.size()); };
    };
    combo->OnChange = record("change");
    combo->OnSelect = record("select");
    combo->OnDropDown = record("dropdown");
    combo->OnCloseUp = record("closeup");
    combo->SetFocus();
    QApplication::processEvents();
    // Gives the codes received so far, and checks on the way that each came from this combo.
    // Nothing is cleared during the test, so each expected list repeats the one before it.
    auto codes = [&] {
        std::vector<WPARAM> c;
        for (const auto &[w, l] : panel->commands) {
            EXPECT_EQ(HWND(l), combo->Handle());
            c.push_back(w >> 16);
        }
        return c;
    };

    typeText(QApplication::focusWidget(), "x");
    sendKey(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(codes(), (std::vector<WPARAM>{CBN_EDITCHANGE, CBN_SELCHANGE}));
    // When the parent hears of the pick, the combo already shows the picked item.
    EXPECT_EQ(panel->textsThen.back(), "Beta");
    // Opening and closing the list is reported even when the program does it, unlike the index and
    // text set at the end.
    combo->SetDroppedDown(true);
    combo->SetDroppedDown(false);
    EXPECT_EQ(codes(), (std::vector<WPARAM>{CBN_EDITCHANGE, CBN_SELCHANGE, CBN_DROPDOWN, CBN_CLOSEUP}));
    // Each event of the combo itself comes after its parent heard of it.
    using E = std::pair<QString, size_t>;
    // The numbers run 1, 2, 3, 4 because each message came first: an event ahead of its message
    // would show one less.
    EXPECT_EQ(events, (std::vector<E>{{"change", 1}, {"select", 2}, {"dropdown", 3}, {"closeup", 4}}));
    // What the program sets is no user's pick or edit.
    combo->SetItemIndex(1);
    combo->SetText("typed");
    EXPECT_EQ(panel->commands.size(), 4u);
}
