#pragma once
// The grid's side of drag and drop: the target that takes text, rich text, links, files, cells
// and columns dropped on it, and the source that moves the drag image along.
#include "editors/PsgDragDrop.h"
#include <memory>

class TProStringGrid;

class TGridDropTarget : public TPSGDropTarget
{
public:
    explicit TGridDropTarget(TProStringGrid *AGrid);
    ~TGridDropTarget() override;

    void DropText(TPoint Pt, const QString &S) override;
    void DropStream(TPoint Pt, TMemoryStream *Stream) override;
    void DropCol(TPoint Pt, int Col) override;
    void DropRTF(TPoint Pt, const QString &S) override;
    void DropFiles(TPoint Pt, TStringList *Files) override;
    void DropURL(TPoint Pt, const QString &S) override;
    void DragMouseMove(TPoint Pt, bool &Allow, TDropFormats DropFormats) override;
    void DragMouseLeave() override;

private:
    // A text whose cell the application may refuse goes whole into the cell under Pt.
    void DropIntoCell(TPoint Pt, const QString &S, bool URL);
    // Loads one dropped file; a failure shows the loader's message.
    void LoadDroppedFile(const QString &FileName, bool Workbook, bool &Allow);
    void HideArrows(bool Up, bool Down, bool Left, bool Button);
    // The grid dropped cells are read into first, as a new grid stands, and emptied after.
    TProStringGrid &ScratchGrid();
    void EmptyScratchGrid();
    TProStringGrid *FGrid;
    // Made at the first dropped cells and kept: a grid costs more to build than most drops.
    std::unique_ptr<TProStringGrid> FScratch;
    int FScratchCols = 0, FScratchRows = 0, FScratchFixedCols = 0, FScratchFixedRows = 0;
};

class TGridDropSource : public TPSGDropSource
{
public:
    explicit TGridDropSource(TProStringGrid *AGrid) : FGrid(AGrid) {}
    // The last effect shown: 1 copy or 2 move; 0 before any.
    uint32_t LastEffect() const { return FLastEffect; }

protected:
    void DragDropStop() override;
    void CurrentEffect(uint32_t Effect) override;
    void QueryDrag() override;

private:
    TProStringGrid *FGrid;
    uint32_t FLastEffect = 0;
};
