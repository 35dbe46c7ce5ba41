// Progress bars, pies, range indicators, comments, shapes, ratings, error markers and balloons in cells.
#include "grid/core/base/ProGrid.h"

namespace {

// The kinds a balloon can ride on without replacing them.
bool CarriesBalloon(TCellType t) { return t == ctCheckBox || t == ctDataCheckBox || t == ctRadioButton; }

} // namespace

TCellGraphic *TProStringGrid::BaseCellGraphic(int ACol, int ARow)
{
    // Negative indices stop here, before BaseCell is asked. The lookup then goes to the base cell,
    // so a covered cell of a merged range reports the graphic of the whole.
    if (ACol < 0 || ARow < 0)
        return nullptr;
    const TPoint b = BaseCell(ACol, ARow);
    return GetCellGraphic(b.X, b.Y);
}

// ---- Progress and indicators -----------------------------------------------------------------------

TCellGraphic *TProStringGrid::NewProgressGraphic(int ACol, int ARow, TColor FGColor, TColor BKColor)
{
    // Common start of the plain and the formatted bar. The two error fields serve as lower and
    // upper limit, 0 and 100 unless AddProgressFormatted replaces them.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctProgress);
    g->SetCellBitmapColor(FGColor);
    g->SetCellIconColor(BKColor);
    g->SetCellErrFrom(0);
    g->SetCellErrLen(100);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    // The shown value is a number: it lines up with the numbers around it.
    if (AutoNumAlign())
        SetAlignments(ACol, ARow, taRightJustify);
    // Graphics are kept by real column but painted by displayed column, hence the conversion,
    // which recurs throughout these methods.
    RepaintCell(DisplColIndex(ACol), ARow);
    return g;
}

void TProStringGrid::AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor)
{
    NewProgressGraphic(ACol, ARow, FGColor, BKColor);
}

void TProStringGrid::AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                   TColor BKTextColor)
{
    AddProgressFormatted(ACol, ARow, FGColor, FGTextColor, BKColor, BKTextColor, QString(), 0, 100);
}

void TProStringGrid::AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
                                          TColor BKTextColor, const QString &Fmt, int Min, int Max)
{
    // The text colours travel as integers in the index and the angle. Min and Max must be set
    // after the common part, which writes its own limits into the same fields.
    TCellGraphic *g = NewProgressGraphic(ACol, ARow, FGColor, BKColor);
    g->SetCellIndex(int(FGTextColor));
    g->SetCellAngle(int(BKTextColor));
    g->SetCellBoolean(true);
    g->SetCellErrFrom(Min);
    g->SetCellErrLen(Max);
    g->SetCellText(Fmt);
}

bool TProStringGrid::HasProgress(int ACol, int ARow)
{
    const TCellGraphic *g = BaseCellGraphic(ACol, ARow);
    // Bars from AddProProgress have a type of their own and do not count here.
    return g && g->CellType() == ctProgress;
}

void TProStringGrid::RemoveProgress(int ACol, int ARow)
{
    // Repaints only if a graphic of this type was really removed, so calling it for a cell without
    // a bar costs no painting.
    if (RemoveCellGraphicOfType(ACol, ARow, ctProgress))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddProProgress(int ACol, int ARow, int Min, int Max)
{
    // Uses the same limit fields as the plain bar, but sets no colours and leaves the cell's text
    // alignment as it is.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctXPProgress);
    g->SetCellErrFrom(Min);
    g->SetCellErrLen(Max);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveProProgress(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctXPProgress))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddProgressPie(int ACol, int ARow, TColor Color, int Value)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctProgressPie);
    g->SetCellBitmapColor(Color);
    // The pie's value lives in the angle; SetProgressPie rewrites just this field and keeps colour
    // and placement.
    g->SetCellAngle(Value);
    g->SetCellHAlign(haBeforeText);
    g->SetCellVAlign(vaTop);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::SetProgressPie(int ACol, int ARow, int Value)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // A cell without a pie is left untouched; none is created on the way.
    if (!g || g->CellType() != ctProgressPie)
        return;
    g->SetCellAngle(Value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveProgressPie(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctProgressPie))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
                                       bool ShowValue)
{
    // The range goes into the index, the negative and positive colours into the bitmap and icon
    // colour, and the flag says whether the value is shown as well.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctRangeIndicator);
    g->SetCellIndex(Range);
    g->SetCellBitmapColor(NegColor);
    g->SetCellIconColor(PosColor);
    g->SetCellBoolean(ShowValue);
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveRangeIndicator(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctRangeIndicator))
        RepaintCell(DisplColIndex(ACol), ARow);
}

// ---- Comments, shapes and ratings ------------------------------------------------------------------

void TProStringGrid::AddComment(int ACol, int ARow, const QString &Comment)
{
    // The default colour is read at this call and stored with the comment, so a later change of
    // the look does not alter the stored colour.
    AddColorComment(ACol, ARow, Comment, FControlLook->CommentColor());
}

void TProStringGrid::AddColorComment(int ACol, int ARow, const QString &Comment, TColor Color)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctComment);
    g->SetCellText(Comment);
    g->SetCellIndex(int(Color));
    g->SetCellHAlign(haLeft);
    g->SetCellVAlign(vaTop);
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TProStringGrid::IsComment(int ACol, int ARow, QString &comment)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g || g->CellType() != ctComment)
        return false;
    comment = g->CellText();
    return true;
}

QString TProStringGrid::GetComment(int ACol, int ARow)
{
    // IsComment leaves s alone when it fails, so a cell without a comment gives the same empty
    // text as one with an empty comment.
    QString s;
    IsComment(ACol, ARow, s);
    return s;
}

