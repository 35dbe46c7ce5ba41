#pragma once
// The objects through which a grid takes part in drag and drop with other windows and programs:
// a reader over offered data, the drop target and drop source with hooks for the grid, the data
// object a drag offers and its format list, and the routines that start a drag.
#include "framework/os/DragDrop.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Types.h"
#include <QString>
#include <memory>

class TMemoryStream;
class TStringList;

enum TDropFormat { dfText, dfFile, dfCol, dfRTF, dfURL, dfGridCells };
using TDropFormats = TSet<TDropFormat>;

// Rich text travels in drags only while this is on (off at start); it applies to every target
// and source of the program.
void SetRTFDragDrop(bool Value);
bool RTFDragDrop();

// The formats this program registers, numbered on first use.
TClipboardFormat CF_RTFFormat();
TClipboardFormat CF_GridColumn();
TClipboardFormat CF_GridCells();
TClipboardFormat CF_URLFormat();

// Copy with Ctrl held; otherwise move when the source allows it, else copy.
uint32_t DropEffectFromKeys(uint32_t KeyState, uint32_t Allowed);

// Reads a foreign data object: its formats, and text, rich text, a column, grid cells or a file
// list out of it. Unreadable data gives an empty text, -1 or no stream.
class TEnumFormats : public TObject
{
public:
    // Raises EAssertionFailed "Cannot get the format enumerator" for an object that hands out none.
    explicit TEnumFormats(IDataObject *DataObject);
    ~TEnumFormats() override;

    bool Next();
    bool Reset();
    // Steps to the first entry of format F; the current entry stays on it.
    bool HasFormat(TClipboardFormat F);
    // The global block of the current entry in a medium of kind AMedium; 0 when none comes. The
    // medium is handed to Medium, which the caller releases.
    HGLOBAL Handle(uint32_t AMedium, STGMEDIUM &Medium);
    HGLOBAL GlobalHandle(STGMEDIUM &Medium) { return Handle(TYMED_HGLOBAL, Medium); }

    QString Text();
    QString RTF();
    int Col();
    // The cells' bytes in a new stream the caller owns; nullptr when they cannot be read.
    std::unique_ptr<TMemoryStream> Stream();
    // Reads the file list into Files(); true when a name came.
    bool ReadFiles();
    TStringList *Files() const { return FFiles.get(); }

    bool HasText() { return HasFormat(CF_UNICODETEXT); }
    bool HasRTF() { return HasFormat(CF_RTFFormat()); }
    bool HasCol() { return HasFormat(CF_GridColumn()); }
    bool HasFile() { return HasFormat(CF_HDROP); }
    bool HasURL() { return HasFormat(CF_URLFormat()); }
    bool HasGridCells() { return HasFormat(CF_GridCells()); }

    int Count() const { return FCount; }
    IDataObject *DataObject() const { return FDataObject; }
    void SetDataObject(IDataObject *Value);
    bool Valid() const { return FValid; }
    const FORMATETC &FormatEtc() const { return FFormatEtc; }
    uint32_t Aspect() const { return FFormatEtc.dwAspect; }
    void SetAspect(uint32_t v) { FFormatEtc.dwAspect = v; }
    TClipboardFormat Format() const { return FFormatEtc.cfFormat; }
    void SetFormat(TClipboardFormat v) { FFormatEtc.cfFormat = v; }
    int Index() const { return FFormatEtc.lindex; }
    void SetIndex(int v) { FFormatEtc.lindex = v; }
    uint32_t Medium() const { return FFormatEtc.tymed; }
    void SetMedium(uint32_t v) { FFormatEtc.tymed = v; }

private:
    // The bytes of format F as handed out; empty when missing or unreadable.
    QByteArray Bytes(TClipboardFormat F, bool &Got);

    IDataObject *FDataObject = nullptr;
    std::shared_ptr<IEnumFORMATETC> FEnumerator;
    FORMATETC FFormatEtc;
    bool FValid = false;
    int FCount = 0;
    std::unique_ptr<TStringList> FFiles;
};

// A drop target that decides on entry whether the offered data is taken and hands a drop to
// typed hooks. Points are in screen coordinates.
class TPSGDropTarget : public IDropTarget
{
public:
    TPSGDropTarget() = default;

    HRESULT DragEnter(IDataObject *DataObj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) override;
    HRESULT DragOver(uint32_t KeyState, TPoint Pt, uint32_t &Effect) override;
    HRESULT DragLeave() override;
    HRESULT Drop(IDataObject *DataObj, uint32_t KeyState, TPoint Pt, uint32_t &Effect) override;

