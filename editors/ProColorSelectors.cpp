#include "editors/ProColorSelectors.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/Resources.h"

#include <QByteArray>
#include <algorithm>
#include <vector>

namespace {

const char *const SpectrumResource = "DUZ_SPECTRUM";
const char *const PointerResource = "DUZ_POINTER";
constexpr int SpectrumSize = 128;

// Hue across, from white at the top through the full colour in the middle row to black at the bottom.
QByteArray SpectrumData()
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(SpectrumSize, SpectrumSize);
    TCanvas *c = bmp.Canvas();
    const int middle = SpectrumSize / 2;
    for (int x = 0; x < SpectrumSize; ++x) {
        // Six sectors of the hue circle: red, yellow, green, cyan, blue, magenta, back to red.
        const int h = x * 6 * 255 / SpectrumSize;
        const int sector = h / 255, f = h % 255;
        int r = 0, g = 0, b = 0;
        switch (sector) {
        case 0: r = 255; g = f; break;
        case 1: r = 255 - f; g = 255; break;
        case 2: g = 255; b = f; break;
        case 3: g = 255 - f; b = 255; break;
        case 4: r = f; b = 255; break;
        default: r = 255; b = 255 - f; break;
        }
        for (int y = 0; y < SpectrumSize; ++y) {
            int cr, cg, cb;
            if (y <= middle) {
                // Towards white above the middle row.
                cr = 255 - (255 - r) * y / middle;
                cg = 255 - (255 - g) * y / middle;
                cb = 255 - (255 - b) * y / middle;
            } else {
                const int rest = SpectrumSize - 1 - middle;
                const int k = SpectrumSize - 1 - y;
                cr = r * k / rest;
                cg = g * k / rest;
                cb = b * k / rest;
            }
            c->SetPixels(x, y, RGB(cr, cg, cb));
        }
    }
    return bmp.SaveToData();
}

// A ring with a cross gap, white with a black rim, its centre the hot spot.
void RegisterPointerCursor()
{
    TBitmap bmp;
    bmp.SetSize(32, 32);
    TCanvas *c = bmp.Canvas();
    c->Brush()->SetColor(clFuchsia);
    c->FillRect(TRect(0, 0, 32, 32));
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBlack);
    c->Ellipse(9, 9, 24, 24);
    c->Ellipse(11, 11, 22, 22);
    c->Pen()->SetColor(clWhite);
    c->Ellipse(10, 10, 23, 23);
    c->Pen()->SetColor(clBlack);
    for (const auto &seg : {TRect(16, 4, 16, 9), TRect(16, 24, 16, 29), TRect(4, 16, 9, 16), TRect(24, 16, 29, 16)}) {
        c->MoveTo(seg.Left, seg.Top);
        c->LineTo(seg.Right + (seg.Left == seg.Right ? 0 : 1), seg.Bottom + (seg.Top == seg.Bottom ? 0 : 1));
    }
    bmp.SetTransparentColor(clFuchsia);
    bmp.SetTransparent(true);
    RegisterResource(RT_BITMAP, QString::fromLatin1(PointerResource), bmp.SaveToData());
    if (Screen)
        Screen->SetCursors(crSpectrumPointer, &bmp, 16, 16);
}

void Hexagon(TCanvas *C, TPoint Centre, int A, int B)
{
    const int x = Centre.X, y = Centre.Y;
    C->Polygon({TPoint{x - B, y - A}, TPoint{x, y - 2 * A}, TPoint{x + B, y - A}, TPoint{x + B, y + A},
                TPoint{x, y + 2 * A}, TPoint{x - B, y + A}});
}