void TProStringGrid::SetComment(int ACol, int ARow, const QString &value)
{
    // Three cases: a cell without a graphic gets a new comment in the default colour, a comment
    // gets new text and keeps its colour, and a cell with another kind of graphic is left as it
    // is, so that graphic is not lost.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g) {
        AddComment(ACol, ARow, value);
        return;
    }
    if (g->CellType() != ctComment)
        return;
    g->SetCellText(value);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveComment(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctComment))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveAllComments()
{
    // Walks the displayed columns and converts the index, since RemoveComment expects a real
    // column; hidden columns are not reached.
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            RemoveComment(RealColIndex(c), r);
}

void TProStringGrid::AddShape(int ACol, int ARow, TCellShape Shape, TColor FillColor, TColor LineColor,
                              TCellHAlign hal, TCellVAlign val)
{
    // The shape is stored as a number in the angle, the fill colour in the index and the line
    // colour in the bitmap colour. SetShapeColor and GetShapeColor rely on the index holding the
    // fill.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctShape);
    g->SetCellAngle(int(Shape));
    g->SetCellIndex(int(FillColor));
    g->SetCellBitmapColor(LineColor);
    g->SetCellHAlign(hal);
    g->SetCellVAlign(val);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::SetShapeColor(int ACol, int ARow, TColor FillColor)
{
    // The type test matters because other kinds use the index for something else: a range
    // indicator keeps its range there, which a colour would overwrite.
    if (TCellGraphic *g = GetCellGraphic(ACol, ARow); g && g->CellType() == ctShape) {
        g->SetCellIndex(int(FillColor));
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

TColor TProStringGrid::GetShapeColor(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The answer for no shape is clNone, which a shape filled with clNone gives as well.
    return g && g->CellType() == ctShape ? TColor(g->CellIndex()) : clNone;
}

void TProStringGrid::RemoveShape(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctShape))
        RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor)
{
    // The scale goes into the angle, the two colours into the index and the bitmap colour, as for
    // shapes.
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    g->SetCellType(ctRating);
    g->SetCellAngle(Scale);
    g->SetCellIndex(int(FillColor));
    g->SetCellBitmapColor(EmptyColor);
    g->SetCellHAlign(haFull);
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TProStringGrid::HasRating(int ACol, int ARow)
{
    const TCellGraphic *g = BaseCellGraphic(ACol, ARow);
    return g && g->CellType() == ctRating;
}

void TProStringGrid::RemoveRating(int ACol, int ARow)
{
    if (RemoveCellGraphicOfType(ACol, ARow, ctRating))
        RepaintCell(DisplColIndex(ACol), ARow);
}

// ---- Error markers ---------------------------------------------------------------------------------

void TProStringGrid::AddMarker(int ACol, int ARow, int ErrPos, int ErrLen)
{
    // A marker can sit on whatever graphic the cell already has. A cell without one gets a graphic
    // of type ctEmpty as carrier, by which RemoveMarker later knows that nothing else would be
    // lost.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g) {
        g = CreateCellGraphic(ACol, ARow);
        g->SetCellType(ctEmpty);
    }
    // The marker has two fields of its own, apart from the error fields that progress bars use as
    // limits, so marking a bar leaves its limits intact.
    g->SetCellMarkFrom(ErrPos);
    g->SetCellMarkLen(ErrLen);
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveMarker(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return;
    // A mere carrier goes as a whole; another graphic stays and just has its marker set back to
    // position and length 0.
    if (g->CellType() == ctEmpty) {
        RemoveCellGraphic(ACol, ARow);
    } else {
        g->SetCellMarkFrom(0);
        g->SetCellMarkLen(0);
    }
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::RemoveAllMarkers()
{
    for (int c = 0; c < ColCount(); ++c)
        for (int r = 0; r < RowCount(); ++r)
            RemoveMarker(RealColIndex(c), r);
}

// ---- Balloons --------------------------------------------------------------------------------------

void TProStringGrid::AddBalloon(int ACol, int ARow, const QString &Title, const QString &Text, TBalloonIcon Icon)
{
    // Plain and data check boxes and radio buttons keep their type and take the balloon as an
    // extra. Any other graphic, an existing balloon included, ends the call unchanged, so a
    // balloon has to be removed before a new one can take its place.
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (g) {
        if (!CarriesBalloon(g->CellType()))
            return;
    } else {
        g = CreateCellGraphic(ACol, ARow);
        g->SetCellType(ctBalloon);
        g->SetCellAngle(0);
        g->SetCellIndex(int(Icon));
    }
    g->SetCellBalloon(Title, Text, Icon);
}

void TProStringGrid::RemoveBalloon(int ACol, int ARow)
{
    TCellGraphic *g = GetCellGraphic(ACol, ARow);
    if (!g)
        return;
    // On a control just the balloon is cleared and the control stays; elsewhere the graphic goes
    // if it is itself a balloon.
    if (CarriesBalloon(g->CellType()))
        g->ClearCellBalloon();
    else
        RemoveCellGraphicOfType(ACol, ARow, ctBalloon);
}

bool TProStringGrid::HasBalloon(int ACol, int ARow)
{
    const TCellGraphic *g = BaseCellGraphic(ACol, ARow);
    // Tells of a cell whose graphic is itself a balloon; one carried by a check box or radio
    // button is reported by IsBalloon.
    return g && g->CellType() == ctBalloon;
}

bool TProStringGrid::IsBalloon(int ACol, int ARow, QString &Title, QString &Text, TBalloonIcon &Icon)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // A control counts only while it carries a balloon. The three outputs are written on success
    // alone.
    if (!g || !(g->CellType() == ctBalloon || (CarriesBalloon(g->CellType()) && g->HasCellBalloon())))
        return false;
    Title = g->CellBalloonTitle();
    Text = g->CellBalloonText();
    Icon = g->CellBalloonIcon();
    return true;
}
