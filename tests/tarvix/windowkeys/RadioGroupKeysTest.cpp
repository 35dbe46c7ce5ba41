// The options windows' radio groups by keys alone: Tab enters a group at its checked button, the
// arrows choose within it as a click does, Tab leaves it, and a group's Alt letter still enters it.
#include "framework/controls/UiSeam.h"
#include "models/macroecology/MacroecologySims.h"
#include "models/overlap_diversity/NicheOverlapSims.h"
#include "models/overlap_diversity/SizeOverlapSims.h"
#include "models/overlap_diversity/SpeciesDiversityOpts.h"
#include "models/presence_absence/CoOccurrenceSims.h"
#include "tests/tarvix/windowkeys/Fixture.h"
#include "workspace/OptionsForms.h"

#include <QAccessible>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <string>

namespace radiogroupkeystest {

// The button of the group that holds the focus, or -1.
int FocusedButton(TRadioGroup *Group)
{
    for (int i = 0; i < Group->Items()->Count(); ++i)
        if (QApplication::focusWidget() == Group->Buttons(i))
            return i;
    return -1;
}

class RadioGroupKeys : public AllFormsFixture
{
protected:
    void SetUp() override
    {
        AllFormsFixture::SetUp();
        SetMatrix(false);
    }

    // The options window on view at its Preferences page, the focus where the window put it.
    static void OnPreferences(TOptionsForm *Form)
    {
        Activate(Form);
        QTabBar *bar = Form->PageControl1->Tabs()->tabBar();
        UserClick(bar, bar->tabRect(Form->PreferencesSheet->PageIndex()).center());
        ASSERT_EQ(Form->PageControl1->ActivePage(), Form->PreferencesSheet);
        Form->PageControl1->SetFocus();
    }

    // Tab pressed until the focus is in the group (at most a round of the page).
    static void TabInto(TRadioGroup *Group)
    {
        for (int i = 0; i < 40 && !Group->Widget()->isAncestorOf(QApplication::focusWidget()); ++i)
            UserKey(Qt::Key_Tab);
    }

    // The focus is on the group's checked button, which a screen reader hears as a checked radio
    // button named by its item.
    static void ExpectFocusOnChoice(TRadioGroup *Group, const char *Where)
    {
        ASSERT_GE(Group->ItemIndex(), 0) << Where;
        EXPECT_EQ(FocusedButton(Group), Group->ItemIndex()) << Where;
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr) << Where;
        EXPECT_EQ(focus->role(), QAccessible::RadioButton) << Where;
        EXPECT_TRUE(focus->state().checked) << Where;
        EXPECT_TRUE(focus->state().focused) << Where;
        EXPECT_EQ(focus->text(QAccessible::Name), StripHotkey(Group->Items()->Get(Group->ItemIndex()))) << Where;
    }

    // The focus is on an "Edit" button, which a screen reader hears by what it edits.
    static void ExpectFocusOnEdit(TButton *Button, const char *Heard, const std::string &Where)
    {
        EXPECT_EQ(QApplication::focusWidget(), Button->Widget()) << Where;
        QAccessibleInterface *focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_NE(focus, nullptr) << Where;
        EXPECT_EQ(focus->text(QAccessible::Name), QString::fromUtf8(Heard)) << Where;
        EXPECT_EQ(StripHotkey(Button->Caption()), QStringLiteral("Edit")) << Where;
    }
};

}  // namespace radiogroupkeystest

using namespace radiogroupkeystest;

