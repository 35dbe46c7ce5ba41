/*
 * Builds the parts that options dialogs have in common and checks what the user entered before a
 * run. The constructor makes the pages and the Add methods put controls on them, so a dialog calls
 * AddGeneralPage before anything that reads the iteration count or the seed. Run1Click and
 * Cancel1Click leave the user's answer in Tarvix->RunSim. The free functions deal with the main
 * grid's columns: ColumnTitlesToLists fills two lists with their titles, SelectColumnItems
 * restores a choice, and MainGridHasColumns tests chosen columns against the matrix now loaded.
 */
#include "workspace/OptionsForms.h"
#include "framework/controls/Dialogs.h"
#include "grid/core/base/ProGrid.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/TarvixHelpers.h"
#include "workspace/TarvixMain.h"

#include <QStringList>

TOptionsForm::TOptionsForm(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height,
                           bool Sizeable)
    : TForm(AOwner)
{
    SetName(QLatin1String(Name));
    SetCaption(Caption);
    if (!Sizeable) SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, Width, Height);

    // The sheets have to exist before the Add methods run, since these use them as parents.
    PageControl1 = AddResultPages(this, {{&PreferencesSheet, QStringLiteral("Preferences")},
                                         {&GeneralSheet, QStringLiteral("General")}});
}

void TOptionsForm::AddGeneralPage(const TGeneralPageLayout &Layout)
{
    // The label sits 3 below its row's top, beside a taller edit: the iterations row at 50 has its
    // label at 53.
    const auto label = [this](const QString &Caption, int Top) {
        auto *l = new TLabel(this);
        l->SetParent(GeneralSheet);
        l->SetCaption(Caption);
        l->SetBounds(16, Top + 3, 150, 17);
        return l;
    };
    const auto saveMatrix = [&] {
        SaveMatrixCheckBox = new TCheckBox(this);
        SaveMatrixCheckBox->SetName(QStringLiteral("SaveMatrixCheckBox"));
        SaveMatrixCheckBox->SetParent(GeneralSheet);
        SaveMatrixCheckBox->SetCaption(QStringLiteral("&Save simulated matrices"));
        SaveMatrixCheckBox->SetBounds(16, Layout.SaveMatrixTop, 250, 22);
    };
    const auto file = [&] {
        FileLabel = label(QStringLiteral("Data file:"), Layout.FileTop);
        FileEdit = new TEdit(this);
        FileEdit->SetName(QStringLiteral("FileEdit"));
        FileEdit->SetParent(GeneralSheet);
        FileEdit->SetBounds(170, Layout.FileTop, Layout.FileWidth, 24);
        FileEdit->SetReadOnly(true);
        FileEdit->SetText(QStringLiteral("Untitled.txt"));
    };
    // Either way both lambdas run once, one before the iterations and seed rows and one after
    // them. The flag changes only the order of creation, because the positions come from Layout.
    if (Layout.SaveMatrixFirst) saveMatrix();
    else file();
    IterationsLabel = label(Layout.IterationsCaption, 50);
    IterationsEdit = new TMaskEdit(this);
    IterationsEdit->SetName(QStringLiteral("IterationsEdit"));
    IterationsEdit->SetParent(GeneralSheet);
    IterationsEdit->SetBounds(170, 50, 90, 24);
    IterationsEdit->SetEditMask(Layout.IterationsMask);
    if (Layout.IterationsMaxLength > 0) IterationsEdit->SetMaxLength(Layout.IterationsMaxLength);
    IterationsEdit->SetText(Layout.Iterations);
    IterationsEdit->SetHint(Layout.IterationsHint);
    IterationsEdit->SetShowHint(true);
    RandomSeedLabel = label(QStringLiteral("Random number seed:"), 84);
    RandomSeedEdit = new TEdit(this);
    RandomSeedEdit->SetName(QStringLiteral("RandomSeedEdit"));
    RandomSeedEdit->SetParent(GeneralSheet);
    RandomSeedEdit->SetBounds(170, 84, 90, 24);
    RandomSeedEdit->SetText(QStringLiteral("0"));
    RandomSeedEdit->SetHint(QStringLiteral("0 = system clock. Enter a positive integer to set a random seed. "));
    RandomSeedEdit->SetShowHint(true);
    if (Layout.SaveMatrixFirst) file();
    else saveMatrix();
    IterationsLabel->SetFocusControl(IterationsEdit);
    RandomSeedLabel->SetFocusControl(RandomSeedEdit);
}