    bool AcceptText() const { return FAcceptText; }
    void SetAcceptText(bool v) { FAcceptText = v; }
    bool AcceptFiles() const { return FAcceptFiles; }
    void SetAcceptFiles(bool v) { FAcceptFiles = v; }
    bool AcceptCols() const { return FAcceptCols; }
    void SetAcceptCols(bool v) { FAcceptCols = v; }
    bool AcceptURLs() const { return FAcceptURLs; }
    void SetAcceptURLs(bool v) { FAcceptURLs = v; }
    TDropFormats DropFormats() const { return FDropFormats; }

protected:
    virtual void DropText(TPoint Pt, const QString &S) {}
    virtual void DropStream(TPoint Pt, TMemoryStream *Stream) {}
    virtual void DropCol(TPoint Pt, int Col) {}
    virtual void DropRTF(TPoint Pt, const QString &S) {}
    virtual void DropFiles(TPoint Pt, TStringList *Files) {}
    virtual void DropURL(TPoint Pt, const QString &S) {}
    virtual void DragMouseMove(TPoint Pt, bool &Allow, TDropFormats DropFormats) {}
    virtual void DragMouseEnter() {}
    virtual void DragMouseLeave() {}

private:
    bool FOk = false;
    bool FAcceptText = true, FAcceptFiles = true, FAcceptCols = false, FAcceptURLs = true;
    TDropFormats FDropFormats;
    // The effects the source of the current drag allows.
    uint32_t FAllowed = DROPEFFECT_COPY | DROPEFFECT_MOVE;
};

// A drop source with hooks: asked on every continue query, told when the drag stops and of each
// effect shown.
class TPSGDropSource : public IDropSource
{
public:
    TPSGDropSource() = default;
    HRESULT QueryContinueDrag(bool EscapePressed, uint32_t KeyState) override;
    HRESULT GiveFeedback(uint32_t Effect) override;
    // The last feedback showed no effect.
    bool NoAccept() const { return FNoAccept; }

protected:
    virtual void DragDropStop() {}
    virtual void CurrentEffect(uint32_t Effect) {}
    virtual void QueryDrag() {}

private:
    bool FNoAccept = false;
};

// What a drag started here offers: plain and Unicode text, rich text, a column index or the
// grid's cell stream. The stream is not owned: the caller keeps it alive during the drag.
class TSourceDataObject : public IDataObject
{
public:
    TSourceDataObject(const QString &Text, TMemoryStream *Stream, int ColIndex, const QString &RTFText);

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
    QString textdata;
    QString rtfdata;
    int scolidx;
    TMemoryStream *memstr;
};

// The source's format list: CF_TEXT, CF_UNICODETEXT, "Rich Text Format", then "Grid Column" and
// "TProStringGrid Cells" when the data holds them.
class TSourceEnumFormatEtc : public IEnumFORMATETC
{
public:
    TSourceEnumFormatEtc(bool HasCol, bool HasGridCells, int Index = 0)
        : FIndex(Index), FHasCol(HasCol), FHasGridCells(HasGridCells) {}
    HRESULT Next(uint32_t Count, FORMATETC *Items, uint32_t *Fetched) override;
    HRESULT Skip(uint32_t Count) override;
    HRESULT Reset() override;
    HRESULT Clone(std::shared_ptr<IEnumFORMATETC> &Enum) override;
    int Position() const { return FIndex; }

private:
    int Length() const { return 3 + (FHasCol ? 1 : 0) + (FHasGridCells ? 1 : 0); }
    FORMATETC Entry(int I) const;
    int FIndex;
    bool FHasCol, FHasGridCells;
};

// Runs a drag of text (with rich text and the grid's cell stream when given) with Source;
// DRAGDROP_S_CANCEL when the last feedback showed no effect, else the drag's result. Effect
// receives the effect the drag ended with.
HRESULT BeginTextDragDrop(const std::shared_ptr<TPSGDropSource> &Source, const QString &Text, const QString &RTFText,
                          TMemoryStream *Stream, uint32_t OKEffects, uint32_t &Effect);
// The same for a column: the data holds only its index.
HRESULT BeginColumnDragDrop(const std::shared_ptr<TPSGDropSource> &Source, int Col, uint32_t OKEffects,
                            uint32_t &Effect);
