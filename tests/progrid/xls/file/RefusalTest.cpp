// Files the workbook reader refuses, and what their bytes tell of why: made by LibreOffice and
// gnumeric (tests/data/xls-refused), and a few built here.
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "xlsAdapter/file/duzUXlsFile.h"
#include "xlsAdapter/file/duzUXlsRefusal.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace {

QString DataFile(const QString &Name) { return QStringLiteral(TARVIX_TEST_DATA "/") + Name; }

TXlsRefusal RefusalOfBytes(const QByteArray &Bytes)
{
    TMemoryStream m;
    m.WriteBuffer(Bytes.constData(), Bytes.size());
    return XlsRefusalOf(&m);
}

QByteArray Bytes(const QString &Name)
{
    QFile f(DataFile(Name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name.toStdString();
    return f.readAll();
}

// The reader refuses the file: whatever its reason, the open raises.
bool OpenRefused(const QString &File)
{
    TXLSFile F(nullptr);
    F.Connect();
    try {
        F.OpenFile(File);
    } catch (const Exception &) {
        return true;
    }
    return false;
}

} // namespace

TEST(Refusal, EachRefusedFileTellsItsReason)
{
    const struct
    {
        const char *File;
        TXlsRefusal Why;
    } cases[] = {
        {"xls-refused/password_lo.xls", TXlsRefusal::EncryptedPassword},
        {"xls-refused/structure_lo.xls", TXlsRefusal::EncryptedStructure},
        {"xls-refused/excel95_gn.xls", TXlsRefusal::OldExcel},
        {"xls-refused/cutoff_lo.xls", TXlsRefusal::CutOff},
        {"xls-refused/xlsx_lo.xls", TXlsRefusal::Xlsx},
        {"xls-refused/ods_lo.xls", TXlsRefusal::Ods},
        {"xls-import/vare.txt", TXlsRefusal::Text},
        // The workbook stream ends between two records: damaged, though the file is whole.
        {"xls-open/silent-stream-cut-at-record-boundary.xls", TXlsRefusal::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        const QString file = DataFile(QString::fromLatin1(c.File));
        EXPECT_TRUE(OpenRefused(file));
        TFileStream stream(file, fmOpenRead | fmShareDenyNone);
        EXPECT_EQ(XlsRefusalOf(&stream), c.Why);
    }
}

TEST(Refusal, BytesAloneTellTheFormat)
{
    const QByteArray whole = Bytes(QStringLiteral("xls-import/vare_lo.xls"));
    // The password workbook with its FILEPASS record claiming the XOR obfuscation, which is not
    // checked.
    QByteArray xorObfuscated = Bytes(QStringLiteral("xls-refused/password_lo.xls"));
    const qsizetype filePass = xorObfuscated.indexOf(QByteArray::fromHex("2F0036000100010001"));
    ASSERT_GT(filePass, 0);
    xorObfuscated[filePass + 4] = 0;
    const struct
    {
        const char *Name;
        QByteArray Bytes;
        TXlsRefusal Why;
    } cases[] = {
        {"nothing", QByteArray(), TXlsRefusal::Empty},
        {"a picture", QByteArray::fromHex("FFD8FFE000104A46494600010100000100010000FFDB0043000302020302"),
         TXlsRefusal::OtherFormat},
        {"UTF-16 text", QByteArray::fromHex("FFFE7300700020003100"), TXlsRefusal::Text},
        // Excel 4.0's worksheet: a BIFF4 BOF at the start of the file.
        {"BIFF4", QByteArray::fromHex("09040600000010000000"), TXlsRefusal::OldExcel},
        // Cut at a sector's end, so the size alone does not tell it: the FAT names sectors past it.
        {"cut at a sector", whole.left(512 + 512 * 8), TXlsRefusal::CutOff},
        {"cut inside the header", whole.left(300), TXlsRefusal::CutOff},
        {"encrypted otherwise", xorObfuscated, TXlsRefusal::Encrypted},
        // A readable workbook has no reason the bytes tell.
        {"whole", whole, TXlsRefusal::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefusalOfBytes(c.Bytes), c.Why);
    }
}

// The FILEPASS records of the two LibreOffice files (RC4 of Excel 97-2000), and two of RC4 through
// CryptoAPI (128 and 40 bits, as later Excel writes them) made in python with hashlib and RC4
// written there: each matches the password it was made with and no other.
TEST(Refusal, FilePassVerifiesItsPassword)
{
    const auto filePass = [](const QByteArray &File) {
        const qsizetype at = File.indexOf(QByteArray::fromHex("2F003600"));
        return at < 0 ? QByteArray() : File.mid(at + 4, 0x36);
    };
    const QByteArray cryptoApiHead = QByteArray::fromHex(
        "010004000200040000007e00000004000000000000000168000004800000");
    const QByteArray cryptoApiTail = QByteArray::fromHex(
        "0000000100000000000000000000004d006900630072006f0073006f0066007400200045006e00680061006e0063006500640020"
        "00430072007900700074006f0067007200610070006800690063002000500072006f00760069006400650072002000760031002e"
        "003000000010000000000102030405060708090a0b0c0d0e0f");
    const QByteArray cryptoApi128 = cryptoApiHead + QByteArray::fromHex("80") + cryptoApiTail
                                    + QByteArray::fromHex("a024a295d910dcd16b2b69c9dfef19191400000074a70eb0e7278136e85731"
                                                          "8b9e9a13d19115d50b");
    const QByteArray cryptoApi40 = cryptoApiHead + QByteArray::fromHex("28") + cryptoApiTail
                                   + QByteArray::fromHex("df83769a8b9846bebbda1a0830dfc72214000000eb9b7d43f8ce23805727c1"
                                                         "638747bbe8267df1c5");
    const struct
    {
        const char *Name;
        QByteArray FilePass;
        const char *Password;
    } cases[] = {
        {"structure_lo.xls", filePass(Bytes(QStringLiteral("xls-refused/structure_lo.xls"))), "VelvetSweatshop"},
        {"password_lo.xls", filePass(Bytes(QStringLiteral("xls-refused/password_lo.xls"))), "secret"},
        {"CryptoAPI, 128 bits", cryptoApi128, "VelvetSweatshop"},
        {"CryptoAPI, 40 bits", cryptoApi40, "secret"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_FALSE(c.FilePass.isEmpty());
        for (const char *tried : {"VelvetSweatshop", "secret", "guard"})
            EXPECT_EQ(CheckFilePassPassword(c.FilePass, QString::fromLatin1(tried)),
                      qstrcmp(tried, c.Password) == 0 ? TFilePassCheck::Matches : TFilePassCheck::Differs)
                << tried;
    }
    // The XOR obfuscation is not checked.
    QByteArray xorObfuscated = cases[1].FilePass;
    xorObfuscated[0] = 0;
    EXPECT_EQ(CheckFilePassPassword(xorObfuscated, QStringLiteral("secret")), TFilePassCheck::Unknown);
}
