/*
 * Writes components as compact binary images and reads them back. An image is a signature, the
 * class name, the component name, then property names each followed by a tagged value, and two
 * closing zero bytes. For writing, the instance gets a writer that appends to a byte string; for
 * reading, the class is checked against the registered factories and the instance is handed each
 * property name together with the reader. It must take exactly that property's value, since
 * nothing but the value's own tag and length shows where the next name starts.
 */
#include "framework/rtl/ComponentStream.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"

#include <QHash>
#include <QUtf8StringView>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{
QHash<QString, TComponentFactory> &Registry()
{
    // Built on first use, so classes can be registered from static initialisers in any order.
    static QHash<QString, TComponentFactory> classes;
    return classes;
}

// There is no closing zero, so the signature is appended and compared with an explicit length of
// 4.
const char kSignature[4] = {'T', 'P', 'F', '0'};
} // namespace

// ---------------------------------------------------------------------------------------------
// 80-bit extended

void DoubleToExtended(double Value, uint8_t Out[10])
{
    // A double has 11 exponent bits with bias 1023 and an implied leading 1; the extended form has
    // 15 bits with bias 16383 and stores the leading 1 as bit 63. Each finite double therefore
    // fits without rounding. For 1.0, exp is 1023 and frac 0, which gives exp16 16383 and mant
    // 2^63.
    uint64_t bits = 0;
    std::memcpy(&bits, &Value, sizeof bits);
    const uint16_t sign = uint16_t(bits >> 63);
    int exp = int((bits >> 52) & 0x7FF);
    uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
    uint16_t exp16 = 0;
    uint64_t mant = 0;
    if (exp == 0 && frac == 0) {
        // zero keeps its sign
    } else if (exp == 0x7FF) {
        // The fraction is carried over, so zero still means infinity and anything else NaN.
        exp16 = 0x7FFF;
        mant = (uint64_t(1) << 63) | (frac << 11);
    } else if (exp == 0) {
        // A subnormal has no implied 1, so the fraction is shifted up until bit 52 is set, and e
        // drops by one each time. The loop ends because frac is not zero here. The smallest value,
        // frac 1, takes 52 shifts: e is -1074 and exp16 15309.
        int e = -1022;
        while (!(frac & (uint64_t(1) << 52))) {
            frac <<= 1;
            --e;
        }
        exp16 = uint16_t(e + 16383);
        // Bit 52 lands on bit 63, so the leading 1 needs no separate OR as in the other branches.
        mant = frac << 11;
    } else {
        exp16 = uint16_t(exp - 1023 + 16383);
        mant = (uint64_t(1) << 63) | (frac << 11);
    }
    // Shifting fixes the order as low byte first, whatever the machine's own order is.
    for (int i = 0; i < 8; ++i)
        Out[i] = uint8_t(mant >> (8 * i));
    const uint16_t top = uint16_t((sign << 15) | exp16);
    Out[8] = uint8_t(top & 0xFF);
    Out[9] = uint8_t(top >> 8);
}

double ExtendedToDouble(const uint8_t In[10])
{
    uint64_t mant = 0;
    for (int i = 0; i < 8; ++i)
        mant |= uint64_t(In[i]) << (8 * i);
    const uint16_t top = uint16_t(In[8] | (In[9] << 8));
    const bool negative = top & 0x8000;
    const int exp16 = top & 0x7FFF;
    double v;
    // The shift drops the stored leading 1, leaving just the fraction to tell infinity from NaN.
    if (exp16 == 0x7FFF)
        v = (mant << 1) == 0 ? INFINITY : NAN;
    else if (exp16 == 0 && mant == 0)
        v = 0.0;
    else
        v = std::ldexp(double(mant), exp16 - 16383 - 63);
    // Negating 0.0 gives -0.0, so the sign of zero survives.
    return negative ? -v : v;
}

// ---------------------------------------------------------------------------------------------
// Writer

