// The binary cell stream: holder components and the grid's writer and reader.
#include "grid/core/files/ProGridBin.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/files/ProGridText.h"

#include "framework/grids/Grids.h"
#include "framework/graphics/Jpeg.h"
#include "framework/rtl/ComponentStream.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{
// The entry order in these name tables is part of the stream format. WriteEnum indexes a table
// with the enum's ordinal and ReadEnum casts the index back, so each table must follow its enum's
// declaration order. Ordinal 2 goes out as "taCenter" and comes back as 2; swapping two entries
// would change the meaning of streams already saved.
const char *const kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char *const kBrushStyle[] = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical",
                                   "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
const char *const kEditor[] = {
    "edNormal", "edSpinEdit", "edComboEdit", "edComboList", "edEditBtn", "edCheckBox", "edDateEdit",
    "edDateEditUpDown", "edTimeEdit", "edButton", "edDataCheckBox", "edNumeric", "edPositiveNumeric", "edFloat",
    "edCapital", "edMixedCase", "edPassword", "edUnitEditBtn", "edLowerCase", "edUpperCase", "edFloatSpinEdit",
    "edTimeSpinEdit", "edDateSpinEdit", "edNumericEditBtn", "edFloatEditBtn", "edCustom", "edRichEdit", "edNone",
    "edDateTimeEdit", "edValidChars", "edTrackbarDropDown", "edMemoDropDown", "edCalculatorDropDown",
    "edTimePickerDropDown", "edDetailDropDown", "edGridDropDown", "edColorPickerDropDown",
    "edImagePickerDropDown", "edProGridDropDown", "edPositiveFloat", "edNumericUnitEditBtn",
    "edFloatUnitEditBtn"};
const char *const kGradient[] = {"GradientVertical", "GradientHorizontal"};
const char *const kVAlignment[] = {"vtaTop", "vtaCenter", "vtaBottom"};
const char *const kFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char *const kCellType[] = {
    "ctBitmap", "ctIcon", "ctNone", "ctImageList", "ctCheckBox", "ctDataCheckBox", "ctRotated", "ctDataImage",
    "ctNode", "ctRadio", "ctEmpty", "ctImages", "ctPicture", "ctFilePicture", "ctValue", "ctProgress", "ctComment",
    "ctButton", "ctBitButton", "ctVirtCheckBox", "ctRowCheckBox", "ctProgressPie", "ctSummary",
    "ctRangeIndicator", "ctXPProgress", "ctInterface", "ctScrollbar", "ctRadioButton", "ctBalloon", "ctShape",
    "ctRating", "ctTriStateCheckBox", "ctExpand"};
// Bottom stands before center here, unlike in kVAlignment: index 1 is vaBottom in this table and
// vtaCenter in that one, so the two cannot share a table.
const char *const kCellVAlign[] = {"vaTop", "vaBottom", "vaCenter", "vaUnderText", "vaAboveText", "vaFull"};
const char *const kCellHAlign[] = {"haLeft", "haRight", "haCenter", "haBeforeText", "haAfterText", "haFull"};
const char *const kCheckState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
const char *const kBalloonIcon[] = {"biNone", "biInfo", "biWarning", "biError"};

// A value with a name goes as its name, any other as its number.
template <size_t N>
void WriteEnum(TPropertyWriter &W, QAnyStringView Name, const char *const (&names)[N], int v)
{
    // The sign is tested before the cast, because a negative v turned into size_t would become a
    // huge index.
    if (v >= 0 && size_t(v) < N)
        W.WriteIdent(Name, QLatin1StringView(names[v]));
    else
        W.WriteIdent(Name, QString::number(v));
}

// Finds the identifier by an exact, case-sensitive search and returns its index as the enum value.
// With kAlignment, "taRightJustify" matches at index 1 and gives E(1).
template <typename E, size_t N>
E ReadEnum(TPropertyReader &R, const char *const (&names)[N])
{
    const QString id = R.ReadIdent();
    for (size_t i = 0; i < N; ++i)
        if (id == QLatin1String(names[i]))
            return E(i);
    // An unknown name ends the load instead of falling back to a default value.
    throw EReadError(QStringLiteral("Invalid property value"));
}

// A named colour goes as its name, any other as a number.
void WriteColor(TPropertyWriter &W, QAnyStringView Name, TColor c)
{
    // The "cl" prefix is what tells a colour name from the numeric text that ColorToString gives
    // for other colours. ReadColor makes the matching choice from the type of the stored value.
    const QString s = ColorToString(c);
    if (s.startsWith(QLatin1String("cl")))
        W.WriteIdent(Name, s);
    else
        W.WriteInteger(Name, int32_t(c));
}

// Looks at the type of the next value before consuming it, since WriteColor may have stored either
// an identifier or an integer.
TColor ReadColor(TPropertyReader &R)
{
    if (R.NextValue() == TValueType::vaIdent) {
        try {
            return StringToColor(R.ReadIdent());
        } catch (const EConvertError &) {
            // A bad colour name is turned into the error a broken stream gives, so callers meet
            // one kind of exception for unreadable data.
            throw EReadError(QStringLiteral("Invalid property value"));
        }
    }
    return TColor(R.ReadInteger());
}

