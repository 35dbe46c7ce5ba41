#include "grid/core/base/ProGrid.h"

// The lock counts whether or not the grid is visible; only switching the redraw off waits for a
// visible grid. A lock taken while shown and released while hidden so still ends at 0 and turns
// the redraw back on.
void TProStringGrid::BeginUpdate()
{
    ++FUpdateCount;
    if (Visible())
        Perform(WM_SETREDRAW, 0);
}

void TProStringGrid::EndUpdate()
{
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount == 0 && !IsDestroying()) {
        Perform(WM_SETREDRAW, 1);
        Invalidate();
        // The border is drawn while the frame paints.
        InvalidateFrame();
    }
}

void TProStringGrid::SetLockUpdate(bool v)
{
    if (v)
        BeginUpdate();
    else
        EndUpdate();
}