namespace
{
bool IsAscii(QStringView s)
{
    for (QChar c : s)
        if (c.unicode() > 127)
            return false;
    return true;
}

bool IsAscii(QByteArrayView s)
{
    // Where char is signed, bytes above 127 are negative and would pass the test without the cast.
    for (char c : s)
        if (uint8_t(c) > 127)
            return false;
    return true;
}

void AppendAscii(std::string &Out, QStringView s)
{
    const size_t at = Out.size();
    Out.resize(at + size_t(s.size()));
    char *d = Out.data() + at;
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = char(s[i].unicode());
}
} // namespace

// The length is a single byte, so at most 255 bytes of text are written. An empty text becomes a
// lone zero byte, the same mark that ends a property list or a set, so property names and set
// members must not be empty.
void TPropertyWriter::WriteShortString(QAnyStringView Text)
{
    Text.visit([this](auto v) {
        using V = decltype(v);
        // Declared outside the branches because b may point into it until the final append.
        QByteArray converted;
        QByteArrayView b;
        if constexpr (std::is_same_v<V, QUtf8StringView>) {
            b = QByteArrayView(v.data(), v.size());
        } else if constexpr (std::is_same_v<V, QLatin1StringView>) {
            if (IsAscii(QByteArrayView(v.data(), v.size())))
                b = QByteArrayView(v.data(), v.size());
            else
                b = converted = QString(v).toUtf8();
        } else {
            if (IsAscii(v)) {
                const qsizetype n = std::min<qsizetype>(v.size(), 255);
                WriteByte(uint8_t(n));
                AppendAscii(FOut, v.first(n));
                return;
            }
            b = converted = v.toUtf8();
        }
        b = b.first(std::min<qsizetype>(b.size(), 255));
        WriteByte(uint8_t(b.size()));
        FOut.append(b.data(), size_t(b.size()));
    });
}

// Low byte first, as ReadLength puts it together.
void TPropertyWriter::WriteLength(uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        WriteByte(uint8_t(n >> (8 * i)));
}

void TPropertyWriter::WriteInteger(QAnyStringView Name, int32_t Value)
{
    WriteName(Name);
    // The narrowest form that holds the value is used: 127 takes one byte after the tag, 128 takes
    // two, and 32768 takes four.
    if (Value >= -128 && Value <= 127) {
        WriteByte(uint8_t(TValueType::vaInt8));
        WriteByte(uint8_t(int8_t(Value)));
    } else if (Value >= -32768 && Value <= 32767) {
        WriteByte(uint8_t(TValueType::vaInt16));
        const uint16_t v = uint16_t(int16_t(Value));
        WriteByte(uint8_t(v & 0xFF));
        WriteByte(uint8_t(v >> 8));
    } else {
        WriteByte(uint8_t(TValueType::vaInt32));
        WriteLength(uint32_t(Value));
    }
}

void TPropertyWriter::WriteBoolean(QAnyStringView Name, bool Value)
{
    WriteName(Name);
    WriteByte(uint8_t(Value ? TValueType::vaTrue : TValueType::vaFalse));
}

void TPropertyWriter::WriteIdent(QAnyStringView Name, QAnyStringView Value)
{
    WriteName(Name);
    WriteByte(uint8_t(TValueType::vaIdent));
    WriteShortString(Value);
}

void TPropertyWriter::WriteStringValue(const QString &Value)
{
    // ASCII is its own UTF-8, written without converting.
    if (IsAscii(QStringView(Value))) {
        // In ASCII text characters and bytes are equally many, so size() serves as the byte
        // length. Up to 255 it fits the one-byte form.
        if (Value.size() <= 255) {
            WriteByte(uint8_t(TValueType::vaString));
            WriteByte(uint8_t(Value.size()));
        } else {
            WriteByte(uint8_t(TValueType::vaLString));
            WriteLength(uint32_t(Value.size()));
        }
        AppendAscii(FOut, Value);
        return;
    }
    const QByteArray utf8 = Value.toUtf8();
    // UTF-16 is chosen when UTF-8 would be no shorter. "é" is 2 bytes either way and goes out as
    // UTF-16; "né" is 3 bytes in UTF-8 against 4 and goes out as UTF-8.
    if (utf8.size() >= 2 * Value.size()) {
        WriteByte(uint8_t(TValueType::vaWString));
        // This length counts 16-bit units, not bytes; the reader doubles it.
        WriteLength(uint32_t(Value.size()));
        const size_t at = FOut.size();
        FOut.resize(at + size_t(Value.size()) * 2);
        char *units = FOut.data() + at;
        for (qsizetype i = 0; i < Value.size(); ++i) {
            units[2 * i] = char(Value[i].unicode() & 0xFF);
            units[2 * i + 1] = char(Value[i].unicode() >> 8);
        }
    } else {
        WriteByte(uint8_t(TValueType::vaUTF8String));
        WriteLength(uint32_t(utf8.size()));
        FOut.append(utf8.constData(), size_t(utf8.size()));
    }
}

