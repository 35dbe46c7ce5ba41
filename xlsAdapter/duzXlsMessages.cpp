/*
 * Gives the record classes their common errors, overflow-checked counters and the decoding of
 * BIFF8 strings. Everything works on raw buffers or values passed in, and the failures raised here
 * are run-time Exceptions with fixed or formatted messages. Each string reader first runs the same
 * header parser, which checks the whole string against the buffer, and only then touches the
 * characters. The counters work out the new value in 64 bits before storing it, so a refused
 * change leaves the data as it was.
 */
#include "xlsAdapter/duzXlsMessages.h"

#include "framework/rtl/SysUtils.h"

namespace {

const char *const SErrorReadingRecord = "Error reading record";
const char *const STooManyEntries = "Too many entries for this kind of record (%d out of a maximum of %d)";

// Value is 64 bits wide so that the message shows the real sum, even one below 0 or too large for
// the field.
[[noreturn]] void TooManyEntries(int64_t Value, int32_t Max)
{
    throw Exception(Format(QString::fromLatin1(STooManyEntries), {static_cast<long long>(Value), Max}));
}

// The counts are kept in 64 bits because the far-east size comes from a full dword, and adding it
// to the rest could overflow 32 bits.
struct TStrHeader
{
    int64_t Len = 0;
    uint8_t Options = 0;
    int64_t HeaderSize = 0; // count, option byte, run count and far-east size
    int64_t Runs = 0;
    int64_t FarEast = 0;
    // Option bit 0 means two bytes per character, so the shift doubles Len. Each run takes 4
    // bytes. Five wide characters with two runs and a 16-bit count give 5 + 10 + 8 = 23.
    int64_t Size() const { return HeaderSize + (Len << (Options & 1)) + 4 * Runs + FarEast; }
};

TStrHeader ReadStrHeader(bool Len16, const uint8_t *Data, int32_t Pos, int32_t DataSize, int32_t KnownLen,
                         bool LenKnown)
{
    TStrHeader h;
    int64_t p = Pos;
    // Called before each read with the number of bytes wanted from p on, so no field is fetched
    // until it is known to lie within the buffer.
    const auto need = [&](int64_t n) {
        if (Pos < 0 || p + n > DataSize)
            ErrorReadingRecord();
    };
    if (LenKnown) {
        h.Len = KnownLen;
    } else if (Len16) {
        need(2);
        h.Len = GetWord(Data, int32_t(p));
        p += 2;
    } else {
        need(1);
        h.Len = Data[p];
        p += 1;
    }
    need(1);
    h.Options = Data[p++];
    // The run count is stored ahead of the far-east size, so these two tests have to stay in this
    // order.
    if (h.Options & 8) {
        need(2);
        h.Runs = GetWord(Data, int32_t(p));
        p += 2;
    }
    if (h.Options & 4) {
        need(4);
        h.FarEast = GetLongWord(Data, int32_t(p));
        p += 4;
    }
    h.HeaderSize = p - Pos;
    // p is already past the header, so only the characters, runs and far-east data remain to be
    // checked. The readers below index the characters without further tests because of this.
    need(h.Size() - h.HeaderSize);
    return h;
}

} // namespace

QString ErrorReadingRecordText() { return QString::fromLatin1(SErrorReadingRecord); }

void ErrorReadingRecord() { throw Exception(ErrorReadingRecordText()); }

void ErrExcelInvalid() { throw Exception(QStringLiteral("Error reading Excel records. File invalid")); }

void ErrInvalidString() { throw Exception(QStringLiteral("Invalid String record")); }

void ErrNoVisibleSheets() { throw Exception(QStringLiteral("There are not visible sheets on the file")); }

void ErrNoWorkbook()
{
    throw Exception(QStringLiteral("The file object has no workbook. Call Connect before using it"));
}

void XlsIndexError(int32_t Index, const QString &Property, int32_t Min, int32_t Max)
{
    throw Exception(Format(QStringLiteral("The index \"%d\" of the property \"%s\" is not in the range %d-%d"),
                           {Index, Property, Min, Max}));
}

// With Max 65535, 65530 + 10 makes 65540 and raises, while a negative Offset lowers the count and
// is refused only below 0.
void IncWord(uint8_t *Data, int32_t Pos, int32_t Offset, int32_t Max)
{
    const int64_t v = int64_t(GetWord(Data, Pos)) + Offset;
    if (v < 0 || v > Max)
        TooManyEntries(v, Max);
    SetWord(Data, Pos, int32_t(v));
}

