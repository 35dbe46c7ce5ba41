#pragma once
// Where a picker's selection goes on its First, Last, Next and Previous steps.

enum class TSelectionStep { First, Last, Next, Previous };

// The index a selection among Count items at Index (-1: none) moves to on Step; -1 when it does
// not move. With nothing selected, Next and Previous select the first item.
inline int SelectionStepIndex(TSelectionStep Step, int Index, int Count)
{
    if (Count <= 0)
        return -1;
    switch (Step) {
    case TSelectionStep::First: return 0;
    case TSelectionStep::Last: return Count - 1;
    case TSelectionStep::Next: return Index < 0 ? 0 : Index + 1 < Count ? Index + 1 : -1;
    case TSelectionStep::Previous: return Index < 0 ? 0 : Index > 0 ? Index - 1 : -1;
    }
    return -1;
}

// Moves Picker's ItemIndex (now Index, among Count items) by Step.
template <class TPicker>
void StepItemIndex(TPicker &Picker, int Index, int Count, TSelectionStep Step)
{
    const int i = SelectionStepIndex(Step, Index, Count);
    if (i >= 0)
        Picker.SetItemIndex(i);
}
