#pragma once
// Drag and drop between windows and with other programs: data objects over MIME data, drags
// started through a seam that tests script, and drop targets fed from a widget's drag events.
#include "framework/controls/Messages.h"
#include "framework/os/Clipbrd.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QMimeData;
class QWidget;

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = HRESULT(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = HRESULT(0x80040101u);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u);
constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFFu);
constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001u);
constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064u);
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = HRESULT(0x80040003u);

constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;
constexpr uint32_t DROPEFFECT_LINK = 4;

// Key state of drag calls: MK_LBUTTON, MK_RBUTTON, MK_SHIFT, MK_CONTROL, MK_MBUTTON and MK_ALT.
constexpr uint32_t MK_ALT = 0x0020;

// Blocks of memory handed from one side of a data exchange to the other: a handle stands for
// its block until GlobalFree. GlobalAlloc gives 0 when the block cannot be had.
using HGLOBAL = uintptr_t;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes);
// The block's bytes, nullptr for a handle that stands for none.
void *GlobalLock(HGLOBAL Mem);
bool GlobalUnlock(HGLOBAL Mem);
size_t GlobalSize(HGLOBAL Mem);
// Returns 0 once the block is gone, the handle when it stood for none.
HGLOBAL GlobalFree(HGLOBAL Mem);

constexpr uint32_t DVASPECT_CONTENT = 1;
constexpr uint32_t TYMED_NULL = 0;
constexpr uint32_t TYMED_HGLOBAL = 1;
constexpr uint32_t DATADIR_GET = 1;
constexpr uint32_t DATADIR_SET = 2;

// One format a data object offers: which data, for which device and aspect, in which media.
struct FORMATETC
{
    TClipboardFormat cfFormat = 0;
    void *ptd = nullptr;
    uint32_t dwAspect = DVASPECT_CONTENT;
    int32_t lindex = -1;
    uint32_t tymed = TYMED_HGLOBAL;
};

// Data handed over: with pUnkForRelease unset the receiver owns the block and frees it with
// ReleaseStgMedium.
struct STGMEDIUM
{
    uint32_t tymed = TYMED_NULL;
    HGLOBAL hGlobal = 0;
    void *pUnkForRelease = nullptr;
};
void ReleaseStgMedium(STGMEDIUM &Medium);

// Text in a block handed over as CF_UNICODETEXT (little-endian units with no byte-order mark, so
// a leading U+FEFF or U+FFFE is text) or CF_TEXT (ANSI): up to its terminator, or the whole block
// when it has none.
QString UnicodeBlockText(const QByteArray &Block);
QString AnsiBlockText(const QByteArray &Block);
// The blocks those read: the text and its terminator.
QByteArray UnicodeTextBlock(const QString &Text);
QByteArray AnsiTextBlock(const QString &Text);

// The header of a dropped-file list (CF_HDROP): the names follow from pFiles on, each
// zero-terminated, UTF-16 when fWide is set, ANSI otherwise, and an empty name ends them.
struct DROPFILES
{
    uint32_t pFiles;
    int32_t ptX, ptY;
    int32_t fNC;
    int32_t fWide;
};

