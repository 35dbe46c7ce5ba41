#pragma once
#include <QString>

// FloatToStrF(Value, ffFixed, Precision, Digits), made without passing through a TFloatRec: grids
// show thousands of these.
QString FloatToStrFixed(double Value, int Precision, int Digits);
