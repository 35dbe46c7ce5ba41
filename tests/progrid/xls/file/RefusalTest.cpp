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
        // A readable workbook has no reason the bytes tell.
        {"whole", whole, TXlsRefusal::Damaged},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RefusalOfBytes(c.Bytes), c.Why);
    }
}

// The FILEPASS records of the two LibreOffice files, checked against python's MD5 and RC4 with
// the passwords they were saved under.
TEST(Refusal, FilePassVerifiesItsPassword)
{
    const auto filePass = [](const QByteArray &File) {
        const qsizetype at = File.indexOf(QByteArray::fromHex("2F003600"));
        return at < 0 ? QByteArray() : File.mid(at + 4, 0x36);
    };
    const QByteArray structure = filePass(Bytes(QStringLiteral("xls-refused/structure_lo.xls")));
    const QByteArray password = filePass(Bytes(QStringLiteral("xls-refused/password_lo.xls")));
    EXPECT_EQ(CheckFilePassPassword(structure, QStringLiteral("VelvetSweatshop")), TFilePassCheck::Matches);
    EXPECT_EQ(CheckFilePassPassword(structure, QStringLiteral("guard")), TFilePassCheck::Differs);
    EXPECT_EQ(CheckFilePassPassword(password, QStringLiteral("secret")), TFilePassCheck::Matches);
    EXPECT_EQ(CheckFilePassPassword(password, QStringLiteral("VelvetSweatshop")), TFilePassCheck::Differs);
    // The CryptoAPI kind (version 4.2) is not checked.
    QByteArray cryptoApi = password;
    cryptoApi[2] = 4;
    cryptoApi[4] = 2;
    EXPECT_EQ(CheckFilePassPassword(cryptoApi, QStringLiteral("secret")), TFilePassCheck::Unknown);
}