// Co-occurrence's (and range overlap's) fixed-fixed algorithm: Tab reaches its checked button,
// Down chooses Independent Swap, then Random Knight's Tour (which sets the empty sites to Exclude, as
// its click does), Tab leaves the group and Shift+Tab comes back to the choice; Up wraps round.
TEST_F(RadioGroupKeys, FixedFixedAlgorithmIsChosenByTheArrows)
{
    TUiScript script;
    for (const int range : {0, 1}) {
        Tarvix->RangeCoOccurrence = range;
        TCoOccurrenceOpts *opts = CoOccurrenceOpts;
        const char *where = range ? "range overlap" : "co-occurrence";
        opts->FixedFixedGroup->SetItemIndex(0);
        opts->PatternGroup->SetItemIndex(0);
        WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
            OnPreferences(opts);
            TabInto(opts->FixedFixedGroup);
            ExpectFocusOnChoice(opts->FixedFixedGroup, where);
            UserKey(Qt::Key_Down);
            EXPECT_EQ(opts->FixedFixedGroup->ItemIndex(), 1) << where;
            ExpectFocusOnChoice(opts->FixedFixedGroup, where);
            UserKey(Qt::Key_Right);
            EXPECT_EQ(opts->FixedFixedGroup->Items()->Get(opts->FixedFixedGroup->ItemIndex()),
                      QStringLiteral("Random Knight's Tour")) << where;
            EXPECT_EQ(opts->PatternGroup->ItemIndex(), 1) << where << ": the click rule ran";
            ExpectFocusOnChoice(opts->FixedFixedGroup, where);
            UserKey(Qt::Key_Tab);
            EXPECT_EQ(FocusedButton(opts->FixedFixedGroup), -1) << where << ": Tab leaves the group";
            UserKey(Qt::Key_Tab, Qt::ShiftModifier);
            ExpectFocusOnChoice(opts->FixedFixedGroup, where);
            UserKey(Qt::Key_Down);  // round to the first
            EXPECT_EQ(opts->FixedFixedGroup->ItemIndex(), 0) << where;
            UserKey(Qt::Key_Up);
            EXPECT_EQ(opts->FixedFixedGroup->ItemIndex(), 2) << where;
            UserKey(Qt::Key_Left);
            EXPECT_EQ(opts->FixedFixedGroup->ItemIndex(), 1) << where;
            UserKey(Qt::Key_Space);
            EXPECT_EQ(opts->FixedFixedGroup->ItemIndex(), 1) << where;
            UserKey(Qt::Key_C, Qt::AltModifier);
        });
        EXPECT_FALSE(opts->Visible()) << where;
        EXPECT_EQ(opts->FixedFixedGroup->Items()->Get(opts->FixedFixedGroup->ItemIndex()),
                  QStringLiteral("Independent Swap")) << where;
    }
}

// A group with an Alt letter is entered at its choice by the letter, and the arrows go on from
// there.
TEST_F(RadioGroupKeys, AGroupsAltLetterEntersItAtItsChoice)
{
    TUiScript script;
    Tarvix->RangeCoOccurrence = 0;
    TCoOccurrenceOpts *opts = CoOccurrenceOpts;
    opts->DegenerateGroup->SetItemIndex(0);
    WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
        OnPreferences(opts);
        UserKey(Qt::Key_M, Qt::AltModifier);
        ExpectFocusOnChoice(opts->DegenerateGroup, "Alt+M");
        UserKey(Qt::Key_Down);
        ExpectFocusOnChoice(opts->DegenerateGroup, "Alt+M, Down");
        UserKey(Qt::Key_C, Qt::AltModifier);
    });
    EXPECT_EQ(opts->DegenerateGroup->Items()->Get(opts->DegenerateGroup->ItemIndex()), QStringLiteral("Discard"));
}

// With user-defined rows and columns, each "Edit" button is reached by Tab right after the
// constraint it stands beside, and a screen reader hears what it edits; its caption stays "Edit".
TEST_F(RadioGroupKeys, AWeightsEditButtonFollowsItsConstraint)
{
    TUiScript script;
    Tarvix->RangeCoOccurrence = 0;
    TCoOccurrenceOpts *opts = CoOccurrenceOpts;
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (CoOccurrenceUserDefined->Visible())
            CoOccurrenceUserDefined->Close();
    });
    closer.start();
    opts->RowGroup->SetItemIndex(cnUserDefined);
    opts->ColumnGroup->SetItemIndex(cnUserDefined);
    const auto expectOn = [](TButton *Button, const char *Heard, const char *Where) {
        ExpectFocusOnEdit(Button, Heard, Where);
        EXPECT_EQ(Button->Caption(), QStringLiteral("Edit")) << Where;
    };
    WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
        OnPreferences(opts);
        TabInto(opts->RowGroup);
        ExpectFocusOnChoice(opts->RowGroup, "rows");
        UserKey(Qt::Key_Tab);
        expectOn(opts->DefineButtonRows, "Edit species weights", "Tab from the rows");
        UserKey(Qt::Key_Tab);
        ExpectFocusOnChoice(opts->ColumnGroup, "columns");
        UserKey(Qt::Key_Tab);
        expectOn(opts->DefineButtonCols, "Edit site weights", "Tab from the columns");
        UserKey(Qt::Key_Tab);
        ExpectFocusOnChoice(opts->DegenerateGroup, "degenerate");
        UserKey(Qt::Key_Tab, Qt::ShiftModifier);
        UserKey(Qt::Key_Tab, Qt::ShiftModifier);
        UserKey(Qt::Key_Tab, Qt::ShiftModifier);
        expectOn(opts->DefineButtonRows, "Edit species weights", "Shift+Tab back");
        UserKey(Qt::Key_C, Qt::AltModifier);
    });
    opts->RowGroup->SetItemIndex(cnFixedSum);
    opts->ColumnGroup->SetItemIndex(cnFixedSum);
    closer.stop();
}

