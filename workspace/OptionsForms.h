#pragma once
// What the analyses' options dialogs share: the form with its "Preferences" and "General" pages,
// the General page's controls built from a small description, the menu's "&Run", "&Cancel",
// "&Help" and reset commands, and the kinds of control the Preferences pages are made of. A
// dialog states only its own controls, positions, captions and defaults.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Mask.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"

#include <QString>
#include <cstdint>
#include <initializer_list>

// Where a dialog's General page puts its controls, and what the iteration count takes. Labels
// stand at 16, the edits at 170; the iterations row at 50 and the seed row at 84 on every page.
struct TGeneralPageLayout
{
    QString IterationsMask;
    // The count the page starts with.
    QString Iterations;
    QString IterationsHint;
    int FileTop = 16;
    int FileWidth = 290;
    int SaveMatrixTop = 122;
    // The box made first and the file row last: the order the controls are made in is their
    // tab order.
    bool SaveMatrixFirst = false;
    QString IterationsCaption = QStringLiteral("Number of iterations:");
    // 0: as long as the mask.
    int IterationsMaxLength = 0;
};

class TOptionsForm : public TForm
{
public:
    TPageControl *PageControl1;
    TTabSheet *PreferencesSheet, *GeneralSheet;
    TLabel *FileLabel, *IterationsLabel, *RandomSeedLabel;
    TEdit *FileEdit;
    TMaskEdit *IterationsEdit;
    TEdit *RandomSeedEdit;
    TCheckBox *SaveMatrixCheckBox;
    // The reset command's name and caption differ between dialogs: each keeps its own item.
    TMainMenu *MainMenu1 = nullptr;
    TMenuItem *Run1, *Cancel1, *Help1;

    // "&Run" and "&Cancel" close the dialog, telling the main window whether to run; Esc is Cancel.
    // Run first reads the iteration count and the seed whole, as the run will: a field that holds
    // no whole number ("2,5", "1.000") is refused by its name and text, and the dialog stays open.
    void Run1Click(TObject *Sender);
    void Cancel1Click(TObject *Sender);
    void Help1Click(TObject *Sender);
    // No control invokes these; they do what the menu commands do.
    void RunButtonClick(TObject *Sender) { Run1Click(Sender); }
    void CancelButtonClick(TObject *Sender) { Cancel1Click(Sender); }
    void HelpButtonClick(TObject *Sender) { Help1Click(Sender); }

    // A column a dialog chose stands for the same position in every file of a batch: true when
    // the matrix now in the main grid has each column chosen, otherwise false after a message
    // naming what it lacks. A dialog that chooses no column takes any matrix.
    virtual bool MatrixHasChosenColumns() const { return true; }

protected:
    // What a dialog checks of its own before Run closes it; false after a message keeps it open.
    virtual bool RunAccepted() { return true; }

    // A centred dialog with its two pages; Sizeable keeps the frame a user can drag.
    TOptionsForm(TComponent *AOwner, const char *Name, const QString &Caption, int Width, int Height,
                 bool Sizeable = false);

    // The General page's data file (read-only, "Untitled.txt"), iteration count, seed ("0") and
    // "&Save simulated matrices", with their labels and hints.
    void AddGeneralPage(const TGeneralPageLayout &Layout);
    // Seed "0", the box unchecked, the iteration count Iterations.
    void ResetGeneralPage(const QString &Iterations);
    // The menu bar, made on first use, for a dialog that puts commands of its own before the
    // shared ones.
    TMenuItem *MenuBar();
    // "&Run", "&Cancel", "&Help" and the reset command at the end of the menu bar, which the form
    // then shows; gives the reset command, which runs Reset.
    TMenuItem *AddOptionsMenu(const char *ResetName, const QString &ResetCaption, TNotifyEvent Reset);

    // Preferences controls (on PreferencesSheet unless a parent is given). A radio group's items
    // are listed in order; Index is the one selected.
    TRadioGroup *AddRadioGroup(const char *Name, const QString &Caption, std::initializer_list<const char *> Items,
                               int Index, int Left, int Top, int Width, int Height,
                               TWinControl *Parent = nullptr);
    TButton *AddButton(const char *Name, const QString &Caption, int Left, int Top, int Width, int Height,
                       bool Visible = false);
    // A captioned box holding a pick-only list at 10, 22 of ListWidth; the first item selected when
    // there are items.
    TComboBox *AddListGroup(const char *GroupName, const QString &Caption, int Left, int Top, int Width, int Height,
                            const char *ListName, int ListWidth, std::initializer_list<const char *> Items,
                            TGroupBox *&Group);
};

// An options dialog's column lists. A labelled drop-down list of column titles, at Top of a page.
TComboBox *AddColumnList(TComponent *Owner, TWinControl *Sheet, const char *Name, const QString &Caption, int Top,
                         TLabel *&Label);
// Both lists get the main grid's column titles (list item i is grid column i + 1); false, with
// "At least two columns required.", below two columns.
bool ColumnTitlesToLists(TComboBox *First, TComboBox *Second);
// Selects the remembered items, or the first two when a narrower file left them behind.
void SelectColumnItems(TComboBox *First, TComboBox *Second, int32_t FirstItem, int32_t SecondItem);

// A column chosen in a dialog: what it was chosen as (the list's caption without its accelerator
// and colon), its main-grid column, and the title its list showed.
struct TChosenColumn
{
    QString Role;
    int32_t Column;
    QString Title;
};
// The title of main-grid column Column in the matrix now in the grid (in a batch, the file's own),
// empty for a column the grid lacks.
QString MainGridColumnTitle(int32_t Column);
// True when the main grid has every column; otherwise false after one message naming each
// column it lacks and the number of data columns it has.
bool MainGridHasColumns(std::initializer_list<TChosenColumn> Columns);
// A list's caption as a name: "&X variable (continuous) :" gives "X variable (continuous)".
QString ListRole(const QString &Caption);