// Walks the formats of a data object.
class IEnumFORMATETC
{
public:
    virtual ~IEnumFORMATETC() = default;
    // Up to Count entries into Items; S_OK when all of them came, else S_FALSE.
    virtual HRESULT Next(uint32_t Count, FORMATETC *Items, uint32_t *Fetched) = 0;
    virtual HRESULT Skip(uint32_t Count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(std::shared_ptr<IEnumFORMATETC> &Enum) = 0;
};

// Data as the exchange offers it: asked by format, handed over in global memory.
class IDataObject
{
public:
    virtual ~IDataObject() = default;
    virtual HRESULT GetData(const FORMATETC &Format, STGMEDIUM &Medium) = 0;
    virtual HRESULT GetDataHere(const FORMATETC &Format, STGMEDIUM &Medium) = 0;
    virtual HRESULT QueryGetData(const FORMATETC &Format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(const FORMATETC &Format, FORMATETC &Out) = 0;
    virtual HRESULT SetData(const FORMATETC &Format, STGMEDIUM &Medium, bool Release) = 0;
    virtual HRESULT EnumFormatEtc(uint32_t Direction, std::shared_ptr<IEnumFORMATETC> &Enum) = 0;
    virtual HRESULT DAdvise(const FORMATETC &Format, uint32_t Flags, void *Sink, uint32_t &Connection) = 0;
    virtual HRESULT DUnadvise(uint32_t Connection) = 0;
    virtual HRESULT EnumDAdvise(void *&Enum) = 0;
};

// An enumerator over a fixed list of formats.
class TFormatEtcEnumerator : public IEnumFORMATETC
{
public:
    explicit TFormatEtcEnumerator(std::vector<FORMATETC> Items, size_t Index = 0)
        : items_(std::move(Items)), index_(Index) {}
    HRESULT Next(uint32_t Count, FORMATETC *Items, uint32_t *Fetched) override;
    HRESULT Skip(uint32_t Count) override;
    HRESULT Reset() override;
    HRESULT Clone(std::shared_ptr<IEnumFORMATETC> &Enum) override;

private:
    std::vector<FORMATETC> items_;
    size_t index_;
};

// The data of a drag. Formats map to MIME types as on the clipboard: CF_UNICODETEXT and CF_TEXT
// to plain text, registered names to their types, CF_HDROP to local file URLs and
// "UniformResourceLocator" to any other URL.
class TDataObject : public IDataObject
{
public:
    // An empty object to fill.
    TDataObject();
    // A copy of another program's (or window's) data.
    explicit TDataObject(const QMimeData *Data);
    ~TDataObject();
    TDataObject(const TDataObject &) = delete;
    TDataObject &operator=(const TDataObject &) = delete;

    const QMimeData *MimeData() const { return data_.get(); }
    // A copy of the data for a drag, which takes it over.
    QMimeData *CloneMimeData() const;

    // The formats on offer, text first; MIME types of other programs that no format stands for
    // are left out.
    std::vector<TClipboardFormat> Formats() const;
    bool HasFormat(TClipboardFormat Format) const;
    // CF_TEXT gives Windows-1252 bytes and CF_UNICODETEXT UTF-16 (neither with a terminator);
    // other formats give their bytes. Empty when the format is missing.
    QByteArray GetData(TClipboardFormat Format) const;
    // CF_TEXT and CF_UNICODETEXT take the bytes as GetData gives them; CF_HDROP is set
    // through SetFiles.
    void SetData(TClipboardFormat Format, const QByteArray &Data);

    QString Text() const;
    void SetText(const QString &Value);
    // Local files, with native separators.
    QStringList Files() const;
    void SetFiles(const QStringList &Files);