// The cube's colours row by row, 7 .. 13 .. 7 cells.
const uint32_t CubeColors[TProColorCubePanel::CellCount] = {
    0x663300, 0x996633, 0xCC6633, 0x993300, 0x990000, 0xCC0000, 0x660000,
    0x666600, 0x996600, 0xCC9900, 0xCC6600, 0xCC3300, 0xFF0000, 0xFF3333, 0x993333,
    0x808000, 0x999900, 0xCCCC33, 0xFFCC00, 0xFF9900, 0xFF6600, 0xFF6633, 0xCC3333, 0x996666,
    0x669933, 0x99CC00, 0xCCFF00, 0xFFFF00, 0xFFCC33, 0xFF9933, 0xFF9966, 0xFF6666, 0xFF0066, 0xCC0066,
    0x339933, 0x66CC00, 0x99FF00, 0xCCFF66, 0xFFFF66, 0xFFCC66, 0xFFCC99, 0xFF9999, 0xFF6699, 0xFF3399, 0xFF0099,
    0x006600, 0x00CC00, 0x00FF00, 0x99FF66, 0xCCFF99, 0xFFFFCC, 0xFFECCC, 0xFFCCCC, 0xFF99CC, 0xFF66CC, 0xFF00CC,
    0xCC0099,
    0x003300, 0x008000, 0x33CC33, 0x66FF66, 0x99FF99, 0xCCFFCC, 0xFFFFFF, 0xFFCCFF, 0xFF99FF, 0xFF66FF, 0xFF00FF,
    0xCC00CC, 0x660066,
    0x006633, 0x009900, 0x33FF66, 0x66FF99, 0x99FFCC, 0xCCFFFF, 0xCCCCFF, 0xCC99FF, 0xCC66FF, 0xCC33FF, 0x9900CC,
    0x800080,
    0x003333, 0x009966, 0x33FF99, 0x66FFCC, 0x99FFFF, 0x99CCFF, 0x9999FF, 0x9966FF, 0x9933FF, 0x9933CC, 0x990099,
    0x336666, 0x00CC99, 0x33FFCC, 0x66FFFF, 0x66CCFF, 0x6699FF, 0x807CFF, 0x6600FF, 0x9300D6, 0x663399,
    0x008080, 0x00CCCC, 0x00FFFF, 0x00CCFF, 0x3399FF, 0x0066FF, 0x5050FF, 0x6600CC, 0x330066,
    0x336699, 0x0099CC, 0x0099FF, 0x0066CC, 0x0033FF, 0x0000FF, 0x0000CC, 0x330099,
    0x003366, 0x006699, 0x0033CC, 0x003399, 0x000099, 0x000080, 0x2100A5,
};

// The office palette: a row of base colours apart, then five rows of their tints and shades
// joined into columns.
const TItemPos PaletteRowPos[6] = {ipStandAlone, ipTop, ipMiddle, ipMiddle, ipMiddle, ipBottom};
const uint32_t PaletteColors[6][10] = {
    {0xFFFFFF, 0x000000, 0xE1ECEE, 0x7D491F, 0xBD814F, 0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7},
    {0xF2F2F2, 0x7F7F7F, 0xC3D9DD, 0xDACEC2, 0xF1E5DB, 0xDBDCF2, 0xDDF1EB, 0xECE0E5, 0xF3EEDB, 0xDAEAFD},
    {0xD8D8D8, 0x595959, 0x97BDC4, 0xE2B38D, 0xE4CCB8, 0xB7B9E5, 0xBCE3D7, 0xD9C1CC, 0xE8DDB7, 0xB5D5FB},
    {0xBFBFBF, 0x3F3F3F, 0x538993, 0xD48D54, 0xD7B395, 0x9496D9, 0x9BD6C3, 0xC7A2B2, 0xDCCD92, 0x8FC0FA},
    {0xA5A5A5, 0x262626, 0x294449, 0x5D3617, 0x926036, 0x343795, 0x3C9276, 0x7A495F, 0x9B8531, 0x096CE3},
    {0x7F7F7F, 0x0C0C0C, 0x101B1D, 0x3E240F, 0x614024, 0x232463, 0x28614F, 0x51313F, 0x675820, 0x064897},
};

} // namespace

void RegisterColorSelectorResources()
{
    static const bool registered = [] {
        RegisterResource(RT_BITMAP, QString::fromLatin1(SpectrumResource), SpectrumData());
        RegisterPointerCursor();
        return true;
    }();
    (void)registered;
}

// ---- TProColorCubePanel ----------------------------------------------------------------------

TProColorCubePanel::TProColorCubePanel(TComponent *AOwner) : TProCustomColorSelectorPanel(AOwner)
{
    InitCubeCells();
    SetShowHint(true);
    ResetCube();
}

void TProColorCubePanel::InitCubeCells()
{
    FCubeSize = TPoint{6, 3};
    int n = 0;
    for (int r = 1; r <= 13; ++r) {
        const int count = r <= 7 ? 6 + r : 20 - r;
        const int y = 20 + 10 * (r - 1);
        int x = r <= 7 ? 55 - 6 * (r - 1) : 19 + 6 * (r - 7);
        for (int k = 0; k < count; ++k, ++n, x += 2 * FCubeSize.X) {
            FCubeCells[n].Center = TPoint{x, y};
            FCubeCells[n].Color = TColor(CubeColors[n]);
        }
    }
}

