// Pasting into the grid's open cell editor: the input's first byte picks the editor type, the
// length limit, the decimal separators and the selection; the rest (UTF-8) is the clipboard's text.
// A paste never raises, never puts more than the limit into the editor, and a numeric editor
// holds a number of its kind (or what it held before).
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/SysUtils.h"
#include "fuzz/FuzzCommon.h"
#include "grid/core/base/ProGrid.h"
#include "grid/interaction/editing/ProInplaceEdit.h"

#include <QCoreApplication>

namespace {

const TEditorType kTypes[] = {edNormal, edNumeric, edPositiveNumeric, edFloat,
                              edPositiveFloat, edUpperCase, edMixedCase, edValidChars};

// Digits with at most one leading "-" (PositiveOnly: none).
bool IsInteger(const QString &T, bool PositiveOnly)
{
    for (int i = 0; i < T.size(); ++i) {
        if (T[i] == QChar('-') && i == 0 && !PositiveOnly)
            continue;
        if (!T[i].isDigit())
            return false;
    }
    return true;
}

struct TSetUp
{
    TForm form{nullptr};
    TProStringGrid *grid = nullptr;
    TSetUp()
    {
        form.SetBounds(0, 0, 400, 300);
        grid = new TProStringGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 380, 280);
        grid->SetColCount(4);
        grid->SetRowCount(4);
        grid->SetOptions(grid->Options() + goEditing);
        form.Show();
        grid->SetFocus();
        QCoreApplication::processEvents();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    const FuzzRun run;
    if (Size < 1)
        return 0;
    static TSetUp *s = new TSetUp;
    TProStringGrid *grid = s->grid;
    const uint8_t opt = Data[0];
    const QString clip = QString::fromUtf8(reinterpret_cast<const char *>(Data + 1), qsizetype(Size - 1));

    const TFormatSettings saved = FormatSettings;
    FormatSettings.DecimalSeparator = (opt & 0x80) ? QChar(',') : QChar('.');
    FormatSettings.ThousandSeparator = (opt & 0x80) ? QChar('.') : QChar(',');
    const TEditorType type = kTypes[opt & 7];
    const int limit = (opt & 0x08) ? 6 : 0;
    grid->OnGetEditorType = [type](TObject *, int, int, TEditorType &e) { e = type; };
    grid->SetValidChars((opt & 0x10) ? QStringLiteral("0123456789abc") : QString());
    grid->SetMaxEditLength(limit);
    grid->SetCells(1, 1, QStringLiteral("12"));
    grid->FocusCell(1, 1);
    grid->SetFocus();
    grid->ShowInplaceEdit();
    TProInplaceEdit *e = grid->NormalEdit();
    FUZZ_CHECK(e != nullptr, QStringLiteral("no editor"));
    const QString before = e->Text();
    e->SetSelStart((opt & 0x20) ? 0 : 1);
    e->SetSelLength((opt & 0x40) ? 1 : 0);

    Clipboard()->SetAsText(clip);
    e->Perform(WM_PASTE);

    const QString after = e->Text();
    if (limit > 0)
        FUZZ_CHECK(after.size() <= limit, after);
    if (after != before) {
        if (type == edNumeric || type == edPositiveNumeric)
            FUZZ_CHECK(IsInteger(after, type == edPositiveNumeric), after);
        if (type == edFloat || type == edPositiveFloat) {
            FUZZ_CHECK(after.count(FormatSettings.DecimalSeparator) <= 1, after);
            if (type == edPositiveFloat)
                FUZZ_CHECK(!after.contains(QChar('-')), after);
        }
        if (type == edUpperCase)
            FUZZ_CHECK(after == after.toUpper(), after);
        if (type == edValidChars && (opt & 0x10))
            for (QChar c : after)
                FUZZ_CHECK(QStringLiteral("0123456789abc").contains(c), after);
    }
    grid->HideInplaceEdit();
    // The editor, the cell and the clipboard are left as the run found them, so that what the run
    // allocated for the paste goes with it: the fuzzer runs an input again whenever a run's
    // allocations and frees differ.
    e->SetText(QStringLiteral("12"));
    grid->SetCells(1, 1, QStringLiteral("12"));
    Clipboard()->Clear();
    FormatSettings = saved;
    return 0;
}
