// Cell text alignment: the grid's settings and the cell's own.
#include "grid/core/base/ProGrid.h"
#include "uikit/ProUtil.h"

namespace {

uint32_t VerticalFlag(TVAlignment VA)
{
    switch (VA) {
    case vtaCenter: return DT_VCENTER;
    case vtaBottom: return DT_BOTTOM;
    default: return DT_TOP;
    }
}

}  // namespace

void TProStringGrid::SetDefaultAlignment(TAlignment v)
{
    if (FDefaultAlignment == v)
        return;
    FDefaultAlignment = v;
    Invalidate();
}

void TProStringGrid::SetVAlignment(TVAlignment v)
{
    FVAlignment = v;
    // The DT_ flag is kept beside the setting and must change together with it.
    FVAlign = VerticalFlag(v);
    // During a locked update the new value is stored but no repaint is requested.
    if (!LockUpdate())
        Invalidate();
}

void TProStringGrid::SetXYOffset(const TPoint &v)
{
    FXYOffset = v;
    Invalidate();
}

void TProStringGrid::GetCellAlignment(int ACol, int ARow, TAlignment &HA, TVAlignment &VA)
{
    // Later steps override earlier ones: the grid's default, then right alignment for numbers,
    // then the cell's own properties, and last whatever QueryAlignment changes.
    HA = FDefaultAlignment;
    VA = FVAlignment;
    // A formula aligns by its calculated text, whatever the cell's own alignment says.
    bool formula = false;
    if (AutoNumAlign()) {
        QString s = GetCellEx(ACol, ARow);
        if (s.startsWith(QChar('='))) {
            formula = true;
            GetFormulaText(ACol, ARow, s);
        } else if (s.size() > 3 && s.startsWith(QStringLiteral("|\\")) && s[3] == QChar('=')) {
            // The size test before this branch keeps s[3] within the string.
            GetFormulaText(ACol, ARow, s);
        }
        // s is a local copy, so replacing it with the calculated text leaves the cell's content
        // alone.
        const int32_t kind = NumericTextKind(Trim(s));
        if (kind == ntkInteger || kind == ntkDecimal || kind == ntkExponent)
            HA = taRightJustify;
    }
    if (!formula && HasCellProperties(ACol, ARow))
        HA = GetCellProperties(ACol, ARow)->Alignment();
    QueryAlignment(ACol, ARow, HA, VA);
}
