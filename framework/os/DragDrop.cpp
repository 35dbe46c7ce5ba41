/*
 * Carries OLE-style drag and drop over Qt. TDataObject wraps QMimeData and hands its content out
 * as numbered formats, packed into memory blocks behind integer handles. DoDragDrop runs a drag:
 * if a TDragScript is alive it plays the next prepared answer and records the result, otherwise it
 * starts a QDrag and a SourceWatcher keeps the source informed. On the receiving side,
 * RegisterDragDrop attaches an event filter to a widget and turns Qt's drag events into
 * IDropTarget calls. Effects offered by a target are cut down to those the source allows.
 */
#include "framework/os/DragDrop.h"
#include "framework/controls/Controls.h"
#include "framework/rtl/CodePage.h"
#include "framework/rtl/Streams.h"
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <QtEndian>
#include <cstring>
#include <limits>
#include <map>
#include <new>

namespace {

const QString textMime = QStringLiteral("text/plain");
const QString urlMime = QStringLiteral("text/uri-list");

// Registration returns the same number for the same name, so this can be called for each
// comparison.
TClipboardFormat urlFormat() { return RegisterClipboardFormat(QStringLiteral("UniformResourceLocator")); }

// Translates a set of actions bit by bit; an action without a counterpart is dropped.
uint32_t effectsOf(Qt::DropActions a)
{
    uint32_t e = DROPEFFECT_NONE;
    if (a & Qt::CopyAction) e |= DROPEFFECT_COPY;
    if (a & Qt::MoveAction) e |= DROPEFFECT_MOVE;
    if (a & Qt::LinkAction) e |= DROPEFFECT_LINK;
    return e;
}

Qt::DropActions actionsOf(uint32_t e)
{
    Qt::DropActions a;
    if (e & DROPEFFECT_COPY) a |= Qt::CopyAction;
    if (e & DROPEFFECT_MOVE) a |= Qt::MoveAction;
    if (e & DROPEFFECT_LINK) a |= Qt::LinkAction;
    return a;
}

// One effect out of those chosen, or none.
Qt::DropAction actionOf(uint32_t e)
{
    // Move goes before copy and copy before link, so a set of copy and link gives copy.
    if (e & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (e & DROPEFFECT_COPY) return Qt::CopyAction;
    if (e & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::IgnoreAction;
}

uint32_t keyStateOf(Qt::MouseButtons b, Qt::KeyboardModifiers m)
{
    return MouseKeysOf(m, b) | ((m & Qt::AltModifier) ? MK_ALT : 0);
}

// The innermost living script, or null when drags are real.
TDragScript *currentScript = nullptr;

// The blocks behind the global handles; handles are never reused.
struct GlobalBlocks
{
    // Map entries stay where they are when others are added or erased, so a pointer from
    // GlobalLock holds until its own block is freed.
    std::map<HGLOBAL, QByteArray> blocks;
    // Starts above 0, because 0 reports a failed allocation.
    HGLOBAL next = 0x10;
};
GlobalBlocks &globals()
{
    static GlobalBlocks g;
    return g;
}

// A block holding Bytes, 0 when it cannot be had.
HGLOBAL globalOf(const QByteArray &Bytes)
{
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size_t(Bytes.size()));
    // Empty bytes still get a valid handle, to a block of size 0, so only a failed allocation
    // gives 0.
    if (h && !Bytes.isEmpty())
        std::memcpy(GlobalLock(h), Bytes.constData(), size_t(Bytes.size()));
    GlobalUnlock(h);
    return h;
}

} // namespace

// ---------------------------------------------------------------------------------------------

HGLOBAL GlobalAlloc(UINT, size_t Bytes)
{
    // Blocks of the exchange stay below what one QByteArray holds.
    if (Bytes >= size_t(std::numeric_limits<int>::max()) - 16)
        return 0;
    GlobalBlocks &g = globals();
    try {
        // The block is zero-filled whatever flags were passed, as they are not looked at.
        QByteArray b(qsizetype(Bytes), '\0');
        const HGLOBAL h = g.next++;
        g.blocks.emplace(h, std::move(b));
        return h;
    } catch (const std::bad_alloc &) {
        return 0;
    }
}

void *GlobalLock(HGLOBAL Mem)
{
    // Locking is a plain lookup without a count, which is why GlobalUnlock has nothing to undo.
    auto &b = globals().blocks;
    auto it = b.find(Mem);
    return it == b.end() ? nullptr : it->second.data();
}

bool GlobalUnlock(HGLOBAL) { return false; }

size_t GlobalSize(HGLOBAL Mem)
{
    auto &b = globals().blocks;
    auto it = b.find(Mem);
    return it == b.end() ? 0 : size_t(it->second.size());
}

HGLOBAL GlobalFree(HGLOBAL Mem)
{
    // Returns 0 on success and the handle itself when no such block exists.
    return globals().blocks.erase(Mem) ? 0 : Mem;
}

void ReleaseStgMedium(STGMEDIUM &Medium)
{
    // A medium with pUnkForRelease set does not own its block, so the block is kept and only the
    // record is reset.
    if (Medium.tymed == TYMED_HGLOBAL && !Medium.pUnkForRelease)
        GlobalFree(Medium.hGlobal);
    Medium = STGMEDIUM();
}

QString UnicodeBlockText(const QByteArray &Block)
{
    const QString t = Utf16LeValue(Block);
    // The block may be larger than its text, so reading stops at the first zero unit; without one
    // the whole block is text.
    const qsizetype end = t.indexOf(QChar(0));
    return end < 0 ? t : t.left(end);
}

QByteArray UnicodeTextBlock(const QString &Text)
{
    // Two bytes for each UTF-16 unit plus a two-byte terminator: "ab" takes 6 bytes, 61 00 62 00
    // 00 00.
    QByteArray b(Text.size() * 2 + 2, '\0');
    qToLittleEndian<char16_t>(Text.utf16(), Text.size(), b.data());
    return b;
}

QByteArray AnsiTextBlock(const QString &Text) { return StringToAnsi(Text).append('\0'); }

QString AnsiBlockText(const QByteArray &Block)
{
    // Text ends at the first zero byte, the terminator AnsiTextBlock adds; a block without one is
    // read whole.
    const qsizetype end = Block.indexOf('\0');
    return AnsiToString(end < 0 ? Block : Block.left(end));
}

HRESULT TFormatEtcEnumerator::Next(uint32_t Count, FORMATETC *Items, uint32_t *Fetched)
{
    uint32_t n = 0;
    // Asking for three items with two left copies both, sets Fetched to 2 and returns S_FALSE.
    // S_OK means the full count was delivered.
    while (n < Count && index_ < items_.size() && Items)
        Items[n++] = items_[index_++];
    if (Fetched)
        *Fetched = n;
    return n == Count ? S_OK : S_FALSE;
}

HRESULT TFormatEtcEnumerator::Skip(uint32_t Count)
{
    if (index_ + Count <= items_.size()) {
        index_ += Count;
        return S_OK;
    }
    // A skip past the end stops at the end, so the following Next delivers nothing until Reset.
    index_ = items_.size();
    return S_FALSE;
}

HRESULT TFormatEtcEnumerator::Reset()
{
    index_ = 0;
    return S_OK;
}

HRESULT TFormatEtcEnumerator::Clone(std::shared_ptr<IEnumFORMATETC> &Enum)
{
    // The copy starts at the present position and then moves on its own.
    Enum = std::make_shared<TFormatEtcEnumerator>(items_, index_);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

TDataObject::TDataObject() : data_(std::make_unique<QMimeData>()) {}

// Copies the bytes of each format, so the object does not depend on the lifetime of Data. A null
// pointer gives an empty object.
TDataObject::TDataObject(const QMimeData *Data) : data_(std::make_unique<QMimeData>())
{
    if (Data)
        for (const QString &f : Data->formats())
            data_->setData(f, Data->data(f));
}

TDataObject::~TDataObject() = default;

QMimeData *TDataObject::CloneMimeData() const
{
    // The caller owns the result. DoDragDrop passes it to QDrag, which takes ownership.
    auto *m = new QMimeData;
    for (const QString &f : data_->formats())
        m->setData(f, data_->data(f));
    return m;
}

std::vector<TClipboardFormat> TDataObject::Formats() const
{
    std::vector<TClipboardFormat> out;
    // Text offered empty still counts as offered.
    if (data_->hasFormat(textMime) || !Text().isEmpty()) {
        // Both text forms are offered together, since GetData makes either from the same text.
        out.push_back(CF_UNICODETEXT);
        out.push_back(CF_TEXT);
    }
    // MIME types with no named format give 0 and are left out of the list.
    for (const QString &mime : data_->formats())
        if (TClipboardFormat f = ClipboardFormatOfMimeType(mime))
            out.push_back(f);
    if (!Files().isEmpty())
        out.push_back(CF_HDROP);
    const QList<QUrl> urls = data_->urls();
    // Local files and other links are judged separately, so a mixed list offers CF_HDROP and the
    // link format side by side.
    if (std::any_of(urls.begin(), urls.end(), [](const QUrl &u) { return !u.isLocalFile(); }))
        out.push_back(urlFormat());
    return out;
}

bool TDataObject::HasFormat(TClipboardFormat Format) const
{
    const auto f = Formats();
    return std::find(f.begin(), f.end(), Format) != f.end();
}

QByteArray TDataObject::GetData(TClipboardFormat Format) const
{
    // An empty result may mean a format not on offer or one with empty data; HasFormat tells them
    // apart.
    if (!HasFormat(Format))
        return QByteArray();
    switch (Format) {
    // This overload returns bare text without a terminator. The one that fills an STGMEDIUM adds
    // it.
    case CF_TEXT: return StringToAnsi(Text());
    case CF_UNICODETEXT: {
        // The named copy keeps the buffer behind utf16() alive until the bytes have been copied.
        const QString t = Text();
        return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
    }
    // File lists have no raw form here; Files gives the names and the STGMEDIUM overload builds
    // the block.
    case CF_HDROP: return QByteArray();
    default:
        if (Format == urlFormat())
            return QByteArray();
        return data_->data(ClipboardFormatMimeType(Format));
    }
}

void TDataObject::SetData(TClipboardFormat Format, const QByteArray &Data)
{
    switch (Format) {
    case CF_TEXT: SetText(AnsiToString(Data)); return;
    case CF_UNICODETEXT:
        // Windows' Unicode text: little-endian units without a byte-order mark.
        SetText(Utf16LeValue(Data));
        return;
    case CF_HDROP: throw EClipboardException(QStringLiteral("File lists are set with SetFiles"));
    default: {
        const QString mime = ClipboardFormatMimeType(Format);
        // CF_BITMAP has a MIME type in the registry, so it must be refused by number.
        if (mime.isEmpty() || Format == CF_BITMAP || Format == urlFormat())
            throw EClipboardException(QStringLiteral("Cannot put data of format %1 into a drag").arg(Format));
        data_->setData(mime, Data);
    }
    }
}

QString TDataObject::Text() const
{
    // Links from a browser read as text, as the original platform offered them; local files
    // do not, so that a file drop does not also paste its name.
    if (data_->hasFormat(textMime))
        return MimeText(data_.get());
    QStringList links;
    for (const QUrl &u : data_->urls())
        if (!u.isLocalFile())
            links << u.toString();
    return links.join(QStringLiteral("\r\n"));
}

void TDataObject::SetText(const QString &Value)
{
    data_->setText(Value);
}

QStringList TDataObject::Files() const
{
    QStringList out;
    for (const QUrl &u : data_->urls())
        if (u.isLocalFile())
            out << QDir::toNativeSeparators(u.toLocalFile());
    return out;
}

void TDataObject::SetFiles(const QStringList &Files)
{
    QList<QUrl> urls;
    for (const QString &f : Files)
        urls << QUrl::fromLocalFile(QDir::fromNativeSeparators(f));
    data_->setUrls(urls);
}

HRESULT TDataObject::QueryGetData(const FORMATETC &Format)
{
    // The tymed field is a set of bits: a request that allows global memory among other media is
    // accepted.
    if (Format.dwAspect != DVASPECT_CONTENT || !(Format.tymed & TYMED_HGLOBAL) || !HasFormat(Format.cfFormat))
        return DV_E_FORMATETC;
    return S_OK;
}

HRESULT TDataObject::GetData(const FORMATETC &Format, STGMEDIUM &Medium)
{
    // Reset first, so a failed call leaves the caller with an empty medium and not with an old
    // handle.
    Medium = STGMEDIUM();
    if (QueryGetData(Format) != S_OK)
        return DV_E_FORMATETC;
    QByteArray bytes;
    // A link is delivered as the ANSI form of Text, zero-terminated like CF_TEXT.
    if (Format.cfFormat == CF_TEXT || Format.cfFormat == urlFormat()) {
        bytes = AnsiTextBlock(Text());
    } else if (Format.cfFormat == CF_UNICODETEXT) {
        bytes = UnicodeTextBlock(Text());
    } else if (Format.cfFormat == CF_HDROP) {
        // The first field is the offset of the names, which follow the header directly. The last
        // one, 1, marks them as UTF-16.
        DROPFILES head{sizeof(DROPFILES), 0, 0, 0, 1};
        bytes = QByteArray(reinterpret_cast<const char *>(&head), sizeof head);
        for (const QString &f : Files())
            bytes += UnicodeTextBlock(f);
        // Each name has its own terminator and one more zero unit closes the list. The names "a"
        // and "bc" take 4 + 6 + 2 = 12 bytes after the header.
        bytes.append(2, '\0');
    } else {
        bytes = GetData(Format.cfFormat);
    }
    const HGLOBAL h = globalOf(bytes);
    if (!h)
        return DV_E_FORMATETC;
    Medium.tymed = TYMED_HGLOBAL;
    Medium.hGlobal = h;
    return S_OK;
}

HRESULT TDataObject::GetDataHere(const FORMATETC &, STGMEDIUM &) { return DV_E_FORMATETC; }

HRESULT TDataObject::GetCanonicalFormatEtc(const FORMATETC &, FORMATETC &Out)
{
    Out.ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TDataObject::SetData(const FORMATETC &, STGMEDIUM &, bool) { return E_NOTIMPL; }

HRESULT TDataObject::EnumFormatEtc(uint32_t Direction, std::shared_ptr<IEnumFORMATETC> &Enum)
{
    Enum.reset();
    // Only formats that can be read are listed; for the other direction Enum stays null.
    if (Direction != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> items;
    for (TClipboardFormat f : Formats()) {
        // Only the format number is filled in; the other fields keep the defaults of FORMATETC.
        FORMATETC e;
        e.cfFormat = f;
        items.push_back(e);
    }
    Enum = std::make_shared<TFormatEtcEnumerator>(std::move(items));
    return S_OK;
}

HRESULT TDataObject::DAdvise(const FORMATETC &, uint32_t, void *, uint32_t &) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TDataObject::DUnadvise(uint32_t) { return OLE_E_ADVISENOTSUPPORTED; }

HRESULT TDataObject::EnumDAdvise(void *&Enum)
{
    Enum = nullptr;
    return OLE_E_ADVISENOTSUPPORTED;
}

// ---------------------------------------------------------------------------------------------

TDragScript::TDragScript() : outer_(currentScript) { currentScript = this; }

// Scripts nest like a stack and must end in the reverse order of their creation, or currentScript
// would be set to one that is already gone.
TDragScript::~TDragScript() { currentScript = outer_; }

TDragScript &TDragScript::DropNext(uint32_t Effect)
{
    // Answers queue up, and each scripted drag uses one. Returning the script lets calls be
    // chained.
    answers_.push_back({false, Effect, nullptr, TPoint(), 0});
    return *this;
}

TDragScript &TDragScript::CancelNext()
{
    answers_.push_back({true, DROPEFFECT_NONE, nullptr, TPoint(), 0});
    return *this;
}

TDragScript &TDragScript::DropNextOn(IDropTarget *Target, TPoint Pt, uint32_t KeyState)
{
    // The effect given here is not used, as the target itself chooses one in DragOver and Drop.
    answers_.push_back({false, DROPEFFECT_NONE, Target, Pt, KeyState});
    return *this;
}

namespace {

// Watches the keyboard and mouse during a real drag to keep the source informed; a source
// that cancels ends the drag.
class SourceWatcher : public QObject
{
public:
    explicit SourceWatcher(IDropSource *s) : source_(s) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A drag without a source has nobody to ask, so the events just pass.
        if (!source_)
            return false;
        bool esc = false;
        uint32_t keys = 0;
        switch (e->type()) {
        case QEvent::KeyPress:
            esc = static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape;
            keys = keyStateOf(QGuiApplication::mouseButtons(), static_cast<QKeyEvent *>(e)->modifiers());
            break;
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto *m = static_cast<QMouseEvent *>(e);
            keys = keyStateOf(m->buttons(), m->modifiers());
            break;
        }
        default: return false;
        }
        HRESULT r = S_OK;
        SafeCall(nullptr, [&] { r = source_->QueryContinueDrag(esc, keys); });
        // Only a cancel needs action; when the button is released, Qt ends the drag by itself.
        if (r == DRAGDROP_S_CANCEL)
            QDrag::cancel();
        // The event is never held back, because Qt needs it to run the drag.
        return false;
    }

private:
    IDropSource *source_;
};

} // namespace

HRESULT DoDragDrop(const TDataObject &Data, IDropSource *Source, uint32_t OKEffects, uint32_t &Effect)
{
    // Set at the start, so each early return reports that nothing was done.
    Effect = DROPEFFECT_NONE;
    if (TDragScript *script = currentScript) {
        TDragRecord rec;
        // The record keeps its own copy of the data, which can be examined after the drag is over.
        rec.Data = std::make_unique<TDataObject>(Data.MimeData());
        rec.OKEffects = OKEffects;
        // Used when the prepared answers have run out: no effect, so the drag ends as cancelled.
        TDragScript::Answer a{false, DROPEFFECT_NONE, nullptr, TPoint(), 0};
        if (script->next_ < script->answers_.size())
            a = script->answers_[script->next_++];
        // The wish before the source's limits apply: the script's effect, or what DragOver leaves
        // there. If it holds copy and move while OKEffects has only copy, copy is shown.
        uint32_t over = a.Effect;
        if (a.Target) {
            // What the target answers on entry is dropped; the answer of DragOver decides.
            uint32_t e = OKEffects;
            a.Target->DragEnter(rec.Data.get(), a.Keys | MK_LBUTTON, a.Pt, e);
            over = OKEffects;
            a.Target->DragOver(a.Keys | MK_LBUTTON, a.Pt, over);
        }
        // A target can only take an effect the source allows.
        const uint32_t shown = a.Cancel ? DROPEFFECT_NONE : effectsOf(actionOf(over & OKEffects));
        HRESULT r = DRAGDROP_S_DROP;
        if (Source) {
            Source->GiveFeedback(shown);
            // The left button is taken out of the key state, which tells the source that the
            // button has been released.
            r = Source->QueryContinueDrag(a.Cancel, (a.Target ? a.Keys : script->keyState_) & ~uint32_t(MK_LBUTTON));
        }
        // A scripted cancel, a source that cancels and an effect of none all end the drag the same
        // way. The target then gets DragLeave in place of Drop.
        if (a.Cancel || r == DRAGDROP_S_CANCEL || shown == DROPEFFECT_NONE) {
            rec.Result = DRAGDROP_S_CANCEL;
            if (a.Target)
                a.Target->DragLeave();
        } else {
            rec.Result = DRAGDROP_S_DROP;
            rec.Effect = shown;
            if (a.Target) {
                // Drop chooses anew from everything the source allows. If it ends with no
                // permitted effect, the drag counts as cancelled although Drop has run.
                uint32_t dropped = OKEffects;
                a.Target->Drop(rec.Data.get(), a.Keys, a.Pt, dropped);
                rec.Effect = effectsOf(actionOf(dropped & OKEffects));
                if (rec.Effect == DROPEFFECT_NONE)
                    rec.Result = DRAGDROP_S_CANCEL;
            }
        }
        Effect = rec.Effect;
        // Read out before the record is moved into the script's list.
        const HRESULT result = rec.Result;
        script->records_.push_back(std::move(rec));
        return result;
    }
    // Without a GUI application or a real display there is no pointer to drag with.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return DRAGDROP_S_CANCEL;

    auto *drag = new QDrag(QCoreApplication::instance());
    drag->setMimeData(Data.CloneMimeData());
    // Qt may delete the drag object itself; the guard then turns null and the clean-up below is
    // skipped.
    QPointer<QDrag> guard(drag);
    if (Source)
        QObject::connect(drag, &QDrag::actionChanged, drag, [Source](Qt::DropAction a) {
            SafeCall(nullptr, [&] { Source->GiveFeedback(effectsOf(a)); });
        });
    SourceWatcher watcher(Source);
    // Installed on the application object, so it sees events for every window while exec blocks.
    QCoreApplication::instance()->installEventFilter(&watcher);
    const Qt::DropAction done = drag->exec(actionsOf(OKEffects), actionOf(OKEffects));
    // The watcher lives on the stack and must be detached before this function returns.
    QCoreApplication::instance()->removeEventFilter(&watcher);
    if (guard)
        guard->deleteLater();
    if (done == Qt::IgnoreAction)
        return DRAGDROP_S_CANCEL;
    Effect = effectsOf(done);
    return DRAGDROP_S_DROP;
}

HRESULT DoDragDrop(IDataObject *Data, IDropSource *Source, uint32_t OKEffects, uint32_t &Effect)
{
    // An object of this class is used directly. Any other is first copied, format by format, into
    // one.
    if (auto *d = dynamic_cast<TDataObject *>(Data))
        return DoDragDrop(*d, Source, OKEffects, Effect);
    TDataObject copy;
    std::shared_ptr<IEnumFORMATETC> formats;
    if (Data && Data->EnumFormatEtc(DATADIR_GET, formats) == S_OK && formats) {
        FORMATETC f;
        bool unicode = false;
        while (formats->Next(1, &f, nullptr) == S_OK) {
            // Whatever medium was listed, the data is requested as global memory, the one kind
            // read here.
            f.tymed = TYMED_HGLOBAL;
            STGMEDIUM m;
            const bool called = Data->GetData(f, m) == S_OK;
            const auto *p = called ? static_cast<const char *>(GlobalLock(m.hGlobal)) : nullptr;
            const bool got = p != nullptr;
            // The bytes are copied before the medium is released, since that may free the block.
            const QByteArray bytes = got ? QByteArray(p, qsizetype(GlobalSize(m.hGlobal))) : QByteArray();
            if (called)
                ReleaseStgMedium(m);
            const bool text = f.cfFormat == CF_UNICODETEXT || f.cfFormat == CF_TEXT;
            // Text on offer travels even when it is not handed out, as empty text, but never takes
            // the place of what the other text form gave.
            if (text && !got) {
                if (!copy.HasFormat(CF_UNICODETEXT))
                    copy.SetText(QString());
                continue;
            }
            // Unicode text wins in either order: it replaces ANSI text taken earlier, and the flag
            // keeps later ANSI text out.
            if (f.cfFormat == CF_UNICODETEXT) {
                copy.SetText(UnicodeBlockText(bytes));
                unicode = true;
            } else if (f.cfFormat == CF_TEXT) {
                if (!unicode)
                    copy.SetText(AnsiBlockText(bytes));
            } else if (got && f.cfFormat != CF_HDROP && f.cfFormat != CF_BITMAP &&
                       !ClipboardFormatMimeType(f.cfFormat).isEmpty() && f.cfFormat != urlFormat()) {
                // SetData raises for each of the formats left out above, and that would end the
                // whole drag.
                copy.SetData(f.cfFormat, bytes);
            }
        }
    }
    return DoDragDrop(copy, Source, OKEffects, Effect);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Lives as a child of the registered widget, so a window that goes takes its target along.
class DropTargetFilter : public QObject
{
public:
    DropTargetFilter(QWidget *w, std::shared_ptr<IDropTarget> t)
        : QObject(w), widget_(w), target_(std::move(t)), hadDrops_(w->acceptDrops())
    {
        // filterOf looks the filter up by this name, so the two must stay the same.
        setObjectName(QStringLiteral("tarvix-drop-target"));
        // The widget's former setting was saved in hadDrops_ beforehand, so that Revoke can
        // restore it.
        w->setAcceptDrops(true);
        w->installEventFilter(this);
    }
    void Revoke()
    {
        widget_->removeEventFilter(this);
        widget_->setAcceptDrops(hadDrops_);
    }

    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o != widget_)
            return false;
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto *d = static_cast<QDropEvent *>(e);
            const uint32_t allowed = effectsOf(d->possibleActions());
            // The target starts from all allowed effects and narrows them. One that leaves the
            // value alone accepts by the order in actionOf.
            uint32_t effect = allowed;
            const uint32_t keys = keyStateOf(d->buttons(), d->modifiers());
            // Targets receive screen coordinates, whereas Qt reports the position within the
            // widget.
            const QPoint p = widget_->mapToGlobal(d->position().toPoint());
            const TPoint pt(p.x(), p.y());
            SafeCall(nullptr, [&] {
                if (e->type() == QEvent::DragEnter) {
                    data_ = std::make_unique<TDataObject>(d->mimeData());
                    target_->DragEnter(data_.get(), keys, pt, effect);
                } else if (e->type() == QEvent::DragMove) {
                    target_->DragOver(keys, pt, effect);
                } else {
                    // The drop carries its own copy of the event's data and does not rely on the
                    // one kept since the entry.
                    TDataObject data(d->mimeData());
                    target_->Drop(&data, keys, pt, effect);
                }
            });
            // An effect the source did not offer is masked out, so a target that asks only for
            // such effects counts as refusing.
            const Qt::DropAction a = actionOf(effect & allowed);
            // The entry is always taken so that moves keep coming while the target refuses.
            if (a != Qt::IgnoreAction) {
                d->setDropAction(a);
                d->accept();
            } else if (e->type() == QEvent::DragEnter) {
                d->accept();
            } else {
                d->setDropAction(Qt::IgnoreAction);
                d->ignore();
            }
            if (e->type() == QEvent::Drop)
                data_.reset();
            // The event stops here; the widget's own drag handlers do not see it.
            return true;
        }
        case QEvent::DragLeave:
            data_.reset();
            SafeCall(nullptr, [&] { target_->DragLeave(); });
            return true;
        default: return false;
        }
    }

