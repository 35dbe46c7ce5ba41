/*
 * Converts between FONT, FORMAT and XF records and the plain font and format structures, in both
 * directions. Reading picks bit fields out of the record bytes and follows the font and format
 * indexes into their lists. Writing first adds the font and number format to those lists, reusing
 * equal entries, and then packs the returned indexes into a new XF. Colours are palette entry + 1
 * in the structures and 7 higher in the records. The format list is searched by bisection on its
 * ids, so a mere lookup may sort it first.
 */
#include "xlsAdapter/records/duzUXlsXF.h"

#include "framework/rtl/SysUtils.h"
#include "xlsAdapter/records/duzUXlsStrings.h"

#include <algorithm>
#include <cstring>

namespace {

// New formats get ids from here up, clear of the built-in ones, which run from 0 to BuiltInCount -
// 1.
constexpr int32_t FirstCustomFormat = 164;
constexpr int32_t BuiltInCount = 50;

const char *BuiltInText(int32_t Id)
{
    // Ids without a case, 0 and 5 among them, give an empty text. The texts of 14 and 22 are used
    // only when the locale yields no date order.
    switch (Id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "?/?";
    case 13: return "# ?\?/??";
    case 14: return "mm/dd/YYYY";
    case 15: return "DD-MMM-YY";
    case 16: return "DD-MMM";
    case 17: return "MMM-YY";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "hh:mm";
    case 21: return "hh:mm:ss";
    case 22: return "mm/dd/YYYY hh:mm";
    case 37: return "#,##0 _$;-#,##0 _$";
    case 38: return "#,##0 _$;[Red]-#,##0 _$";
    case 39: return "#,##0.00 _$;-#,##0.00 _$";
    case 40: return "#,##0.00 _$;[Red]-#,##0.00 _$";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss,0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return "";
    }
}

// The locale's date order with its separator; empty when the short date format names no part.
QString LocaleDate()
{
    const TFormatSettings &fs = FormatSettings;
    const QString sep(fs.DateSeparator);
    // The first y, m or d found settles the whole order, and the letter counts of the locale are
    // not kept: d/M/yy with the separator "/" becomes dd/mm/YYYY.
    for (QChar c : fs.ShortDateFormat) {
        switch (c.toLower().unicode()) {
        case 'y': return "YYYY" + sep + "mm" + sep + "dd";
        case 'm': return "mm" + sep + "dd" + sep + "YYYY";
        case 'd': return "dd" + sep + "mm" + sep + "YYYY";
        default: break;
        }
    }
    return QString();
}

// A colour of a TWbFormat (palette entry + 1) as the file's index: 8 .. 64.
int32_t BorderColor(int32_t ColorIndex)
{
    // Colour 1 becomes 8 and colour 56 becomes 63, while an unset 0 gives 7 and is raised to 8.
    // Only the four side borders pass through here; the diagonal and fill colours are packed
    // without the limits.
    int32_t c = (ColorIndex + 7) & 127;
    if (c < 8)
        c = 8;
    if (c > 64)
        c = 64;
    return c;
}

// The way back from the file's index: 8 gives 1 and 63 gives 56; values up to 7 give 1 as well.
int32_t ColorRule(uint32_t v) { return v > 7 ? int32_t(v) - 7 : 1; }

void Mark(BooleanArray &UsedColors, int32_t Index)
{
    // The array is indexed by palette entry + 1, so it needs 57 elements to record colour 56;
    // indexes outside it are ignored.
    if (Index >= 0 && Index < int32_t(UsedColors.size()))
        UsedColors[size_t(Index)] = true;
}

} // namespace

QString BuiltInFormat(int32_t FormatId)
{
    // These two ids follow the locale, so the same file can show different texts on different
    // machines. With day first, "." and ":" they give dd.mm.YYYY and dd.mm.YYYY hh:mm.
    if (FormatId == 14 || FormatId == 22) {
        const QString date = LocaleDate();
        if (!date.isEmpty())
            return FormatId == 14 ? date : date + " hh" + FormatSettings.TimeSeparator + "mm";
    }
    return QString::fromLatin1(BuiltInText(FormatId));
}

