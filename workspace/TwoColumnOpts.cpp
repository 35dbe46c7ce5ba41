/*
 * Lets the user pick two columns of the main grid along with the run settings. The constructor
 * builds the controls once and hooks the show and close events. A show fills both lists and then
 * selects the remembered items; a close writes the selected items back through the two references
 * given to the constructor. The variables behind those references must therefore outlive the
 * dialog.
 */
#include "workspace/TwoColumnOpts.h"
#include "workspace/AnalysisSupport.h"
#include "workspace/TarvixMain.h"

TTwoColumnOpts::TTwoColumnOpts(TComponent *AOwner, const char *Name, const QString &Caption, const char *FirstName,
                               const QString &FirstCaption, const char *SecondName, const QString &SecondCaption,
                               int32_t &FirstItem, int32_t &SecondItem)
    : TOptionsForm(AOwner, Name, Caption, 540, 320), firstItem_(FirstItem), secondItem_(SecondItem)
{
    first_ = AddColumnList(this, PreferencesSheet, FirstName, FirstCaption, 12, firstLabel_);
    second_ = AddColumnList(this, PreferencesSheet, SecondName, SecondCaption, 68, secondLabel_);
    AddGeneralPage({.IterationsMask = QStringLiteral("!99999;1; "),
                    .Iterations = QStringLiteral("1000 "),
                    .IterationsHint = QStringLiteral("Iterations must be >0 and < 1,000,000"),
                    .FileWidth = 330,
                    .IterationsMaxLength = 5});
    ResetDefaults1 = AddOptionsMenu("ResetDefaults1", QStringLiteral("Reset &Defaults"),
                                    [this](TObject *Sender) { ResetDefaults1Click(Sender); });

    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnClose = [this](TObject *Sender, TCloseAction &Action) { FormClose(Sender, Action); };
}

bool TTwoColumnOpts::ColumnTitlesToList() { return ColumnTitlesToLists(first_, second_); }

void TTwoColumnOpts::FormShow(TObject *)
{
    if (!ColumnTitlesToList()) {
        // Without two columns to choose from, the run is called off and the show ends before any
        // item is selected.
        Tarvix->RunSim = false;
        Close();
        return;
    }
    // The remembered items are indexes, so they can be selected only after the lists have been
    // filled.
    SelectColumnItems(first_, second_, firstItem_, secondItem_);
    ShowMore();
    FileEdit->SetText(Tarvix->FileName);
}

void TTwoColumnOpts::FormClose(TObject *, TCloseAction &)
{
    firstItem_ = first_->ItemIndex();
    secondItem_ = second_->ItemIndex();
    CloseMore();
}

void TTwoColumnOpts::ResetDefaults()
{
    ResetGeneralPage(QStringLiteral("1000 "));
    // Item 1 exists only when there are two titles or more; with fewer, both selections stay as
    // they are.
    if (first_->Items()->Count() > 1) {
        first_->SetItemIndex(0);
        second_->SetItemIndex(1);
    }
    ResetMore();
}

QString TTwoColumnOpts::FirstTitle() const { return MainGridColumnTitle(FirstColumn()); }

QString TTwoColumnOpts::SecondTitle() const { return MainGridColumnTitle(SecondColumn()); }

bool TTwoColumnOpts::MatrixHasChosenColumns() const
{
    return MainGridHasColumns({{ListRole(firstLabel_->Caption()), FirstColumn(), ItemText(first_, first_->ItemIndex())},
                               {ListRole(secondLabel_->Caption()), SecondColumn(), ItemText(second_, second_->ItemIndex())}});
}