private:
    QWidget *widget_;
    std::shared_ptr<IDropTarget> target_;
    std::unique_ptr<TDataObject> data_;  // what entered, alive until the drag leaves or drops
    bool hadDrops_;
};

DropTargetFilter *filterOf(QWidget *w)
{
    // Only direct children are searched, so a target registered on an inner widget is not taken
    // for one of its parent.
    return w ? w->findChild<DropTargetFilter *>(QStringLiteral("tarvix-drop-target"), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *widgetOf(HWND Wnd)
{
    TWinControl *c = FindControl(Wnd);
    return c ? c->ClientWidget() : nullptr;
}

} // namespace

HRESULT RegisterDragDrop(QWidget *Widget, std::shared_ptr<IDropTarget> Target)
{
    if (!Widget || !Target)
        return E_INVALIDARG;
    // A widget has at most one target; the old one must be revoked before another is registered.
    if (filterOf(Widget))
        return DRAGDROP_E_ALREADYREGISTERED;
    // The filter makes itself a child of the widget, which owns and deletes it.
    new DropTargetFilter(Widget, std::move(Target));
    return S_OK;
}

HRESULT RegisterDragDrop(HWND Wnd, std::shared_ptr<IDropTarget> Target)
{
    QWidget *w = widgetOf(Wnd);
    return w ? RegisterDragDrop(w, std::move(Target)) : E_INVALIDARG;
}

HRESULT RevokeDragDrop(QWidget *Widget)
{
    DropTargetFilter *f = filterOf(Widget);
    if (!f)
        return DRAGDROP_E_NOTREGISTERED;
    // The widget's former drop setting is restored first. Deleting the filter then gives up its
    // share in the target.
    f->Revoke();
    delete f;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND Wnd)
{
    QWidget *w = widgetOf(Wnd);
    // A handle without a control has no target to revoke, so it is reported as not registered;
    // RegisterDragDrop calls it an invalid argument.
    return w ? RevokeDragDrop(w) : DRAGDROP_E_NOTREGISTERED;
}
