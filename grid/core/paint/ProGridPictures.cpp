// Pictures in cells: bitmaps, icons, pictures, file pictures, image-list images, rows of images
// and objects that draw their cell themselves.
#include "grid/core/base/ProGrid.h"
#include "framework/graphics/Graphics.h"

// ---- Bitmaps, icons and pictures -----------------------------------------------------------------

void TProStringGrid::AddBitmap(int ACol, int ARow, TBitmap *ABmp, bool Transparent, TCellHAlign hal,
                               TCellVAlign val)
{
    // The cell's graphic comes from CreateCellGraphic, and SetBitmap then gives it its content.
    // The Add methods for icons, pictures, file pictures and interfaced objects follow the same
    // two steps.
    CreateCellGraphic(ACol, ARow)->SetBitmap(ABmp, Transparent, hal, val);
}

// Makes an empty bitmap, hands it to the cell's graphic and returns that same pointer, so the
// caller can size and fill it after the call.
TBitmap *TProStringGrid::CreateBitmap(int ACol, int ARow, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    auto *bmp = new TBitmap();
    g->SetBitmap(bmp, Transparent, hal, val);
    // Marks the content as made by the grid. AddBitmap leaves this mark out, because there the
    // object comes from the caller.
    g->SetCellCreated(true);
    return bmp;
}

TBitmap *TProStringGrid::GetBitmap(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The type is tested before the content is read, so a cell holding an icon or a picture gives
    // null here, just as a cell with no graphic does.
    return g && g->CellType() == ctBitmap ? g->CellBitmap() : nullptr;
}

// The type goes along with the cell, which makes this a request to remove a bitmap and not
// whatever graphic the cell holds.
void TProStringGrid::RemoveBitmap(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctBitmap); }

void TProStringGrid::AddIcon(int ACol, int ARow, TIcon *AIcon, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetIcon(AIcon, hal, val);
}

TIcon *TProStringGrid::CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    auto *icon = new TIcon();
    g->SetIcon(icon, hal, val);
    g->SetCellCreated(true);
    return icon;
}

void TProStringGrid::RemoveIcon(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctIcon); }

void TProStringGrid::AddPicture(int ACol, int ARow, TPicture *APicture, bool Transparent, TStretchMode StretchMode,
                                int Padding, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetPicture(APicture, Transparent, StretchMode, Padding, hal, val);
}

TPicture *TProStringGrid::CreatePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode, int Padding,
                                        TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    auto *pic = new TPicture();
    g->SetPicture(pic, Transparent, StretchMode, Padding, hal, val);
    // Set after SetPicture, as in the other Create methods, so the mark belongs to the picture
    // that was just assigned.
    g->SetCellCreated(true);
    return pic;
}

TPicture *TProStringGrid::GetPicture(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctPicture ? g->CellPicture() : nullptr;
}

void TProStringGrid::RemovePicture(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctPicture); }

void TProStringGrid::AddFilePicture(int ACol, int ARow, TFilePicture *AFilePicture, bool Transparent,
                                    TStretchMode StretchMode, int Padding, TCellHAlign hal, TCellVAlign val)
{
    CreateCellGraphic(ACol, ARow)->SetFilePicture(AFilePicture, Transparent, StretchMode, Padding, hal, val);
}

TFilePicture *TProStringGrid::CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
                                                int Padding, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = CreateCellGraphic(ACol, ARow);
    auto *pic = new TFilePicture();
    g->SetFilePicture(pic, Transparent, StretchMode, Padding, hal, val);
    g->SetCellCreated(true);
    return pic;
}

TFilePicture *TProStringGrid::GetFilePicture(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    return g && g->CellType() == ctFilePicture ? g->CellFilePicture() : nullptr;
}

void TProStringGrid::RemoveFilePicture(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctFilePicture); }

// ---- Images of the grid's image list -------------------------------------------------------------

TCellGraphic *TProStringGrid::NewImageGraphic(int ACol, int ARow)
{
    // With no image list there is nothing an index could refer to, so no graphic is created and
    // callers must be ready for null.
    return FGridImages ? CreateCellGraphic(ACol, ARow) : nullptr;
}

