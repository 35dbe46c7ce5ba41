#pragma once
// The options dialog of the tests that read two columns of the main grid: two lists of column
// titles on "Preferences", the run settings on "General", and "&Run", "&Cancel", "&Help" and
// "Reset &Defaults" on the menu. The lists are rebuilt from the main grid at every show.
#include "workspace/OptionsForms.h"

#include <cstdint>

class TTwoColumnOpts : public TOptionsForm
{
public:
    TMenuItem *ResetDefaults1;

    // Both lists get the main grid's column titles; false, with a message, below two columns.
    bool ColumnTitlesToList();
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    // Seed "0", box unchecked, iterations "1000 ", the first two columns; then ResetMore.
    void ResetDefaults();
    void ResetDefaults1Click(TObject *) { ResetDefaults(); }

    // The main-grid columns chosen (list item i is column i + 1), and their titles in the matrix
    // now in the grid: in a batch, the file's own, which a run's summary and files name.
    int32_t FirstColumn() const { return first_->ItemIndex() + 1; }
    int32_t SecondColumn() const { return second_->ItemIndex() + 1; }
    QString FirstTitle() const;
    QString SecondTitle() const;
    bool MatrixHasChosenColumns() const override;

protected:
    // FirstItem and SecondItem are the fields that remember the lists' items between showings.
    TTwoColumnOpts(TComponent *AOwner, const char *Name, const QString &Caption, const char *FirstName,
                   const QString &FirstCaption, const char *SecondName, const QString &SecondCaption,
                   int32_t &FirstItem, int32_t &SecondItem);
    virtual void ResetMore() {}
    // Run at the end of a show whose lists were filled, and on every close after the lists'
    // items are remembered.
    virtual void ShowMore() {}
    virtual void CloseMore() {}

    TLabel *firstLabel_, *secondLabel_;
    TComboBox *first_, *second_;

private:
    int32_t &firstItem_;
    int32_t &secondItem_;
};
