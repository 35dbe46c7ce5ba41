// The weights check shared by the user-defined dialogs.
#include "workspace/WeightsTable.h"
#include "framework/controls/Dialogs.h"
#include "framework/grids/Grids.h"
#include "framework/rtl/FileRead.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/SysUtils.h"

#include <QStringDecoder>
#include <QStringView>

namespace {

// The block after a byte-order mark that is looked at for text.
constexpr qsizetype kFirstBlock = 4096;
static_assert(kTextHeadBytes == 4 + kFirstBlock, "the longest mark (UTF-32's) and the block");

// Whether half of a surrogate pair stands alone (the UTF-16 decoder lets one through); a high half
// that ends the text may have been cut from its pair.
bool LoneSurrogate(QStringView Chars)
{
    for (qsizetype i = 0; i < Chars.size(); ++i) {
        if (Chars[i].isLowSurrogate())
            return true;
        if (Chars[i].isHighSurrogate()) {
            if (i + 1 < Chars.size() && !Chars[i + 1].isLowSurrogate())
                return true;
            ++i;
        }
    }
    return false;
}

}  // namespace

// Without a byte-order mark a zero byte is no text (every other byte is a Windows-1252 character;
// text in UTF-16 or UTF-32 carries its mark), with one bytes that the encoding it names cannot
// stand for. A workbook or a picture named .txt would otherwise fill the grid with garbage. (The
// writers put a NUL character behind a mark, so a file they wrote opens again.)
QString NotTextReason(const QByteArray &Bytes, const QString &Named)
{
    TEncoding *marked = nullptr;
    const int mark = TEncoding::GetBufferEncoding(Bytes, marked);
    const QByteArray block = Bytes.mid(mark, kFirstBlock);
    bool text = true;
    if (!marked) {
        text = !block.contains('\0');
    } else {
        const auto kind = marked->EncodingKind();
        const QStringConverter::Encoding encoding = kind == TEncoding::ekUnicode            ? QStringConverter::Utf16LE
                                                    : kind == TEncoding::ekBigEndianUnicode ? QStringConverter::Utf16BE
                                                    : kind == TEncoding::ekUTF32            ? QStringConverter::Utf32LE
                                                    : kind == TEncoding::ekBigEndianUTF32   ? QStringConverter::Utf32BE
                                                                                            : QStringConverter::Utf8;
        // Not stateless: a character cut at the block's end is no error.
        QStringDecoder decoder(encoding, QStringConverter::Flag::Default);
        const QString chars = decoder.decode(block);
        text = !decoder.hasError() && !LoneSurrogate(chars);
    }
    if (text)
        return QString();
    // The compound file that holds an .xls workbook (Word's documents share it).
    static const QByteArray kCompound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (Bytes.startsWith(kCompound))
        return Named + QStringLiteral(" is not a text matrix: it is a workbook (or another Office document). "
                                      "File > Open > Excel (.xls) reads a workbook.");
    return Named + QStringLiteral(" is not a text matrix: it holds bytes that are not text, as a picture or a program "
                                  "does. A matrix file is plain text, its cells separated by one space or one comma.");
}

bool CheckWeightsTable(TStringGrid *Grid)
{
    for (int r = 1; r < Grid->RowCount(); ++r) {
        // A weight is the number its whole cell holds: "12a" is no weight, not 12.
        const QString text = Grid->Cells(1, r);
        double w = 0;
        if (!TryStrToFloat(text, w)) {
            ShowMessage(QStringLiteral("Weight is not a number: \"%1\" \r\nerror row: %2").arg(text, IntToStr(r)));
            return false;
        }
        if (!(w > 0)) {
            ShowMessage(QStringLiteral("Weights must be > 0 \r\nerror row: ") + IntToStr(r));
            return false;
        }
    }
    return true;
}

bool ReadChosenFile(TOpenDialog *Dialog, QByteArray &Bytes)
{
    Dialog->SetTitle(QStringLiteral("Select an ASCII file to open."));
    Dialog->SetFileName(QString());
    if (!Dialog->Execute()) return false;
    const QString name = Dialog->FileName();
    return ReadDataFile(name, ExtractFileName(name), Bytes);
}

bool ReadDataFile(const QString &Name, const QString &Named, QByteArray &Bytes)
{
    // Far above any matrix a study holds; what is larger is no matrix file, or would not fit in
    // memory as a grid.
    constexpr int64_t kLargestDataFile = int64_t(256) << 20;
    QString notText;
    const TFileHeadCheck text{kTextHeadBytes, [&notText, &Named](const QByteArray &Head) {
                                  notText = NotTextReason(Head, Named);
                                  return notText;
                              }};
    const QString why = ReadRegularFile(Name, kLargestDataFile, Bytes, text);
    if (why.isEmpty())
        return true;
    ShowMessage(notText.isEmpty() ? ReadFailureMessage(QStringLiteral("Error opening file."), Name, why) : notText);
    return false;
}