// Puts the length in front of the data as four bytes, lowest byte first: 300 bytes of data start
// with 2C 01 00 00. WithoutSize is its counterpart, and the two must change together.
QByteArray WithSize(const QByteArray &data)
{
    QByteArray out(4, Qt::Uninitialized);
    const uint32_t n = uint32_t(data.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char(n >> (8 * i));
    return out + data;
}

// The data after a 4-byte size; a size beyond the data is a broken stream.
QByteArray WithoutSize(const QByteArray &data)
{
    // Four bytes are needed for the size itself. This test also keeps data.size() - 4 from going
    // negative in the comparison below.
    if (data.size() < 4)
        throw EReadError(QStringLiteral("Stream read error"));
    uint32_t n = 0;
    // Each byte passes through uint8_t first, so that a byte of 0x80 or more is not sign-extended
    // over the higher bits.
    for (int i = 0; i < 4; ++i)
        n |= uint32_t(uint8_t(data[i])) << (8 * i);
    if (n > uint32_t(data.size() - 4))
        throw EReadError(QStringLiteral("Stream read error"));
    // Bytes beyond the stated size are dropped: with a size of 10 and 12 bytes following, the last
    // two are ignored.
    return data.mid(4, n);
}

// Gives the graphic holders a single kind of failure. A stream error passes through unchanged,
// while any other framework exception from decoding the picture becomes an EReadError with the
// same message. The handler for EReadError has to stand first, or the general one would catch it
// too.
void LoadGraphic(TGraphic *g, const QByteArray &data)
{
    try {
        g->LoadFromData(data);
    } catch (const EReadError &) {
        throw;
    } catch (const Exception &e) {
        throw EReadError(e.Message());
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Holders

void TGridPropIO::WriteProperties(TPropertyWriter &W)
{
    W.WriteInteger("ColCount", ColCount);
    W.WriteInteger("RowCount", RowCount);
    // Widths and heights each travel as one comma-separated string, made by JoinSizes and taken
    // apart by SplitSizes.
    W.WriteString("ColWidths", ColWidths);
    W.WriteString("RowHeights", RowHeights);
    W.WriteBoolean("FullGrid", FullGrid);
    W.WriteInteger("ID", ID);
}

// Returns true once the value of a known property has been consumed. False means the name is not
// known here and nothing has been read from R, so the value is still there for the caller to deal
// with. The other holders keep the same contract, and since they go by name, the order of
// properties in the stream does not matter to them.
bool TGridPropIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name == QLatin1String("ColCount"))
        ColCount = R.ReadInteger();
    else if (Name == QLatin1String("RowCount"))
        RowCount = R.ReadInteger();
    else if (Name == QLatin1String("ColWidths"))
        ColWidths = R.ReadString();
    else if (Name == QLatin1String("RowHeights"))
        RowHeights = R.ReadString();
    else if (Name == QLatin1String("FullGrid"))
        FullGrid = R.ReadBoolean();
    else if (Name == QLatin1String("ID"))
        ID = R.ReadInteger();
    else
        return false;
    return true;
}

// AppendCellImage writes this same image by hand, and ReadCellImage expects its exact layout. A
// property added, renamed or moved here has to be changed in both of them as well.
void TGridCellIO::WriteProperties(TPropertyWriter &W)
{
    W.WriteInteger("Col", Col);
    W.WriteInteger("Row", Row);
    W.WriteString("Cell", Cell);
    W.WriteBoolean("HasProp", HasProp);
}

bool TGridCellIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name == QLatin1String("Col"))
        Col = R.ReadInteger();
    else if (Name == QLatin1String("Row"))
        Row = R.ReadInteger();
    else if (Name == QLatin1String("Cell"))
        Cell = R.ReadString();
    else if (Name == QLatin1String("HasProp"))
        HasProp = R.ReadBoolean();
    else
        return false;
    return true;
}

// The properties belong to the holder, not to a cell of the grid: they are built at position 0, 0
// and detached before anything is read into them. The owner is cast to a grid and may be null or
// another kind of component, in which case the properties get a null grid.
TGridCellPropIO::TGridCellPropIO(TComponent *AOwner)
    : TStreamedComponent(AOwner), FCellProperties(std::make_unique<TCellProperties>(dynamic_cast<TBaseGrid *>(AOwner), 0, 0))
{
    FCellProperties->DetachFromGrid();
}

// Flattens the cell's properties into dotted names, which ReadProperty matches after cutting off
// the prefix. HasGraphic is the holder's own field and goes without the prefix.
void TGridCellPropIO::WriteProperties(TPropertyWriter &W)
{
    const TCellProperties *p = FCellProperties.get();
    W.WriteBoolean("CellProperties.IsBaseCell", p->IsBaseCell());
    W.WriteInteger("CellProperties.CellSpanX", p->CellSpanX());
    W.WriteInteger("CellProperties.CellSpanY", p->CellSpanY());
    WriteEnum(W, "CellProperties.Alignment", kAlignment, p->Alignment());
    WriteColor(W, "CellProperties.BorderColor", p->BorderColor());
    W.WriteInteger("CellProperties.BorderWidth", p->BorderWidth());
    WriteColor(W, "CellProperties.BrushColor", p->BrushColor());
    WriteColor(W, "CellProperties.BrushColorTo", p->BrushColorTo());
    WriteEnum(W, "CellProperties.BrushStyle", kBrushStyle, p->BrushStyle());
    // The cell's user object is an address: it means nothing in another grid or a file.
    WriteColor(W, "CellProperties.FontColor", p->FontColor());
    W.WriteString("CellProperties.FontName", p->FontName());
    W.WriteInteger("CellProperties.FontSize", p->FontSize());
    // The set is stored as the names of its members, so a bold underlined font gives fsBold and
    // fsUnderline, and a plain font gives an empty set.
    QStringList style;
    for (int i = 0; i < 4; ++i)
        if (p->FontStyle().Contains(TFontStyle(i)))
            style << QLatin1String(kFontStyle[i]);
    W.WriteSet("CellProperties.FontStyle", style);
    WriteEnum(W, "CellProperties.Editor", kEditor, p->Editor());
    WriteEnum(W, "CellProperties.GradientDirection", kGradient, p->GradientDirection());
    W.WriteBoolean("CellProperties.ReadOnly", p->ReadOnly());
    WriteEnum(W, "CellProperties.VAlignment", kVAlignment, p->VAlignment());
    W.WriteBoolean("CellProperties.WordWrap", p->WordWrap());
    W.WriteInteger("CellProperties.NodeLevel", p->NodeLevel());
    // A control can travel only by its name, so one without a name is left out.
    if (p->Control() && !p->Control()->Name().isEmpty())
        W.WriteIdent("CellProperties.Control", p->Control()->Name());
    // Tells the loader whether a TGridGraphicIO image follows this one, so it must agree with what
    // the writer puts next in the stream.
    W.WriteBoolean("HasGraphic", HasGraphic);
}

bool TGridCellPropIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    TCellProperties *p = FCellProperties.get();
    if (Name == QLatin1String("HasGraphic")) {
        HasGraphic = R.ReadBoolean();
        return true;
    }
    if (!Name.startsWith(QLatin1String("CellProperties.")))
        return false;
    // 15 is the length of "CellProperties." with its dot, so "CellProperties.ReadOnly" leaves
    // "ReadOnly".
    const QStringView n = Name.mid(15);
    if (n == QLatin1String("IsBaseCell"))
        p->SetIsBaseCell(R.ReadBoolean());
    else if (n == QLatin1String("CellSpanX"))
        p->SetCellSpanX(R.ReadInteger());
    else if (n == QLatin1String("CellSpanY"))
        p->SetCellSpanY(R.ReadInteger());
    else if (n == QLatin1String("Alignment"))
        p->SetAlignment(ReadEnum<TAlignment>(R, kAlignment));
    else if (n == QLatin1String("BorderColor"))
        p->SetBorderColor(ReadColor(R));
    else if (n == QLatin1String("BorderWidth"))
        p->SetBorderWidth(R.ReadInteger());
    else if (n == QLatin1String("BrushColor"))
        p->SetBrushColor(ReadColor(R));
    else if (n == QLatin1String("BrushColorTo"))
        p->SetBrushColorTo(ReadColor(R));
    else if (n == QLatin1String("BrushStyle"))
        p->SetBrushStyle(ReadEnum<TBrushStyle>(R, kBrushStyle));
    else if (n == QLatin1String("CellObject"))
        R.ReadInteger(); // an address from another process: never used
    else if (n == QLatin1String("FontColor"))
        p->SetFontColor(ReadColor(R));
    else if (n == QLatin1String("FontName"))
        p->SetFontName(R.ReadString());
    else if (n == QLatin1String("FontSize"))
        p->SetFontSize(R.ReadInteger());
    else if (n == QLatin1String("FontStyle")) {
        // Unknown style names are passed over here, unlike unknown enum names, which raise an
        // error. The set replaces the font style as a whole, so an empty set in the stream clears
        // it.
        TFontStyles st;
        for (const QString &m : R.ReadSet())
            for (int i = 0; i < 4; ++i)
                if (m == QLatin1String(kFontStyle[i]))
                    st.Include(TFontStyle(i));
        p->SetFontStyle(st);
    } else if (n == QLatin1String("Editor"))
        p->SetEditor(ReadEnum<TEditorType>(R, kEditor));
    else if (n == QLatin1String("GradientDirection"))
        p->SetGradientDirection(ReadEnum<TCellGradientDirection>(R, kGradient));
    else if (n == QLatin1String("ReadOnly"))
        p->SetReadOnly(R.ReadBoolean());
    else if (n == QLatin1String("VAlignment"))
        p->SetVAlignment(ReadEnum<TVAlignment>(R, kVAlignment));
    else if (n == QLatin1String("WordWrap"))
        p->SetWordWrap(R.ReadBoolean());
    else if (n == QLatin1String("NodeLevel"))
        p->SetNodeLevel(R.ReadInteger());
    else if (n == QLatin1String("Control")) {
        // A control of another form cannot be found: only one named among the grid's owner's
        // components is taken.
        const QString name = R.ReadIdent();
        // The holder's owner is the grid being loaded, and the grid's owner is searched for the
        // control. Without either owner, with no component of that name, or with one that is not a
        // control, the cell gets a null control.
        TComponent *grid = Owner();
        TComponent *form = grid ? grid->Owner() : nullptr;
        p->SetControl(form ? dynamic_cast<TControl *>(form->FindComponent(name)) : nullptr);
    } else
        return false;
    return true;
}

