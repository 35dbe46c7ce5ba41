/*
 * Carries data through drag and drop in both directions. For incoming drags, the target wraps the
 * data object in a reader, notes on entry which formats it holds and whether one is accepted, and
 * on a drop copies the bytes out of global memory blocks and passes them to typed hooks. For
 * outgoing drags, a data object answers format queries and fills a new block per request, while
 * the source object ends the drag and remembers the last feedback. Both directions share the
 * format names, block layouts and rich text switch, so they must change together.
 */
#include "editors/PsgDragDrop.h"
#include "framework/controls/Messages.h"
#include "framework/os/Clipbrd.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Streams.h"
#include "framework/rtl/Strings.h"
#include <cstring>

namespace {

bool rtfDragDrop = false;

// Copying the bytes avoids a cast to an integer pointer, since At need not be aligned. The caller
// makes sure that four bytes from At on lie within b.
int32_t int32At(const QByteArray &b, qsizetype At)
{
    int32_t v = 0;
    std::memcpy(&v, b.constData() + At, sizeof v);
    return v;
}

} // namespace

void SetRTFDragDrop(bool Value) { rtfDragDrop = Value; }

bool RTFDragDrop() { return rtfDragDrop; }

TClipboardFormat CF_RTFFormat() { return RegisterClipboardFormat(QStringLiteral("Rich Text Format")); }
TClipboardFormat CF_GridColumn() { return RegisterClipboardFormat(QStringLiteral("Grid Column")); }
TClipboardFormat CF_GridCells() { return RegisterClipboardFormat(QStringLiteral("TProStringGrid Cells")); }
TClipboardFormat CF_URLFormat() { return RegisterClipboardFormat(QStringLiteral("UniformResourceLocator")); }