// ---------------------------------------------------------------------------------------------
// FONT

TFontRecord::TFontRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // The name starts at byte 14 and needs at least its count and its flag byte, hence 16. It is
    // measured only as a check; the resulting size is not kept.
    CheckSize(16);
    try {
        StrDataSize(false, Data, 14, DataSize);
    } catch (const Exception &) {
        Invalid();
    }
}

TFontRecord *TFontRecord::CreateFromWbFont(const TWbFont &aFont)
{
    // The name is stored with 16-bit characters and a one-byte count, so more than 255 characters
    // raise an error before the record is allocated. "Arial" gives 14 + 1 + 1 + 10 = 26 bytes.
    const TExcelString name(1, aFont.Name, true);
    const int32_t size = 14 + int32_t(name.TotalSize());
    auto *r = new TFontRecord(xlr_FONT, new uint8_t[size_t(size)](), size);
    uint8_t *d = r->Data;
    SetWord(d, 0, aFont.Size20);
    SetWord(d, 2, (aFont.Style.Contains(flsItalic) ? 2 : 0) + (aFont.Style.Contains(flsStrikeOut) ? 8 : 0));
    SetWord(d, 4, aFont.ColorIndex + 7);
    SetWord(d, 6, aFont.Style.Contains(flsBold) ? 700 : 400);
    // The field holds one value, so subscript wins when both styles are set.
    SetWord(d, 8, aFont.Style.Contains(flsSubscript) ? 2 : aFont.Style.Contains(flsSuperscript) ? 1 : 0);
    // Indexed by TWbUnderline, so the order must follow that enum, and Underline() must map the
    // same values back. A value past the last one is written as no underline.
    static const uint8_t underline[] = {0, 1, 2, 0x21, 0x22};
    d[10] = underline[aFont.Underline <= fu_DoubleAccounting ? aFont.Underline : 0];
    d[11] = aFont.Family;
    d[12] = aFont.CharSet;
    d[13] = 0;
    name.CopyToPtr(d, 14);
    return r;
}

SetOfTWbFontStyle TFontRecord::Style() const
{
    SetOfTWbFontStyle s;
    // Bold means exactly 700, the weight CreateFromWbFont writes; a record with another weight,
    // such as 600, reads as not bold.
    if (GetWord(Data, 6) == 700)
        s.Include(flsBold);
    if (GetWord(Data, 2) & 2)
        s.Include(flsItalic);
    if (GetWord(Data, 2) & 8)
        s.Include(flsStrikeOut);
    if (GetWord(Data, 8) == 1)
        s.Include(flsSuperscript);
    if (GetWord(Data, 8) == 2)
        s.Include(flsSubscript);
    return s;
}

TWbUnderline TFontRecord::Underline() const
{
    switch (Data[10]) {
    case 1: return fu_Single;
    case 2: return fu_Double;
    case 0x21: return fu_SingleAccounting;
    case 0x22: return fu_DoubleAccounting;
    default: return fu_None;
    }
}

QString TFontRecord::Name() const
{
    int64_t size = 0;
    QString text;
    ReadStrData(false, Data, 14, DataSize, size, text);
    return text;
}

TWbFont TFontRecord::WbFont() const
{
    TWbFont f;
    f.Name = Name();
    f.Size20 = Height();
    // The structure counts palette entries from 1, hence the + 1.
    f.ColorIndex = ColorIndex() + 1;
    f.Style = Style();
    f.Underline = Underline();
    f.Family = Family();
    f.CharSet = Charset();
    return f;
}

// ---------------------------------------------------------------------------------------------
// FORMAT

TFormatRecord::TFormatRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // The smallest record is the two-byte id, a two-byte count and the flag byte of an empty text.
    CheckSize(5);
    try {
        StrDataSize(true, Data, 2, DataSize);
    } catch (const Exception &) {
        Invalid();
    }
}