void TGridGraphicIO::WriteProperties(TPropertyWriter &W)
{
    const TCellGraphic *g = FCellGraphic.get();
    // The cell type does more than describe the graphic: after this image the loader uses it to
    // decide which object holder, if any, comes next.
    WriteEnum(W, "CellGraphic.CellType", kCellType, g->CellType());
    WriteEnum(W, "CellGraphic.CellVAlign", kCellVAlign, g->CellVAlign());
    WriteEnum(W, "CellGraphic.CellHAlign", kCellHAlign, g->CellHAlign());
    W.WriteInteger("CellGraphic.CellIndex", g->CellIndex());
    W.WriteBoolean("CellGraphic.CellTransparent", g->CellTransparent());
    W.WriteBoolean("CellGraphic.CellCreated", g->CellCreated());
    W.WriteBoolean("CellGraphic.CellBoolean", g->CellBoolean());
    WriteEnum(W, "CellGraphic.CellCheckBoxState", kCheckState, g->CellCheckBoxState());
    W.WriteInteger("CellGraphic.CellAngle", g->CellAngle());
    W.WriteFloat("CellGraphic.CellValue", g->CellValue());
    W.WriteInteger("CellGraphic.CellErrFrom", g->CellErrFrom());
    W.WriteInteger("CellGraphic.CellErrLen", g->CellErrLen());
    W.WriteString("CellGraphic.CellText", g->CellText());
    // Written only when present, so a cell without them streams as it always did.
    if (g->CellMarkFrom() != 0 || g->CellMarkLen() != 0) {
        W.WriteInteger("CellGraphic.CellMarkFrom", g->CellMarkFrom());
        W.WriteInteger("CellGraphic.CellMarkLen", g->CellMarkLen());
    }
    // The three balloon properties are written together or not at all.
    if (g->HasCellBalloon()) {
        W.WriteString("CellGraphic.CellBalloonTitle", g->CellBalloonTitle());
        W.WriteString("CellGraphic.CellBalloonText", g->CellBalloonText());
        WriteEnum(W, "CellGraphic.CellBalloonIcon", kBalloonIcon, g->CellBalloonIcon());
    }
}

// The balloon's title, text and icon share one setter, so each branch passes the newly read part
// with the other two as they stand. The parts can therefore arrive in any order, and one that is
// missing keeps its present value.
bool TGridGraphicIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (!Name.startsWith(QLatin1String("CellGraphic.")))
        return false;
    TCellGraphic *g = FCellGraphic.get();
    // 12 is the length of "CellGraphic." with its dot: "CellGraphic.CellAngle" leaves "CellAngle".
    const QStringView n = Name.mid(12);
    if (n == QLatin1String("CellType"))
        g->SetCellType(ReadEnum<TCellType>(R, kCellType));
    else if (n == QLatin1String("CellVAlign"))
        g->SetCellVAlign(ReadEnum<TCellVAlign>(R, kCellVAlign));
    else if (n == QLatin1String("CellHAlign"))
        g->SetCellHAlign(ReadEnum<TCellHAlign>(R, kCellHAlign));
    else if (n == QLatin1String("CellIndex"))
        g->SetCellIndex(R.ReadInteger());
    else if (n == QLatin1String("CellTransparent"))
        g->SetCellTransparent(R.ReadBoolean());
    else if (n == QLatin1String("CellCreated"))
        g->SetCellCreated(R.ReadBoolean());
    else if (n == QLatin1String("CellBoolean"))
        g->SetCellBoolean(R.ReadBoolean());
    else if (n == QLatin1String("CellCheckBoxState"))
        g->SetCellCheckBoxState(ReadEnum<TCheckBoxState>(R, kCheckState));
    else if (n == QLatin1String("CellAngle"))
        g->SetCellAngle(R.ReadInteger());
    else if (n == QLatin1String("CellValue"))
        g->SetCellValue(R.ReadFloat());
    else if (n == QLatin1String("CellErrFrom"))
        g->SetCellErrFrom(R.ReadInteger());
    else if (n == QLatin1String("CellErrLen"))
        g->SetCellErrLen(R.ReadInteger());
    else if (n == QLatin1String("CellText"))
        g->SetCellText(R.ReadString());
    else if (n == QLatin1String("CellMarkFrom"))
        g->SetCellMarkFrom(R.ReadInteger());
    else if (n == QLatin1String("CellMarkLen"))
        g->SetCellMarkLen(R.ReadInteger());
    else if (n == QLatin1String("CellBalloonTitle"))
        g->SetCellBalloon(R.ReadString(), g->CellBalloonText(), g->CellBalloonIcon());
    else if (n == QLatin1String("CellBalloonText"))
        g->SetCellBalloon(g->CellBalloonTitle(), R.ReadString(), g->CellBalloonIcon());
    else if (n == QLatin1String("CellBalloonIcon"))
        g->SetCellBalloon(g->CellBalloonTitle(), g->CellBalloonText(), ReadEnum<TBalloonIcon>(R, kBalloonIcon));
    else
        return false;
    return true;
}

void TGridBMPIO::WriteProperties(TPropertyWriter &W)
{
    // An empty bitmap leaves the property out, but the holder's image is still written, and
    // reading it back gives an empty bitmap.
    if (!FBitmap->Empty())
        W.WriteBinary("Bitmap.Data", WithSize(FBitmap->SaveToData()));
}

