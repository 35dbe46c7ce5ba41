#pragma once
// The quick editors of fixed (header) cells: a borderless edit and a combo box that the grid lays
// over the cell it edits. Leaving them validates the text and writes it into the cell.
#include "framework/controls/StdCtrls.h"

class TProStringGrid;

class TGridTransEdit : public TEdit
{
public:
    explicit TGridTransEdit(TComponent *AOwner);
    // False while OnCellValidate refuses the text: the editor stays open and takes the focus back.
    bool StopEdit();
    int FRow = -1, FCol = -1;
    TProStringGrid *FGrid = nullptr;

protected:
    void KeyPress(QChar &Key) override;
    void DoExit() override;
};

class TGridTransCombo : public TComboBox
{
public:
    explicit TGridTransCombo(TComponent *AOwner);
    bool StopEdit();
    int FRow = -1, FCol = -1;
    TProStringGrid *FGrid = nullptr;

protected:
    void KeyPress(QChar &Key) override;
    void DoExit() override;
};