void IncByte(uint8_t *Data, int32_t Pos, int32_t Offset, int32_t Max)
{
    const int64_t v = int64_t(Data[Pos]) + Offset;
    if (v < 0 || v > Max)
        TooManyEntries(v, Max);
    Data[Pos] = uint8_t(v);
}

void IncWordChecked(uint16_t &Value, int32_t Offset, int32_t Max)
{
    const int64_t v = int64_t(Value) + Offset;
    if (v > Max || v < 0)
        TooManyEntries(v, Max);
    Value = uint16_t(v);
}

// A negative Offset subtracts through unsigned wrap-around: -1 becomes 0xFFFFFFFF, and 10 plus
// that is 9.
void IncLongWord(uint8_t *Data, int32_t Pos, int32_t Offset)
{
    SetLongWord(Data, Pos, GetLongWord(Data, Pos) + uint32_t(Offset));
}

// Limits instead of raising: 3 - 5 with Min 0 stores 0. Both limits have to fit 16 bits, as the
// result is cast to a word.
void IncWordClamped(uint16_t &Value, int32_t Offset, int32_t Max, int32_t Min)
{
    const int64_t v = int64_t(Value) + Offset;
    Value = uint16_t(v > Max ? Max : v < Min ? Min : v);
}

int64_t StrDataSize(bool Len16, const uint8_t *Data, int32_t Pos, int32_t DataSize, int32_t KnownLen, bool LenKnown)
{
    return ReadStrHeader(Len16, Data, Pos, DataSize, KnownLen, LenKnown).Size();
}

void ReadStrData(bool Len16, const uint8_t *Data, int32_t Pos, int32_t DataSize, int64_t &Size, QString &Text,
                 int32_t KnownLen, bool LenKnown)
{
    const TStrHeader h = ReadStrHeader(Len16, Data, Pos, DataSize, KnownLen, LenKnown);
    const uint8_t *chars = Data + Pos + h.HeaderSize;
    Text.resize(qsizetype(h.Len));
    // Written through one pointer: the string is detached once, not at every character.
    QChar *out = h.Len > 0 ? Text.data() : nullptr;
    if (h.Options & 1)
        for (int64_t i = 0; i < h.Len; ++i)
            out[i] = QChar(char16_t(GetWord(chars, int32_t(2 * i))));
    else
        for (int64_t i = 0; i < h.Len; ++i)
            out[i] = QChar(char16_t(chars[i]));
    Size = h.Size();
}

// The header is parsed before the lengths are compared, so a damaged string raises even when its
// length differs from Text's.
bool StrDataIs(bool Len16, const uint8_t *Data, int32_t Pos, int32_t DataSize, const QString &Text)
{
    const TStrHeader h = ReadStrHeader(Len16, Data, Pos, DataSize, 0, false);
    if (h.Len != Text.size())
        return false;
    const uint8_t *chars = Data + Pos + h.HeaderSize;
    const QChar *t = Text.constData();
    for (int64_t i = 0; i < h.Len; ++i)
        if (t[i].unicode() != (h.Options & 1 ? GetWord(chars, int32_t(2 * i)) : chars[i]))
            return false;
    return true;
}

bool IsWide(const QString &Text)
{
    for (QChar c : Text)
        if (c.unicode() > 255)
            return true;
    return false;
}

// Drops the high byte, so U+0141 turns into 'A'. Text that passes IsWide loses information here.
QByteArray WideToCompressed(const QString &Text)
{
    QByteArray r(Text.size(), '\0');
    for (qsizetype i = 0; i < Text.size(); ++i)
        r[i] = char(uint8_t(Text[i].unicode()));
    return r;
}

// Writes Text.size() bytes without a length check or a terminator, so the caller has to provide
// the room.
void WriteCompressed(const QString &Text, uint8_t *Data, int32_t Pos)
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t c = Text[i].unicode();
        Data[Pos + i] = c > 255 ? uint8_t('?') : uint8_t(c);
    }
}

QString CompressedToWide(const QByteArray &Text)
{
    QString r(Text.size(), QChar());
    // The cast to uint8_t stops sign extension where char is signed: byte 0xE9 has to become
    // U+00E9 and not U+FFE9.
    for (qsizetype i = 0; i < Text.size(); ++i)
        r[i] = QChar(char16_t(uint8_t(Text[i])));
    return r;
}