void TPropertyWriter::WriteString(QAnyStringView Name, const QString &Value)
{
    // An empty string leaves nothing in the image, not even the name, so on reading the instance
    // is not asked about this property and keeps the value it has.
    if (Value.isEmpty())
        return;
    WriteName(Name);
    WriteStringValue(Value);
}

void TPropertyWriter::WriteFloat(QAnyStringView Name, double Value)
{
    // Zero is left out like an empty string, and -0.0 with it, since the two compare equal.
    if (Value == 0)
        return;
    WriteName(Name);
    WriteByte(uint8_t(TValueType::vaExtended));
    uint8_t b[10];
    DoubleToExtended(Value, b);
    FOut.append(reinterpret_cast<const char *>(b), 10);
}

void TPropertyWriter::WriteBinary(QAnyStringView Name, const QByteArray &Value)
{
    WriteName(Name);
    WriteByte(uint8_t(TValueType::vaBinary));
    WriteLength(uint32_t(Value.size()));
    FOut.append(Value.constData(), size_t(Value.size()));
}

void TPropertyWriter::WriteSet(QAnyStringView Name, const QStringList &Members)
{
    WriteName(Name);
    WriteByte(uint8_t(TValueType::vaSet));
    for (const QString &m : Members)
        WriteShortString(m);
    WriteByte(0);
}

void TPropertyWriter::WriteStringList(QAnyStringView Name, const QStringList &Lines)
{
    WriteName(Name);
    // Each line carries its own tag, so an empty line is still distinct from the zero byte that
    // ends the list.
    WriteByte(uint8_t(TValueType::vaList));
    for (const QString &l : Lines)
        WriteStringValue(l);
    WriteByte(0);
}

// ---------------------------------------------------------------------------------------------
// Reader

TPropertyReader::TPropertyReader(TStream *Stream) : FStream(Stream), FMemory(dynamic_cast<TMemoryStream *>(Stream)) {}

// Returns a pointer to Count bytes, not a copy. Bytes read from the stream go into FScratch, which
// the next such call overwrites, so callers must use or copy them before reading on. For a memory
// stream, a nonzero count that gets here is a read error.
const char *TPropertyReader::TakeSlow(int64_t Count)
{
    if (Count == 0)
        return "";
    if (FMemory)
        throw EReadError(QStringLiteral("Stream read error"));
    FScratch.resize(qsizetype(std::max<int64_t>(Count, 0)));
    FStream->ReadBuffer(FScratch.data(), Count);
    return FScratch.constData();
}

// The view is only good until the next read, for the same reason as the pointer from TakeSlow.
QByteArrayView TPropertyReader::ReadShortView()
{
    const uint8_t n = ReadByte();
    return QByteArrayView(Take(n), n);
}


void TPropertyReader::InvalidValue() { throw EReadError(QStringLiteral("Invalid property value")); }

// Peeks at the tag and puts the position back, so the following read still finds the whole value.
// This needs a stream that can seek.
TValueType TPropertyReader::NextValue()
{
    const int64_t at = FStream->Position();
    const TValueType t = ReadTag();
    FStream->SetPosition(at);
    return t;
}