TFormatRecord *TFormatRecord::CreateFromData(const QString &Fmt, uint16_t NewID)
{
    const TExcelString s(2, Fmt, false);
    // Tested before the size is narrowed and the memory allocated. A wide text of 65535 characters
    // passes the string's own limit but would need 2 + 3 + 131070 bytes here.
    if (2 + s.TotalSize() > 0xFFFF)
        throw Exception(QStringLiteral("Invalid String record"));
    const int32_t size = 2 + int32_t(s.TotalSize());
    auto *r = new TFormatRecord(xlr_FORMAT, new uint8_t[size_t(size)](), size);
    SetWord(r->Data, 0, NewID);
    s.CopyToPtr(r->Data, 2);
    return r;
}

QString TFormatRecord::Value() const
{
    int64_t size = 0;
    QString text;
    ReadStrData(true, Data, 2, DataSize, size, text);
    return text;
}

bool TFormatRecord::ValueIs(const QString &Fmt) const { return StrDataIs(true, Data, 2, DataSize, Fmt); }

// ---------------------------------------------------------------------------------------------
// XF

TXFRecord::TXFRecord(uint16_t aId, PArrayOfByte aData, int32_t aDataSize) : TBaseRecord(aId, aData, aDataSize)
{
    // The field readers below use fixed offsets up to byte 19 without further checks, so a shorter
    // record must be stopped here.
    CheckSize(20);
}

TWbBorderStyle TXFRecord::GetBorderStyle(int32_t aPos, int32_t FirstBit) const
{
    // Two styles share a byte: FirstBit 0 takes the lower half and 4 the upper.
    return TWbBorderStyle((Data[aPos] >> FirstBit) & 15);
}

TWbBorderStyle TXFRecord::GetBorderStyleExt(int32_t aPos, int32_t FirstBit) const
{
    // Reads 32 bits because the diagonal style starts at bit 21, beyond a 16-bit word.
    return TWbBorderStyle((GetLongWord(Data, aPos) >> FirstBit) & 15);
}

int32_t TXFRecord::GetBorderColorIndex(int32_t aPos, int32_t FirstBit) const
{
    // Colours are 7 bits wide. In the word at 12 the left one fills bits 0 .. 6 and the right one
    // bits 7 .. 13, so both fit in 16 bits.
    return ColorRule((GetWord(Data, aPos) >> FirstBit) & 127);
}

int32_t TXFRecord::GetBorderColorIndexExt(int32_t aPos, int32_t FirstBit) const
{
    // The diagonal colour fills bits 14 .. 20 and crosses the word boundary, so this variant reads
    // 32 bits.
    return ColorRule((GetLongWord(Data, aPos) >> FirstBit) & 127);
}

void TXFRecord::FillMisc(bool &Locked, bool &Hidden, int32_t &Parent, bool &WrapText, bool &ShrinkToFit,
                         uint8_t &Rotation, uint8_t &Indent) const
{
    const uint16_t prot = GetWord(Data, 4);
    Locked = prot & 1;
    Hidden = prot & 2;
    Parent = prot & 0xFFF0;
    WrapText = Data[6] & 8;
    ShrinkToFit = Data[8] & 16;
    // The rotation is the high byte of the word at 6, where CreateFromFormat puts it by
    // multiplying by 256.
    Rotation = Data[7];
    Indent = Data[8] & 15;
}

int32_t TXFRecord::GetActualFontIndex(const TFontRecordList *FontList) const
{
    const int32_t i = FontIndex();
    // Font indexes in the file skip 4: index 3 is list position 3, and index 5 is position 4. A
    // position outside the list falls back to 0, which is also the result for an empty list, so
    // callers test Count() before using it. AddFont applies the opposite step.
    const int32_t p = i <= 3 ? i : i - 1;
    return p < 0 || p >= FontList->Count() ? 0 : p;
}