bool TGridBMPIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name != QLatin1String("Bitmap.Data"))
        return false;
    // The size prefix is checked and removed before the bitmap sees its data.
    LoadGraphic(FBitmap.get(), WithoutSize(R.ReadBinary()));
    return true;
}

void TGridIconIO::WriteProperties(TPropertyWriter &W)
{
    // Icon data carries no size prefix, unlike a bitmap's, and ReadProperty passes it on whole.
    if (!FIcon->Empty())
        W.WriteBinary("Icon.Data", FIcon->SaveToData());
}

bool TGridIconIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name != QLatin1String("Icon.Data"))
        return false;
    LoadGraphic(FIcon.get(), R.ReadBinary());
    return true;
}

void TGridSLIO::WriteProperties(TPropertyWriter &W)
{
    W.WriteStringList("Strings.Strings", FStrings->ToStringList());
}

bool TGridSLIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name != QLatin1String("Strings.Strings"))
        return false;
    // The list is emptied first so that the strings read replace its contents instead of adding to
    // them.
    FStrings->Clear();
    for (const QString &s : R.ReadStringList())
        FStrings->Add(s);
    return true;
}

// The picture's data starts with its class name, so that the reader knows which graphic to create:
// one length byte, the name, then the graphic's own data. A bitmap gives 7, "TBitmap", four size
// bytes and the bitmap; an icon gives 5, "TIcon" and the icon.
void TGridPicIO::WriteProperties(TPropertyWriter &W)
{
    TGraphic *g = FPicture->Graphic();
    // Without the property the reader leaves its picture as it was created, so a missing and an
    // empty graphic load alike.
    if (!g || g->Empty())
        return;
    const QByteArray cls = g->ClassName().toUtf8();
    QByteArray data;
    data += char(cls.size());
    data += cls;
    // A bitmap's data carries its size, as in the bitmap holder; other graphics run to the end.
    data += dynamic_cast<TBitmap *>(g) ? WithSize(g->SaveToData()) : g->SaveToData();
    W.WriteBinary("Picture.Data", data);
}

bool TGridPicIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name != QLatin1String("Picture.Data"))
        return false;
    const QByteArray data = R.ReadBinary();
    // The length byte is read as unsigned, so that 128 and above stay positive. Empty data counts
    // as length 0 and then fails the test below, which asks for the length byte as well as the
    // name.
    const int n = data.isEmpty() ? 0 : uint8_t(data[0]);
    if (data.size() < 1 + n)
        throw EReadError(QStringLiteral("Stream read error"));
    const QString cls = QString::fromUtf8(data.mid(1, n));
    const QByteArray rest = data.mid(1 + n);
    // The stream's class name selects among a fixed set of graphics. A new kind needs its branch
    // here, or pictures of that kind are written but refused on loading.
    std::unique_ptr<TGraphic> g;
    if (cls == QLatin1String("TBitmap"))
        g = std::make_unique<TBitmap>();
    else if (cls == QLatin1String("TIcon"))
        g = std::make_unique<TIcon>();
    else if (cls == QLatin1String("TJPEGImage"))
        g = std::make_unique<TJPEGImage>();
    else
        throw EReadError(QStringLiteral("Class %1 not found").arg(cls));
    // The size prefix is removed for bitmaps alone, mirroring the choice made in WriteProperties.
    LoadGraphic(g.get(), cls == QLatin1String("TBitmap") ? WithoutSize(rest) : rest);
    // The pointer is only lent: the unique_ptr still owns the graphic and destroys it on return,
    // so SetGraphic must take a copy and not keep the pointer.
    FPicture->SetGraphic(g.get());
    return true;
}

void TGridFilePicIO::WriteProperties(TPropertyWriter &W)
{
    // The stream holds the file's name and not the picture, so the file has to be reachable where
    // the grid is loaded.
    W.WriteString("Picture.Filename", FPicture->Filename());
}

bool TGridFilePicIO::ReadProperty(QStringView Name, TPropertyReader &R)
{
    if (Name != QLatin1String("Picture.Filename"))
        return false;
    // The name is read outside the try block: a broken stream still raises its error, and only a
    // failure to take the file is swallowed.
    const QString file = R.ReadString();
    // A picture file that has gone leaves the cell without its picture; the load goes on.
    try {
        FPicture->SetFilename(file);
    } catch (const Exception &) {
    }
    return true;
}

// Makes the holder classes known by name, so that a component image can be turned into an object.
// Both saving and loading call this first.
void RegisterGridHolderClasses()
{
    // The initializer of a local static runs once, so later calls cost next to nothing and
    // register no class twice.
    static const bool done = [] {
        RegisterComponentClass(QStringLiteral("TGridPropIO"), [](TComponent *o) { return new TGridPropIO(o); });
        RegisterComponentClass(QStringLiteral("TGridCellIO"), [](TComponent *o) { return new TGridCellIO(o); });
        RegisterComponentClass(QStringLiteral("TGridCellPropIO"), [](TComponent *o) { return new TGridCellPropIO(o); });
        RegisterComponentClass(QStringLiteral("TGridGraphicIO"), [](TComponent *o) { return new TGridGraphicIO(o); });
        RegisterComponentClass(QStringLiteral("TGridBMPIO"), [](TComponent *o) { return new TGridBMPIO(o); });
        RegisterComponentClass(QStringLiteral("TGridIconIO"), [](TComponent *o) { return new TGridIconIO(o); });
        RegisterComponentClass(QStringLiteral("TGridSLIO"), [](TComponent *o) { return new TGridSLIO(o); });
        RegisterComponentClass(QStringLiteral("TGridPicIO"), [](TComponent *o) { return new TGridPicIO(o); });
        RegisterComponentClass(QStringLiteral("TGridFilePicIO"), [](TComponent *o) { return new TGridFilePicIO(o); });
        return true;
    }();
    (void)done;
}

// ---------------------------------------------------------------------------------------------
// The grid's writer and reader

