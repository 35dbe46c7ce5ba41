/*
 * Supplies the formula encoder and decoder with three kinds of lookup and conversion: built-in
 * functions by number or name, error literals by code, and numbers to and from text. A compact
 * constant list is expanded on first use into a table with one slot per function number. That
 * table is then shared by reference and searched in order, so a position in it is also the
 * function number. The number conversions need no table: writing builds the text from the shortest
 * round-trip digits, while reading first adapts the text to the active format settings and then
 * leaves the parsing to the run-time.
 */
#include "xlsAdapter/duzXlsFormulaMessages.h"

#include "framework/rtl/SysUtils.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Holds only plain values and literal pointers, so the whole list can be constexpr. BuildTable
// copies each entry into a TCellFunctionData and makes the QStrings there.
struct TFunctionEntry
{
    // This is the slot BuildTable writes to, so it has to be unique and lie from 0 to
    // FunctionCount - 1. The order of the list itself does not matter, and gaps such as 53 to 55
    // are allowed.
    int32_t Index;
    const char *Name;
    // Both bounds are inclusive: PV takes 3 to 5 arguments, and PI has 0 for both. Functions with
    // an open-ended argument list, such as SUM, stop at 30.
    int32_t MinArgCount;
    int32_t MaxArgCount;
    // True for functions whose result can change although no argument did, such as RAND, NOW and
    // TODAY, and also for OFFSET, INDIRECT and CELL.
    bool Volatile;
    // Tells what the function yields: most entries give fmValue, while IF, INDEX, OFFSET, CHOOSE
    // and INDIRECT give fmRef, and matrix functions such as MMULT and TRANSPOSE give fmArray.
    TFmReturnType ReturnType;
    // May be shorter than MaxArgCount, because the last letter repeats: SUM needs just "R" for 30
    // arguments, and NPV's "VR" gives V to the first and R to the rest. A function without
    // arguments has "-" and not an empty text, which tells it apart from an unused number.
    const char *ParamType;
};

