#pragma once
// The named web colours.
#include "framework/graphics/Graphics.h"

#include <QString>

// The web name of an RGB value ("Red", "SteelBlue", ...); "#RRGGBB" when the value has no name.
QString WebColorName(TColorRef RGBValue);
