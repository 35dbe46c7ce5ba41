#pragma once
// Component images: a component's published properties written to a stream and read back.
// An image is "TPF0", the class name, an empty component name, one entry per property (name,
// type tag, value), and two zero bytes that end the properties and the (absent) children.
#include "framework/rtl/Classes.h"
#include "framework/rtl/Streams.h"
#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <functional>
#include <string>

enum class TValueType : uint8_t {
    vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
    vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaWString = 18,
    vaUTF8String = 20
};

// Writes the property entries of one image, appending them to a byte buffer that the image
// writer hands to the stream at once (a byte at a time through the stream costs a call each). Names are mostly literals: a view of any kind is taken, and
// ASCII goes in without a conversion.
class TPropertyWriter
{
public:
    explicit TPropertyWriter(std::string &Out) : FOut(Out) {}
    // The smallest of Int8, Int16 and Int32 that holds Value.
    void WriteInteger(QAnyStringView Name, int32_t Value);
    void WriteBoolean(QAnyStringView Name, bool Value);
    void WriteIdent(QAnyStringView Name, QAnyStringView Value);
    // Empty texts are not written.
    void WriteString(QAnyStringView Name, const QString &Value);
    // Zero is not written.
    void WriteFloat(QAnyStringView Name, double Value);
    void WriteBinary(QAnyStringView Name, const QByteArray &Value);
    void WriteSet(QAnyStringView Name, const QStringList &Members);
    void WriteStringList(QAnyStringView Name, const QStringList &Lines);

    // Raw pieces, for the image frame: a text as UTF-8 cut to 255 bytes after its length byte.
    void WriteShortString(QAnyStringView Text);
    void WriteByte(uint8_t b) { FOut.push_back(char(b)); }

private:
    void WriteName(QAnyStringView Name) { WriteShortString(Name); }
    void WriteStringValue(const QString &Value);
    void WriteLength(uint32_t n);
    std::string &FOut;
};

// Reads the value of the property entry the image reader has just named. A memory stream's bytes
// are read where they lie; the errors of a short stream are those of the stream's ReadBuffer.
class TPropertyReader
{
public:
    explicit TPropertyReader(TStream *Stream);
    // The type of the next value, left unread.
    TValueType NextValue();
    int32_t ReadInteger();
    bool ReadBoolean();
    QString ReadIdent();
    QString ReadString();
    double ReadFloat();
    QByteArray ReadBinary();
    QStringList ReadSet();
    QStringList ReadStringList();

    uint8_t ReadByte() { return uint8_t(*Take(1)); }
    // The next Count bytes, valid until the next read; raises the stream's read error when short.
    const char *Take(int64_t Count)
    {
        if (FMemory)
            if (const char *p = FMemory->ReadInPlace(Count))
                return p;
        return TakeSlow(Count);
    }
    // A short string's bytes, valid until the next read.
    QByteArrayView ReadShortView();

private:
    const char *TakeSlow(int64_t Count);
    TValueType ReadTag() { return TValueType(ReadByte()); }
    uint32_t ReadLength();
    QByteArray ReadCounted(uint64_t n);
    QString ReadStringOf(TValueType Tag);
    [[noreturn]] void InvalidValue();
    TStream *FStream;
    TMemoryStream *FMemory;
    // What a stream other than a memory stream gave last.
    QByteArray FScratch;
};

// A component that streams its published properties.
class TStreamedComponent : public TComponent
{
public:
    explicit TStreamedComponent(TComponent *AOwner) : TComponent(AOwner) {}
    virtual void WriteProperties(TPropertyWriter &Writer) = 0;
    // Reads the value of property Name; false when the class has no such property.
    virtual bool ReadProperty(QStringView Name, TPropertyReader &Reader) = 0;
};

using TComponentFactory = std::function<TStreamedComponent *(TComponent *Owner)>;
// The classes whose images can be read by name.
void RegisterComponentClass(const QString &ClassName, TComponentFactory Factory);
bool IsComponentClassRegistered(const QString &ClassName);

// Writes Instance's image at the stream's position.
void WriteComponentImage(TStream *Stream, TStreamedComponent *Instance);
// Appends Instance's image to Out.
void WriteComponentImage(std::string &Out, TStreamedComponent *Instance);
// Reads an image into Instance, or, when Instance is nil, into a new component of the registered
// class the image names, owned by Owner. A wrong signature, an unregistered class, a class other
// than Instance's, an unknown property or a value of the wrong type raise EReadError; a short
// stream raises the stream's read error.
TStreamedComponent *ReadComponentImage(TStream *Stream, TStreamedComponent *Instance, TComponent *Owner = nullptr);

// 80-bit extended floating point, little-endian, as ten bytes.
void DoubleToExtended(double Value, uint8_t Out[10]);
double ExtendedToDouble(const uint8_t In[10]);