void TProStringGrid::AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    if (TCellGraphic *g = NewImageGraphic(ACol, ARow))
        g->SetImageIdx(Aidx, hal, val);
}

// Returns false and leaves idx untouched when the grid has no image list or the cell holds another
// kind of graphic, so callers must test the result before they use idx.
bool TProStringGrid::GetImageIdx(int ACol, int ARow, int &idx)
{
    const TCellGraphic *g = FGridImages ? GetCellGraphic(ACol, ARow) : nullptr;
    if (!g || g->CellType() != ctImageList)
        return false;
    idx = g->CellIndex();
    return true;
}

// Changes the index of an image that is already there. It never creates one, so a cell without an
// image-list graphic stays as it is.
void TProStringGrid::SetImageIdx(int ACol, int ARow, int Idx)
{
    TCellGraphic *g = FGridImages ? GetCellGraphic(ACol, ARow) : nullptr;
    if (g && g->CellType() == ctImageList) {
        g->SetCellIndex(Idx);
        // ACol is turned into a display column first, since RepaintCell is given display positions
        // throughout this code.
        RepaintCell(DisplColIndex(ACol), ARow);
    }
}

void TProStringGrid::RemoveImageIdx(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctImageList); }

void TProStringGrid::AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = NewImageGraphic(ACol, ARow);
    if (!g)
        return;
    g->SetDataImage(Aidx, hal, val);
    // An empty cell also receives the index as its value. A cell that already has content keeps
    // it, even if that differs from Aidx.
    if (GetCellEx(ACol, ARow).isEmpty())
        SetInts(ACol, ARow, Aidx);
}

TCellGraphic *TProStringGrid::BaseGraphicOfType(int ACol, int ARow, TCellType CellType)
{
    // The search goes to the cell that BaseCell names, so a cell covered by a merge answers for
    // the graphic of its base cell.
    const TPoint b = BaseCell(ACol, ARow);
    TCellGraphic *g = GetCellGraphic(b.X, b.Y);
    return g && g->CellType() == CellType ? g : nullptr;
}

bool TProStringGrid::HasDataImage(int ACol, int ARow) { return BaseGraphicOfType(ACol, ARow, ctDataImage); }

void TProStringGrid::RemoveDataImage(int ACol, int ARow)
{
    RemoveCellGraphicOfType(ACol, ARow, ctDataImage);
    // The repaint is requested whether or not there was a data image to remove.
    RepaintCell(DisplColIndex(ACol), ARow);
}

void TProStringGrid::AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val)
{
    TCellGraphic *g = NewImageGraphic(ACol, ARow);
    if (!g)
        return;
    // The image row is told its own cell as well as the notifier, so a later change can be
    // reported with the column and row to repaint.
    g->SetMultiImage(ACol, ARow, Dir, hal, val, ImageRowNotifier());
}

// The returned callback captures this grid by pointer, so it must not be called once the grid is
// gone.
TImageChangeEvent TProStringGrid::ImageRowNotifier()
{
    // Every change of the list shows at once in its cell.
    return [this](TObject *, int Acol, int Arow) { RepaintCell(DisplColIndex(Acol), Arow); };
}

void TProStringGrid::RemoveMultiImage(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctImages); }

// ---- Interfaced cells -----------------------------------------------------------------------------

void TProStringGrid::AddInterfacedCell(int ACol, int ARow, TInterfacedPersistent *AObject)
{
    CreateCellGraphic(ACol, ARow)->SetInterfacedCell(AObject);
}

TInterfacedPersistent *TProStringGrid::GetInterfacedCell(int ACol, int ARow)
{
    const TCellGraphic *g = GetCellGraphic(ACol, ARow);
    // The cast yields null if the stored object is not a TInterfacedPersistent, so callers have a
    // single null case to handle.
    return g && g->CellType() == ctInterface ? dynamic_cast<TInterfacedPersistent *>(g->CellBitmapObject()) : nullptr;
}

void TProStringGrid::RemoveInterfacedCell(int ACol, int ARow) { RemoveCellGraphicOfType(ACol, ARow, ctInterface); }
