// Component images: the frame, the value tags and reading them back.
#include "framework/rtl/ComponentStream.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "tests/common/TestSupport.h"
#include <gtest/gtest.h>
#include <cmath>

namespace
{
// A component with eight properties, which the tests write as a binary image and read back.
// WriteComponentImage calls on WriteProperties to emit the values, and ReadComponentImage hands
// each stored name to ReadProperty, so the names and value kinds in the two methods must stay in
// step. The tests compare the bytes with hand-built images, rewind the memory stream and read the
// image into a fresh sample, or damage the bytes and expect EReadError. The registration at the
// end of the namespace lets the reader create a TSample from its class name alone.
class TSample : public TStreamedComponent
{
public:
    explicit TSample(TComponent *AOwner = nullptr) : TStreamedComponent(AOwner) {}
    void WriteProperties(TPropertyWriter &W) override
    {
        W.WriteInteger("I", I);
        W.WriteString("S", S);
        W.WriteFloat("F", F);
        W.WriteBoolean("B", B);
        W.WriteIdent("E", E);
        W.WriteSet("St", Set);
        W.WriteBinary("Bin", Bin);
        W.WriteStringList("L", List);
    }
    // False tells the reader that the name is unknown, which ends in EReadError. Each branch must
    // use the read call for the kind that was written, as a value under another tag raises too.
    bool ReadProperty(QStringView Name, TPropertyReader &R) override
    {
        if (Name == u"I")
            I = R.ReadInteger();
        else if (Name == u"S")
            S = R.ReadString();
        else if (Name == u"F")
            F = R.ReadFloat();
        else if (Name == u"B")
            B = R.ReadBoolean();
        else if (Name == u"E")
            E = R.ReadIdent();
        else if (Name == u"St")
            Set = R.ReadSet();
        else if (Name == u"Bin")
            Bin = R.ReadBinary();
        else if (Name == u"L")
            List = R.ReadStringList();
        else
            return false;
        return true;
    }
    int I = 0;
    QString S;
    double F = 0;
    bool B = false;
    QString E = "x";
    QStringList Set;
    QByteArray Bin;
    QStringList List;
};

QByteArray ImageOf(TSample &s)
{
    // The stream lives only for this call; the caller gets its bytes.
    TMemoryStream ms;
    WriteComponentImage(&ms, &s);
    return ms.Bytes();
}

// The initialiser runs the registration during static initialisation, before a test needs the
// class. The bool only gives the call a place to stand.
const bool registered = [] {
    RegisterComponentClass("TSample", [](TComponent *o) { return new TSample(o); });
    return true;
}();
} // namespace

TEST(ComponentStreamTest, FrameAndIntegerTags)
{
    TSample s;
    s.E = "ab";
    // The head is 4 signature bytes, the length 7, seven letters and a zero: 13 in all. The sizes
    // are stated because the literals hold zero bytes. The body's literals are split where a
    // letter such as B or a would otherwise be read as part of the hex escape before it, and its
    // length adds up one term per entry.
    const QByteArray head = QByteArray("TPF0\x07TSample\x00", 13);
    // I=5 (Int8), B False, E ident, empty set, empty binary, empty list; S and F left out
    const QByteArray body = QByteArray("\x01I\x02\x05"
                                       "\x01" "B\x08"
                                       "\x01" "E\x07\x02" "ab"
                                       "\x02St\x0B\x00"
                                       "\x03" "Bin\x0A\x00\x00\x00\x00"
                                       "\x01L\x01\x00"
                                       "\x00\x00",
                                       4 + 3 + 6 + 5 + 9 + 4 + 2);
    s.I = 5;
    EXPECT_EQ(ImageOf(s), head + body);

    struct Case
    {
        int value;
        QByteArray bytes;
    };
    // Both sides of each size limit, low byte first: 127 still fits one byte under tag 2, 128
    // needs two under tag 3 (80 00), and 32768 needs four under tag 4. The lowest int is written
    // as a difference so that the expression stays an int.
    const Case cases[] = {{-128, QByteArray("\x02\x80", 2)},
                          {127, QByteArray("\x02\x7F", 2)},
                          {128, QByteArray("\x03\x80\x00", 3)},
                          {-32768, QByteArray("\x03\x00\x80", 3)},
                          {32768, QByteArray("\x04\x00\x80\x00\x00", 5)},
                          {-2147483647 - 1, QByteArray("\x04\x00\x00\x00\x80", 5)}};
    for (const Case &k : cases) {
        s.I = k.value;
        // Two bytes behind the head, the name's length and the letter I, comes the value's tag.
        EXPECT_EQ(ImageOf(s).mid(head.size() + 2, k.bytes.size()), k.bytes) << k.value;
        TMemoryStream ms;
        WriteComponentImage(&ms, &s);
        // Writing leaves the position at the end, so without this the read would find nothing.
        ms.SetPosition(0);
        TSample back;
        ReadComponentImage(&ms, &back);
        EXPECT_EQ(back.I, k.value);
    }
}

