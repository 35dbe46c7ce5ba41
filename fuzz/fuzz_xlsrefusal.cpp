// Why a refused file cannot be read: the input as a whole file, or (first byte odd) as the
// "Workbook" stream of a compound file, whose first records are scanned for the BIFF version and
// encryption. The answer never raises, and is one of the kinds.
#include "fuzz/FuzzCommon.h"
#include "tests/progrid/xls/compound/OleFixture.h"
#include "xlsAdapter/file/duzUXlsRefusal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    QByteArray input(reinterpret_cast<const char *>(Data), qsizetype(Size));
    if (Size > 0 && (Data[0] & 1))
        input = ole::Build({ole::Root(), ole::Stream(QStringLiteral("Workbook"), input.mid(1))}).Bytes;
    auto m = ole::MemStream(input);
    const TXlsRefusal why = XlsRefusalOf(m.get());
    FUZZ_CHECK(int(why) >= int(TXlsRefusal::Damaged) && int(why) <= int(TXlsRefusal::CutOff),
               QStringLiteral("a kind of refusal"));
    return 0;
}