    // The formats as a data object hands them out: CF_TEXT and the URL format as ANSI text,
    // CF_UNICODETEXT as UTF-16, each zero-terminated; CF_HDROP as a wide file list; other
    // formats as their bytes.
    HRESULT GetData(const FORMATETC &Format, STGMEDIUM &Medium) override;
    HRESULT GetDataHere(const FORMATETC &Format, STGMEDIUM &Medium) override;
    HRESULT QueryGetData(const FORMATETC &Format) override;
    HRESULT GetCanonicalFormatEtc(const FORMATETC &Format, FORMATETC &Out) override;
    HRESULT SetData(const FORMATETC &Format, STGMEDIUM &Medium, bool Release) override;
    HRESULT EnumFormatEtc(uint32_t Direction, std::shared_ptr<IEnumFORMATETC> &Enum) override;
    HRESULT DAdvise(const FORMATETC &Format, uint32_t Flags, void *Sink, uint32_t &Connection) override;
    HRESULT DUnadvise(uint32_t Connection) override;
    HRESULT EnumDAdvise(void *&Enum) override;

private:
    std::unique_ptr<QMimeData> data_;
};

// The source side of a drag: asked whether to go on and told the effect the target shows.
class IDropSource
{
public:
    virtual ~IDropSource() = default;
    // S_OK goes on, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels.
    virtual HRESULT QueryContinueDrag(bool EscapePressed, uint32_t KeyState) = 0;
    virtual HRESULT GiveFeedback(uint32_t Effect) = 0;
};

// Runs a drag of Data until it is dropped or cancelled. Returns DRAGDROP_S_DROP with the
// effect the target chose (one of OKEffects), or DRAGDROP_S_CANCEL with DROPEFFECT_NONE when
// the drag was cancelled or nothing accepted it. Under a TDragScript nothing waits for the
// mouse; on the offscreen platform without one the drag is cancelled at once.
HRESULT DoDragDrop(const TDataObject &Data, IDropSource *Source, uint32_t OKEffects, uint32_t &Effect);
// The same for any data object: what it hands out in global memory travels. A text format it
// lists but refuses still travels, empty, so targets see it offered.
HRESULT DoDragDrop(IDataObject *Data, IDropSource *Source, uint32_t OKEffects, uint32_t &Effect);

struct TDragRecord
{
    std::unique_ptr<TDataObject> Data;  // a copy of what was dragged
    uint32_t OKEffects = 0;
    uint32_t Effect = DROPEFFECT_NONE;  // the effect the drag ended with
    HRESULT Result = DRAGDROP_S_CANCEL;
};

class IDropTarget;

// Scripts DoDragDrop for a test while it lives (scripts nest; the innermost one answers).
// Each drag records its data, gives the source one feedback with the preset effect and asks
// it once whether to go on (with Esc for a cancel), then ends as the source answered.
class TDragScript
{
public:
    TDragScript();
    ~TDragScript();
    TDragScript(const TDragScript &) = delete;
    TDragScript &operator=(const TDragScript &) = delete;

    // The target of the next drag reports this effect (DROPEFFECT_NONE: it refuses the data).
    // Drags beyond the preset ones are refused.
    TDragScript &DropNext(uint32_t Effect);
    // The next drag is cancelled with Esc.
    TDragScript &CancelNext();
    // The next drag enters Target at Pt (screen), moves over it and is dropped there with
    // KeyState; the source's feedback is the effect the target shows over it, and the drag
    // ends with the effect the target's drop gives.
    TDragScript &DropNextOn(IDropTarget *Target, TPoint Pt, uint32_t KeyState = 0);
    // Key state reported to the source at the end of the drags (the left button is up).
    void SetKeyState(uint32_t KeyState) { keyState_ = KeyState; }

    const std::vector<TDragRecord> &Records() const { return records_; }

private:
    friend HRESULT DoDragDrop(const TDataObject &, IDropSource *, uint32_t, uint32_t &);
    struct Answer
    {
        bool Cancel;
        uint32_t Effect;
        IDropTarget *Target = nullptr;
        TPoint Pt;
        uint32_t Keys = 0;
    };
    std::vector<Answer> answers_;
    size_t next_ = 0;
    uint32_t keyState_ = 0;
    std::vector<TDragRecord> records_;
    TDragScript *outer_;
};

// The target side: called while a drag passes over the registered window. Points are in
// screen coordinates. Effect arrives as the effects the source allows and leaves as the one
// the target takes (DROPEFFECT_NONE refuses).
class IDropTarget
{
public:
    virtual ~IDropTarget() = default;
    virtual HRESULT DragEnter(IDataObject *DataObj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) = 0;
    virtual HRESULT DragOver(uint32_t KeyState, TPoint Pt, uint32_t &Effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject *DataObj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) = 0;
};

// Feeds the drag events of a window (a control's client widget) to Target, which the
// registration keeps alive until it is revoked or the window goes. A window takes one target:
// a second registration gives DRAGDROP_E_ALREADYREGISTERED and keeps the first.
HRESULT RegisterDragDrop(HWND Wnd, std::shared_ptr<IDropTarget> Target);
HRESULT RegisterDragDrop(QWidget *Widget, std::shared_ptr<IDropTarget> Target);
HRESULT RevokeDragDrop(HWND Wnd);
HRESULT RevokeDragDrop(QWidget *Widget);
