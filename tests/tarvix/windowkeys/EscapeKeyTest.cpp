// Esc in a modal window does what the window's Cancel does, unless something open inside the
// window (a drop-down list) takes it first.
#include "tests/tarvix/windowkeys/Fixture.h"

#include "framework/controls/UiSeam.h"

#include <QComboBox>

namespace escapekeytest {

class EscapeKey : public AllFormsFixture
{
};

}  // namespace escapekeytest

using namespace escapekeytest;

// Esc in every options window is its menu's Cancel: the window closes and nothing runs.
TEST_F(EscapeKey, EscCancelsEveryOptionsWindow)
{
    const std::vector<TOptionsWindow> windows = OptionsWindows();
    SetMatrix(false);
    for (const auto &w : windows) {
        Tarvix->RunSim = true;
        bool closedByEsc = false;
        WhileShown(w.Opts, [&] { w.Opts->ShowModal(); }, [&] {
            Activate(w.Opts);
            UserKey(Qt::Key_Escape);
            closedByEsc = w.Opts->ModalResult() != mrNone;
        });
        EXPECT_TRUE(closedByEsc) << w.Window;
        EXPECT_FALSE(Tarvix->RunSim) << w.Window << ": Esc is Cancel, not Run";
    }
}

// An open drop-down list takes Esc: the list closes, the window stays; the next Esc cancels it.
TEST_F(EscapeKey, EscClosesAnOpenListBeforeTheWindow)
{
    SetMatrix(false);
    TComboBox *list = RegressionOpts->XvariableCList;
    bool stayed = false, closed = false;
    WhileShown(RegressionOpts, [&] { RegressionOpts->ShowModal(); }, [&] {
        Activate(RegressionOpts);
        auto *page = dynamic_cast<TTabSheet *>(list->Parent());
        ASSERT_NE(page, nullptr);
        PagesOf(RegressionOpts)->SetActivePage(page);
        QCoreApplication::processEvents();
        UserClick(list->Widget(), QPoint(10, 10));
        ASSERT_TRUE(list->DroppedDown());
        UserKey(Qt::Key_Escape);
        EXPECT_FALSE(list->DroppedDown());
        stayed = RegressionOpts->ModalResult() == mrNone && RegressionOpts->Visible();
        UserKey(Qt::Key_Escape);
        closed = RegressionOpts->ModalResult() != mrNone;
    });
    EXPECT_TRUE(stayed) << "Esc in the open list closed the window";
    EXPECT_TRUE(closed);
}

// The dialogs with a Cancel button: Esc, even from a memo, is that button's click (the levels
// typed are put back).
TEST_F(EscapeKey, EscIsTheCancelButtonOfTheSmallDialogs)
{
    SetMatrix(false);
    AbundanceLevelsOpts->Memo1->SetText(QStringLiteral("1\r\n2"));
    bool closed = false;
    WhileShown(AbundanceLevelsOpts, [&] { AbundanceLevelsOpts->ShowModal(); }, [&] {
        Activate(AbundanceLevelsOpts);
        UserClick(AbundanceLevelsOpts->Memo1->Widget(), QPoint(5, 5));
        ASSERT_TRUE(AbundanceLevelsOpts->Memo1->Focused());
        UserKey(Qt::Key_9);
        UserKey(Qt::Key_Escape);
        closed = !AbundanceLevelsOpts->Visible() || AbundanceLevelsOpts->ModalResult() != mrNone;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(AbundanceLevelsOpts->Memo1->Text(), QStringLiteral("1\r\n2"));

    const QString pool = Tarvix->SpeciesPool;
    closed = false;
    WhileShown(SizeOverLapUD4, [&] { SizeOverLapUD4->ShowModal(); }, [&] {
        Activate(SizeOverLapUD4);
        UserClick(SizeOverLapUD4->SpeciesEdit->Widget(), QPoint(5, 5));
        UserKey(Qt::Key_A, Qt::ControlModifier);
        UserKey(Qt::Key_7);
        UserKey(Qt::Key_Escape);
        closed = !SizeOverLapUD4->Visible() || SizeOverLapUD4->ModalResult() != mrNone;
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(Tarvix->SpeciesPool, pool) << "Esc is Cancel: the pool size stays";
}

// The parameter dialogs of Macroecology and of size overlap's sources: Esc is their Cancel, as
// anywhere else. Whatever was typed, a text that is no number ("0,7" too) or a number the check
// would take, the dialog closes at once without a check or a message, and the values it opened
// with stay.
TEST_F(EscapeKey, EscCancelsTheParameterDialogsWithoutACheck)
{
    SetMatrix(false);
    const struct
    {
        TForm *Dialog;
        TEdit *Field;
    } dialogs[] = {{MacroEcologyUD1, MacroEcologyUD1->MinimumYEdit}, {MacroEcologyUD2, MacroEcologyUD2->SDYEdit},
                   {SizeOverLapUD1, SizeOverLapUD1->MinimumEdit},    {SizeOverLapUD2, SizeOverLapUD2->MeanEdit},
                   {SizeOverLapUD5, SizeOverLapUD5->MaximumEdit},    {SizeOverLapUD6, SizeOverLapUD6->SDEdit}};
    // The size dialogs propose values from the column the options window lists first.
    SizeOverlapOpts->ColumnTitlesToList();
    for (const auto &d : dialogs)
        for (const char *typed : {"1e5x", "0,7", "0.5"}) {
            const std::string where = d.Dialog->Name().toStdString() + " " + typed;
            TUiScript ui;
            QString opened;
            bool closed = false;
            WhileShown(d.Dialog, [&] { d.Dialog->ShowModal(); }, [&] {
                Activate(d.Dialog);
                opened = d.Field->Text();
                userTypeOver(d.Field->Widget(), QString::fromLatin1(typed));
                UserKey(Qt::Key_Escape);
                closed = d.Dialog->ModalResult() != mrNone;
            });
            EXPECT_TRUE(closed) << where;
            EXPECT_EQ(ui.Messages(), QStringList()) << where;
            EXPECT_EQ(d.Field->Text(), opened) << where;
        }
}
