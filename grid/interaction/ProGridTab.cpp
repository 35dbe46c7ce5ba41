// Tab navigation: moving from tab stop to tab stop with Tab and Shift+Tab.

#include "grid/core/ProGrid.h"

int TProStringGrid::FirstEditCol()
{
    return FixedCols() == 0 && HasNodes() ? 1 : FixedCols();
}

void TProStringGrid::TabNavigate(bool)
{
    // Walk still to come with the tab-navigation work; Tab leaves the current cell as it is.
}