void TProColorCubePanel::ResetCube()
{
    FHotIndex = -1;
    SetBounds(Left(), Top(), 182, 160);
}

void TProColorCubePanel::SetShowRGBHint(bool Value)
{
    FShowRGBHint = Value;
    SetShowHint(Value);
}

void TProColorCubePanel::SelectColor(TColor Color, int32_t Index)
{
    FSelectedColor = Color;
    if (validCell(Index)) {
        FSelectedIndex = Index;
    } else {
        FSelectedIndex = -1;
        for (int i = 1; i <= CellCount; ++i)
            if (Cell(i).Color == Color) {
                FSelectedIndex = i;
                break;
            }
    }
    Invalidate();
}

int32_t TProColorCubePanel::CellAtPoint(int X, int Y) const
{
    const int reach = FCubeSize.X * FCubeSize.X;
    for (int i = 1; i <= CellCount; ++i) {
        const int dx = X - Cell(i).Center.X, dy = Y - Cell(i).Center.Y;
        if (dx * dx + dy * dy <= reach)
            return i;
    }
    return -1;
}

void TProColorCubePanel::drawCell(int32_t Index)
{
    if (!validCell(Index))
        return;
    TCanvas *c = Canvas();
    const TCubeCell &cell = Cell(Index);
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Pen()->SetColor(cell.Color);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(cell.Color);
    Hexagon(c, cell.Center, FCubeSize.Y, FCubeSize.X);
    auto frame = [&](TColor Outer) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(Outer);
        Hexagon(c, cell.Center, 3, 5);
        c->Pen()->SetColor(clWhite);
        Hexagon(c, cell.Center, 2, 4);
    };
    if (Index == FHotIndex)
        frame(clRed);
    if (Index == FSelectedIndex)
        frame(clBlack);
}

void TProColorCubePanel::Paint()
{
    TProCustomColorSelectorPanel::Paint();
    for (int i = 1; i <= CellCount; ++i)
        drawCell(i);
}

void TProColorCubePanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseDown(Button, Shift, X, Y);
    const int32_t i = CellAtPoint(X, Y);
    if (i < 1)
        return;
    SelectColor(Cell(i).Color, i);
    if (OnSelect)
        OnSelect(this);
}

void TProColorCubePanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseMove(Shift, X, Y);
    const int32_t i = CellAtPoint(X, Y);
    if (i < 1) {
        // The hot cell stays marked until another one takes over.
        if (FShowRGBHint)
            SetHint(QString());
        return;
    }
    if (i == FHotIndex)
        return;
    FHotIndex = i;
    Invalidate();
    if (FShowRGBHint) {
        const TColor c = Cell(i).Color;
        SetHint(QStringLiteral("Red: %1,  Green: %2,  Blue: %3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
        Application->HideHint();
    }
}

void TProColorCubePanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseUp(Button, Shift, X, Y);
    shouldHide();
}

// ---- TProColorSpectrumPanel ------------------------------------------------------------------

TProColorSpectrumPanel::TProColorSpectrumPanel(TComponent *AOwner) : TProCustomColorSelectorPanel(AOwner)
{
    RegisterColorSelectorResources();
    FSpectrumImage = new TImage(this);
    FSpectrumImage->SetParent(this);
    FSpectrumImage->SetAutoSize(true);
    QByteArray data;
    if (FindResourceData(HInstance, QString::fromLatin1(SpectrumResource), RT_BITMAP, data)) {
        TBitmap bmp;
        bmp.LoadFromData(data);
        FSpectrumImage->Picture()->SetBitmap(&bmp);
    }
    FSpectrumImage->SetCursor(crSpectrumPointer);
    FSpectrumImage->OnMouseMove = [this](TObject *, TShiftState, int X, int Y) { imageMouseMove(X, Y); };
    FSpectrumImage->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int X, int Y) { imageMouseDown(X, Y); };
    FSpectrumImage->OnMouseUp = [this](TObject *, TMouseButton, TShiftState, int, int) { shouldHide(); };
    LayoutSpectrum();
}

void TProColorSpectrumPanel::LayoutSpectrum()
{
    SetBounds(Left(), Top(), 150, 174);
    const int w = FSpectrumImage->Width(), h = FSpectrumImage->Height();
    const int left = (Width() - w) / 2, top = 10;
    FSpectrumImage->SetBounds(left, top, w, h);
    const int bottom = top + h;
    FSelectedRect = TRect(left - 1, bottom + 8, left + w / 2 - 2, bottom + 28);
    FHotRect = TRect(FSelectedRect.Right + 4, FSelectedRect.Top, left + w + 1, FSelectedRect.Bottom);
    FHotColor = clNone;
    Invalidate();
}

