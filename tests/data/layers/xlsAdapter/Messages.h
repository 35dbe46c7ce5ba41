#pragma once
// A message table that reaches into a record layer.
#include "xlsAdapter/records/UpwardInclude.h"