// Needs the controls AddGeneralPage makes. The data file's name is left as it is.
void TOptionsForm::ResetGeneralPage(const QString &Iterations)
{
    RandomSeedEdit->SetText(QStringLiteral("0"));
    SaveMatrixCheckBox->SetChecked(false);
    IterationsEdit->SetText(Iterations);
}

// Later calls return the same root, so commands a dialog adds here before AddOptionsMenu stand
// ahead of Run. The menu is attached to the form only in AddOptionsMenu.
TMenuItem *TOptionsForm::MenuBar()
{
    if (!MainMenu1) MainMenu1 = new TMainMenu(this);
    return MainMenu1->Items();
}

TMenuItem *TOptionsForm::AddOptionsMenu(const char *ResetName, const QString &ResetCaption, TNotifyEvent Reset)
{
    TMenuItem *root = MenuBar();
    Run1 = AddMenuCommand<TOptionsForm>(this, root, "Run1", QStringLiteral("&Run"), &TOptionsForm::Run1Click);
    Cancel1 = AddMenuCommand<TOptionsForm>(this, root, "Cancel1", QStringLiteral("&Cancel"), &TOptionsForm::Cancel1Click);
    Help1 = AddMenuCommand<TOptionsForm>(this, root, "Help1", QStringLiteral("&Help"), &TOptionsForm::Help1Click);
    TMenuItem *reset = AddMenuCommand(this, root, ResetName, ResetCaption, std::move(Reset));
    SetMenu(MainMenu1);
    SetCancelItem(Cancel1);
    return reset;
}

void TOptionsForm::Run1Click(TObject *)
{
    int32_t value = 0;
    // The checks stop at the first that fails, so RunAccepted is asked only once both fields hold
    // whole numbers. The value read is not used here. A refusal returns before RunSim is touched.
    if (!ReadCountField(IterationsLabel->Caption(), IterationsEdit->Text(), value) ||
        !ReadCountField(RandomSeedLabel->Caption(), RandomSeedEdit->Text(), value) || !RunAccepted())
        return;
    Tarvix->RunSim = true;
    Close();
}

void TOptionsForm::Cancel1Click(TObject *)
{
    Tarvix->RunSim = false;
    Close();
}

void TOptionsForm::Help1Click(TObject *) { Tarvix->RunHelp(); }

TRadioGroup *TOptionsForm::AddRadioGroup(const char *Name, const QString &Caption,
                                         std::initializer_list<const char *> Items, int Index, int Left, int Top,
                                         int Width, int Height, TWinControl *Parent)
{
    auto *g = new TRadioGroup(this);
    g->SetName(QLatin1String(Name));
    g->SetParent(Parent ? Parent : PreferencesSheet);
    g->SetCaption(Caption);
    g->SetBounds(Left, Top, Width, Height);
    for (const char *item : Items) g->Items()->Add(QString::fromUtf8(item));
    // Set after the items are added, so that Index refers to an item the group already has.
    g->SetItemIndex(Index);
    return g;
}

TButton *TOptionsForm::AddButton(const char *Name, const QString &Caption, int Left, int Top, int Width, int Height,
                                 bool Visible)
{
    auto *b = new TButton(this);
    b->SetName(QLatin1String(Name));
    b->SetParent(PreferencesSheet);
    b->SetCaption(Caption);
    b->SetBounds(Left, Top, Width, Height);
    if (!Visible) b->SetVisible(false);
    return b;
}

// Returns the list and hands the box back through Group. The list is a child of the box, so its
// position counts from the box's corner, not the page's.
TComboBox *TOptionsForm::AddListGroup(const char *GroupName, const QString &Caption, int Left, int Top, int Width,
                                      int Height, const char *ListName, int ListWidth,
                                      std::initializer_list<const char *> Items, TGroupBox *&Group)
{
    Group = new TGroupBox(this);
    Group->SetName(QLatin1String(GroupName));
    Group->SetParent(PreferencesSheet);
    Group->SetCaption(Caption);
    Group->SetBounds(Left, Top, Width, Height);
    auto *l = new TComboBox(this);
    l->SetName(QLatin1String(ListName));
    l->SetParent(Group);
    // A pick from the list only: a typed name would leave nothing to compute.
    l->SetStyle(csDropDownList);
    l->SetBounds(10, 22, ListWidth, 24);
    for (const char *item : Items) l->Items()->Add(QString::fromUtf8(item));
    if (Items.size() > 0) l->SetItemIndex(0);
    return l;
}