// The worksheet functions of BIFF8 by number; the numbers missing here have none.
constexpr TFunctionEntry Functions[] = {
    {0, "COUNT", 0, 30, false, fmValue, "R"},
    {1, "IF", 2, 3, false, fmRef, "VRR"},
    {2, "ISNA", 1, 1, false, fmValue, "V"},
    {3, "ISERROR", 1, 1, false, fmValue, "V"},
    {4, "SUM", 0, 30, false, fmValue, "R"},
    {5, "AVERAGE", 1, 30, false, fmValue, "R"},
    {6, "MIN", 1, 30, false, fmValue, "R"},
    {7, "MAX", 1, 30, false, fmValue, "R"},
    {8, "ROW", 0, 1, false, fmValue, "R"},
    {9, "COLUMN", 0, 1, false, fmValue, "R"},
    {10, "NA", 0, 0, false, fmValue, "-"},
    {11, "NPV", 2, 30, false, fmValue, "VR"},
    {12, "STDEV", 1, 30, false, fmValue, "R"},
    {13, "DOLLAR", 1, 2, false, fmValue, "VV"},
    {14, "FIXED", 1, 3, false, fmValue, "VVV"},
    {15, "SIN", 1, 1, false, fmValue, "V"},
    {16, "COS", 1, 1, false, fmValue, "V"},
    {17, "TAN", 1, 1, false, fmValue, "V"},
    {18, "ATAN", 1, 1, false, fmValue, "V"},
    {19, "PI", 0, 0, false, fmValue, "-"},
    {20, "SQRT", 1, 1, false, fmValue, "V"},
    {21, "EXP", 1, 1, false, fmValue, "V"},
    {22, "LN", 1, 1, false, fmValue, "V"},
    {23, "LOG10", 1, 1, false, fmValue, "V"},
    {24, "ABS", 1, 1, false, fmValue, "V"},
    {25, "INT", 1, 1, false, fmValue, "V"},
    {26, "SIGN", 1, 1, false, fmValue, "V"},
    {27, "ROUND", 2, 2, false, fmValue, "VV"},
    {28, "LOOKUP", 2, 3, false, fmValue, "VRR"},
    {29, "INDEX", 2, 4, false, fmRef, "RVVV"},
    {30, "REPT", 2, 2, false, fmValue, "VV"},
    {31, "MID", 3, 3, false, fmValue, "VVV"},
    {32, "LEN", 1, 1, false, fmValue, "V"},
    {33, "VALUE", 1, 1, false, fmValue, "V"},
    {34, "TRUE", 0, 0, false, fmValue, "-"},
    {35, "FALSE", 0, 0, false, fmValue, "-"},
    {36, "AND", 1, 30, false, fmValue, "R"},
    {37, "OR", 1, 30, false, fmValue, "R"},
    {38, "NOT", 1, 1, false, fmValue, "V"},
    {39, "MOD", 2, 2, false, fmValue, "VV"},
    {40, "DCOUNT", 3, 3, false, fmValue, "RRR"},
    {41, "DSUM", 3, 3, false, fmValue, "RRR"},
    {42, "DAVERAGE", 3, 3, false, fmValue, "RRR"},
    {43, "DMIN", 3, 3, false, fmValue, "RRR"},
    {44, "DMAX", 3, 3, false, fmValue, "RRR"},
    {45, "DSTDEV", 3, 3, false, fmValue, "RRR"},
    {46, "VAR", 1, 30, false, fmValue, "R"},
    {47, "DVAR", 3, 3, false, fmValue, "RRR"},
    {48, "TEXT", 2, 2, false, fmValue, "VV"},
    {49, "LINEST", 1, 4, false, fmArray, "RRVV"},
    {50, "TREND", 1, 4, false, fmArray, "RRRV"},
    {51, "LOGEST", 1, 4, false, fmArray, "RRVV"},
    {52, "GROWTH", 1, 4, false, fmArray, "RRRV"},
    {56, "PV", 3, 5, false, fmValue, "VVVVV"},
    {57, "FV", 3, 5, false, fmValue, "VVVVV"},
    {58, "NPER", 3, 5, false, fmValue, "VVVVV"},
    {59, "PMT", 3, 5, false, fmValue, "VVVVV"},
    {60, "RATE", 3, 6, false, fmValue, "VVVVVV"},
    {61, "MIRR", 3, 3, false, fmValue, "RVV"},
    {62, "IRR", 1, 2, false, fmValue, "RV"},
    {63, "RAND", 0, 0, true, fmValue, "-"},
    {64, "MATCH", 2, 3, false, fmValue, "VRR"},
    {65, "DATE", 3, 3, false, fmValue, "VVV"},
    {66, "TIME", 3, 3, false, fmValue, "VVV"},
    {67, "DAY", 1, 1, false, fmValue, "V"},
    {68, "MONTH", 1, 1, false, fmValue, "V"},
    {69, "YEAR", 1, 1, false, fmValue, "V"},
    {70, "WEEKDAY", 1, 2, false, fmValue, "VV"},
    {71, "HOUR", 1, 1, false, fmValue, "V"},
    {72, "MINUTE", 1, 1, false, fmValue, "V"},
    {73, "SECOND", 1, 1, false, fmValue, "V"},
    {74, "NOW", 0, 0, true, fmValue, "-"},
    {75, "AREAS", 1, 1, false, fmValue, "R"},
    {76, "ROWS", 1, 1, false, fmValue, "R"},
    {77, "COLUMNS", 1, 1, false, fmValue, "R"},
    {78, "OFFSET", 3, 5, true, fmRef, "RVVVV"},
    {82, "SEARCH", 2, 3, false, fmValue, "VVV"},
    {83, "TRANSPOSE", 1, 1, false, fmArray, "A"},
    {86, "TYPE", 1, 1, false, fmValue, "V"},
    {97, "ATAN2", 2, 2, false, fmValue, "VV"},
    {98, "ASIN", 1, 1, false, fmValue, "V"},
    {99, "ACOS", 1, 1, false, fmValue, "V"},
    {100, "CHOOSE", 2, 30, false, fmRef, "VR"},
    {101, "HLOOKUP", 3, 4, false, fmValue, "VRRV"},
    {102, "VLOOKUP", 3, 4, false, fmValue, "VRRV"},
    {105, "ISREF", 1, 1, false, fmValue, "R"},
    {109, "LOG", 1, 2, false, fmValue, "VV"},
    {111, "CHAR", 1, 1, false, fmValue, "V"},
    {112, "LOWER", 1, 1, false, fmValue, "V"},
    {113, "UPPER", 1, 1, false, fmValue, "V"},
    {114, "PROPER", 1, 1, false, fmValue, "V"},
    {115, "LEFT", 1, 2, false, fmValue, "VV"},
    {116, "RIGHT", 1, 2, false, fmValue, "VV"},
    {117, "EXACT", 2, 2, false, fmValue, "VV"},
    {118, "TRIM", 1, 1, false, fmValue, "V"},
    {119, "REPLACE", 4, 4, false, fmValue, "VVVV"},
    {120, "SUBSTITUTE", 3, 4, false, fmValue, "VVVV"},
    {121, "CODE", 1, 1, false, fmValue, "V"},
    {124, "FIND", 2, 3, false, fmValue, "VVV"},
    {125, "CELL", 1, 2, true, fmValue, "VR"},
    {126, "ISERR", 1, 1, false, fmValue, "V"},
    {127, "ISTEXT", 1, 1, false, fmValue, "V"},
    {128, "ISNUMBER", 1, 1, false, fmValue, "V"},
    {129, "ISBLANK", 1, 1, false, fmValue, "V"},
    {130, "T", 1, 1, false, fmValue, "R"},
    {131, "N", 1, 1, false, fmValue, "R"},
    {140, "DATEVALUE", 1, 1, false, fmValue, "V"},
    {141, "TIMEVALUE", 1, 1, false, fmValue, "V"},
    {142, "SLN", 3, 3, false, fmValue, "VVV"},
    {143, "SYD", 4, 4, false, fmValue, "VVVV"},
    {144, "DDB", 4, 5, false, fmValue, "VVVVV"},
    {148, "INDIRECT", 1, 2, true, fmRef, "VV"},
    {162, "CLEAN", 1, 1, false, fmValue, "V"},
    {163, "MDETERM", 1, 1, false, fmValue, "A"},
    {164, "MINVERSE", 1, 1, false, fmArray, "A"},
    {165, "MMULT", 2, 2, false, fmArray, "AA"},
    {167, "IPMT", 4, 6, false, fmValue, "VVVVVV"},
    {168, "PPMT", 4, 6, false, fmValue, "VVVVVV"},
    {169, "COUNTA", 0, 30, false, fmValue, "R"},
    {183, "PRODUCT", 0, 30, false, fmValue, "R"},
    {184, "FACT", 1, 1, false, fmValue, "V"},
    {189, "DPRODUCT", 3, 3, false, fmValue, "RRR"},
    {190, "ISNONTEXT", 1, 1, false, fmValue, "V"},
    {193, "STDEVP", 1, 30, false, fmValue, "R"},
    {194, "VARP", 1, 30, false, fmValue, "R"},
    {195, "DSTDEVP", 3, 3, false, fmValue, "RRR"},
    {196, "DVARP", 3, 3, false, fmValue, "RRR"},
    {197, "TRUNC", 1, 2, false, fmValue, "VV"},
    {198, "ISLOGICAL", 1, 1, false, fmValue, "V"},
    {199, "DCOUNTA", 3, 3, false, fmValue, "RRR"},
    {204, "USDOLLAR", 1, 2, false, fmValue, "VV"},
    {205, "FINDB", 2, 3, false, fmValue, "VVV"},
    {206, "SEARCHB", 2, 3, false, fmValue, "VVV"},
    {207, "REPLACEB", 4, 4, false, fmValue, "VVVV"},
    {208, "LEFTB", 1, 2, false, fmValue, "VV"},
    {209, "RIGHTB", 1, 2, false, fmValue, "VV"},
    {210, "MIDB", 3, 3, false, fmValue, "VVV"},
    {211, "LENB", 1, 1, false, fmValue, "V"},
    {212, "ROUNDUP", 2, 2, false, fmValue, "VV"},
    {213, "ROUNDDOWN", 2, 2, false, fmValue, "VV"},
    {214, "ASC", 1, 1, false, fmValue, "V"},
    {215, "DBSC", 1, 1, false, fmValue, "V"},
    {216, "RANK", 2, 3, false, fmValue, "VRV"},
    {219, "ADDRESS", 2, 5, false, fmValue, "VVVVV"},
    {220, "DAYS360", 2, 3, false, fmValue, "VVV"},
    {221, "TODAY", 0, 0, true, fmValue, "-"},
    {222, "VDB", 5, 7, false, fmValue, "VVVVVVV"},
    {227, "MEDIAN", 1, 30, false, fmValue, "R"},
    {228, "SUMPRODUCT", 1, 30, false, fmValue, "A"},
    {229, "SINH", 1, 1, false, fmValue, "V"},
    {230, "COSH", 1, 1, false, fmValue, "V"},
    {231, "TANH", 1, 1, false, fmValue, "V"},
    {232, "ASINH", 1, 1, false, fmValue, "V"},
    {233, "ACOSH", 1, 1, false, fmValue, "V"},
    {234, "ATANH", 1, 1, false, fmValue, "V"},
    {235, "DGET", 3, 3, false, fmValue, "RRR"},
    {244, "INFO", 1, 1, false, fmValue, "V"},
    {247, "DB", 4, 5, false, fmValue, "VVVVV"},
    {252, "FREQUENCY", 2, 2, false, fmArray, "RR"},
    {261, "ERROR.TYPE", 1, 1, false, fmValue, "V"},
    {269, "AVEDEV", 1, 30, false, fmValue, "R"},
    {270, "BETADIST", 3, 5, false, fmValue, "VVVVV"},
    {271, "GAMMALN", 1, 1, false, fmValue, "V"},
    {272, "BETAINV", 3, 5, false, fmValue, "VVVVV"},
    {273, "BINOMDIST", 4, 4, false, fmValue, "VVVV"},
    {274, "CHIDIST", 2, 2, false, fmValue, "VV"},
    {275, "CHIINV", 2, 2, false, fmValue, "VV"},
    {276, "COMBIN", 2, 2, false, fmValue, "VV"},
    {277, "CONFIDENCE", 3, 3, false, fmValue, "VVV"},
    {278, "CRITBINOM", 3, 3, false, fmValue, "VVV"},
    {279, "EVEN", 1, 1, false, fmValue, "V"},
    {280, "EXPONDIST", 3, 3, false, fmValue, "VVV"},
    {281, "FDIST", 3, 3, false, fmValue, "VVV"},
    {282, "FINV", 3, 3, false, fmValue, "VVV"},
    {283, "FISHER", 1, 1, false, fmValue, "V"},
    {284, "FISHERINV", 1, 1, false, fmValue, "V"},
    {285, "FLOOR", 2, 2, false, fmValue, "VV"},
    {286, "GAMMADIST", 4, 4, false, fmValue, "VVVV"},
    {287, "GAMMAINV", 3, 3, false, fmValue, "VVV"},
    {288, "CEILING", 2, 2, false, fmValue, "VV"},
    {289, "HYPGEOMDIST", 4, 4, false, fmValue, "VVVV"},
    {290, "LOGNORMDIST", 3, 3, false, fmValue, "VVV"},
    {291, "LOGINV", 3, 3, false, fmValue, "VVV"},
    {292, "NEGBINOMDIST", 3, 3, false, fmValue, "VVV"},
    {293, "NORMDIST", 4, 4, false, fmValue, "VVVV"},
    {294, "NORMSDIST", 1, 1, false, fmValue, "V"},
    {295, "NORMINV", 3, 3, false, fmValue, "VVV"},
    {296, "NORMSINV", 1, 1, false, fmValue, "V"},
    {297, "STANDARDIZE", 3, 3, false, fmValue, "VVV"},
    {298, "ODD", 1, 1, false, fmValue, "V"},
    {299, "PERMUT", 2, 2, false, fmValue, "VV"},
    {300, "POISSON", 3, 3, false, fmValue, "VVV"},
    {301, "TDIST", 3, 3, false, fmValue, "VVV"},
    {302, "WEIBULL", 4, 4, false, fmValue, "VVVV"},
    {303, "SUMXMY2", 2, 2, false, fmValue, "AA"},
    {304, "SUMX2MY2", 2, 2, false, fmValue, "AA"},
    {305, "SUMX2PY2", 2, 2, false, fmValue, "AA"},
    {306, "CHITEST", 2, 2, false, fmValue, "AA"},
    {307, "CORREL", 2, 2, false, fmValue, "AA"},
    {308, "COVAR", 2, 2, false, fmValue, "AA"},
    {309, "FORECAST", 3, 3, false, fmValue, "VAA"},
    {310, "FTEST", 2, 2, false, fmValue, "AA"},
    {311, "INTERCEPT", 2, 2, false, fmValue, "AA"},
    {312, "PEARSON", 2, 2, false, fmValue, "AA"},
    {313, "RSQ", 2, 2, false, fmValue, "AA"},
    {314, "STEYX", 2, 2, false, fmValue, "AA"},
    {315, "SLOPE", 2, 2, false, fmValue, "AA"},
    {316, "TTEST", 4, 4, false, fmValue, "AAVV"},
    {317, "PROB", 3, 4, false, fmValue, "AAVV"},
    {318, "DEVSQ", 1, 30, false, fmValue, "R"},
    {319, "GEOMEAN", 1, 30, false, fmValue, "R"},
    {320, "HARMEAN", 1, 30, false, fmValue, "R"},
    {321, "SUMSQ", 0, 30, false, fmValue, "R"},
    {322, "KURT", 1, 30, false, fmValue, "R"},
    {323, "SKEW", 1, 30, false, fmValue, "R"},
    {324, "ZTEST", 2, 3, false, fmValue, "RVV"},
    {325, "LARGE", 2, 2, false, fmValue, "RV"},
    {326, "SMALL", 2, 2, false, fmValue, "RV"},
    {327, "QUARTILE", 2, 2, false, fmValue, "RV"},
    {328, "PERCENTILE", 2, 2, false, fmValue, "RV"},
    {329, "PERCENTRANK", 2, 3, false, fmValue, "RVV"},
    {330, "MODE", 1, 30, false, fmValue, "A"},
    {331, "TRIMMEAN", 2, 2, false, fmValue, "RV"},
    {332, "TINV", 2, 2, false, fmValue, "VV"},
    {336, "CONCATENATE", 0, 30, false, fmValue, "V"},
    {337, "POWER", 2, 2, false, fmValue, "VV"},
    {342, "RADIANS", 1, 1, false, fmValue, "V"},
    {343, "DEGREES", 1, 1, false, fmValue, "V"},
    {344, "SUBTOTAL", 2, 30, false, fmValue, "VR"},
    {345, "SUMIF", 2, 3, false, fmValue, "RVR"},
    {346, "COUNTIF", 2, 2, false, fmValue, "RV"},
    {347, "COUNTBLANK", 1, 1, false, fmValue, "R"},
    {350, "ISPMT", 4, 4, false, fmValue, "VVVV"},
    {351, "DATEDIF", 3, 3, false, fmValue, "VVV"},
    {352, "DATESTRING", 1, 1, false, fmValue, "V"},
    {353, "NUMBERSTRING", 2, 2, false, fmValue, "VV"},
    {354, "ROMAN", 1, 2, false, fmValue, "VV"},
    {358, "GETPIVOTDATA", 2, 30, false, fmValue, "V"},
    {359, "HYPERLINK", 1, 2, false, fmValue, "VV"},
    {360, "PHONETIC", 1, 1, false, fmValue, "R"},
    {361, "AVERAGEA", 1, 30, false, fmValue, "R"},
    {362, "MAXA", 1, 30, false, fmValue, "R"},
    {363, "MINA", 1, 30, false, fmValue, "R"},
    {364, "STDEVPA", 1, 30, false, fmValue, "R"},
    {365, "VARPA", 1, 30, false, fmValue, "R"},
    {366, "STDEVA", 1, 30, false, fmValue, "R"},
    {367, "VARA", 1, 30, false, fmValue, "R"},
};