namespace
{
// The least a cell image takes: frame, class name, Col, Row and HasProp.
constexpr int64_t kMinCellImage = 40;

// Names the cell types whose graphic refers to a separate object, such as a bitmap, list or
// picture. For these the writer saves the graphic only if CellCreated is set; for other types the
// flag does not matter. The same types appear in the switches of the writer and the loader, and a
// type added to one of the three places has to be added to the others.
bool GraphicObjectOwned(TCellType t)
{
    switch (t) {
    case ctBitmap:
    case ctIcon:
    case ctRadio:
    case ctImages:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton:
        return true;
    default:
        return false;
    }
}

// Both ends are included: sizes 64, 20 and 100 for columns 1 to 3 give "64,20,100". When to is
// below from, the result is empty.
QString JoinSizes(int from, int to, const std::function<int(int)> &size)
{
    QString out;
    // Four characters allow for three digits and a comma per size. This is only a first guess, and
    // the string still grows for longer numbers.
    out.reserve(to >= from ? qsizetype(to - from + 1) * 4 : 0);
    // Digits written in place: no string is made per size.
    char digits[16];
    for (int i = from; i <= to; ++i) {
        if (i > from)
            out += QLatin1Char(',');
        // to_chars writes no terminating zero, so the text's length comes from the end pointer it
        // returns. An int needs at most 11 characters, sign included, which fits the buffer.
        const auto end = std::to_chars(digits, digits + sizeof digits, size(i)).ptr;
        out += QLatin1String(digits, end - digits);
    }
    return out;
}

// A cell image as the grid writes it: the frame of a TGridCellIO image with no component name,
// then Col, Row, Cell (absent when empty) and HasProp, and the two zero bytes that end it.
constexpr char kCellFrame[] = {'T', 'P', 'F', '0', 11, 'T', 'G', 'r', 'i', 'd', 'C', 'e', 'l', 'l', 'I', 'O', 0};
// Each name is stored as a length byte and its letters. The arrays are spelled out letter by
// letter because a string literal would add a zero byte, and sizeof would then count it into the
// stream.
constexpr char kColName[] = {3, 'C', 'o', 'l'};
constexpr char kRowName[] = {3, 'R', 'o', 'w'};
constexpr char kCellName[] = {4, 'C', 'e', 'l', 'l'};
constexpr char kHasPropName[] = {7, 'H', 'a', 's', 'P', 'r', 'o', 'p'};

// The same bytes as the component writer gives a TGridCellIO, without a component per cell.
// An integer value as the property writer gives it: the smallest of Int8, Int16 and Int32.
void AppendInteger(std::string &Out, int32_t Value)
{
    // The bytes are taken from the unsigned form, so that shifting a negative number does not drag
    // its sign along.
    const auto v = uint32_t(Value);
    // The smallest form that holds the value is used, with the low byte first. After the type tag,
    // 100 takes one byte (64), 300 takes two (2C 01) and 70000 takes four (70 11 01 00). The
    // negative limits count too: -128 still fits one byte, -129 needs two.
    if (Value >= -128 && Value <= 127) {
        const char b[2] = {char(TValueType::vaInt8), char(v & 0xFF)};
        Out.append(b, 2);
    } else if (Value >= -32768 && Value <= 32767) {
        const char b[3] = {char(TValueType::vaInt16), char(v & 0xFF), char((v >> 8) & 0xFF)};
        Out.append(b, 3);
    } else {
        const char b[5] = {char(TValueType::vaInt32), char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                           char(v >> 24)};
        Out.append(b, 5);
    }
}

// Builds a cell's image straight into the row buffer. The order Col, Row, Cell, HasProp is fixed:
// ReadCellImage compares the bytes in just this order and gives up on any other.
void AppendCellImage(std::string &Out, int Col, int Row, const QString &Text, bool HasProp)
{
    Out.append(kCellFrame, sizeof kCellFrame);
    Out.append(kColName, sizeof kColName);
    AppendInteger(Out, Col);
    Out.append(kRowName, sizeof kRowName);
    AppendInteger(Out, Row);
    // The text goes through the real property writer, on the same buffer, so the choice between
    // the short, long and UTF-16 forms is made in one place.
    TPropertyWriter w(Out);
    w.WriteString("Cell", Text);
    Out.append(kHasPropName, sizeof kHasPropName);
    // The value of HasProp is followed by the zero that ends the property list and the zero that
    // ends the list of child components.
    const char end[3] = {char(HasProp ? TValueType::vaTrue : TValueType::vaFalse), 0, 0};
    Out.append(end, 3);
}

// What the loader needs of a cell, whichever way its image was read. One instance serves for the
// whole load, so each read has to set all four fields, or values of the previous cell would show
// through.
struct TCellImage
{
    int Col = 0;
    int Row = 0;
    QString Cell;
    bool HasProp = false;
};

// Reads bytes [At, End) of a cell image laid out exactly as AppendCellImage writes it.
class TCellImageParser
{
public:
    // The parser only borrows the bytes: the buffer must stay alive and unchanged while it is
    // used. Its methods move the position on success and leave it where it was when they return
    // false.
    TCellImageParser(const char *At, const char *End) : FAt(At), FEnd(End) {}
    const char *At() const { return FAt; }

    template <size_t N>
    bool Skip(const char (&Bytes)[N])
    {
        // The remaining length is compared first, so memcmp does not run past the end of the
        // buffer.
        if (FEnd - FAt < qsizetype(N) || std::memcmp(FAt, Bytes, N) != 0)
            return false;
        FAt += N;
        return true;
    }
    bool Integer(int &Out)
    {
        if (FAt == FEnd)
            return false;
        const auto tag = TValueType(uint8_t(*FAt));
        // Any other tag gives size 0 and is refused, which sends the whole image to the component
        // reader.
        const int size = tag == TValueType::vaInt8 ? 1 : tag == TValueType::vaInt16 ? 2 : tag == TValueType::vaInt32 ? 4 : 0;
        if (size == 0 || FEnd - FAt < 1 + size)
            return false;
        // Casting to the signed type of the stored width brings the sign back: a single byte FF
        // gives -1, and the two bytes 2C 01 give 300.
        const auto *b = reinterpret_cast<const uint8_t *>(FAt + 1);
        if (size == 1)
            Out = int8_t(b[0]);
        else if (size == 2)
            Out = int16_t(uint16_t(b[0] | (b[1] << 8)));
        else
            Out = int32_t(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24));
        FAt += 1 + size;
        return true;
    }
    bool Boolean(bool &Out)
    {
        if (FAt == FEnd || (uint8_t(*FAt) != uint8_t(TValueType::vaTrue) && uint8_t(*FAt) != uint8_t(TValueType::vaFalse)))
            return false;
        Out = uint8_t(*FAt++) == uint8_t(TValueType::vaTrue);
        return true;
    }
    // The text kinds the writer gives: short and long UTF-8 (ASCII among it) and UTF-16.
    bool String(QString &Out)
    {
        // The shortest text has two bytes, a type tag and a one-byte length of 0.
        if (FEnd - FAt < 2)
            return false;
        const auto tag = TValueType(uint8_t(*FAt));
        if (tag == TValueType::vaString) {
            // The short form keeps its length in one unsigned byte, so it holds at most 255 bytes
            // of text.
            const int n = uint8_t(FAt[1]);
            if (FEnd - FAt - 2 < n)
                return false;
            Out = Utf8Value(QByteArrayView(FAt + 2, n));
            FAt += 2 + n;
            return true;
        }
        if (tag != TValueType::vaLString && tag != TValueType::vaUTF8String && tag != TValueType::vaWString)
            return false;
        // The long forms have a four-byte length after the tag, five bytes before the text begins.
        if (FEnd - FAt < 5)
            return false;
        const auto *b = reinterpret_cast<const uint8_t *>(FAt + 1);
        // For vaWString the length counts 16-bit units, so the text takes twice as many bytes: a
        // length of 5 means 10. The 64-bit type keeps the doubling from wrapping around at large
        // stated lengths, which would let a false length pass the test below.
        const uint64_t n = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        const uint64_t bytes = tag == TValueType::vaWString ? 2 * n : n;
        if (uint64_t(FEnd - FAt - 5) < bytes)
            return false;
        const char *p = FAt + 5;
        Out = tag == TValueType::vaWString ? Utf16LeValue(QByteArrayView(p, qsizetype(bytes)))
                                           : Utf8Value(QByteArrayView(p, qsizetype(n)));
        FAt = p + bytes;
        return true;
    }

private:
    const char *FAt;
    const char *FEnd;
};