void TProColorSpectrumPanel::imageMouseMove(int X, int Y)
{
    TBitmap *bmp = FSpectrumImage->Picture()->Bitmap();
    if (X < 0 || Y < 0 || X >= bmp->Width() || Y >= bmp->Height())
        return;
    FHotColor = bmp->Canvas()->Pixels(X, Y);
    Invalidate();
}

void TProColorSpectrumPanel::imageMouseDown(int X, int Y)
{
    // The press samples where it lands, even without a move before it.
    imageMouseMove(X, Y);
    FSelectedColor = FHotColor;
    Invalidate();
    if (OnSelect)
        OnSelect(this);
}

void TProColorSpectrumPanel::drawColorBox(const TRect &R, TColor Color)
{
    TCanvas *c = Canvas();
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clGray);
    TRect outer = R;
    InflateRect(outer, 1, 1);
    c->Rectangle(outer);
    c->Pen()->SetColor(clWhite);
    c->Brush()->SetColor(Color);
    c->Brush()->SetStyle(Color == clNone ? bsClear : bsSolid);
    c->Rectangle(R);
}

void TProColorSpectrumPanel::Paint()
{
    TProCustomColorSelectorPanel::Paint();
    TCanvas *c = Canvas();
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    TRect r = FSpectrumImage->BoundsRect();
    InflateRect(r, 1, 1);
    c->Pen()->SetColor(clWhite);
    c->Rectangle(r);
    InflateRect(r, 1, 1);
    c->Pen()->SetColor(clGray);
    c->Rectangle(r);
    drawColorBox(FSelectedRect, FSelectedColor);
    drawColorBox(FHotRect, FHotColor);
}

void TProColorSpectrumPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseUp(Button, Shift, X, Y);
    shouldHide();
}

// ---- The colour boxes ------------------------------------------------------------------------

void TColorBoxAppearance::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TColorBoxAppearance *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FBorderColor = s->FBorderColor;
    FOuterBorderColorHot = s->FOuterBorderColorHot;
    FInnerBorderColorHot = s->FInnerBorderColorHot;
    FOuterBorderColorSelected = s->FOuterBorderColorSelected;
    FInnerBorderColorSelected = s->FInnerBorderColorSelected;
}

void TColorBoxItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TColorBoxItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetColor(s->FColor);
    FEnabled = s->FEnabled;
}

void TColorBoxItem::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    Changed(false);
}

TCustomColorSelector::TCustomColorSelector(TComponent *AOwner) : TProCustomColorSelectorPanel(AOwner)
{
    FColorBoxAppearance = new TColorBoxAppearance;
    FItems = new TColorBoxItems(this);
    FItems->OnChange = [this](TObject *) { Invalidate(); };
    SetItemColorStyle(scOffice2007);
    SetParentColor(true);
}

TCustomColorSelector::~TCustomColorSelector()
{
    FItems->OnChange = nullptr;
    delete FItems;
    delete FColorBoxAppearance;
}

void TCustomColorSelector::SetItemIndex(int32_t Index)
{
    // Past the last box nothing is selected; a disabled box refuses.
    if (Index >= FItems->Count() || (validIndex(Index) && !FItems->Items(Index)->Enabled()))
        return;
    const int32_t old = FItemIndex;
    if (old >= 0 && old != Index) {
        FItemIndex = -1;
        InvalidateItem(old);
    }
    FItemIndex = Index < 0 ? -1 : Index;
    if (Index < 0)
        return;
    FSelectedColor = FItems->Items(Index)->Color();
    InvalidateItem(Index);
    if (OnItemSelect)
        OnItemSelect(this);
}

void TCustomColorSelector::SetItemHot(int32_t Index)
{
    if (Index == FItemHot || (validIndex(Index) && !FItems->Items(Index)->Enabled()))
        return;
    const int32_t old = FItemHot;
    FItemHot = -1;
    InvalidateItem(old);
    FItemHot = validIndex(Index) ? Index : -1;
    InvalidateItem(FItemHot);
}

