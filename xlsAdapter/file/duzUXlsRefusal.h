#pragma once
// Why a file the workbook reader refused cannot be read, as far as its bytes tell: what a user
// can act on (another format, an older Excel, encryption, a file cut off) apart from damage.
#include "framework/rtl/Streams.h"

#include <QByteArray>

enum class TXlsRefusal {
    Damaged,             // a compound file with a workbook stream, but not one the reader takes
    Empty,               // no bytes at all
    Text,                // text (a web page, a comma or tab table named .xls)
    Xlsx,                // an Excel 2007 or later workbook
    Ods,                 // an OpenDocument spreadsheet
    OtherFormat,         // none of the above, and no compound file
    OtherCompound,       // a compound file without a workbook (another Office document)
    OldExcel,            // Excel 95 or older (BIFF2 to BIFF7)
    EncryptedPassword,   // encrypted under a password of its own
    EncryptedStructure,  // encrypted under the format's built-in password: its structure is protected
    Encrypted,           // encrypted by a method whose password is not checked here
    CutOff,              // the file ends before the compound file it starts does
};

// The stream is read from its start; it is left at no particular position. Never raises.
TXlsRefusal XlsRefusalOf(TStream *Stream);

// Whether a FILEPASS record's data verify against Password; Unknown for a method other than RC4
// (of Excel 97-2000, which LibreOffice writes, or through CryptoAPI, which later Excel writes).
enum class TFilePassCheck { Matches, Differs, Unknown };
TFilePassCheck CheckFilePassPassword(const QByteArray &FilePassData, const QString &Password);