TWbFormat TXFRecord::WbFormat(const TFontRecordList *FontList, TFormatRecordList *FormatList) const
{
    TWbFormat f;
    if (FontList->Count() > 0)
        f.Font = FontList->Items(GetActualFontIndex(FontList))->WbFont();
    f.Borders.Left.Style = GetBorderStyle(10, 0);
    f.Borders.Right.Style = GetBorderStyle(10, 4);
    f.Borders.Top.Style = GetBorderStyle(11, 0);
    f.Borders.Bottom.Style = GetBorderStyle(11, 4);
    f.Borders.Left.ColorIndex = GetBorderColorIndex(12, 0);
    f.Borders.Right.ColorIndex = GetBorderColorIndex(12, 7);
    f.Borders.Top.ColorIndex = GetBorderColorIndexExt(14, 0);
    f.Borders.Bottom.ColorIndex = GetBorderColorIndexExt(14, 7);
    f.Borders.Diagonal.Style = GetBorderStyleExt(14, 21);
    f.Borders.Diagonal.ColorIndex = GetBorderColorIndexExt(14, 14);
    f.Borders.DiagonalStyle = DiagonalStyle();
    // This lookup may sort the list, which is why FormatList is not const here.
    f.Format = FormatList->GetFormat(FormatIndex());
    // The file counts patterns from 0 for no fill, the structure from 1; CreateFromFormat takes
    // the 1 off again.
    f.FillPattern.Pattern = TWbPatternStyle(CellPattern() + 1);
    f.FillPattern.FgColorIndex = CellFgColorIndex();
    f.FillPattern.BgColorIndex = CellBgColorIndex();
    f.HAlignment = HAlign();
    f.VAlignment = VAlign();
    FillMisc(f.Locked, f.Hidden, f.Parent, f.WrapText, f.ShrinkToFit, f.Rotation, f.Indent);
    return f;
}

TXFRecord *TXFRecord::CreateFromFormat(const TWbFormat &Fmt, TFontRecordList *FontList, TFormatRecordList *FormatList)
{
    // The XF stores only indexes, so both entries must be in their lists before the record is
    // packed. The font index returned already has the gap at 4 applied.
    const int32_t font = FontList->AddFont(Fmt.Font);
    const int32_t format = FormatList->AddFormat(Fmt.Format);
    auto *r = new TXFRecord(xlr_XF, new uint8_t[20](), 20);
    uint8_t *d = r->Data;
    const TWbBorders &b = Fmt.Borders;
    SetWord(d, 0, font);
    SetWord(d, 2, format);
    SetWord(d, 4, (Fmt.Locked ? 1 : 0) + (Fmt.Hidden ? 2 : 0));
    // Centred, wrapped, aligned to the bottom and turned by 90 packs as 2 + 8 + 2 * 16 + 90 * 256
    // = 23082.
    SetWord(d, 6, Fmt.HAlignment + (Fmt.WrapText ? 8 : 0) + Fmt.VAlignment * 16 + Fmt.Rotation * 256);
    SetWord(d, 8, (Fmt.Indent & 15) + (Fmt.ShrinkToFit ? 16 : 0) + 0xFC00);
    // Four bits for each side, left lowest: thin borders all round give 0x1111.
    SetWord(d, 10, b.Left.Style + b.Right.Style * 16 + b.Top.Style * 256 + b.Bottom.Style * 4096);
    // The diagonal's direction takes the top two bits, above the two 7-bit colours; fdb_Both adds
    // 3 * 16384.
    SetWord(d, 12, BorderColor(b.Left.ColorIndex) + BorderColor(b.Right.ColorIndex) * 128 + b.DiagonalStyle * 16384);
    // Pattern 0 is taken as no fill rather than wrapping to pattern 63.
    const uint32_t fill = uint32_t(std::max(Fmt.FillPattern.Pattern & 63, 1) - 1) << 26;
    // From the lowest bit: top colour, bottom colour and diagonal colour with 7 bits each, the
    // diagonal style from bit 21 and the fill pattern from bit 26. The arithmetic is unsigned
    // because high patterns reach bit 31. A solid fill, pattern 2, is stored as 1 << 26.
    SetLongWord(d, 14,
                uint32_t(BorderColor(b.Top.ColorIndex)) + uint32_t(BorderColor(b.Bottom.ColorIndex)) * 128 +
                    (uint32_t((b.Diagonal.ColorIndex + 7) & 127) << 14) + (uint32_t(b.Diagonal.Style) << 21) + fill);
    // Foreground in bits 0 .. 6, background in bits 7 .. 13; the masks keep one from spilling into
    // the other. Foreground 1 and background 2 give 8 + 9 * 128 = 1160.
    SetWord(d, 18,
            ((Fmt.FillPattern.FgColorIndex + 7) & 127) + (((Fmt.FillPattern.BgColorIndex + 7) << 7) & 0x3F80));
    return r;
}

