/*
 * Reads and writes grid cells as numbers, dates, times and HTML control values, and runs bulk
 * operations over cell ranges: header captions, highlight and error tags, fills and checks. Cells
 * hold text, so typed setters format a value to text and typed getters parse it back. Bulk work
 * mostly takes its bounds from NormalRange, then goes through TransformCells, FillCells or
 * CheckCells, which visit the range row by row. The remaining setters keep a property in step with
 * the objects that mirror it, such as the arrows, the cell editor and the search footer.
 */
#include "grid/core/base/ProGrid.h"
#include "editors/psgcheck.h"
#include "uikit/ProStyleIF.h"
#include "uikit/ProUtil.h"
#include "uikit/PsgHTMLE.h"
#include "framework/rtl/System.h"
#include <algorithm>

namespace {
// Adding and removing must use the same tag name, since the removers look for exactly this tag.
// Two separate names let highlights be taken away while error marks stay, and the other way round.
const QString HiliteTag = QStringLiteral("hi");
const QString ErrorTag = QStringLiteral("e");

int IntOfText(const QString &Text)
{
    // Blank text and a lone minus sign count as 0, so an empty cell or a number just begun does
    // not raise an error. Other text that is no integer, such as "12a", throws.
    QString s = Trim(Text);
    if (s.isEmpty() || s == QStringLiteral("-"))
        return 0;
    int32_t v = 0;
    if (!TryStrToInt(s, v))
        throw EProGridError(QStringLiteral("Cell does not contain integer value"));
    return v;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Typed cell access

double TProStringGrid::ParseFloatText(const QString &Text) const
{
    const QString s = NumberTextToDecimal(Text);
    if (s.isEmpty() || s == QStringLiteral("-")) {
        // Text without any digit is no number either, not a zero.
        const QString t = Trim(Text);
        // The test is repeated on the original text because cleaning may have removed characters.
        // A blank cell gives 0, but a word that cleaning reduced to nothing still has its letters
        // here and goes on to the throw.
        if (t.isEmpty() || t == QStringLiteral("-"))
            return 0;
        throw EProGridError(QStringLiteral("Cell does not contain a float value"));
    }
    // The cleaned text has no blanks, so the plain conversion with a point decides alone;
    // one settings record serves every call.
    static const TFormatSettings point = [] {
        // The separator is fixed to a point to match the cleaned text. With the user's regional
        // settings, a comma locale could reject or misread "1.5".
        TFormatSettings f;
        f.DecimalSeparator = QLatin1Char('.');
        return f;
    }();
    double v = 0;
    if (!TryStrToFloat(s, v, point))
        throw EProGridError(QStringLiteral("Cell does not contain a float value"));
    return v;
}

int TProStringGrid::Ints(int ACol, int ARow) { return IntOfText(GetCellEx(ACol, ARow)); }

void TProStringGrid::SetInts(int ACol, int ARow, int Value)
{
    SetCellEx(ACol, ARow, IntToStr(Value));
    // ACol is a real column index, while painting goes by the displayed position. Once columns are
    // hidden the two can differ, so the index is converted before the cell is repainted.
    if (NumHiddenColumns() > 0)
        RepaintCell(DisplColIndex(ACol), ARow);
}

int TProStringGrid::AllInts(int ACol, int ARow) { return IntOfText(GetCellsEx(ACol, ARow)); }

void TProStringGrid::SetAllInts(int ACol, int ARow, int Value) { SetCellsEx(ACol, ARow, IntToStr(Value)); }

double TProStringGrid::Floats(int ACol, int ARow) { return ParseFloatText(GetCellEx(ACol, ARow)); }

void TProStringGrid::SetFloats(int ACol, int ARow, double Value)
{
    // The cell keeps only the formatted text, so digits dropped by FloatFormat are gone when
    // Floats reads it back. With "%.2f", 3.14159 is stored as 3.14.
    SetCellEx(ACol, ARow, Format(FloatFormat(), {Value}));
}

double TProStringGrid::AllFloats(int ACol, int ARow) { return ParseFloatText(GetCellsEx(ACol, ARow)); }

void TProStringGrid::SetAllFloats(int ACol, int ARow, double Value)
{
    SetCellsEx(ACol, ARow, Format(FloatFormat(), {Value}));
}

TDateTime TProStringGrid::Dates(int ACol, int ARow) { return StrToDate(GetCellEx(ACol, ARow)); }

void TProStringGrid::SetDates(int ACol, int ARow, TDateTime Value)
{
    // Zero and negative values are written as empty text unless ShowNullDates is on. A value of
    // 0.5, a time without a day, is above zero and is therefore written as a date.
    if (Value > 0.0 || ShowNullDates())
        SetCellEx(ACol, ARow, DateToStr(Value));
    else
        SetCellEx(ACol, ARow, QString());
}

TDateTime TProStringGrid::Times(int ACol, int ARow) { return StrToTime(GetCellEx(ACol, ARow)); }

void TProStringGrid::SetTimes(int ACol, int ARow, TDateTime Value) { SetCellEx(ACol, ARow, TimeToStr(Value)); }

QString TProStringGrid::ControlValues(int ACol, int ARow, const QString &ControlID)
{
    QString v;
    // A control that cannot be found gives an empty string, so callers cannot tell it from a
    // control whose value is empty.
    if (!GetHTMLControlValue(GetCellEx(ACol, ARow), ControlID, v))
        return QString();
    return v;
}

void TProStringGrid::SetControlValues(int ACol, int ARow, const QString &ControlID, const QString &Value)
{
    QString s = GetCellEx(ACol, ARow);
    // The helper edits the local copy of the cell's HTML. The cell is written only when the helper
    // reports success, so a failed lookup leaves it untouched.
    if (SetHTMLControlValue(s, ControlID, Value))
        SetCellEx(ACol, ARow, s);
}

int TProStringGrid::PrintColWidth(int ACol) const
{
    // The negative test has to come first: cast to size_t, -1 would become a huge number. While
    // MaxWidths is empty, every column index throws.
    if (ACol < 0 || size_t(ACol) >= MaxWidths.size())
        throw EProGridError(QStringLiteral("Columns is not in valid range"));
    return MaxWidths[size_t(ACol)];
}

int TProStringGrid::PrintColOffset(int ACol) const
{
    // Same range rule as PrintColWidth, but against Indents, which has a size of its own.
    if (ACol < 0 || size_t(ACol) >= Indents.size())
        throw EProGridError(QStringLiteral("Columns is not in valid range"));
    return Indents[size_t(ACol)];
}

QString TProStringGrid::Version() const
{
    const uint32_t v = uint32_t(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Headers

void TProStringGrid::ShowColumnHeaders()
{
    if (FixedRows() <= 0)
        return;
    // The shorter of the two counts limits the loop. Three captions in a five-column grid fill
    // columns 0 to 2 and leave the others as they are, while surplus captions are ignored.
    const int n = std::min(FColumnHeaders->Count(), TotalColCount());
    for (int i = 0; i < n; ++i)
        SetCellEx(i, 0, EscapesToLineBreaks(FColumnHeaders->Strings(i)));
}

void TProStringGrid::ClearColumnHeaders()
{
    // Row 0 is blanked whether or not it is a fixed row, so SetColumnHeaders tests FixedRows
    // before calling this.
    for (int c = 0; c < ColCount(); ++c)
        SetCellEx(c, 0, QString());
}

void TProStringGrid::ShowRowHeaders()
{
    if (FixedCols() <= 0)
        return;
    const int n = std::min(FRowHeaders->Count(), RowCount());
    for (int i = 0; i < n; ++i)
        SetCellEx(0, i, EscapesToLineBreaks(FRowHeaders->Strings(i)));
}

void TProStringGrid::ClearRowHeaders()
{
    for (int r = 0; r < RowCount(); ++r)
        SetCellEx(0, r, QString());
}

void TProStringGrid::SetColumnHeaders(TStrings *v)
{
    // Assign copies the strings, so the caller keeps its own list. Clearing comes before showing
    // because ShowColumnHeaders writes only as many cells as there are captions; going from five
    // captions to three would otherwise leave two old ones standing.
    FColumnHeaders->Assign(v);
    if (FixedRows() > 0)
        ClearColumnHeaders();
    ShowColumnHeaders();
}

void TProStringGrid::SetRowHeaders(TStrings *v)
{
    FRowHeaders->Assign(v);
    // Column 0 is blanked only at design time. In a running program, rows beyond the end of the
    // new list keep the text they had.
    if (ComponentState().Contains(csDesigning) && FixedCols() > 0)
        ClearRowHeaders();
    ShowRowHeaders();
}

// ---------------------------------------------------------------------------------------------
// Highlighting and marking

namespace {
// Turns the helper's output parameter into a return value, so that the lambdas given to
// TransformCells can be single expressions.
QString TagText(bool DoCase, const QString &S, const QString &Text, const QString &Tag)
{
    QString r;
    HighlightHTMLText(S, Text, Tag, r, DoCase);
    return r;
}
} // namespace

QString TProStringGrid::HilightText(bool DoCase, const QString &S, const QString &Text)
{
    return TagText(DoCase, S, Text, HiliteTag);
}

QString TProStringGrid::UnHilightText(const QString &S) { return UnHighlightHTMLText(S, HiliteTag); }

QString TProStringGrid::MarkText(bool DoCase, const QString &S, const QString &Text)
{
    return TagText(DoCase, S, Text, ErrorTag);
}

QString TProStringGrid::UnMarkText(const QString &S) { return UnHighlightHTMLText(S, ErrorTag); }

// Common walker for the tag methods. Both corners are inclusive, and a range whose end lies before
// its start does nothing.
void TProStringGrid::TransformCells(int Col1, int Row1, int Col2, int Row2,
                                    const std::function<QString(const QString &)> &Fn)
{
    for (int r = Row1; r <= Row2; ++r)
        for (int c = Col1; c <= Col2; ++c) {
            // Only base cells are handled, so a merged block is transformed once, through the cell
            // that stands for it.
            if (!IsBaseCell(c, r))
                continue;
            QString s = GetGridCell(c, r);
            // With a display handler set, Fn works on the text as shown, and that result is what
            // gets stored in the cell.
            if (OnGetDisplText)
                GetDisplText(c, r, s);
            SetCellEx(c, r, Fn(s));
        }
}

// Gives inclusive bounds. With 10 columns, one fixed on the left and one on the right, the normal
// columns are 1 to 8; with DoFixed they are 0 to 9. If the fixed parts take up everything, the end
// falls below the start and the callers' loops do not run.
void TProStringGrid::NormalRange(bool DoFixed, int &Col1, int &Row1, int &Col2, int &Row2) const
{
    if (DoFixed) {
        Col1 = 0;
        Row1 = 0;
        Col2 = ColCount() - 1;
        Row2 = RowCount() - 1;
    } else {
        Col1 = FixedCols();
        Row1 = FixedRows();
        Col2 = ColCount() - FFixedRightCols - 1;
        Row2 = RowCount() - FFixedFooters - 1;
    }
}

// Generates the cell, column and row methods that add a tag, and the cell, column, row and grid
// methods that remove it. The grid-wide adders are written out below because their ranges differ.
// Capturing HiText by reference holds because TransformCells finishes with the lambda before
// returning. The row and grid removers go FNumHidden columns further, so that tags in hidden
// columns are reached too.
#define TARVIX_TAG_FAMILY(Hi, Tag)                                                                      \
    void TProStringGrid::Hi##InCell(bool DoCase, int Col, int Row, const QString &HiText)              \
    {                                                                                                   \
        TransformCells(Col, Row, Col, Row, [&](const QString &s) { return TagText(DoCase, s, HiText, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Hi##InCol(bool DoFixed, bool DoCase, int Col, const QString &HiText)          \
    {                                                                                                   \
        int c1, r1, c2, r2;                                                                             \
        NormalRange(DoFixed, c1, r1, c2, r2);                                                           \
        TransformCells(Col, r1, Col, r2, [&](const QString &s) { return TagText(DoCase, s, HiText, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Hi##InRow(bool DoFixed, bool DoCase, int Row, const QString &HiText)          \
    {                                                                                                   \
        int c1, r1, c2, r2;                                                                             \
        NormalRange(DoFixed, c1, r1, c2, r2);                                                           \
        TransformCells(c1, Row, c2, Row, [&](const QString &s) { return TagText(DoCase, s, HiText, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Un##Hi##InCell(int Col, int Row)                                                 \
    {                                                                                                   \
        TransformCells(Col, Row, Col, Row, [](const QString &s) { return UnHighlightHTMLText(s, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Un##Hi##InCol(bool DoFixed, int Col)                                             \
    {                                                                                                   \
        int c1, r1, c2, r2;                                                                             \
        NormalRange(DoFixed, c1, r1, c2, r2);                                                           \
        TransformCells(Col, r1, Col, r2, [](const QString &s) { return UnHighlightHTMLText(s, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Un##Hi##InRow(bool DoFixed, int Row)                                             \
    {                                                                                                   \
        int c1, r1, c2, r2;                                                                             \
        NormalRange(DoFixed, c1, r1, c2, r2);                                                           \
        TransformCells(c1, Row, c2 + FNumHidden, Row, [](const QString &s) { return UnHighlightHTMLText(s, Tag); }); \
    }                                                                                                   \
    void TProStringGrid::Un##Hi##InGrid(bool DoFixed)                                                     \
    {                                                                                                   \
        int c1, r1, c2, r2;                                                                             \
        NormalRange(DoFixed, c1, r1, c2, r2);                                                           \
        TransformCells(c1, r1, c2 + FNumHidden, r2, [](const QString &s) { return UnHighlightHTMLText(s, Tag); }); \
    }

TARVIX_TAG_FAMILY(Hilight, HiliteTag)
TARVIX_TAG_FAMILY(Mark, ErrorTag)
#undef TARVIX_TAG_FAMILY

void TProStringGrid::HilightInGrid(bool DoFixed, bool DoCase, const QString &HiText)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    // The normal area reaches into the hidden columns too.
    if (!DoFixed)
        c2 += FNumHidden;
    TransformCells(c1, r1, c2, r2, [&](const QString &s) { return TagText(DoCase, s, HiText, HiliteTag); });
}

void TProStringGrid::MarkInGrid(bool DoFixed, bool DoCase, const QString &HiText)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    TransformCells(c1, r1, c2, r2, [&](const QString &s) { return TagText(DoCase, s, HiText, ErrorTag); });
}

// ---------------------------------------------------------------------------------------------
// Fills

void TProStringGrid::FillCells(bool DoFixed, const std::function<void(int, int)> &Fn)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            Fn(c, r);
    // The footer is recalculated once after the whole fill, not after each cell.
    RecalcFooter();
}

void TProStringGrid::TextFill(bool DoFixed, const QString &Txt)
{
    FillCells(DoFixed, [&](int c, int r) { SetCellEx(c, r, Txt); });
}

void TProStringGrid::FormatFill(bool DoFixed, const QString &Fmt)
{
    // The column is the first argument and the row the second: "%d/%d" in column 2, row 5 gives
    // "2/5". A format with a single placeholder shows the column.
    FillCells(DoFixed, [&](int c, int r) { SetCellEx(c, r, Format(Fmt, {c, r})); });
}

void TProStringGrid::RandomFill(bool DoFixed, int Rnd)
{
    // Random(Rnd) yields values from 0 up to Rnd - 1, so Rnd itself does not occur.
    FillCells(DoFixed, [&](int c, int r) { SetInts(c, r, Random(Rnd)); });
}

void TProStringGrid::LinearFill(bool DoFixed)
{
    FillCells(DoFixed, [&](int c, int r) { SetCellEx(c, r, IntToStr(c) + QChar(':') + IntToStr(r)); });
}

// ---------------------------------------------------------------------------------------------
// Cell checks

void TProStringGrid::SetCellChecker(TProStringGridCheck *Value)
{
    if (FCellChecker == Value)
        return;
    // The grid holds the checker by reference and does not free the old one. The notification is
    // withdrawn from the old checker before the pointer changes, and requested from the new one so
    // the grid is told if that component is destroyed.
    if (FCellChecker)
        FCellChecker->RemoveFreeNotification(this);
    FCellChecker = Value;
    if (FCellChecker)
        FCellChecker->FreeNotification(this);
}

bool TProStringGrid::CheckCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    if (!FCellChecker)
        return true;
    // StartCheck and StopCheck bracket the whole range. CheckCell does not call them itself, so a
    // direct call to it runs outside such a pair.
    FCellChecker->StartCheck();
    // CheckCell moves the selection when GotoCell is on, so the position is remembered here and
    // put back after the loop.
    const int oldRow = Row(), oldCol = Col();
    bool result = true;
    // The loop does not stop at the first failure, because each remaining cell still has to be
    // corrected or marked.
    for (int r = FromRow; r <= ToRow; ++r)
        for (int c = FromCol; c <= ToCol; ++c)
            if (!CheckCell(c, r))
                result = false;
    FCellChecker->StopCheck();
    if (FCellChecker->GotoCell()) {
        SetRow(oldRow);
        SetCol(oldCol);
    }
    return result;
}

bool TProStringGrid::CheckCell(int Col, int Row)
{
    if (!FCellChecker)
        return true;
    const QString t = GetCellEx(Col, Row);
    if (FCellChecker->GotoCell())
        MoveColRow(Col, Row, true, true);
    QString v = t;
    // Both operations see the text as it was: with both on, the marking wins.
    if (FCellChecker->UseCorrect())
        v = FCellChecker->Correct(Col, Row, t);
    if (FCellChecker->UseMarkError())
        v = FCellChecker->MarkError(Col, Row, t);
    SetCellEx(Col, Row, v);
    // A cell passes when its text came through unchanged. If Correct turns "teh" into "the" and
    // marking is off, "the" is stored and the result is false. With both options off, v stays
    // equal to t and the cell passes.
    return v == t;
}

bool TProStringGrid::CheckCol(bool DoFixed, int Col)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    // Only the row bounds are used; the column is taken as given, even if it is a fixed one.
    // CheckRow does the reverse.
    return CheckCells(Col, r1, Col, r2);
}

bool TProStringGrid::CheckRow(bool DoFixed, int Row)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    return CheckCells(c1, Row, c2, Row);
}

bool TProStringGrid::CheckGrid(bool DoFixed)
{
    int c1, r1, c2, r2;
    NormalRange(DoFixed, c1, r1, c2, r2);
    return CheckCells(c1, r1, c2, r2);
}

// ---------------------------------------------------------------------------------------------
// Settings

void TProStringGrid::SetHighlightColor(TColor v)
{
    if (FHighlightColor == v)
        return;
    FHighlightColor = v;
    // Both colours are handed over together, so each of the two setters also passes the current
    // value of the other.
    SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TProStringGrid::SetHighlightTextColor(TColor v)
{
    if (FHighlightTextColor == v)
        return;
    FHighlightTextColor = v;
    SetHTMLHighlightColors(FHighlightColor, FHighlightTextColor);
    Invalidate();
}

void TProStringGrid::SetShowDesignHelper(bool v) { ChangeAndInvalidate(FShowDesignHelper, v); }

void TProStringGrid::SetActiveCellColor(TColor v) { ChangeAndInvalidate(FActiveCellColor, v); }

void TProStringGrid::SetActiveCellColorTo(TColor v) { ChangeAndInvalidate(FActiveCellColorTo, v); }

void TProStringGrid::SetAutoThemeAdapt(bool v)
{
    if (FAutoThemeAdapt == v)
        return;
    FAutoThemeAdapt = v;
    FSearchFooter->SetAutoThemeAdapt(v);
    // Only switching on restyles the grid; switching off applies no other style.
    if (v) {
        ApplyOfficeTheme();
        Invalidate();
    }
    const TComponentState st = ComponentState();
    // The notifier is touched only in a running, fully loaded grid whose window exists. In the
    // other states the method ends with just the flag and the style updated.
    if (st.Contains(csDesigning) || st.Contains(csLoading) || !FWndCreated)
        return;
    FollowThemeNotifier(v);
}

// The up arrow speaks for all four, since SetArrowColor gives the same colour to each one that
// exists. Without it the answer is clNone.
TColor TProStringGrid::ArrowColor() const { return ArwU ? ArwU->Color() : TColor(clNone); }

void TProStringGrid::SetArrowColor(TColor v)
{
    for (TArrowWindow *a : {ArwU, ArwD, ArwL, ArwR})
        if (a)
            a->SetColor(v);
}

void TProStringGrid::SetWordWrap(bool v)
{
    TBaseGrid::SetWordWrap(v);
    FWordWrapEx = v;
    // An editor that already exists has to be told as well, or it would go on wrapping by the old
    // setting.
    if (InplaceEditor())
        InplaceEditor()->SetWordWrap(v);
    // No repaint is requested while updates are locked.
    if (!LockUpdate())
        Invalidate();
}

bool TProStringGrid::IsIgnoredColumn(int ACol) const { return FIgnoreColumns->IndexOf(ACol) >= 0; }

bool TProStringGrid::IsEditable(int ACol, int ARow)
{
    if (!Options().Contains(goEditing) && !FMouseActions->RangeSelectAndEdit() && !FEditDisable)
        return false;
    return IsCellEditable(ACol, ARow);
}

bool TProStringGrid::IsCellEditable(int ACol, int ARow)
{
    // A merged cell is judged by its base cell. The flags start as editable and not fixed, so the
    // two calls below need only change them to object. IsFixedCell takes the real column index,
    // hence the conversion.
    const TPoint b = BaseCell(ACol, ARow);
    bool canEdit = true, fixed = false;
    GetCellCanEdit(b.X, b.Y, canEdit);
    IsFixedCell(RealColIndex(b.X), b.Y, fixed);
    return canEdit && !fixed;
}

bool TProStringGrid::IsPassword(int ACol, int ARow)
{
    bool password = false;
    IsPasswordCell(ACol, ARow, password);
    return password;
}

// ACol is a real column index. The class-qualified call runs the plain grid's own version and
// skips any override.
void TProStringGrid::WriteEditorValue(int ACol, int ARow, const QString &Value)
{
    // With hidden columns the plain grid would store the text under the display index, which
    // names another real column.
    if (DisplColIndex(ACol) == ACol)
        TStringGrid::SetEditText(ACol, ARow, Value);
    // This write happens in both cases, so the text reaches the real column even when the plain
    // grid was passed over.
    SetCellEx(ACol, ARow, Value);
}

void TProStringGrid::UpdateColumnSize(int ACol, int &AWidth)
{
    // AWidth is passed by reference, so a handler can replace the width.
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

void TProStringGrid::UpdateAutoColumnSize(int ACol, int &AWidth)
{
    // Raises the same event as UpdateColumnSize, so one handler sees both kinds of change and is
    // not told which it was.
    if (OnUpdateColumnSize)
        OnUpdateColumnSize(this, ACol, AWidth);
}

void TProStringGrid::LastRowWritten()
{
    // The base class goes first, so the footer panel, if there is one, is repainted after the base
    // has dealt with the new row.
    TBaseGrid::LastRowWritten();
    if (FFooterPanel)
        FFooterPanel->Invalidate();
}