// Leaves the list empty, for ColumnTitlesToLists to fill. The list stands 20 below its label, and
// the focus control lets an accelerator in Caption reach the list.
TComboBox *AddColumnList(TComponent *Owner, TWinControl *Sheet, const char *Name, const QString &Caption, int Top,
                         TLabel *&Label)
{
    Label = new TLabel(Owner);
    Label->SetParent(Sheet);
    Label->SetCaption(Caption);
    Label->SetBounds(16, Top, 230, 17);
    auto *l = new TComboBox(Owner);
    l->SetName(QLatin1String(Name));
    l->SetParent(Sheet);
    l->SetStyle(csDropDownList);
    l->SetBounds(16, Top + 20, 230, 24);
    Label->SetFocusControl(l);
    return l;
}

bool ColumnTitlesToLists(TComboBox *First, TComboBox *Second)
{
    First->Clear();
    Second->Clear();
    TProStringGrid *main = Tarvix->MainGrid;
    // Starts at 1 because column 0 holds no data column, which puts column 1 at item 0. A grid of
    // 3 columns gives two items, the fewest accepted; one of 2 columns gives a single item and is
    // refused.
    for (int c = 1; c < main->ColCount(); ++c) {
        First->Items()->Add(main->Cells(c, 0));
        Second->Items()->Add(main->Cells(c, 0));
    }
    if (First->Items()->Count() < 2) {
        ShowMessage(QStringLiteral("At least two columns required."));
        return false;
    }
    First->SetItemIndex(0);
    Second->SetItemIndex(1);
    return true;
}

// The two items are kept or dropped together: with 3 titles, remembered items 1 and 4 become 0 and
// 1, although 1 alone would fit. The fallback needs two items in the lists, which a true result
// from ColumnTitlesToLists ensures. Second is taken to hold as many items as First.
void SelectColumnItems(TComboBox *First, TComboBox *Second, int32_t FirstItem, int32_t SecondItem)
{
    const int count = First->Items()->Count();
    const bool fits = FirstItem >= 0 && FirstItem < count && SecondItem >= 0 && SecondItem < count;
    First->SetItemIndex(fits ? FirstItem : 0);
    Second->SetItemIndex(fits ? SecondItem : 1);
}

QString ListRole(const QString &Caption)
{
    QString role = Caption;
    role.remove(QLatin1Char('&'));
    role = role.trimmed();
    // Removing the colon can bare a space before it, hence the second trim: "X variable
    // (continuous) :" first becomes "X variable (continuous) " with the space still at its end.
    // Only one colon is taken off.
    if (role.endsWith(QLatin1Char(':'))) role.chop(1);
    return role.trimmed();
}

QString MainGridColumnTitle(int32_t Column)
{
    // Cells past the counts are kept, stale: a column the grid lacks has no title.
    TProStringGrid *main = Tarvix->MainGrid;
    return Column >= 1 && Column < main->ColCount() ? main->Cells(Column, 0) : QString();
}

// Collects every missing column before showing anything, so the user gets one message. With 4 grid
// columns there are 3 data columns, and a choice of column 5 is reported while 3 passes. An empty
// list of columns returns true.
bool MainGridHasColumns(std::initializer_list<TChosenColumn> Columns)
{
    const int32_t dataColumns = Tarvix->MainGrid->ColCount() - 1;
    QStringList missing;
    // The three texts go into one arg call, which fills all places at once, so a title that itself
    // contains "%2" is shown as it stands.
    for (const TChosenColumn &c : Columns)
        if (c.Column < 1 || c.Column > dataColumns)
            missing << QStringLiteral("\"%1\" is column %2 (\"%3\")").arg(c.Role, QString::number(c.Column), c.Title);
    if (missing.isEmpty()) return true;
    // The arg calls apply only to the last literal, not to the joined text, so percent signs in
    // roles or titles are not taken for places to fill.
    ShowMessage(missing.join(QStringLiteral(" and ")) + QStringLiteral(", but the file has %1 data column%2.")
                                                           .arg(dataColumns)
                                                           .arg(dataColumns == 1 ? QString() : QStringLiteral("s")));
    return false;
}