void TXFRecord::FillUsedColors(BooleanArray &UsedColors, const TFontRecordList *FontList) const
{
    // A border without a style may still carry a colour in the record; it is not drawn, so its
    // colour is not counted.
    if (GetBorderStyle(10, 0) != fbs_None)
        Mark(UsedColors, GetBorderColorIndex(12, 0));
    if (GetBorderStyle(10, 4) != fbs_None)
        Mark(UsedColors, GetBorderColorIndex(12, 7));
    if (GetBorderStyle(11, 0) != fbs_None)
        Mark(UsedColors, GetBorderColorIndexExt(14, 0));
    if (GetBorderStyle(11, 4) != fbs_None)
        Mark(UsedColors, GetBorderColorIndexExt(14, 7));
    if (GetBorderStyleExt(14, 21) != fbs_None)
        Mark(UsedColors, GetBorderColorIndexExt(14, 14));
    // File pattern 0 has no fill and 1 is solid, which shows the foreground only; other patterns
    // use both colours.
    if (CellPattern() != 0) {
        Mark(UsedColors, CellFgColorIndex());
        if (CellPattern() != 1)
            Mark(UsedColors, CellBgColorIndex());
    }
    // The font's own index counts from 0, so 1 is added to match the numbering of the border
    // colours marked above.
    if (FontList->Count() > 0)
        Mark(UsedColors, FontList->Items(GetActualFontIndex(FontList))->ColorIndex() + 1);
}

// ---------------------------------------------------------------------------------------------
// Lists

bool TXFRecordList::FindFormat(const TXFRecord *XF, int32_t &Index) const
{
    for (int i = 0; i < Count(); ++i) {
        const TXFRecord *r = Items(i);
        // Formats are equal only when their bytes are; the first match is returned, and a miss
        // sets Index to -1.
        if (r->DataSize == XF->DataSize && std::memcmp(r->Data, XF->Data, XF->DataSize) == 0) {
            Index = i;
            return true;
        }
    }
    Index = -1;
    return false;
}

BooleanArray TXFRecordList::GetUsedColors(int32_t ColorCount, const TFontRecordList *FontList) const
{
    // A negative count is treated as 0, giving an empty array in which nothing gets marked.
    BooleanArray used(size_t(std::max(ColorCount, 0)), false);
    for (int i = 0; i < Count(); ++i)
        Items(i)->FillUsedColors(used, FontList);
    return used;
}

int32_t TFontRecordList::AddFont(const TWbFont &aFont)
{
    // The record is built first so that fonts can be compared byte for byte. On a match it is
    // deleted and the listed one used; otherwise it joins the list.
    TFontRecord *f = TFontRecord::CreateFromWbFont(aFont);
    int32_t pos = -1;
    for (int i = 0; i < Count(); ++i) {
        const TFontRecord *r = Items(i);
        if (r->DataSize == f->DataSize && std::memcmp(r->Data, f->Data, f->DataSize) == 0) {
            pos = i;
            break;
        }
    }
    if (pos >= 0)
        delete f;
    else
        pos = Add(f);
    // Index 4 is left out: position 3 returns 3 and position 4 returns 5. GetActualFontIndex
    // undoes this.
    return pos < 4 ? pos : pos + 1;
}