// Size overlap's, macroecology's, species diversity's and niche overlap's "Edit" buttons, where they show: Tab
// reaches each right after the choice it stands beside and goes on to the next control of the
// window, Shift+Tab comes back, and a screen reader hears what the button edits.
TEST_F(RadioGroupKeys, EachEditButtonFollowsItsChoiceAndSaysWhatItEdits)
{
    TUiScript script;
    TSizeOverlapOpts *size = SizeOverlapOpts;
    TMacroecologyOpts *macro = MacroecologyOpts;
    TSpeciesDiversityOpts *diversity = SpeciesDiversityOpts;
    TNicheOverlapOpts *niche = NicheOverlapOpts;
    const struct
    {
        const char *Window;
        TOptionsForm *Opts;
        // Makes the choice that shows the button on the window on view, as a click makes it: the
        // dialog it opens is closed at once.
        std::function<void()> Choose;
        TRadioGroup *Choice;
        TButton *Edit;
        const char *Heard;
        TWinControl *Next;  // the control Tab reaches after the button; nullptr: the page ends there
    } cases[] = {
        {"size overlap", size,
         [&] { WhileShown(SizeOverLapUD1, [&] { size->BodySizeDistributionGroupC->SetItemIndex(spUserDefined); }); },
         size->BodySizeDistributionGroupC, size->EditUserDefinedButton, "Edit user-defined body size distribution",
         nullptr},
        {"macroecology", macro,
         [&] { WhileShown(MacroEcologyUD1, [&] { macro->ConstraintsGroup->SetItemIndex(mcUniform); }); },
         macro->ConstraintsGroup, macro->EditButton, "Edit user-defined constraints", macro->PatternGroup},
        {"species diversity, individuals", diversity,
         [&] { WhileShown(AbundanceLevelsOpts, [&] { diversity->AbundanceLevelsGroup->SetItemIndex(lcUserDefined); }); },
         diversity->AbundanceLevelsGroup, diversity->DefineButton, "Edit abundance levels", diversity->IndexList},
        {"species diversity, samples", diversity,
         [&] {
             diversity->SpeciesGroup->SetItemIndex(suSamples);
             WhileShown(AbundanceLevelsOpts, [&] { diversity->SampleLevelsGroup->SetItemIndex(lcUserDefined); });
         },
         diversity->SampleLevelsGroup, diversity->DefineButton2, "Edit sample levels", diversity->IndexList},
        {"niche overlap", niche,
         [&] { WhileShown(NicheOverlapUserDefined, [&] { niche->ResourceStatesGroup->SetItemIndex(rsUserDefined); }); },
         niche->ResourceStatesGroup, niche->DefineButtonCols, "Edit resource state weights", nullptr},
    };
    for (const auto &c : cases) {
        const std::string where = c.Window;
        WhileShown(c.Opts, [&] { c.Opts->ShowModal(); }, [&] {
            OnPreferences(c.Opts);
            c.Choose();
            // The window system gives the options window back its activation once the dialog
            // closed.
            Activate(c.Opts);
            ASSERT_TRUE(c.Edit->Showing() && c.Edit->Enabled()) << where;
            TabInto(c.Choice);
            ExpectFocusOnChoice(c.Choice, c.Window);
            UserKey(Qt::Key_Tab);
            ExpectFocusOnEdit(c.Edit, c.Heard, where + ": Tab from the choice");
            if (c.Next) {
                UserKey(Qt::Key_Tab);
                QWidget *focus = QApplication::focusWidget();
                EXPECT_TRUE(focus == c.Next->Widget() || c.Next->Widget()->isAncestorOf(focus))
                    << where << ": Tab from the button went to " << (focus ? focus->metaObject()->className() : "none");
                UserKey(Qt::Key_Tab, Qt::ShiftModifier);
                ExpectFocusOnEdit(c.Edit, c.Heard, where + ": Shift+Tab back");
            }
            UserKey(Qt::Key_Tab, Qt::ShiftModifier);
            ExpectFocusOnChoice(c.Choice, c.Window);
            UserKey(Qt::Key_C, Qt::AltModifier);
        });
        EXPECT_FALSE(c.Opts->Visible()) << where;
    }
    // Size overlap's other "Edit" never shows: a screen reader is not told of it.
    QAccessibleInterface *other = QAccessible::queryAccessibleInterface(size->EditButton->Widget());
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->state().invisible);
}