// Works in two passes, placeholders first and real functions over them, so that a number missing
// from the list still has a valid entry. Swapping the passes would wipe out every function name.
std::array<TCellFunctionData, FunctionCount> BuildTable()
{
    std::array<TCellFunctionData, FunctionCount> t;
    for (int32_t i = 0; i < FunctionCount; ++i) {
        // The remaining members keep their defaults, so a placeholder has no arguments, returns
        // fmValue and has an empty ParamType, for which FunctionParamLetter gives the null
        // character.
        t[size_t(i)].Index = i;
        t[size_t(i)].Name = QStringLiteral("NotAFunction") + QString::number(i);
    }
    // The index is not checked against the array's size. The highest number listed is 367 (VARA),
    // which just fits a FunctionCount of 368, so adding a function with a higher number means
    // raising FunctionCount as well.
    for (const TFunctionEntry &f : Functions)
        t[size_t(f.Index)] = {f.Index,       QString::fromLatin1(f.Name), f.MinArgCount,
                              f.MaxArgCount, f.Volatile,                  f.ReturnType,
                              QString::fromLatin1(f.ParamType)};
    return t;
}

} // namespace

// The codes are not consecutive, so this is a list to be searched and not an array indexed by
// code. The extern declaration in the header gives the constant external linkage; without it a
// const at this level would be private to this unit.
const std::array<TFormulaErrorText, 7> FormulaErrorTexts = {{{0x00, "#NULL!"},
                                                             {0x07, "#DIV/0!"},
                                                             {0x0F, "#VALUE!"},
                                                             {0x17, "#REF!"},
                                                             {0x1D, "#NAME?"},
                                                             {0x24, "#NUM!"},
                                                             {0x2A, "#N/A"}}};

