// Data dropped on a grid from anywhere: the input's first byte picks the format the bytes arrive
// as (grid cells, a column, text, rich text, a link, a file list, or the grid's own cells with
// bytes spliced in) and the cell it lands on; the rest is the data. A drop never raises; cells
// that are not loaded leave the grid as it was, and a column drop only reorders the columns.
#include "editors/PsgDragDrop.h"
#include "framework/controls/UiSeam.h"
#include "framework/os/DragDrop.h"
#include "framework/rtl/Streams.h"
#include "fuzz/FuzzCommon.h"
#include "grid/interaction/input/GridReset.h"
#include "grid/core/base/ProGrid.h"
#include "grid/core/base/ProGridCompanions.h"
#include "grid/interaction/input/ProGridDragDrop.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

namespace {

// A foreign data object offering one format with the input's bytes, and Unicode text beside it.
class TFuzzData : public TDataObject
{
public:
    TFuzzData(TClipboardFormat F, QByteArray Bytes) : format_(F), bytes_(std::move(Bytes)) {}
    HRESULT GetData(const FORMATETC &Format, STGMEDIUM &Medium) override
    {
        Medium = STGMEDIUM();
        const QByteArray *b = nullptr;
        const QByteArray text("x\0\0\0", 4);
        if (Format.cfFormat == format_)
            b = &bytes_;
        else if (Format.cfFormat == CF_UNICODETEXT)
            b = &text;
        if (!b)
            return DV_E_FORMATETC;
        Medium.tymed = TYMED_HGLOBAL;
        Medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, size_t(b->size()));
        if (!b->isEmpty())
            std::memcpy(GlobalLock(Medium.hGlobal), b->constData(), size_t(b->size()));
        return S_OK;
    }
    HRESULT EnumFormatEtc(uint32_t, std::shared_ptr<IEnumFORMATETC> &Enum) override
    {
        FORMATETC a, t;
        a.cfFormat = format_;
        t.cfFormat = CF_UNICODETEXT;
        Enum = std::make_shared<TFormatEtcEnumerator>(std::vector<FORMATETC>{a, t});
        return S_OK;
    }

private:
    TClipboardFormat format_;
    QByteArray bytes_;
};

QStringList Contents(TProStringGrid &g)
{
    QStringList all;
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            all << g.Cells(c, r);
    return all;
}

// The offscreen platform warns on every raise of the drop arrows, a window system that can raise
// does not: that line is not written out for every run.
QtMessageHandler previousHandler = nullptr;

void DropPlatformNotes(QtMsgType Type, const QMessageLogContext &Context, const QString &Message)
{
    if (Type == QtWarningMsg && Message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(Type, Context, Message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzSetUp();
    static const bool filtered = (previousHandler = qInstallMessageHandler(DropPlatformNotes), true);
    (void)filtered;
    const FuzzRun run;
    InitializeGridUnit();
    if (Size < 2)
        return 0;
    const int mode = Data[0] % 8;
    const int cell = Data[1];
    QByteArray bytes(reinterpret_cast<const char *>(Data + 2), qsizetype(Size - 2));
    TUiScript ui;  // a file that fails to load shows its message here

    // One grid for the run, set back to the same cells for every input.
    static TProStringGrid *grid = [] {
        auto *made = new TProStringGrid(nullptr);
        made->SetOptions(made->Options() + goEditing);
        made->DragDropSettings()->SetOleColumnReorder(true);
        return made;
    }();
    TProStringGrid &g = *grid;
    g.Clear();
    g.SetColCount(6);
    g.SetRowCount(6);
    g.SetFixedCols(1);
    g.SetFixedRows(1);
    g.SetTopRow(1);
    g.SetLeftCol(1);
    SetRTFDragDrop(cell & 0x80);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            g.SetCells(c, r, QStringLiteral("%1.%2").arg(c).arg(r));

    TClipboardFormat format = 0;
    switch (mode) {
    case 0: format = CF_GridCells(); break;
    case 1: format = CF_GridColumn(); break;
    case 2: format = CF_UNICODETEXT; break;
    case 3: format = CF_RTFFormat(); break;
    case 4: format = CF_URLFormat(); break;
    case 5: format = CF_HDROP; break;
    case 6: format = CF_TEXT; break;
    default: {
        // The grid's own cells with the input written over them.
        TMemoryStream own;
        g.SaveRectToBinStream(TRect(1, 1, 3, 3), &own);
        QByteArray block = own.Bytes();
        const int at = bytes.isEmpty() ? 0 : uint8_t(bytes[0]) % std::max<qsizetype>(1, block.size());
        block.replace(at, std::min<qsizetype>(bytes.size(), block.size() - at), bytes);
        const int32_t n = int32_t(block.size());
        bytes = QByteArray(reinterpret_cast<const char *>(&n), 4) + QByteArray(4, '\0') + block;
        format = CF_GridCells();
    }
    }
    TFuzzData data(format, bytes);

    // The readers alone.
    {
        TEnumFormats r(&data);
        r.Text();
        r.RTF();
        r.Col();
        r.Stream();
        r.ReadFiles();
    }

    // One target for the grid, as the grid registers one for its life.
    static auto target = std::make_shared<TGridDropTarget>(&g);
    const TRect rc = g.TCustomGrid::CellRect(cell % 6, (cell / 6) % 6);
    const TPoint pt = g.ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    const QStringList before = Contents(g);
    const int cols = g.ColCount(), rows = g.RowCount();
    bool loaded = false;
    g.OnOleDropped = [&](TObject *, const TGridRect &) { loaded = true; };
    uint32_t e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragEnter(&data, MK_LBUTTON, pt, e);
    e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->DragOver(MK_LBUTTON, pt, e);
    e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target->Drop(&data, 0, pt, e);

    if (format == CF_GridCells() && !loaded) {
        // Unreadable cells fall back to the text beside them, which pastes "x" into one cell.
        QStringList after = Contents(g);
        int changed = 0;
        for (int i = 0; i < std::min(after.size(), before.size()); ++i)
            changed += after[i] != before[i];
        FUZZ_CHECK(g.ColCount() == cols && g.RowCount() == rows && changed <= 1, QString::fromLatin1(bytes.toHex()));
    }
    if (format == CF_GridColumn()) {
        QStringList a = Contents(g), b = before;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        FUZZ_CHECK(g.ColCount() == cols && a == b, QString::fromLatin1(bytes.toHex()));
    }
    SetRTFDragDrop(false);
    // The run frees the cells it put in, as the fuzzer's leak check compares one run's
    // allocations with its frees.
    ResetGridTo(g, 6, 6, 1, 1);
    // The window system's events of the arrows shown and hidden, as the event loop takes them.
    QCoreApplication::processEvents();
    return 0;
}