// A cell image read where it lies in a memory stream, past it when it has the writer's own
// layout; false, the position unchanged, for any other, which the component reader then reads
// with its own checks and errors.
bool ReadCellImage(TMemoryStream &Stream, TCellImage &Out)
{
    // The start is kept because the stream itself is not moved until the whole image has been
    // recognised.
    const int64_t pos = Stream.Position();
    const QByteArray &bytes = Stream.Bytes();
    if (pos < 0 || pos > bytes.size())
        return false;
    TCellImageParser p(bytes.constData() + pos, bytes.constData() + bytes.size());
    // The tests run from left to right and stop at the first mismatch, so their order is the
    // layout itself. After a failure Out may be partly filled; the loader then overwrites all its
    // fields from the component reader's result.
    if (!p.Skip(kCellFrame) || !p.Skip(kColName) || !p.Integer(Out.Col) || !p.Skip(kRowName) || !p.Integer(Out.Row))
        return false;
    if (p.Skip(kCellName)) {
        if (!p.String(Out.Cell))
            return false;
    } else {
        // An empty text has no Cell property. As Out is reused from cell to cell, the previous
        // cell's text would otherwise be loaded again here.
        Out.Cell.clear();
    }
    static constexpr char end[] = {0, 0};
    if (!p.Skip(kHasPropName) || !p.Boolean(Out.HasProp) || !p.Skip(end))
        return false;
    // The parser's progress is added to the starting position, which leaves the stream just behind
    // this image, where the next one begins.
    Stream.SetPosition(pos + (p.At() - (bytes.constData() + pos)));
    return true;
}

// Gives one entry per comma-separated part, with -1 for a part that is no number: "64,,20" gives
// 64, -1, 20. Keeping the place matters, because the position of an entry is its column or row;
// the loader skips negative entries and leaves those sizes alone.
std::vector<int> SplitSizes(const QString &s)
{
    std::vector<int> out;
    if (s.isEmpty())
        return out;
    // Read where the sizes lie: no list of strings is made. A size of plain digits, as the writer
    // gives them, is read in place; anything else is left to the number parser.
    const QStringView all(s);
    out.reserve(size_t(all.count(QLatin1Char(','))) + 1);
    for (qsizetype from = 0;;) {
        const qsizetype comma = all.indexOf(QLatin1Char(','), from);
        const QStringView part = comma < 0 ? all.sliced(from) : all.sliced(from, comma - from);
        int v = 0;
        qsizetype i = 0;
        // Nine digits are at most 999999999, which fits an int, so the sum cannot overflow. A
        // longer part stops the loop early and goes to toInt, which checks the range.
        for (; i < part.size() && i < 9 && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'); ++i)
            v = v * 10 + (part[i].unicode() - '0');
        // Reached for an empty part and for one with anything but up to nine plain digits, such as
        // a blank, a sign or a tenth digit.
        if (i == 0 || i < part.size()) {
            bool ok = false;
            v = part.trimmed().toInt(&ok);
            if (!ok)
                v = -1;
        }
        out.push_back(v);
        if (comma < 0)
            return out;
        from = comma + 1;
    }
}
} // namespace

// Writes the header, then the cells row by row. A cell's image may be followed by further images:
// its properties if HasProp is set, then its graphic if HasGraphic is set, then the object that
// the graphic's type calls for. Nothing else marks these followers, so LoadAtPointFromBinStream
// must make the same decisions in the same order. Both ends of Rect are included: columns 1 to 3
// make a ColCount of 3.
void TProStringGrid::SaveRectToBinStream(const TRect &Rect, TStream *Stream)
{
    RegisterGridHolderClasses();
    TGridPropIO prop(nullptr);
    prop.RowCount = Rect.Bottom - Rect.Top + 1;
    prop.ColCount = Rect.Right - Rect.Left + 1;
    // FullGrid is judged by the counts alone, with the fixed rows and columns taken off when they
    // are not saved. In a grid of 5 rows with 1 fixed, that takes 4 rows. The flag matters on
    // loading, where it makes the target grid clear and resize itself.
    if (FSaveFixedCells)
        prop.FullGrid = prop.RowCount == RowCount() && prop.ColCount == ColCount();
    else
        prop.FullGrid = prop.RowCount == RowCount() - FixedRows() && prop.ColCount == ColCount() - FixedCols();
    // The handle is asked for only when one exists, so that saving does not create a window. The
    // loader makes no use of the ID.
    prop.ID = int32_t(HandleAllocated() ? Handle() : 0);
    // Positions beyond the grid's column count get the default width, so the list still has an
    // entry for each column of the rectangle.
    prop.ColWidths = JoinSizes(Rect.Left, Rect.Right, [this](int c) { return c < ColCount() ? ColWidths(c) : DefaultColWidth(); });
    prop.RowHeights = JoinSizes(Rect.Top, Rect.Bottom, [this](int r) { return r < RowCount() ? RowHeights(r) : DefaultRowHeight(); });
    WriteComponentImage(Stream, &prop);

    TProgressReporter progress(this, OnFileProgress);
    ExportNotification(esExportStart, Rect.Top);
    // A row's images go to the stream at once, before its progress is reported.
    std::string row;
    // Room for a row of short texts at once, rather than growing cell by cell.
    row.reserve(size_t(std::clamp(Rect.Right - Rect.Left + 1, 1, 256)) * 64);
    for (int r = Rect.Top; r <= Rect.Bottom; ++r) {
        ExportNotification(esExportNextRow, r);
        row.clear();
        for (int c = Rect.Left; c <= Rect.Right; ++c) {
            const bool hasProp = HasCellProperties(c, r);
            AppendCellImage(row, c, r, GetCellEx(c, r), hasProp);
            if (!hasProp)
                continue;
            TCellProperties *props = GetCellProperties(c, r);
            // The grid is passed as owner, which the holder's constructor needs to build its
            // properties. The copy and not the cell's own object is streamed.
            TGridCellPropIO propIO(this);
            propIO.CellProperties()->Assign(props);
            // The second brush colour and the gradient direction are set separately after Assign,
            // here and again in the loader. Keep both places in step.
            propIO.CellProperties()->SetBrushColorTo(props->BrushColorTo());
            propIO.CellProperties()->SetGradientDirection(props->GradientDirection());
            // The cast gives null both for a cell without a graphic object and for one whose
            // object is of another class.
            auto *g = dynamic_cast<TCellGraphic *>(props->GraphicObject());
            // An empty graphic is worth keeping only for the error marker it holds.
            if (!g || (g->CellType() == ctEmpty && g->CellMarkFrom() == 0 && g->CellMarkLen() == 0))
                propIO.HasGraphic = false;
            else if (GraphicObjectOwned(g->CellType()))
                propIO.HasGraphic = g->CellCreated();
            else
                propIO.HasGraphic = true;
            // HasGraphic must be settled before this point, since the loader relies on it to know
            // whether to read on.
            WriteComponentImage(row, &propIO);
            if (!propIO.HasGraphic)
                continue;
            TGridGraphicIO graphicIO(nullptr);
            graphicIO.CellGraphic()->Assign(g);
            // Copying a graphic leaves its tri-state out; the stream carries it.
            graphicIO.CellGraphic()->SetCellCheckBoxState(g->CellCheckBoxState());
            WriteComponentImage(row, &graphicIO);
            // A type listed here gets its object holder even when the object is missing, because
            // the loader reads one on the strength of the type alone. An image left out would make
            // it take the next cell for the holder.
            switch (g->CellType()) {
            case ctBitmap:
            case ctBitButton: {
                TGridBMPIO io(nullptr);
                if (g->CellBitmap())
                    io.Bitmap()->Assign(g->CellBitmap());
                WriteComponentImage(row, &io);
                break;
            }
            case ctIcon: {
                TGridIconIO io(nullptr);
                if (g->CellIcon())
                    io.Icon()->Assign(g->CellIcon());
                WriteComponentImage(row, &io);
                break;
            }
            case ctRadio: {
                TGridSLIO io(nullptr);
                if (g->CellStrings())
                    io.Strings()->Assign(g->CellStrings());
                WriteComponentImage(row, &io);
                break;
            }
            case ctImages: {
                // The integer list travels as a single string in a string list holder; a missing
                // list leaves the holder without strings.
                TGridSLIO io(nullptr);
                if (g->CellIntList())
                    io.Strings()->Add(g->CellIntList()->StrValue());
                WriteComponentImage(row, &io);
                break;
            }
            case ctPicture: {
                TGridPicIO io(nullptr);
                if (g->CellPicture())
                    io.Picture()->Assign(g->CellPicture());
                WriteComponentImage(row, &io);
                break;
            }
            case ctFilePicture: {
                TGridFilePicIO io(nullptr);
                if (g->CellFilePicture())
                    io.Picture()->Assign(g->CellFilePicture());
                WriteComponentImage(row, &io);
                break;
            }
            default:
                break;
            }
        }
        // The cells of a row were gathered in memory, so the target stream gets one write per row.
        Stream->WriteBuffer(row.data(), int64_t(row.size()));
        // With a single row the difference is 0, and the total is raised to 1.
        progress.Report(r - Rect.Top, std::max(1, Rect.Bottom - Rect.Top));
    }
    // No row belongs to the end of the export, hence -1.
    ExportNotification(esExportDone, -1);
}