// Callers get a reference to the one shared table, which stays valid until the program's statics
// are destroyed.
const std::array<TCellFunctionData, FunctionCount> &FuncNameArray()
{
    // Built by the first call and kept from then on. As a local static it is initialised once even
    // when threads race for it, and it is ready for callers that run during static initialisation
    // of other units.
    static const std::array<TCellFunctionData, FunctionCount> table = BuildTable();
    return table;
}

// Compares the names one by one from number 0 up, case included, so "SUM" gives 4 while "Sum"
// gives -1. The caller has to convert the name to upper case first.
int32_t FindFunction(const QString &UpperName)
{
    const auto &t = FuncNameArray();
    // The position can be returned directly because BuildTable puts each function in the slot of
    // its own number.
    for (int32_t i = 0; i < FunctionCount; ++i)
        if (t[size_t(i)].Name == UpperName)
            return i;
    return -1;
}

// k has to be 0 or more, as only the upper end is limited. The count of arguments is not looked at
// here: a k beyond MaxArgCount still gets a letter.
QChar FunctionParamLetter(const TCellFunctionData &Func, int32_t k)
{
    if (Func.ParamType.isEmpty())
        return QChar();
    // With VLOOKUP's "VRRV", k = 1 gives R. With CHOOSE's "VR", k = 5 is cut to min(5, 1) = 1 and
    // gives R too.
    return Func.ParamType[qMin(qsizetype(k), Func.ParamType.size() - 1)];
}

