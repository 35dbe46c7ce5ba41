/*
 * Describes one cell's decoration as a type tag plus a few shared slots whose meaning depends on
 * that tag. Each setter stamps FCellType and fills the slots its kind uses: the angle, for one,
 * holds a rotation or a stretch mode, and the index an image number, a padding or a packed button
 * size. The setters free nothing they overwrite, so FreeOwnedObjects has to run while the old type
 * is still in place. GetPictureSize reads the stretch mode and padding back to work out the drawn
 * size.
 */
#include "grid/core/base/CellGraphic.h"
#include <cmath>

TCellGraphic::~TCellGraphic() { FreeOwnedObjects(); }

// Ownership is worked out from FCellType, because the slots alone do not tell whose object they
// hold. Nulling the pointers lets the destructor run this again after an earlier call.
void TCellGraphic::FreeOwnedObjects()
{
    bool bitmap = false, icon = false;
    switch (FCellType) {
    case ctBitmap:
    case ctRadio:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton:
        // SetBitmap, SetPicture, SetFilePicture and SetBitButton only store the caller's pointer;
        // the object is freed here only once SetCellCreated(true) has marked it as the graphic's
        // own.
        bitmap = FCellCreated;
        break;
    case ctImages:
    case ctBalloon:
        bitmap = true;
        break;
    case ctIcon:
        icon = FCellCreated;
        break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadioButton:
        // An angle of 1 marks a custom glyph the box owns.
        bitmap = FCellAngle == 1;
        break;
    // Other kinds free nothing: progress bars and shapes keep colour values in these pointer
    // slots, and deleting one would treat a colour as an address.
    default:
        break;
    }
    if (bitmap) {
        delete FCellBitmap;
        FCellBitmap = nullptr;
    }
    if (icon) {
        delete FCellIcon;
        FCellIcon = nullptr;
    }
    if (bitmap || icon)
        FCellCreated = false;
}

void TCellGraphic::Assign(TPersistent *Source)
{
    auto *src = dynamic_cast<TCellGraphic *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FCellType = src->FCellType;
    FCellVAlign = src->FCellVAlign;
    FCellHAlign = src->FCellHAlign;
    FCellIndex = src->FCellIndex;
    FCellTransparent = src->FCellTransparent;
    FCellValue = src->FCellValue;
    FCellAngle = src->FCellAngle;
    FCellBoolean = src->FCellBoolean;
    FCellErrFrom = src->FCellErrFrom;
    FCellErrLen = src->FCellErrLen;
    FCellText = src->FCellText;
    FCellCreated = src->FCellCreated;
    FCellMarkFrom = src->FCellMarkFrom;
    FCellMarkLen = src->FCellMarkLen;
    FHasBalloon = src->FHasBalloon;
    FBalloonTitle = src->FBalloonTitle;
    FBalloonText = src->FBalloonText;
    FBalloonIcon = src->FBalloonIcon;
}

void TCellGraphic::SetBitmap(TBitmap *ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctBitmap;
    FCellBitmap = ABmp;
    FCellTransparent = Transparent;
    SetAlign(hal, val);
}

void TCellGraphic::SetPicture(TPicture *APicture, bool Transparent, TStretchMode StretchMode, int padding,
                              TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctPicture;
    FCellBitmap = APicture;
    FCellTransparent = Transparent;
    FCellAngle = int(StretchMode);
    FCellIndex = padding;
    SetAlign(hal, val);
}

void TCellGraphic::SetFilePicture(TFilePicture *APicture, bool Transparent, TStretchMode stretchmode,
                                  int padding, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctFilePicture;
    FCellBitmap = APicture;
    FCellTransparent = Transparent;
    FCellAngle = int(stretchmode);
    FCellIndex = padding;
    SetAlign(hal, val);
}

void TCellGraphic::SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctImageList;
    FCellIndex = idx;
    SetAlign(hal, val);
}

void TCellGraphic::SetDataImage(int idx, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctDataImage;
    FCellIndex = idx;
    SetAlign(hal, val);
}

void TCellGraphic::SetMultiImage(int Col, int Row, int dir, TCellHAlign hal, TCellVAlign val,
                                 TImageChangeEvent Notifier)
{
    FCellType = ctImages;
    SetAlign(hal, val);
    FCellBoolean = dir == 0;
    // Made here rather than handed in, which is why FreeOwnedObjects deletes a ctImages list
    // without asking FCellCreated.
    auto *list = new TIntList(Col, Row);
    list->OnChange = std::move(Notifier);
    FCellBitmap = list;
    FCellCreated = true;
}