void TProStringGrid::SaveToBinStream(TStream *Stream)
{
    SaveRectToBinStream(TRect(SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()), Stream);
}

// Reads the header, then takes cell images until the stream ends, moving each cell to its target
// position. Point shifts the cells inside the target grid. A full image first clears and resizes
// the grid, while a partial one is laid over what is there. Cells that fall outside are dropped,
// but the images belonging to them are still read, as the next cell begins only after them.
void TProStringGrid::LoadAtPointFromBinStream(const TPoint &Point, TStream *Stream)
{
    RegisterGridHolderClasses();
    TGridPropIO prop(nullptr);
    ReadComponentImage(Stream, &prop);
    // Every cell of the rectangle has an image: a header stating more cells than the stream could
    // hold is refused before the grid grows.
    const int64_t left = Stream->Size() - Stream->Position();
    // The least size per cell adds up as 17 bytes of frame, 6 each for Col and Row in their
    // one-byte form, 9 for HasProp and 2 closing zeros, 40 in all. A header stating 10 by 10 cells
    // thus needs at least 4000 bytes after it.
    if (prop.ColCount < 0 || prop.RowCount < 0 || int64_t(prop.ColCount) * prop.RowCount * kMinCellImage > left)
        throw EReadError(QStringLiteral("Invalid stream format"));

    TGridUpdateLock update(this);
    // Counts and sizes settle once, before the grid reports its cells changed.
    std::optional<TGridLayout> layout(std::in_place, *this);
    if (prop.FullGrid) {
        Clear();
        SetRowCount(prop.RowCount);
        SetColCount(prop.ColCount);
        const std::vector<int> widths = SplitSizes(prop.ColWidths);
        // The list and the grid may differ in length, so the loop stops at the shorter one.
        for (int c = 0; c < int(widths.size()) && c < ColCount(); ++c)
            if (widths[size_t(c)] >= 0)
                SetColWidths(c, widths[size_t(c)]);
        const std::vector<int> heights = SplitSizes(prop.RowHeights);
        for (int r = 0; r < int(heights.size()) && r < RowCount(); ++r)
            if (heights[size_t(r)] >= 0)
                SetRowHeights(r, heights[size_t(r)]);
    }

    TProgressReporter progress(this, OnFileProgress);
    bool first = true;
    int ox = 0, oy = 0, lastRow = -1;
    // Null for a stream of another kind, whose cells then all go through the component reader.
    auto *memory = dynamic_cast<TMemoryStream *>(Stream);
    TCellImage cell;
    // The end of the stream ends the loop, not the header's cell count; a single leftover byte is
    // ignored.
    while (Stream->Size() - Stream->Position() >= 2) {
        // When ReadCellImage refuses an image it leaves the stream where it was, so the component
        // reader starts again at the same cell.
        if (!memory || !ReadCellImage(*memory, cell)) {
            TGridCellIO io(nullptr);
            ReadComponentImage(Stream, &io);
            cell.Col = io.Col;
            cell.Row = io.Row;
            cell.Cell = std::move(io.Cell);
            cell.HasProp = io.HasProp;
        }
        // The first cell of a partial image is its top left corner and becomes the origin. Saved
        // from column 3, row 5 and loaded at point (1, 1), the cell from column 4, row 5 has the
        // offset (1, 0) and lands at column 2, row 1. A full image keeps the origin 0, 0.
        if (first && !prop.FullGrid) {
            ox = cell.Col;
            oy = cell.Row;
        }
        first = false;
        const int rc = cell.Col - ox, rr = cell.Row - oy;
        // A partial rectangle keeps to the size its header states. A whole grid saved without its
        // fixed cells states the normal cells only but keeps absolute positions: it may reach as
        // far beyond its counts as the grid has fixed rows and columns.
        const int growCols = prop.FullGrid ? FixedCols() : 0, growRows = prop.FullGrid ? FixedRows() : 0;
        bool inside = rc >= 0 && rr >= 0 && rc < prop.ColCount + growCols && rr < prop.RowCount + growRows;
        const int tc = rc + Point.X, tr = rr + Point.Y;
        // Example: the header states 4 columns, and the grid has 1 fixed column. Positions 0 to 4
        // are then accepted, and the first cell at column 4 widens the grid to 5 columns. Partial
        // images do not grow the grid.
        if (inside && prop.FullGrid) {
            if (tc >= ColCount())
                SetColCount(tc + 1);
            if (tr >= RowCount())
                SetRowCount(tr + 1);
        }
        // Hidden columns are not part of ColCount here, so FNumHidden is added to let cells reach
        // them.
        inside = inside && tc < ColCount() + FNumHidden && tr < RowCount();
        // The text goes in once the cell's properties are known: a cell under a merged area is
        // saved with its base cell's text, which is not its own.
        const auto PutText = [&](bool Covered) {
            if (!inside)
                return;
            if (Covered)
                SetGridCell(tc, tr, QString());
            else
                SetCellEx(tc, tr, cell.Cell);
            // Progress is reported once on entering a row, not for each of its cells.
            if (tr != lastRow) {
                lastRow = tr;
                progress.Report(tr, std::max(1, RowCount()));
            }
        };
        if (!cell.HasProp) {
            PutText(false);
            continue;
        }

        TGridCellPropIO propIO(this);
        // The holder starts with the target cell's present properties, so a property that the
        // stream leaves out, such as the control, keeps the target's value.
        if (inside)
            propIO.CellProperties()->Assign(GetCellProperties(tc, tr));
        // Read even for a cell that is dropped, to bring the stream to the next image.
        ReadComponentImage(Stream, &propIO);
        if (inside) {
            TCellProperties *target = GetCellProperties(tc, tr);
            TCellProperties *read = propIO.CellProperties();
            // The holder takes on the target's position before it is assigned, so that whatever
            // Assign copies of it names the right cell.
            read->SetOwnerCol(tc);
            read->SetOwnerRow(tr);
            // A user object belongs to the grid that set it, never to cells loaded from elsewhere.
            read->SetCellObject(nullptr);
            target->Assign(read);
            target->SetBrushColorTo(read->BrushColorTo());
            target->SetGradientDirection(read->GradientDirection());
        }
        // The base cell flag comes from the stream through the holder, which is why the text had
        // to wait until here.
        PutText(!propIO.CellProperties()->IsBaseCell());
        if (!propIO.HasGraphic)
            continue;
        TGridGraphicIO graphicIO(nullptr);
        ReadComponentImage(Stream, &graphicIO);
        TCellGraphic *g = nullptr;
        if (inside) {
            // The graphic is created on the target cell and then filled from the holder. For a
            // dropped cell g stays null, and the cases below read their image without using it.
            g = CreateCellGraphic(tc, tr);
            g->Assign(graphicIO.CellGraphic());
            // Set separately because Assign does not copy the tri-state, just as on saving.
            g->SetCellCheckBoxState(graphicIO.CellGraphic()->CellCheckBoxState());
            // Older streams keep a balloon's icon in the index and drop its texts.
            if (g->CellType() == ctBalloon && !g->HasCellBalloon())
                g->SetCellBalloon(QString(), QString(),
                                  g->CellIndex() >= biNone && g->CellIndex() <= biError ? TBalloonIcon(g->CellIndex())
                                                                                       : biNone);
        }
        // Goes by the type in the holder, because g may be null. Each case must read exactly the
        // holder class that SaveRectToBinStream wrote for that type.
        switch (graphicIO.CellGraphic()->CellType()) {
        case ctBitmap:
        case ctBitButton: {
            TGridBMPIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                // The graphic gets a new object of its own, since the holder and its bitmap go
                // away at the end of this case. CellCreated is set after the earlier Assign, and
                // without it a later save would leave this graphic out.
                auto *b = new TBitmap();
                b->Assign(io.Bitmap());
                g->SetCellBitmapObject(b);
                g->SetCellCreated(true);
            }
            break;
        }
        case ctIcon: {
            TGridIconIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                auto *i = new TIcon();
                i->Assign(io.Icon());
                g->SetCellIcon(i);
                g->SetCellCreated(true);
            }
            break;
        }
        case ctRadio: {
            TGridSLIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                auto *l = new TStringList();
                l->Assign(io.Strings());
                // The graphic keeps its list in the same object slot as a bitmap; the integer list
                // and both kinds of picture are handed over the same way.
                g->SetCellBitmapObject(l);
                g->SetCellCreated(true);
            }
            break;
        }
        case ctImages: {
            TGridSLIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                // The list is told its cell, and the notifier is attached before the value goes
                // in.
                auto *l = new TIntList(tc, tr);
                l->OnChange = ImageRowNotifier();
                // An image saved without a list has no string, and the new list then stays as
                // created.
                if (io.Strings()->Count() > 0)
                    l->SetStrValue(io.Strings()->Strings(0));
                g->SetCellBitmapObject(l);
                g->SetCellCreated(true);
            }
            break;
        }
        case ctPicture: {
            TGridPicIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                auto *p = new TPicture();
                p->Assign(io.Picture());
                g->SetCellBitmapObject(p);
                g->SetCellCreated(true);
            }
            break;
        }
        case ctFilePicture: {
            TGridFilePicIO io(nullptr);
            ReadComponentImage(Stream, &io);
            if (g) {
                auto *p = new TFilePicture();
                p->Assign(io.Picture());
                g->SetCellBitmapObject(p);
                g->SetCellCreated(true);
            }
            break;
        }
        default:
            break;
        }
    }
    // The layout settles while updates are still locked; after that the lock is released and the
    // whole grid is reported as changed. If an exception leaves the function earlier, the same
    // order holds for the first two, because the layout was declared after the lock and is
    // destroyed before it.
    layout.reset();
    update.Release();
    CellsChanged(TRect(0, 0, ColCount(), RowCount()));
}

void TProStringGrid::LoadFromBinStream(TStream *Stream)
{
    LoadAtPointFromBinStream(TPoint(0, 0), Stream);
    // The count starts from zero and is taken anew from the node graphics in column 0 below the
    // fixed rows, so nodes from before the load are not counted twice.
    FNumNodes = 0;
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (const TCellGraphic *g = GetCellGraphic(0, r); g && g->CellType() == ctNode)
            ++FNumNodes;
    if (FNumNodes > 0)
        RepaintCol(0);
}

void TProStringGrid::SaveToBinFile(const QString &FileName)
{
    // The whole image is built in memory first, so an error while saving the cells comes before
    // the file is touched.
    TMemoryStream ms;
    SaveToBinStream(&ms);
    ms.SaveToFile(FileName);
}

void TProStringGrid::LoadFromBinFile(const QString &FileName)
{
    // Loading by way of a memory stream also lets the cells be read in place by ReadCellImage,
    // which works on no other kind of stream.
    TMemoryStream ms;
    ms.LoadFromFile(FileName);
    ms.SetPosition(0);
    LoadFromBinStream(&ms);
}