void TCustomColorSelector::SetSelectedColor(TColor Value)
{
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    if (Value == clNone)
        SetItemIndex(-1);
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->Color() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

#define TARVIX_LAYOUT_SETTER(Name, Field) \
    void TCustomColorSelector::Set##Name(int32_t Value) \
    { \
        if (Value == Field) \
            return; \
        Field = Value; \
        UpdateLayout(); \
    }
TARVIX_LAYOUT_SETTER(Columns, FColumns)
TARVIX_LAYOUT_SETTER(ColumnGap, FColumnGap)
TARVIX_LAYOUT_SETTER(ColorBoxHeight, FColorBoxHeight)
TARVIX_LAYOUT_SETTER(ColorBoxWidth, FColorBoxWidth)
#undef TARVIX_LAYOUT_SETTER

void TCustomColorSelector::SetItemColorStyle(TSelectionColorStyle Value)
{
    if (Value == FItemColorStyle)
        return;
    FItemColorStyle = Value;
    if (Value == scCustom)
        return;
    FColorBoxAppearance->SetOuterBorderColorSelected(TColor(0x0000FF));
    FColorBoxAppearance->SetInnerBorderColorSelected(TColor(0x94E2FF));
    FColorBoxAppearance->SetOuterBorderColorHot(TColor(0x3694F2));
    FColorBoxAppearance->SetInnerBorderColorHot(TColor(0x94E2FF));
    FColorBoxAppearance->SetBorderColor(TColor(0xC5C5C5));
    Invalidate();
}

void TCustomColorSelector::SelectFirst()
{
    if (FItems->Count() > 0)
        SetItemIndex(0);
}

void TCustomColorSelector::SelectLast()
{
    if (FItems->Count() > 0)
        SetItemIndex(FItems->Count() - 1);
}

void TCustomColorSelector::SelectNext()
{
    if (FItemIndex + 1 < FItems->Count())
        SetItemIndex(FItemIndex + 1);
}

void TCustomColorSelector::SelectPrevious()
{
    if (FItemIndex - 1 >= 0)
        SetItemIndex(FItemIndex - 1);
}

void TCustomColorSelector::HotNext()
{
    if (FItemHot + 1 < FItems->Count())
        SetItemHot(FItemHot + 1);
}

void TCustomColorSelector::HotPrevious()
{
    if (FItemHot - 1 >= 0)
        SetItemHot(FItemHot - 1);
}

void TCustomColorSelector::FillDefaultPalette()
{
    FItems->BeginUpdate();
    FItems->Clear();
    for (int row = 0; row < 6; ++row)
        for (uint32_t colour : PaletteColors[row]) {
            TColorBoxItem *item = FItems->Add();
            item->SetColor(TColor(colour));
            item->SetColorBoxPos(PaletteRowPos[row]);
        }
    FItems->EndUpdate();
    if (FItemIndex >= FItems->Count())
        FItemIndex = -1;
}

void TCustomColorSelector::HandleKey(Word Key, bool EditorEnabled, bool DroppedDown)
{
    if (!Enabled() || Key < VK_PRIOR || Key > VK_DOWN)
        return;
    switch (Key) {
    case VK_NEXT:
    case VK_END:
        SelectLast();
        break;
    case VK_PRIOR:
    case VK_HOME:
        SelectFirst();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // A closed picker whose edit takes typing keeps Left and Right for the caret.
        if (!DroppedDown && EditorEnabled)
            break;
        if (Key == VK_LEFT)
            SelectPrevious();
        else
            SelectNext();
        break;
    case VK_UP:
    case VK_DOWN: {
        if (!DroppedDown) {
            if (Key == VK_UP)
                SelectPrevious();
            else
                SelectNext();
            break;
        }
        // Open, the boxes move by a whole row.
        const int32_t target = FItemIndex < 0 ? 0 : FItemIndex + (Key == VK_UP ? -FColumns : FColumns);
        if (validIndex(target))
            SetItemIndex(target);
        break;
    }
    default:
        break;
    }
}

int32_t TCustomColorSelector::ItemAtPos(int X, int Y) const
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (PtInRect(FItems->Items(i)->FRect, TPoint{X, Y}))
            return i;
    return -1;
}

void TCustomColorSelector::GetInnerRect(TRect &R)
{
    R = ClientRect();
    InflateRect(R, -FOffSetX, -FOffSetY);
}

void TCustomColorSelector::GetItemSize(TSize &Size) { Size = TSize{FColorBoxWidth, FColorBoxHeight}; }

