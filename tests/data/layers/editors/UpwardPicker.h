#pragma once
// A picker that reaches for the grid drop-down above it.
#include "grid/dropdown/ProGridDropDown.h"