uint32_t DropEffectFromKeys(uint32_t KeyState, uint32_t Allowed)
{
    if (KeyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    return (Allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

// ---------------------------------------------------------------------------------------------

TEnumFormats::TEnumFormats(IDataObject *DataObject) : FFiles(std::make_unique<TStringList>())
{
    CF_RTFFormat();
    CF_GridColumn();
    CF_GridCells();
    CF_URLFormat();
    SetDataObject(DataObject);
}

TEnumFormats::~TEnumFormats() = default;

void TEnumFormats::SetDataObject(IDataObject *Value)
{
    // Dropping the old enumerator first means that a null object or a failed EnumFormatEtc ends in
    // the assertion below and not with the previous object's formats. The object is held by a
    // plain pointer and must outlive its use here.
    FEnumerator.reset();
    FDataObject = Value;
    if (FDataObject)
        FDataObject->EnumFormatEtc(DATADIR_GET, FEnumerator);
    Assert(FEnumerator != nullptr, QStringLiteral("Cannot get the format enumerator"));
    Reset();
}

bool TEnumFormats::Reset()
{
    FValid = false;
    FCount = 0;
    return FEnumerator && FEnumerator->Reset() == S_OK;
}

bool TEnumFormats::Next()
{
    ++FCount;
    uint32_t got = 0;
    FValid = FEnumerator && FEnumerator->Next(1, &FFormatEtc, &got) == S_OK && got == 1;
    return FValid;
}

bool TEnumFormats::HasFormat(TClipboardFormat F)
{
    // The search restarts at the top, so a walk with Next loses its place. On a hit the entry
    // stays current, which Handle and Bytes build on; on a miss FValid ends up false.
    Reset();
    while (Next())
        if (FFormatEtc.cfFormat == F)
            return true;
    return false;
}

HGLOBAL TEnumFormats::Handle(uint32_t AMedium, STGMEDIUM &Medium)
{
    // Medium starts out empty and is emptied again on failure, so no leftovers go back to the
    // caller. The entry's tymed is a bit mask: one offering global memory and a stream (1 + 4 = 5)
    // serves a request for 1, and the request then names just that medium.
    Medium = STGMEDIUM();
    if (!FValid || !FDataObject || (FFormatEtc.tymed & AMedium) != AMedium)
        return 0;
    FORMATETC f = FFormatEtc;
    f.tymed = AMedium;
    if (FDataObject->GetData(f, Medium) != S_OK) {
        Medium = STGMEDIUM();
        return 0;
    }
    return Medium.hGlobal;
}

QByteArray TEnumFormats::Bytes(TClipboardFormat F, bool &Got)
{
    Got = false;
    if (!HasFormat(F))
        return QByteArray();
    STGMEDIUM m;
    const HGLOBAL h = GlobalHandle(m);
    QByteArray out;
    // The copy is made under the lock because the block goes away with the medium. A zero handle
    // gives no pointer and leaves the result empty. GlobalSize can exceed the size asked for at
    // allocation, so Col, Stream and ReadFiles do not take the size as exact.
    if (const auto *p = static_cast<const char *>(GlobalLock(h))) {
        out = QByteArray(p, qsizetype(GlobalSize(h)));
        Got = true;
    }
    GlobalUnlock(h);
    ReleaseStgMedium(m);
    return out;
}

QString TEnumFormats::Text()
{
    bool got = false;
    return UnicodeBlockText(Bytes(CF_UNICODETEXT, got));
}

QString TEnumFormats::RTF()
{
    bool got = false;
    return AnsiBlockText(Bytes(CF_RTFFormat(), got));
}

int TEnumFormats::Col()
{
    bool got = false;
    const QByteArray b = Bytes(CF_GridColumn(), got);
    return b.size() >= 4 ? int32At(b, 0) : -1;
}

std::unique_ptr<TMemoryStream> TEnumFormats::Stream()
{
    bool got = false;
    const QByteArray b = Bytes(CF_GridCells(), got);
    // The block has an eight-byte head, with the count in its first four bytes, and the cells
    // follow. In a block of 20 bytes a count of 12 fits exactly and 13 is refused; spare bytes
    // after the cells are ignored.
    if (b.size() < 8)
        return nullptr;
    // The count comes from the other side: it must fit the block it arrived in.
    const int32_t n = int32At(b, 0);
    if (n < 0 || n > b.size() - 8)
        return nullptr;
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(b.constData() + 8, n);
    s->SetPosition(0);
    return s;
}

bool TEnumFormats::ReadFiles()
{
    FFiles->Clear();
    bool got = false;
    const QByteArray b = Bytes(CF_HDROP, got);
    if (b.size() < qsizetype(sizeof(DROPFILES)))
        return false;
    DROPFILES head;
    std::memcpy(&head, b.constData(), sizeof head);
    const qsizetype size = b.size();
    // The list's offset is measured from the start of the block, with its lowest bit cleared: 21
    // reads as 20. An offset past the end skips the loop and gives an empty list.
    qsizetype at = qsizetype(head.pFiles & ~1u);
    const char *p = b.constData();
    // A name runs to its zero; one that runs off the block's end is not taken.
    while (at < size) {
        qsizetype end = at;
        QString name;
        if (head.fWide) {
            // A wide name ends at a pair of zero bytes. One zero byte is not enough, since a Latin
            // letter has a zero as its high byte.
            while (end + 1 < size && (p[end] || p[end + 1]))
                end += 2;
            if (end + 1 >= size)
                break;
            name = Utf16LeValue(QByteArrayView(p + at, end - at));
            at = end + 2;
        } else {
            while (end < size && p[end])
                ++end;
            if (end >= size)
                break;
            name = AnsiToString(p + at, end - at);
            at = end + 1;
        }
        // An empty name is the extra zero that closes the list.
        if (name.isEmpty())
            break;
        FFiles->Add(name);
    }
    return FFiles->Count() > 0;
}

// ---------------------------------------------------------------------------------------------

HRESULT TPSGDropTarget::DragEnter(IDataObject *DataObj, uint32_t KeyState, TPoint, uint32_t &Effect)
{
    FAllowed = Effect;
    FOk = false;
    FDropFormats.Clear();
    try {
        TEnumFormats formats(DataObj);
        // FDropFormats collects what is offered for the move hook to see, while FOk needs one
        // accepted format. With the rich text switch off and text accepted, text that comes with
        // rich text is recorded as both and accepted for the plain text alone.
        auto offer = [&](bool Has, TDropFormat F, bool Accept) {
            if (!Has)
                return;
            FDropFormats += F;
            FOk = FOk || Accept;
        };
        offer(formats.HasText(), dfText, FAcceptText);
        offer(formats.HasFile(), dfFile, FAcceptFiles);
        offer(formats.HasRTF(), dfRTF, rtfDragDrop && FAcceptText);
        offer(formats.HasCol(), dfCol, FAcceptCols);
        offer(formats.HasURL(), dfURL, FAcceptURLs);
        offer(formats.HasGridCells(), dfGridCells, true);
    } catch (const EAssertionFailed &) {
        // Data that lists no formats cannot be taken.
        Effect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
    Effect = FOk ? DropEffectFromKeys(KeyState, FAllowed) : DROPEFFECT_NONE;
    DragMouseEnter();
    return S_OK;
}

HRESULT TPSGDropTarget::DragOver(uint32_t KeyState, TPoint Pt, uint32_t &Effect)
{
    Effect = FOk ? DropEffectFromKeys(KeyState, Effect) : DROPEFFECT_NONE;
    bool allow = Effect != DROPEFFECT_NONE;
    // The hook can refuse the position by clearing allow. Setting it does not help a refused drag,
    // because Effect is already DROPEFFECT_NONE and is not worked out again.
    DragMouseMove(Pt, allow, FDropFormats);
    if (!allow)
        Effect = DROPEFFECT_NONE;
    return S_OK;
}

HRESULT TPSGDropTarget::DragLeave()
{
    DragMouseLeave();
    return S_OK;
}

HRESULT TPSGDropTarget::Drop(IDataObject *DataObj, uint32_t KeyState, TPoint Pt, uint32_t &Effect)
{
    if (!FOk) {
        Effect = DROPEFFECT_NONE;
        return S_OK;
    }
    const uint32_t allowed = Effect;
    try {
        TEnumFormats formats(DataObj);
        // A column excludes the rest. Otherwise the first usable one of cells, rich text and plain
        // text is handed over, and files and a URL come on top of it, so one drop can call more
        // than one hook.
        if (formats.HasCol()) {
            DropCol(Pt, formats.Col());
        } else {
            // Cells that cannot be read fall back to the text offered with them.
            std::unique_ptr<TMemoryStream> cells = formats.HasGridCells() ? formats.Stream() : nullptr;
            if (cells)
                DropStream(Pt, cells.get());
            else if (rtfDragDrop && formats.HasRTF())
                DropRTF(Pt, formats.RTF());
            else if (formats.HasText())
                DropText(Pt, formats.Text());
            if (formats.HasFile()) {
                formats.ReadFiles();
                DropFiles(Pt, formats.Files());
            }
            if (formats.HasURL())
                DropURL(Pt, formats.Text());
        }
    } catch (const EAssertionFailed &) {
        Effect = DROPEFFECT_NONE;
        return E_UNEXPECTED;
    }
    Effect = DropEffectFromKeys(KeyState, allowed);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

HRESULT TPSGDropSource::QueryContinueDrag(bool EscapePressed, uint32_t KeyState)
{
    HRESULT r = S_OK;
    if (EscapePressed) {
        DragDropStop();
        r = DRAGDROP_S_CANCEL;
    } else if (!(KeyState & MK_LBUTTON)) {
        DragDropStop();
        r = DRAGDROP_S_DROP;
    }
    QueryDrag();
    return r;
}

HRESULT TPSGDropSource::GiveFeedback(uint32_t Effect)
{
    FNoAccept = Effect == DROPEFFECT_NONE;
    CurrentEffect(Effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---------------------------------------------------------------------------------------------

TSourceDataObject::TSourceDataObject(const QString &Text, TMemoryStream *Stream, int ColIndex, const QString &RTFText)
    : textdata(Text), rtfdata(RTFText), scolidx(ColIndex), memstr(Stream)
{
}

HRESULT TSourceDataObject::QueryGetData(const FORMATETC &Format)
{
    if (Format.dwAspect != DVASPECT_CONTENT || Format.tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    const TClipboardFormat f = Format.cfFormat;
    if ((f == CF_TEXT || f == CF_UNICODETEXT || (rtfDragDrop && f == CF_RTFFormat())) && !textdata.isEmpty())
        return S_OK;
    if (f == CF_GridCells() && memstr)
        return S_OK;
    if (f == CF_GridColumn() && scolidx != -1)
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT TSourceDataObject::GetData(const FORMATETC &Format, STGMEDIUM &Medium)
{
    Medium = STGMEDIUM();
    if (QueryGetData(Format) != S_OK)
        return DV_E_FORMATETC;
    const TClipboardFormat f = Format.cfFormat;
    QByteArray bytes;
    if (f == CF_TEXT) {
        bytes = AnsiTextBlock(textdata);
    } else if (f == CF_UNICODETEXT) {
        bytes = UnicodeTextBlock(textdata);
    } else if (f == CF_GridColumn()) {
        const int32_t c = scolidx;
        bytes = QByteArray(reinterpret_cast<const char *>(&c), 4);
    } else if (f == CF_GridCells()) {
        const QByteArray &cells = memstr->Bytes();
        const int32_t n = int32_t(cells.size());
        // TEnumFormats::Stream reads this layout back: the count, four zero bytes, then the cells.
        // Twelve bytes of cells make a block of 20.
        bytes = QByteArray(8, '\0');
        std::memcpy(bytes.data(), &n, 4);
        bytes += cells;
    } else {
        // QueryGetData has let through five formats at most and four are handled above, so what
        // remains is rich text. A format added there needs its own branch here.
        bytes = AnsiTextBlock(rtfdata);
    }
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size_t(bytes.size()));
    if (!h)
        return DV_E_FORMATETC;
    std::memcpy(GlobalLock(h), bytes.constData(), size_t(bytes.size()));
    GlobalUnlock(h);
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = h;
    return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(const FORMATETC &, STGMEDIUM &) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::GetCanonicalFormatEtc(const FORMATETC &, FORMATETC &Out)
{
    Out.ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TSourceDataObject::SetData(const FORMATETC &, STGMEDIUM &, bool) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::EnumFormatEtc(uint32_t Direction, std::shared_ptr<IEnumFORMATETC> &Enum)
{
    if (Direction != DATADIR_GET) {
        Enum.reset();
        return E_NOTIMPL;
    }
    Enum = std::make_shared<TSourceEnumFormatEtc>(scolidx != -1, memstr != nullptr);
    return S_OK;
}

HRESULT TSourceDataObject::DAdvise(const FORMATETC &, uint32_t, void *, uint32_t &) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TSourceDataObject::DUnadvise(uint32_t) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TSourceDataObject::EnumDAdvise(void *&Enum)
{
    Enum = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------------------------

FORMATETC TSourceEnumFormatEtc::Entry(int I) const
{
    FORMATETC e;
    const TClipboardFormat list[] = {CF_TEXT, CF_UNICODETEXT, CF_RTFFormat()};
    if (I < 3)
        e.cfFormat = list[I];
    else if (I == 3 && FHasCol)
        e.cfFormat = CF_GridColumn();
    else
        e.cfFormat = CF_GridCells();
    return e;
}

HRESULT TSourceEnumFormatEtc::Next(uint32_t Count, FORMATETC *Items, uint32_t *Fetched)
{
    uint32_t n = 0;
    while (n < Count && FIndex < Length() && Items)
        Items[n++] = Entry(FIndex++);
    if (Fetched)
        *Fetched = n;
    return n == Count ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(uint32_t Count)
{
    // The 64-bit sum keeps a huge Count from overflowing. From position 1 of 4, skipping 3 lands
    // on the end with S_OK; skipping 4 also stops there but gives S_FALSE.
    if (int64_t(FIndex) + Count <= Length()) {
        FIndex += int(Count);
        return S_OK;
    }
    FIndex = Length();
    return S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Reset()
{
    FIndex = 0;
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Clone(std::shared_ptr<IEnumFORMATETC> &Enum)
{
    Enum = std::make_shared<TSourceEnumFormatEtc>(FHasCol, FHasGridCells, FIndex);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

namespace {

HRESULT runDrag(const std::shared_ptr<TSourceDataObject> &Data, std::shared_ptr<TPSGDropSource> Source,
                uint32_t OKEffects, uint32_t &Effect)
{
    // Both objects stay referenced until the drag returns.
    const HRESULT r = DoDragDrop(Data.get(), Source.get(), OKEffects, Effect);
    return Source && Source->NoAccept() ? DRAGDROP_S_CANCEL : r;
}

} // namespace

HRESULT BeginTextDragDrop(const std::shared_ptr<TPSGDropSource> &Source, const QString &Text, const QString &RTFText,
                          TMemoryStream *Stream, uint32_t OKEffects, uint32_t &Effect)
{
    return runDrag(std::make_shared<TSourceDataObject>(Text, Stream, -1, RTFText), Source, OKEffects, Effect);
}

HRESULT BeginColumnDragDrop(const std::shared_ptr<TPSGDropSource> &Source, int Col, uint32_t OKEffects,
                            uint32_t &Effect)
{
    // With the text empty, QueryGetData refuses the text formats and the column is what remains.
    return runDrag(std::make_shared<TSourceDataObject>(QString(), nullptr, Col, QString()), Source, OKEffects, Effect);
}