// Guild structure's grouping by region, by keys: the favored-states box follows, as after a click.
TEST_F(RadioGroupKeys, GuildGroupingByRegionIsChosenByTheArrows)
{
    TUiScript script;
    TGroupOpts *opts = GuildStructureOpts;
    opts->Grouping->SetItemIndex(0);
    WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
        OnPreferences(opts);
        TabInto(opts->Grouping);
        ExpectFocusOnChoice(opts->Grouping, "grouping");
        UserKey(Qt::Key_Down);
        ExpectFocusOnChoice(opts->Grouping, "grouping, Down");
        EXPECT_FALSE(opts->FavoredStatesCheckBox->Enabled());
        UserKey(Qt::Key_C, Qt::AltModifier);
    });
    EXPECT_EQ(opts->Grouping->Items()->Get(opts->Grouping->ItemIndex()), QStringLiteral("By region (= columns)"));
}

// Size overlap's two groups without a caption: the distribution set to Log normal and its source to
// User defined, which opens the transformed normal dialog as a click does.
TEST_F(RadioGroupKeys, SizeDistributionAndSourceAreChosenByTheArrows)
{
    TUiScript script;
    TSizeOverlapOpts *opts = SizeOverlapOpts;
    opts->BodySizeDistributionGroupMain->SetItemIndex(0);
    opts->BodySizeDistributionGroupC->SetItemIndex(0);
    bool parametersShown = false;
    QTimer closer;
    closer.setInterval(2);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (SizeOverLapUD6->Visible()) {
            parametersShown = true;
            SizeOverLapUD6->Close();
        }
    });
    closer.start();
    WhileShown(opts, [&] { opts->ShowModal(); }, [&] {
        OnPreferences(opts);
        TabInto(opts->BodySizeDistributionGroupMain);
        ExpectFocusOnChoice(opts->BodySizeDistributionGroupMain, "distribution");
        for (int i = 0; i < 3; ++i)
            UserKey(Qt::Key_Down);
        ExpectFocusOnChoice(opts->BodySizeDistributionGroupMain, "distribution, Down x3");
        EXPECT_FALSE(opts->RoundingGroup->Visible()) << "a log distribution never rounds";
        UserKey(Qt::Key_Tab);
        ExpectFocusOnChoice(opts->BodySizeDistributionGroupC, "source");
        UserKey(Qt::Key_Right);
        // The window system gives the options window back its activation once the parameter
        // dialog closed.
        Activate(opts);
        ExpectFocusOnChoice(opts->BodySizeDistributionGroupC, "source, Right");
        EXPECT_TRUE(opts->EditUserDefinedButton->Enabled());
        UserKey(Qt::Key_C, Qt::AltModifier);
    });
    closer.stop();
    EXPECT_EQ(opts->BodySizeDistributionGroupMain->Items()->Get(opts->BodySizeDistributionGroupMain->ItemIndex()),
              QStringLiteral("Log normal"));
    EXPECT_EQ(opts->BodySizeDistributionGroupC->Items()->Get(opts->BodySizeDistributionGroupC->ItemIndex()),
              QStringLiteral("User defined"));
    EXPECT_TRUE(parametersShown);
}
