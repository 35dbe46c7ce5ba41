/*
 * Sorts a stream by its bytes into one of the refusal reasons. XlsRefusalOf drives the work: a
 * head without the compound signature is judged by NotCompound alone, while a compound file is
 * opened and the first records of its workbook stream are read. A reason found there wins; only
 * without one are the sector tables checked for a cut, and damage is what remains. The helpers
 * share nothing but the stream, whose position each read moves, so ReadAt seeks for itself.
 * CheckFilePassPassword works on record data alone and can be called separately.
 */
#include "xlsAdapter/file/duzUXlsRefusal.h"

#include "xlsAdapter/compound/duzUOle2Impl.h"

#include <QCryptographicHash>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>

namespace {

// The literal adds a ninth, terminating byte, so the length 8 is given where it is compared.
const char Ole2Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr uint16_t BofId = 0x0809, EofId = 0x000A, FilePassId = 0x002F;
constexpr uint16_t Biff8Version = 0x0600;
// The password a writer encrypts a workbook under when only its structure is protected.
const QString BuiltInPassword = QStringLiteral("VelvetSweatshop");

// The casts to uint8_t keep bytes from 0x80 up from being sign-extended. The caller makes sure
// that i + 1 lies inside b. Bytes 09 08 give 0x0809.
uint32_t Le16(const QByteArray &b, qsizetype i) { return uint8_t(b[i]) | uint32_t(uint8_t(b[i + 1])) << 8; }
uint32_t Le32(const QByteArray &b, qsizetype i) { return Le16(b, i) | Le16(b, i + 2) << 16; }

// The result is shorter than Count where the stream ends early, so callers go by its size.
QByteArray ReadAt(TStream *S, int64_t Pos, int64_t Count)
{
    S->Seek(Pos, soFromBeginning);
    QByteArray b(qsizetype(std::max<int64_t>(Count, 0)), '\0');
    const int64_t got = S->Read(b.data(), Count);
    b.truncate(qsizetype(std::max<int64_t>(got, 0)));
    return b;
}

// No zero byte and hardly a control character: text in any 8-bit encoding or UTF-8. UTF-16 text
// starts with its byte-order mark.
bool LooksLikeText(const QByteArray &Head)
{
    // Tested before the loop, which would refuse UTF-16 for the zero bytes beside its Latin
    // letters.
    if (Head.startsWith("\xFF\xFE") || Head.startsWith("\xFE\xFF"))
        return true;
    qsizetype controls = 0;
    for (const char ch : Head) {
        const auto c = uint8_t(ch);
        if (c == 0)
            return false;
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f')
            ++controls;
    }
    // At most one control character in a hundred bytes: a head of 4096 bytes may hold 40, one
    // under 100 bytes none.
    return controls * 100 <= Head.size();
}

TXlsRefusal NotCompound(const QByteArray &Head)
{
    if (Head.startsWith("PK\x03\x04")) {
        // In a ZIP file the first entry's name starts at byte 30. OpenDocument puts an
        // uncompressed mimetype entry first, so its content can be read here without unpacking.
        if (Head.mid(30, 8) == "mimetype" && Head.contains("application/vnd.oasis.opendocument.spreadsheet"))
            return TXlsRefusal::Ods;
        // Entry names stay readable in a ZIP file even where the contents are compressed.
        if (Head.contains("[Content_Types].xml") || Head.contains("xl/"))
            return TXlsRefusal::Xlsx;
        return TXlsRefusal::OtherFormat;
    }
    // The BOF records of BIFF2, 3 and 4, which stand alone in their files, and of BIFF5 outside
    // a compound file.
    if (Head.size() >= 6) {
        const uint32_t id = Le16(Head, 0);
        // The version follows the record's id and length, at byte 4: 09 08 08 00 00 05 reads as id
        // 0x0809 and version 0x0500, below BIFF8.
        if (id == 0x0009 || id == 0x0209 || id == 0x0409 || (id == BofId && Le16(Head, 4) < Biff8Version))
            return TXlsRefusal::OldExcel;
    }
    return LooksLikeText(Head) ? TXlsRefusal::Text : TXlsRefusal::OtherFormat;
}

// A compound file whose header, FAT or directory points past the end of the bytes, or whose
// bytes end inside a sector: the file was cut off after it was written.
bool IsCutOff(TStream *S, int64_t Size)
{
    const QByteArray h = ReadAt(S, 0, 512);
    if (h.size() < 512)
        return true;
    const uint32_t shift = Le16(h, 30);
    // Sectors are 512 or 4096 bytes; any other shift is no sign of a cut, so the verdict is left
    // to the caller.
    if (shift != 9 && shift != 12)
        return false;
    const int64_t sector = int64_t(1) << shift;
    // The header takes up the first sector. With 512-byte sectors, 10240 bytes leave 19 whole
    // sectors, numbered 0 to 18, while 10000 bytes leave 272 over and count as cut off.
    if ((Size - sector) % sector != 0)
        return true;
    const int64_t sectors = (Size - sector) / sector;
    // Values from 0xFFFFFFFA up are markers, such as end of chain or free, and not sector numbers.
    const auto beyond = [&](uint32_t s) { return s < 0xFFFFFFFAu && int64_t(s) >= sectors; };
    // The starts of the directory, the further FAT list and the mini FAT; the last two mean
    // something only when their sector counts are not zero.
    if (beyond(Le32(h, 48)) || (Le32(h, 72) > 0 && beyond(Le32(h, 68))) || (Le32(h, 64) > 0 && beyond(Le32(h, 60))))
        return true;
    // The header has room for 109 FAT sector numbers, from byte 76 to its end at 512; FAT sectors
    // listed elsewhere are not followed.
    const uint32_t fatSectors = std::min<uint32_t>(Le32(h, 44), 109);
    const int64_t perSector = sector / 4;
    for (uint32_t k = 0; k < fatSectors; ++k) {
        const uint32_t at = Le32(h, 76 + 4 * qsizetype(k));
        if (beyond(at))
            return true;
        if (at >= 0xFFFFFFFAu)
            continue;
        // Sector 0 comes right after the header, hence the 1 added.
        const QByteArray fat = ReadAt(S, (int64_t(at) + 1) * sector, sector);
        for (int64_t j = 0; j + 4 <= fat.size(); j += 4) {
            const uint32_t next = Le32(fat, qsizetype(j));
            const int64_t index = int64_t(k) * perSector + j / 4;
            // Entry index describes sector index: with 128 entries to a FAT sector, k = 1 and j =
            // 8 give sector 130. Entries past the last sector only fill up the table and must be
            // free; one in use means that its sector is gone.
            if (beyond(next) || (index >= sectors && next != FREESECT))
                return true;
        }
    }
    return false;
}

// What the workbook stream's first records say: an older BIFF, or encryption.
std::optional<TXlsRefusal> WorkbookStreamRefusal(TOle2File &Ole)
{
    bool first = true;
    while (!Ole.NextEof(3)) {
        uint8_t h[4];
        Ole.ReadMem(h, 4);
        const uint16_t id = uint16_t(h[0] | h[1] << 8), len = uint16_t(h[2] | h[3] << 8);
        QByteArray data;
        // Only the opening BOF and a FILEPASS are read in full; other records are skipped by their
        // length.
        if (first || id == FilePassId) {
            data.resize(len);
            Ole.ReadMem(data.data(), len);
        } else {
            Ole.SeekForward(len);
        }
        if (first) {
            // The length test comes before the version is read from data. A stream that does not
            // open with a BOF gives no reason here.
            if (id != BofId || len < 2)
                return std::nullopt;
            if (Le16(data, 0) < Biff8Version)
                return TXlsRefusal::OldExcel;
            first = false;
        } else if (id == FilePassId) {
            switch (CheckFilePassPassword(data, BuiltInPassword)) {
            case TFilePassCheck::Matches: return TXlsRefusal::EncryptedStructure;
            case TFilePassCheck::Differs: return TXlsRefusal::EncryptedPassword;
            case TFilePassCheck::Unknown: return TXlsRefusal::Encrypted;
            }
        } else if (id == EofId) {
            // The first EOF closes the workbook's global records, where a FILEPASS would stand.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QByteArray Md5(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// Encrypts and decrypts alike. Key must not be empty, as its size is a divisor. Each call starts
// the key stream afresh, so pieces encrypted in one run must be passed joined together.
QByteArray Rc4(const QByteArray &Key, const QByteArray &Data)
{
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = uint8_t(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + uint8_t(Key[i % Key.size()])) & 255;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    QByteArray out(Data.size(), '\0');
    for (qsizetype n = 0, i = 0, j = 0; n < Data.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[size_t(i)]) & 255;
        std::swap(s[size_t(i)], s[size_t(j)]);
        out[n] = char(uint8_t(Data[n]) ^ s[size_t((s[size_t(i)] + s[size_t(j)]) & 255)]);
    }
    return out;
}

} // namespace

TFilePassCheck CheckFilePassPassword(const QByteArray &FilePassData, const QString &Password)
{
    const QByteArray &d = FilePassData;
    if (d.size() < 6 || Le16(d, 0) != 1)
        return TFilePassCheck::Unknown;
    // The hashes take the password as UTF-16 code units, two bytes each, without a terminator.
    const QByteArray pw(reinterpret_cast<const char *>(Password.utf16()), Password.size() * 2);
    const uint32_t major = Le16(d, 2), minor = Le16(d, 4);
    // RC4 of Excel 97-2000 (version 1.1): a salt, then the verifier and its MD5, encrypted under
    // the key of block 0.
    if (major == 1 && minor == 1) {
        // 6 bytes of type and version, then 16 each of salt, verifier and hash make 54.
        if (d.size() < 54)
            return TFilePassCheck::Unknown;
        const QByteArray salt = d.mid(6, 16);
        const QByteArray h0 = Md5(pw).left(5);
        // The 5-byte hash and the 16-byte salt, repeated 16 times, make 336 bytes to hash; 5 bytes
        // of the result are kept, and the block number 0 is added as four zero bytes for the final
        // key.
        const QByteArray h1 = Md5((h0 + salt).repeated(16)).left(5);
        const QByteArray plain = Rc4(Md5(h1 + QByteArray(4, '\0')), d.mid(22, 32));
        return Md5(plain.left(16)) == plain.mid(16, 16) ? TFilePassCheck::Matches : TFilePassCheck::Differs;
    }
    // RC4 through CryptoAPI (versions 2.2 to 4.2): a header naming the key size, then the salt,
    // the verifier and its SHA-1; a 40-bit key is padded with zeros to 128 bits.
    if (major >= 2 && major <= 4 && minor == 2 && d.size() >= 14) {
        const int64_t headerSize = Le32(d, 10);
        // The sum is 64-bit, so a huge header size cannot wrap past the check below. From v on
        // come the salt size (4), salt (16), verifier (16), hash size (4) and hash (20), 60 bytes
        // in all.
        const int64_t v = 14 + headerSize;
        if (headerSize < 32 || v + 60 > d.size() || Le32(d, qsizetype(v)) != 16 || Le32(d, qsizetype(v) + 36) != 20)
            return TFilePassCheck::Unknown;
        uint32_t keyBits = Le32(d, 14 + 16);
        // A key size of 0 stands for the 40-bit default.
        if (keyBits == 0)
            keyBits = 40;
        if (keyBits % 8 != 0 || keyBits < 40 || keyBits > 128)
            return TFilePassCheck::Unknown;
        const auto sha1 = [](const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha1); };
        const QByteArray salt = d.mid(qsizetype(v) + 4, 16);
        const QByteArray final = sha1(sha1(salt + pw) + QByteArray(4, '\0'));
        QByteArray key = final.left(qsizetype(keyBits / 8));
        if (keyBits == 40)
            key += QByteArray(11, '\0');
        // The plain hash size between verifier and hash is left out, because the key stream runs
        // on from one to the other.
        const QByteArray plain = Rc4(key, d.mid(qsizetype(v) + 20, 16) + d.mid(qsizetype(v) + 40, 20));
        return sha1(plain.left(16)) == plain.mid(16, 20) ? TFilePassCheck::Matches : TFilePassCheck::Differs;
    }
    return TFilePassCheck::Unknown;
}

TXlsRefusal XlsRefusalOf(TStream *Stream)
{
    try {
        const int64_t size = Stream->Size();
        if (size <= 0)
            return TXlsRefusal::Empty;
        const QByteArray head = ReadAt(Stream, 0, std::min<int64_t>(size, 4096));
        if (!head.startsWith(QByteArray(Ole2Signature, 8)))
            return NotCompound(head);
        bool noWorkbook = false;
        try {
            Stream->Seek(0, soFromBeginning);
            TOle2File Ole(Stream, true);
            if (Ole.FindDir(QStringLiteral("Workbook"))) {
                Ole.SelectStream(QStringLiteral("Workbook"));
                if (const auto why = WorkbookStreamRefusal(Ole))
                    return *why;
            } else if (Ole.FindDir(QStringLiteral("Book"))) {
                // A stream named Book holds a workbook from before BIFF8. It is looked for only
                // when there is no Workbook stream, so a file with both is judged by the newer
                // one.
                return TXlsRefusal::OldExcel;
            } else {
                noWorkbook = true;
            }
        } catch (const std::exception &) {
        }
        // Also reached when opening or reading the compound file raised, since a cut is a likely
        // cause. noWorkbook is then still false, so a file that is not cut off counts as damaged.
        if (IsCutOff(Stream, size))
            return TXlsRefusal::CutOff;
        return noWorkbook ? TXlsRefusal::OtherCompound : TXlsRefusal::Damaged;
    } catch (const std::exception &) {
        return TXlsRefusal::Damaged;
    }
}