void TCellGraphic::SetIcon(TIcon *aicon, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctIcon;
    FCellIcon = aicon;
    SetAlign(hal, val);
}

void TCellGraphic::SetCheckBox(bool Value, bool Data, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = Data ? ctDataCheckBox : ctCheckBox;
    // Clears a leftover angle: a value of 1 would make FreeOwnedObjects delete whatever the bitmap
    // slot holds as the box's own glyph.
    FCellAngle = 0;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    SetAlign(hal, val);
}

void TCellGraphic::SetCheckBox(TCheckBoxState Value, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctTriStateCheckBox;
    FCellCheckBoxState = Value;
    FCellBoolean = false;
    FCellTransparent = Flat;
    SetAlign(hal, val);
}

void TCellGraphic::SetRadioButton(bool Value, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctRadioButton;
    FCellAngle = 0;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    SetAlign(hal, val);
}

void TCellGraphic::SetButton(int bw, int bh, const QString &caption, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctButton;
    // Packs both sizes: 80 x 20 gives 20 * 65536 + 80 = 1310800. The mask keeps a negative or
    // oversized width from spilling into the height.
    FCellIndex = int(uint32_t(bh) << 16) + (bw & 0xFFFF);
    FCellBoolean = false;
    FCellText = caption;
    SetAlign(hal, val);
}

void TCellGraphic::SetBitButton(int bw, int bh, const QString &caption, TBitmap *Glyph, TCellHAlign hal,
                                TCellVAlign val)
{
    SetButton(bw, bh, caption, hal, val);
    // Has to follow SetButton, which sets the type to ctButton.
    FCellType = ctBitButton;
    FCellBitmap = Glyph;
}

void TCellGraphic::SetAngle(int16_t AAngle)
{
    FCellType = ctRotated;
    // Shifts by whole turns: -90 becomes 270 and 450 becomes 90, while 360 stays 360 because the
    // second loop runs only above it.
    int a = AAngle;
    while (a < 0)
        a += 360;
    while (a > 360)
        a -= 360;
    FCellAngle = a;
}

void TCellGraphic::SetInterfacedCell(TObject *AObject)
{
    FCellType = ctInterface;
    // Stored but not owned: ctInterface is not among the kinds FreeOwnedObjects deletes.
    FCellBitmap = AObject;
}

TPoint TCellGraphic::GetPictureSize(int cw, int rh, bool /*hastext*/) const
{
    int w = 0, h = 0;
    if (FCellType == ctPicture) {
        if (auto *p = CellPicture()) {
            w = p->Width();
            h = p->Height();
        }
    } else if (FCellType == ctFilePicture) {
        if (auto *p = CellFilePicture()) {
            w = p->Width();
            h = p->Height();
        }
    } else {
        return TPoint(0, 0);
    }
    // The padding comes off each dimension once, so a cell 100 wide with padding 4 leaves 96.
    const int a = cw - FCellIndex;
    const int b = rh - FCellIndex;
    // Scales by the smaller factor so that both sides fit. A 200 x 100 picture in 96 x 46 has
    // factors 0.48 and 0.46, so the height decides and the result is 92 x 46. A picture without
    // width or height gets factor 1 instead of a division by zero.
    auto keepRatio = [&](bool capped) {
        double fx = w <= 0 ? 1.0 : double(a) / w;
        double fy = h <= 0 ? 1.0 : double(b) / h;
        if (capped) {
            fx = std::min(fx, 1.0);
            fy = std::min(fy, 1.0);
        }
        if (fx >= fy)
            return TPoint(int(std::lround(w * fy)), b);
        return TPoint(a, int(std::lround(h * fx)));
    };
    const bool fits = a >= w && b >= h;
    switch (TStretchMode(FCellAngle)) {
    case Stretch:
        return TPoint(a, b);
    case StretchWithAspectRatio:
        return keepRatio(false);
    case Shrink:
        return fits ? TPoint(w, h) : TPoint(a, b);
    case ShrinkWithAspectRatio:
        return fits ? TPoint(w, h) : keepRatio(true);
    default:
        return TPoint(w, h);
    }
}
