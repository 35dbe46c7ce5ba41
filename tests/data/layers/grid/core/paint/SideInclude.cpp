// Paints with a sibling folder's text routines.
#include "grid/core/files/ProGridText.h"
