// Exchange with office applications and desktop databases through automation servers. This
// desktop has none (the framework's lookups always fail), so every exchange ends with the error
// of its missing server, leaving the grid as it was.
#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/os/ComObj.h"
#include "grid/core/base/ProGrid.h"

namespace {

const QString kExcel = QStringLiteral("excel.application");
const QString kWord = QStringLiteral("word.application");
const QString kConnection = QStringLiteral("ADODB.Connection");
const QString kExcelMissing = QStringLiteral("Excel OLE server not found");
const QString kWordMissing = QStringLiteral("Word OLE server not found");

// The hourglass while an exchange runs; the screen gets its cursor back on every path.
class TWaitCursor
{
public:
    TWaitCursor()
    {
        if (Screen) {
            FOld = Screen->Cursor();
            Screen->SetCursor(crHourGlass);
        }
    }
    ~TWaitCursor()
    {
        if (Screen)
            Screen->SetCursor(FOld);
    }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;

private:
    TCursor FOld = crDefault;
};

// The running server when UseRunning and there is one, else a new one; when neither answers,
// the grid's error Message. No server answers here.
[[noreturn]] void ServerNotFound(const QString &ClassName, const QString &Message, bool UseRunning)
{
    if (UseRunning) {
        try {
            GetActiveOleObject(ClassName);
        } catch (const EOleSysError &) {
        }
    }
    try {
        CreateOleObject(ClassName);
    } catch (const EOleSysError &) {
    }
    throw EProGridError(Message);
}

} // namespace

TStringList *TProStringGrid::GetXLSSheets(const QString &)
{
    TWaitCursor wait;
    ServerNotFound(kExcel, kExcelMissing, false);
}

void TProStringGrid::LoadFromXLS(const QString &Filename) { LoadFromXLSSheet(Filename, QString()); }

void TProStringGrid::LoadFromXLSSheet(const QString &, const QString &)
{
    TWaitCursor wait;
    ServerNotFound(kExcel, kExcelMissing, false);
}

void TProStringGrid::SaveToXLS(const QString &, bool)
{
    TWaitCursor wait;
    ServerNotFound(kExcel, kExcelMissing, true);
}

void TProStringGrid::SaveToXLSSheet(const QString &, const QString &)
{
    TWaitCursor wait;
    ServerNotFound(kExcel, kExcelMissing, true);
}

void TProStringGrid::LoadFromMDBSQL(const QString &, const QString &)
{
    TWaitCursor wait;
    // The data access objects' own error reaches the caller unchanged.
    CreateOleObject(kConnection);
}

void TProStringGrid::LoadFromMDBTable(const QString &Filename, const QString &Table)
{
    LoadFromMDBSQL(Filename, QStringLiteral("SELECT * FROM ") + Table);
}

void TProStringGrid::SaveToDOC(const QString &, bool)
{
    TWaitCursor wait;
    ServerNotFound(kWord, kWordMissing, true);
}

void TProStringGrid::AppendToDoc(const QString &, const QString &)
{
    TWaitCursor wait;
    ServerNotFound(kWord, kWordMissing, true);
}