void TCustomColorSelector::UpdateLayout()
{
    const int n = FItems->Count();
    if (n == 0) {
        SetBounds(Left(), Top(), 100, 50);
        return;
    }
    FItemHot = -1;
    TSize size{0, 0};
    GetItemSize(size);
    TRect area;
    GetInnerRect(area);
    // The area starts at the offsets whatever size the control has now.
    const int x0 = FOffSetX, y0 = FOffSetY;
    int x = x0, y = y0, widest = x0, inRow = 1;
    bool separated = false;
    for (int i = 0; i < n; ++i) {
        TColorBoxItem *item = FItems->Items(i);
        item->FRect = TRect(x, y, x + size.cx, y + size.cy);
        widest = std::max(widest, x);
        if (i == n - 1)
            break;
        if (item->ColorBoxPos() == ipStandAlone)
            separated = true;
        if (inRow < FColumns) {
            x += size.cx + FColumnGap;
            ++inRow;
        } else {
            x = x0;
            y += size.cy + (separated ? FColumnGap : 0);
            separated = false;
            inRow = 1;
        }
    }
    SetBounds(Left(), Top(), widest + size.cx + FOffSetX + 1, y + size.cy + FOffSetY);
    Invalidate();
}

void TCustomColorSelector::InvalidateItem(int32_t Index)
{
    if (validIndex(Index))
        Invalidate();
}

void TCustomColorSelector::DrawItem(int32_t Index, TCanvas *ACanvas)
{
    if (!validIndex(Index) || !ACanvas)
        return;
    TColorBoxItem *item = FItems->Items(Index);
    TRect r = item->FRect;
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    ACanvas->Pen()->SetStyle(psSolid);
    ACanvas->Pen()->SetWidth(1);
    if (item->Color() != clNone) {
        ACanvas->Pen()->SetColor(item->Color());
        ACanvas->Brush()->SetStyle(bsSolid);
        ACanvas->Brush()->SetColor(item->Color());
        ACanvas->Rectangle(r);
    }
    const bool selected = Index == FItemIndex, hot = Index == FItemHot;
    if (selected || hot) {
        const TColor outer =
            selected ? FColorBoxAppearance->OuterBorderColorSelected() : FColorBoxAppearance->OuterBorderColorHot();
        const TColor inner =
            selected ? FColorBoxAppearance->InnerBorderColorSelected() : FColorBoxAppearance->InnerBorderColorHot();
        ACanvas->Brush()->SetStyle(bsClear);
        if (outer != clNone) {
            ACanvas->Pen()->SetColor(outer);
            ACanvas->Rectangle(r);
        }
        InflateRect(r, -1, -1);
        if (inner != clNone) {
            ACanvas->Pen()->SetColor(inner);
            ACanvas->Rectangle(r);
        }
        return;
    }
    ACanvas->Pen()->SetColor(FColorBoxAppearance->BorderColor());
    const int l = r.Left, t = r.Top, rt = r.Right - 1, b = r.Bottom - 1;
    auto line = [&](int X1, int Y1, int X2, int Y2) {
        ACanvas->MoveTo(X1, Y1);
        ACanvas->LineTo(X2, Y2);
    };
    switch (item->ColorBoxPos()) {
    case ipStandAlone:
        ACanvas->Brush()->SetStyle(bsClear);
        ACanvas->Rectangle(r);
        break;
    case ipTop:
        line(l, b + 1, l, t);
        line(l, t, rt, t);
        line(rt, t, rt, b + 1);
        break;
    case ipMiddle:
        line(l, t, l, b + 1);
        line(rt, t, rt, b + 1);
        break;
    case ipBottom:
        line(l, t, l, b);
        line(l, b, rt, b);
        line(rt, t, rt, b + 1);
        break;
    }
}

void TCustomColorSelector::Paint()
{
    TProCustomColorSelectorPanel::Paint();
    for (int i = 0; i < FItems->Count(); ++i)
        DrawItem(i, Canvas());
}

void TCustomColorSelector::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseDown(Button, Shift, X, Y);
    const int32_t i = ItemAtPos(X, Y);
    if (selectable(i))
        SetItemIndex(i);
}

void TCustomColorSelector::MouseMove(TShiftState Shift, int X, int Y)
{
    TProCustomColorSelectorPanel::MouseMove(Shift, X, Y);
    const int32_t i = ItemAtPos(X, Y);
    SetItemHot(selectable(i) ? i : -1);
}

void TCustomColorSelector::MouseLeave()
{
    TProCustomColorSelectorPanel::MouseLeave();
    SetItemHot(-1);
}