// Looks for an exact match among the seven codes: 0x2A gives "#N/A", whereas 0x2B is in no entry
// and falls through to the text for unknown codes.
QString FormulaErrorText(uint8_t Code)
{
    for (const TFormulaErrorText &e : FormulaErrorTexts)
        if (e.Code == Code)
            return QString::fromLatin1(e.Text);
    return QStringLiteral("#TARVIX_UNKNOWN");
}

// Splits the number into its significant digits and a decimal exponent, then puts the point in by
// hand. Four layouts follow from the exponent: exponent form, leading zeros, padded integer, and a
// point between the digits.
QString FloatToInvariantText(double Value)
{
    // NaN and the infinities have to leave before the digits are taken: to_chars writes them
    // without an exponent, so the search for 'e' below would find nothing.
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (Value == 0)
        return QStringLiteral("0");
    // The fewest digits that read back as the same double: a constant decoded to text and encoded
    // again keeps every bit. to_chars never looks at the locale.
    char buf[40];
    // The sign is taken off here and put back later, so buf[0] is surely a digit. The shortest
    // form of a double is far below 40 characters, which leaves room for the terminating 0 that
    // strchr and atoi rely on.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(Value), std::chars_format::scientific);
    *res.ptr = 0;
    // For 1234.5 the buffer holds "1.2345e+03". The first digit and those between the point and
    // the 'e' are joined to "12345"; a one-digit number such as "1e+15" has no point and keeps its
    // single digit.
    const char *e = std::strchr(buf, 'e');
    QByteArray digits(1, buf[0]);
    if (buf[1] == '.')
        digits.append(buf + 2, e - (buf + 2));
    // At least one digit is always left, since the layouts below read digits[0].
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    // Digits before the decimal point; the text takes the exponent form as the run-time's
    // general format of 15 digits does.
    const int Exponent = std::atoi(e + 1) + 1;
    const int n = int(digits.size());
    QString s = std::signbit(Value) ? QStringLiteral("-") : QString();
    // 1E14 gives 15 and is still written out in full, while 1E15 gives 16 and takes the exponent
    // form. At the small end 0.0001 gives -3 and stays plain, and 0.00001 gives -4 and becomes
    // 1E-5.
    if (Exponent > 15 || Exponent < -3) {
        s += QLatin1Char(digits[0]);
        if (n > 1)
            s += QLatin1Char('.') + QString::fromLatin1(digits.constData() + 1, n - 1);
        // Taking 1 off again restores the exponent for one digit before the point. A positive
        // exponent gets no plus sign and no padding, as in 1.5E300.
        return s + QLatin1Char('E') + QString::number(Exponent - 1);
    }
    // 0.00012 has the digits "12" and an Exponent of -3, so three zeros go between "0." and the
    // digits.
    if (Exponent <= 0)
        return s + QStringLiteral("0.") + QString(-Exponent, QLatin1Char('0')) + QString::fromLatin1(digits);
    // An integer whose trailing zeros were dropped gets them back: 1200 has the digits "12" and an
    // Exponent of 4, so two zeros are added.
    if (n <= Exponent)
        return s + QString::fromLatin1(digits) + QString(Exponent - n, QLatin1Char('0'));
    // Reached only with 0 < Exponent < n, so there is at least one digit on either side of the
    // point: "12345" with 4 gives 1234.5.
    return s + QString::fromLatin1(digits.constData(), Exponent) + QLatin1Char('.')
        + QString::fromLatin1(digits.constData() + Exponent, n - Exponent);
}

// StrToFloat follows the active format settings, so the text is rewritten to suit them instead of
// being parsed here.
double InvariantTextToFloat(const QString &Text)
{
    const TFormatSettings &fs = ActiveFormatSettings();
    QString s = Text;
    // Commas have to go before the point is replaced. With ',' as decimal separator and '.' for
    // thousands, "1,234.5" becomes "1234.5" and then "1234,5"; in the opposite order the new
    // decimal comma would be removed as well.
    if (fs.ThousandSeparator != QLatin1Char(','))
        s.remove(QLatin1Char(','));
    if (fs.DecimalSeparator != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), fs.DecimalSeparator);
    return StrToFloat(s);
}