void TFormatRecordList::Sort()
{
    // A file lists its formats in order, mostly: then there is nothing to move.
    bool InOrder = true;
    // Equal ids count as in order, so duplicates alone do not start a sort.
    for (int i = 1; i < Count() && InOrder; ++i)
        InOrder = Items(i - 1)->FormatId() <= Items(i)->FormatId();
    if (InOrder) {
        Sorted = true;
        return;
    }
    // A short list, as every new book's, is sorted in place by insertion (stable too).
    if (Count() <= 32) {
        TListSlots &Slots = Storage();
        for (int i = 1; i < Count(); ++i) {
            // r is held aside while larger ids move up one slot. With 164, 170, 166 the 170 moves
            // to the last slot and 166 takes its place. The strict comparison keeps equal ids in
            // their order.
            void *r = Slots[size_t(i)];
            const uint16_t Id = static_cast<TFormatRecord *>(static_cast<TObject *>(r))->FormatId();
            int j = i;
            for (; j > 0 && static_cast<TFormatRecord *>(static_cast<TObject *>(Slots[size_t(j - 1)]))->FormatId() > Id; --j)
                Slots.set(size_t(j), Slots[size_t(j - 1)]);
            Slots.set(size_t(j), r);
        }
        Sorted = true;
        return;
    }
    TList::Sort([](void *a, void *b) {
        // Ids are 16-bit, so their difference cannot overflow an int.
        return int(static_cast<TFormatRecord *>(static_cast<TObject *>(a))->FormatId()) -
               int(static_cast<TFormatRecord *>(static_cast<TObject *>(b))->FormatId());
    });
    Sorted = true;
}

bool TFormatRecordList::Find(int32_t aItem, int32_t &Index)
{
    // Bisection needs ascending ids. Sorting can move entries, so positions taken before this call
    // may no longer hold.
    if (!Sorted)
        Sort();
    int lo = 0;
    int hi = Count() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int32_t id = Items(mid)->FormatId();
        if (id == aItem) {
            Index = mid;
            return true;
        }
        if (id < aItem)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    // On a miss lo is the place where the id would have to be inserted: looking for 165 among 164
    // and 170 gives 1.
    Index = lo;
    return false;
}

int32_t TFormatRecordList::AddFormat(const QString &Fmt)
{
    // The workbook's own entries come first, so a text listed there keeps its id even when a
    // built-in format has the same text. An empty text not listed ends at built-in id 0 in the
    // loop below.
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ValueIs(Fmt))
            return Items(i)->FormatId();
    // Compared where they lie: only the locale's dates are made, and only for a text of their
    // length (separators are single characters).
    for (int32_t id = 0; id < BuiltInCount; ++id)
        if (id == 14 || id == 22 ? Fmt.size() == (id == 14 ? 10 : 16) && BuiltInFormat(id) == Fmt
                                 : Fmt == QLatin1String(BuiltInText(id)))
            return id;
    // The next id is taken from the last entry, which holds the highest one only when the list is
    // sorted.
    if (!Sorted)
        Sort();
    // After a last id of 170 the new one is 171; after 49, or in an empty list, it is 164.
    const int32_t id = Count() == 0 ? FirstCustomFormat : std::max(Items(Count() - 1)->FormatId() + 1, FirstCustomFormat);
    Add(TFormatRecord::CreateFromData(Fmt, uint16_t(id)));
    // Its id is above every other: the list is still in order.
    Sorted = true;
    return id;
}

QString TFormatRecordList::GetFormat(int32_t FormatId)
{
    int32_t index = 0;
    // An entry in the list overrides the built-in text of the same id. Ids found in neither give
    // an empty text, not an error.
    if (Find(FormatId, index))
        return Items(index)->Value();
    return FormatId >= 0 && FormatId < BuiltInCount ? BuiltInFormat(FormatId) : QString();
}
