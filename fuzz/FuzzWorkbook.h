#pragma once
// The file-object harnesses save what they made into memory to compare or reopen it.
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "fuzz/FuzzCommon.h"
#include "xlsAdapter/file/duzUXlsFile.h"

#include <QByteArray>

inline QByteArray FuzzSavedWorkbook(TXLSFile &F)
{
    TMemoryStream out;
    F.Save(true, QString(), {}, {}, &out);
    return out.Bytes();
}

// Saves F (connected) as the scratch file Name and disconnects it; a workbook that saved must open
// again and save to the same bytes. A refused save is no finding.
inline void FuzzCheckSaveRoundTrip(TXLSFile &F, const QString &Name)
{
    const QString path = FuzzPath(Name);
    try {
        F.Save(true, path, {}, {});
    } catch (const Exception &) {
        F.Disconnect();
        return;
    }
    F.Disconnect();
    const QByteArray written = FuzzReadFile(Name);
    TXLSFile Again(nullptr);
    Again.Connect();
    QByteArray again;
    try {
        Again.OpenFile(path);
        again = FuzzSavedWorkbook(Again);
    } catch (const Exception &e) {
        FUZZ_CHECK(false, e.Message());
    }
    Again.Disconnect();
    FUZZ_CHECK(again == written, QStringLiteral("%1 %2").arg(again.size()).arg(written.size()));
}