TEST(ComponentStreamTest, StringTagsFloatsAndRoundTrip)
{
    struct Case
    {
        QString text;
        uint8_t tag;
    };
    // The tag depends on length and content. 300 letters exceed what a one-byte length can state.
    // The two Greek letters take 4 bytes in UTF-8 and in UTF-16 alike and are expected under tag
    // 18, while the 12 characters with one accent take 13 bytes against 24 and go under tag 20.
    const Case cases[] = {{"plain", 6},
                          {QString(300, 'a'), 12},
                          {QString::fromUtf8("\xce\xb1\xce\xb2"), 18},        // two bytes per character
                          {QString::fromUtf8("caf\xc3\xa9 au lait"), 20},  // mostly ASCII
                          // a zero-width no-break space where a byte-order mark would be, even twice
                          {QChar(0xFEFF) + QStringLiteral("leads a longer text"), 20},
                          {QString(2, QChar(0xFEFF)) + QStringLiteral("lead a longer text"), 20}};
    for (const Case &k : cases) {
        TSample s;
        s.S = k.text;
        // Not zero, since a zero F gets no entry in the image.
        s.F = -1.25e-300;
        s.B = true;
        s.Set = QStringList{"fsBold", "fsItalic"};
        s.Bin = QByteArray("\x00\x01\xff", 3);
        s.List = QStringList{"one", QString::fromUtf8("\xce\xb1"), "", QChar(0xFEFF) + QStringLiteral("leads an item")};
        const QByteArray img = ImageOf(s);
        // The search starts behind the 13 bytes of the head. The entry for St cannot match, as its
        // name length is 2.
        const qsizetype at = img.indexOf(QByteArray("\x01S", 2), 13);
        ASSERT_GT(at, 0);
        EXPECT_EQ(uint8_t(img[at + 2]), k.tag) << k.text.left(10).toStdString();
        TMemoryStream ms;
        ms.WriteBuffer(img.constData(), img.size());
        ms.SetPosition(0);
        TSample back;
        ReadComponentImage(&ms, &back);
        EXPECT_EQ(back.S, k.text);
        EXPECT_EQ(back.F, -1.25e-300);
        EXPECT_TRUE(back.B);
        EXPECT_EQ(back.Set, s.Set);
        EXPECT_EQ(back.Bin, s.Bin);
        EXPECT_EQ(back.List, s.List);
        // The reader must also consume the closing zero bytes, leaving nothing behind.
        EXPECT_EQ(ms.Position(), ms.Size());
    }
    // the 80-bit form of 1.0 and of -2.5 (sign, exponent 16383 + 1, mantissa 1.01b)
    uint8_t b[10];
    DoubleToExtended(1.0, b);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(b), 10), QByteArray("\0\0\0\0\0\0\0\x80\xff\x3f", 10));
    // 2.5 is 1.25 times 2, so the exponent is 16384 (0x4000), and the sign bit makes it 0xC000,
    // stored as 00 c0. The mantissa keeps its leading 1 bit: 1.01b gives the top byte a0.
    DoubleToExtended(-2.5, b);
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(b), 10), QByteArray("\0\0\0\0\0\0\0\xa0\x00\xc0", 10));
    EXPECT_EQ(ExtendedToDouble(b), -2.5);
    for (double v : {0.1, 1e308, 4.9e-324, -0.0})
    {
        DoubleToExtended(v, b);
        EXPECT_EQ(ExtendedToDouble(b), v);
    }
}

TEST(ComponentStreamTest, BadImagesRaiseStreamErrors)
{
    TSample s;
    s.S = "text";
    const QByteArray good = ImageOf(s);
    // Each call reads from a new stream set to its start, so one failed read cannot affect the
    // next. A null target leaves the creation of the component to the reader.
    auto readOf = [](const QByteArray &bytes, TStreamedComponent *into) {
        TMemoryStream ms;
        ms.WriteBuffer(bytes.constData(), bytes.size());
        ms.SetPosition(0);
        return ReadComponentImage(&ms, into);
    };
    TSample back;
    QByteArray badSig = good;
    badSig[0] = 'X';
    EXPECT_THROW(readOf(badSig, &back), EReadError);
    QByteArray unknown = good;
    // The new name has the same length, so the length byte stays right and only the class is
    // unknown.
    unknown.replace("TSample", "TSampl2");
    EXPECT_THROW(readOf(unknown, &back), EReadError);
    // The cuts fall inside the signature, inside the class name, among the properties and just
    // before the last byte.
    for (int cut : {3, 10, 20, int(good.size()) - 1})
        EXPECT_THROW(readOf(good.left(cut), &back), EReadError) << cut;
    // a huge stated length is refused, not allocated
    QByteArray huge = QByteArray("TPF0\x07TSample\x00\x03" "Bin\x0A\xff\xff\xff\x7f", 22);
    // The length bytes ff ff ff 7f, low byte first, state 2147483647 bytes where none follow.
    EXPECT_THROW(readOf(huge, &back), EReadError);
    // an unknown property
    QByteArray unknownProp = QByteArray("TPF0\x07TSample\x00\x01Z\x08\x00\x00", 18);
    // Tag 8 is a valid False, so only the name Z can cause the failure.
    EXPECT_THROW(readOf(unknownProp, &back), EReadError);
    // a value of the wrong type
    QByteArray wrongType = QByteArray("TPF0\x07TSample\x00\x01I\x08\x00\x00", 18);
    // The same False under the name I, where ReadProperty asks for an integer.
    EXPECT_THROW(readOf(wrongType, &back), EReadError);

    // without an instance the registry makes one
    std::unique_ptr<TStreamedComponent> made(readOf(good, nullptr));
    // A fatal check, because the next line casts without testing and uses the pointer.
    ASSERT_NE(dynamic_cast<TSample *>(made.get()), nullptr);
    EXPECT_EQ(static_cast<TSample *>(made.get())->S, "text");
}