uint32_t TPropertyReader::ReadLength()
{
    const auto *b = reinterpret_cast<const uint8_t *>(Take(4));
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

// A stated length is checked against what the stream still holds before anything is allocated.
QByteArray TPropertyReader::ReadCounted(uint64_t n)
{
    if (int64_t(n) > FStream->Size() - FStream->Position())
        throw EReadError(QStringLiteral("Stream read error"));
    // The QByteArray copies the bytes, so the result outlives the buffer behind Take.
    return QByteArray(Take(int64_t(n)), qsizetype(n));
}

int32_t TPropertyReader::ReadInteger()
{
    switch (ReadTag()) {
    case TValueType::vaInt8:
        // The signed cast restores negative values: the byte 0xFF reads as -1, not 255.
        return int8_t(ReadByte());
    case TValueType::vaInt16: {
        const auto *b = reinterpret_cast<const uint8_t *>(Take(2));
        return int16_t(uint16_t(b[0] | (b[1] << 8)));
    }
    case TValueType::vaInt32:
        return int32_t(ReadLength());
    default:
        InvalidValue();
    }
}

bool TPropertyReader::ReadBoolean()
{
    switch (ReadTag()) {
    case TValueType::vaTrue:
        return true;
    case TValueType::vaFalse:
        return false;
    default:
        InvalidValue();
    }
}

QString TPropertyReader::ReadIdent()
{
    if (ReadTag() != TValueType::vaIdent)
        InvalidValue();
    return QString::fromUtf8(ReadShortView());
}

// Takes the tag as an argument because ReadStringList has already read it to look for the end of
// the list.
QString TPropertyReader::ReadStringOf(TValueType Tag)
{
    switch (Tag) {
    case TValueType::vaString:
        return Utf8Value(ReadShortView());
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
        return Utf8Value(ReadCounted(ReadLength()));
    case TValueType::vaWString:
        // Doubled in 64 bits: a stated length of 0x80000000 units becomes 0x100000000 bytes and
        // fails the size check, where 32 bits would wrap to 0.
        return Utf16LeValue(ReadCounted(uint64_t(ReadLength()) * 2));
    default:
        InvalidValue();
    }
}

QString TPropertyReader::ReadString() { return ReadStringOf(ReadTag()); }

double TPropertyReader::ReadFloat()
{
    if (ReadTag() != TValueType::vaExtended)
        InvalidValue();
    return ExtendedToDouble(reinterpret_cast<const uint8_t *>(Take(10)));
}

QByteArray TPropertyReader::ReadBinary()
{
    if (ReadTag() != TValueType::vaBinary)
        InvalidValue();
    return ReadCounted(ReadLength());
}

QStringList TPropertyReader::ReadSet()
{
    if (ReadTag() != TValueType::vaSet)
        InvalidValue();
    QStringList out;
    // Each member is turned into a QString before the next read can overwrite the view.
    for (QByteArrayView m = ReadShortView(); !m.isEmpty(); m = ReadShortView())
        out << QString::fromUtf8(m);
    return out;
}

QStringList TPropertyReader::ReadStringList()
{
    if (ReadTag() != TValueType::vaList)
        InvalidValue();
    QStringList out;
    for (TValueType t = ReadTag(); t != TValueType::vaNull; t = ReadTag())
        out << ReadStringOf(t);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Images

void RegisterComponentClass(const QString &ClassName, TComponentFactory Factory)
{
    // Registering a name again replaces its factory.
    Registry().insert(ClassName, std::move(Factory));
}

bool IsComponentClassRegistered(const QString &ClassName) { return Registry().contains(ClassName); }

namespace
{
// A class's name as the image carries it, found once per class: the name comes from the type
// information, which costs far more than an image of a few properties.
struct TClassOfImage
{
    QString Name;
    QByteArray Utf8;
    bool Registered = false;
};

TClassOfImage &ClassOfImage(const TStreamedComponent *Instance)
{
    // A handful of classes: a short list searched by the address of their type information.
    thread_local std::vector<std::pair<const std::type_info *, std::unique_ptr<TClassOfImage>>> known;
    // Gives the type of the actual object, not of the pointer, so Instance must not be null.
    const std::type_info *type = &typeid(*Instance);
    TClassOfImage *c = nullptr;
    for (auto &k : known)
        if (k.first == type) {
            c = k.second.get();
            break;
        }
    // One class can have several type information objects, for example across shared libraries, so
    // a miss by address is followed by a comparison by type before an entry is added.
    if (!c)
        for (auto &k : known)
            if (*k.first == *type) {
                c = k.second.get();
                break;
            }
    if (!c) {
        // Held by pointer, so references already returned stay valid when the vector grows.
        known.emplace_back(type, std::make_unique<TClassOfImage>());
        c = known.back().second.get();
        c->Name = Instance->ClassName();
        c->Utf8 = c->Name.toUtf8();
    }
    // Classes are registered, never unregistered.
    if (!c->Registered)
        c->Registered = IsComponentClassRegistered(c->Name);
    return *c;
}
} // namespace

void WriteComponentImage(std::string &Out, TStreamedComponent *Instance)
{
    TPropertyWriter w(Out);
    Out.append(kSignature, 4);
    w.WriteShortString(QUtf8StringView(ClassOfImage(Instance).Utf8));
    w.WriteShortString(Instance->Name());
    Instance->WriteProperties(w);
    // The first zero is an empty property name, which ends the reader's loop; the second is the
    // closing byte it then checks for.
    w.WriteByte(0);
    w.WriteByte(0);
}

void WriteComponentImage(TStream *Stream, TStreamedComponent *Instance)
{
    // The image is built in full first, so if WriteProperties raises, nothing has reached the
    // stream.
    std::string image;
    WriteComponentImage(image, Instance);
    Stream->WriteBuffer(image.data(), int64_t(image.size()));
}

TStreamedComponent *ReadComponentImage(TStream *Stream, TStreamedComponent *Instance, TComponent *Owner)
{
    TPropertyReader r(Stream);
    if (std::memcmp(r.Take(4), kSignature, 4) != 0)
        throw EReadError(QStringLiteral("Invalid stream format"));
    const QByteArrayView clsBytes = r.ReadShortView();
    QString cls;
    // Owns a newly made component until the image has been read to its end, so an error on the way
    // frees it. An instance passed in is kept, with whatever properties were read before the
    // error.
    std::unique_ptr<TStreamedComponent> created;
    const TClassOfImage *known = Instance ? &ClassOfImage(Instance) : nullptr;
    // The usual case, reading into an instance of a registered class, compares raw bytes and needs
    // no decoding or registry lookup. The other branch accepts the same images and sorts out the
    // errors.
    if (known && known->Registered && clsBytes == QByteArrayView(known->Utf8)) {
        cls = known->Name;
    } else {
        cls = QString::fromUtf8(clsBytes);
        if (!IsComponentClassRegistered(cls))
            throw EReadError(QStringLiteral("Class %1 not found").arg(cls));
        if (!Instance) {
            created.reset(Registry().value(cls)(Owner));
            Instance = created.get();
        } else if (Instance->ClassName() != cls) {
            throw EReadError(QStringLiteral("Invalid stream format"));
        }
    }
    r.ReadShortView(); // the component name: holders have none
    // ASCII names are widened on the stack, without a string of their own.
    char16_t ascii[255];
    QString decoded;
    // The next name is read only after ReadProperty has consumed the value, so the position is
    // then on a name or on the closing zero.
    for (QByteArrayView name = r.ReadShortView(); !name.isEmpty(); name = r.ReadShortView()) {
        QStringView prop;
        if (IsAscii(name)) {
            // Copied because ReadProperty reads on and may overwrite the bytes behind name, while
            // prop is still needed for the error message. The one-byte length keeps the name
            // within the array.
            for (qsizetype i = 0; i < name.size(); ++i)
                ascii[i] = char16_t(uint8_t(name[i]));
            prop = QStringView(ascii, name.size());
        } else {
            decoded = QString::fromUtf8(name);
            prop = decoded;
        }
        if (!Instance->ReadProperty(prop, r))
            throw EReadError(QStringLiteral("Error reading %1.%2: Property %2 does not exist").arg(cls, prop.toString()));
    }
    if (r.ReadByte() != 0)
        throw EReadError(QStringLiteral("Invalid stream format"));
    // The image is complete, so the component passes to the caller.
    created.release();
    return Instance;
}
