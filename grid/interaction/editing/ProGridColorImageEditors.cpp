// The colour and image cell editors and the grid's side of them: made on first use, loaded from
// the cell's colour or image, each choice reported with the current cell while the edit is open,
// and the choice written into the cell when the edit ends.
#include "grid/interaction/editing/ProGridColorImageEditors.h"
#include "grid/core/base/ProGrid.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"

#include <functional>

namespace {

// Loading a picker from its cell is no choice of the user's: its selection event waits.
void LoadQuietly(TNotifyEvent &OnSelect, const std::function<void()> &Load)
{
    // OnSelect comes in by reference, so clearing it silences the picker itself and not a copy.
    // The guard puts the handler back when the scope ends, so an early return inside Load cannot
    // leave the picker mute.
    const TNotifyEvent held = OnSelect;
    OnSelect = nullptr;
    TOnExit restore([&] { OnSelect = held; });
    Load();
}

} // namespace

TGridColorDropDown::TGridColorDropDown(TComponent *AOwner) : TGridChoiceDropDown<TProColorPickerDropDown>(AOwner) {}

bool TGridColorDropDown::IsEndKey(Word Key)
{
    // With the list open, the shared rule decides alone, and there Home is no end key: it moves in
    // the list.
    return (Key == VK_HOME && !DroppedDown()) || TGridChoiceDropDown<TProColorPickerDropDown>::IsEndKey(Key);
}

void TGridColorDropDown::Load(TColor Value)
{
    // The first item with the same value wins, so of two names for one colour the earlier is
    // chosen. Without a match the item is cleared first and the colour set after it, so the picker
    // holds a colour that has no item.
    LoadQuietly(OnSelect, [&] {
        // The named colour an earlier edit chose must not name this cell's colour.
        for (int i = 0; i < Colors()->Count(); ++i)
            if (Colors()->Items(i)->Color() == Value) {
                SetItemIndex(i);
                return;
            }
        SetItemIndex(-1);
        SetSelectedColor(Value);
    });
}

TGridImageDropDown::TGridImageDropDown(TComponent *AOwner) : TGridChoiceDropDown<TProImagePickerDropDown>(AOwner) {}

void TGridImageDropDown::TakeCell(bool IndexIsText, const QString &CellText)
{
    // The picker serves one cell after another, so these two must be set at every opening.
    // ValueText answers from them, and values left from the previous cell would be validated in
    // place of this one's.
    FIndexIsText = IndexIsText;
    FCellText = CellText;
}

void TGridImageDropDown::Load(int ImageIndex)
{
    LoadQuietly(OnSelect, [&] { SetImageIndex(ImageIndex); });
}

// With image 3 chosen, a data-image cell gives "3", while an image-list cell whose text is "abc"
// still gives "abc".
QString TGridImageDropDown::ValueText() { return FIndexIsText ? IntToStr(ImageIndex()) : FCellText; }

// ---------------------------------------------------------------------------------------------
// The grid's side

TGridColorDropDown *TProStringGrid::ColorPickerDropDown()
{
    // The default colours are added only when the picker is made. Adding them at each opening
    // would repeat the list.
    if (!FColorPickerDropDown) {
        FColorPickerDropDown = NewDropDown<TGridColorDropDown>(this);
        FColorPickerDropDown->AddDefaultColors();
        FColorPickerDropDown->OnSelect = [this](TObject *) { ColorSelect(); };
        AdoptDropDownEditor(FColorPickerDropDown);
    }
    return FColorPickerDropDown;
}

TGridImageDropDown *TProStringGrid::ImagePickerDropDown()
{
    // No images are loaded here. ShowImageEditor fills the picker, because the grid's image list
    // is looked up when an edit opens.
    if (!FImagePickerDropDown) {
        FImagePickerDropDown = NewDropDown<TGridImageDropDown>(this);
        FImagePickerDropDown->OnSelect = [this](TObject *) { ImageSelect(); };
        AdoptDropDownEditor(FImagePickerDropDown);
    }
    return FImagePickerDropDown;
}

void TProStringGrid::ColorSelect()
{
    if (OnColorSelect && FColorPickerDropDown)
        OnColorSelect(this, Col(), Row(), FColorPickerDropDown->SelectedColor(),
                      FColorPickerDropDown->SelectedColorText());
}

void TProStringGrid::ImageSelect()
{
    // The number reported is the picker's ItemIndex, while OnImageSelected gets ImageIndex at the
    // end of the edit.
    if (OnImageSelect && FImagePickerDropDown)
        OnImageSelect(this, Col(), Row(), FImagePickerDropDown->ItemIndex());
}

void TProStringGrid::ShowColorEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C)
{
    TGridColorDropDown *picker = ColorPickerDropDown();
    // An Esc in an earlier edit leaves the mark set on this shared picker. Were it kept,
    // CommitColorEditor would return without writing the new choice.
    picker->ClearCancelled();
    ShowDropDownEditor(picker, ACol, ARow, R, W, H, C, [this, picker, ACol, ARow] {
        // A shape cell shows the colour of its shape, any other cell its own colour.
        // CommitColorEditor splits the same way, and the two must stay in step.
        picker->Load(GetCellType(ACol, ARow) == ctShape ? GetShapeColor(ACol, ARow) : GetColors(ACol, ARow));
    });
}

void TProStringGrid::CommitColorEditor(int ACol, int ARow)
{
    TGridColorDropDown *picker = ColorPickerDropDown();
    CommitDropDownEditor(picker, [&] {
        if (picker->Cancelled())
            return;
        TColor color = picker->SelectedColor();
        QString value = picker->SelectedColorText();
        // The handler runs before anything is written, so it still finds the old text and colour
        // in the cell.
        if (OnColorSelected)
            OnColorSelected(this, ACol, ARow, color, value);
        // The colour's text goes into every type of cell; only the place of the colour itself
        // depends on the type.
        WriteEditorValue(ACol, ARow, value);
        if (GetCellType(ACol, ARow) == ctShape)
            SetShapeColor(ACol, ARow, color);
        else
            SetColors(ACol, ARow, color);
    });
}

void TProStringGrid::ShowImageEditor(int ACol, int ARow, const TRect &R, int W, int H, TColor C)
{
    TGridImageDropDown *picker = ImagePickerDropDown();
    picker->ClearCancelled();
    ShowDropDownEditor(picker, ACol, ARow, R, W, H, C, [this, picker, ACol, ARow] {
        const TCellType type = GetCellType(ACol, ARow);
        // This comes before the type test because ValueText needs the cell's text for other cell
        // types too.
        picker->TakeCell(type == ctDataImage, CurrentCell());
        if (type == ctImageList || type == ctDataImage) {
            picker->SetImages(FGridImages);
            // Items already in the picker are kept, so a second edit does not add the images
            // again.
            if (picker->Items()->Count() == 0)
                picker->AddImagesFromImageList();
            int index = -1;
            // An image-list cell keeps its index apart from its text, a data-image cell keeps it
            // as the text: " 7 " is trimmed and loads image 7, "abc" loads -1.
            if (type == ctImageList) {
                GetImageIdx(ACol, ARow, index);
            } else if (!TryStrToInt(Trim(Cells(ACol, ARow)), index)) {
                // A text that is no number chooses no image.
                index = -1;
            }
            picker->Load(index);
        }
        // The item is -1 when no image is chosen. The test then keeps Items from being asked for
        // it, and the edit text stays empty.
        const int i = picker->ItemIndex();
        picker->SetEditText(i >= 0 ? picker->Items()->Items(i)->Caption() : QString());
    });
}

void TProStringGrid::CommitImageEditor(int ACol, int ARow)
{
    TGridImageDropDown *picker = ImagePickerDropDown();
    CommitDropDownEditor(picker, [&] {
        if (picker->Cancelled())
            return;
        int index = picker->ImageIndex();
        if (OnImageSelected)
            OnImageSelected(this, ACol, ARow, index);
        // The index goes back where ShowImageEditor read it: beside the text for an image list, as
        // the text for a data image. For other types the handler has been told, but the cell is
        // not changed.
        switch (GetCellType(ACol, ARow)) {
        case ctImageList:
            SetImageIdx(ACol, ARow, index);
            break;
        case ctDataImage:
            WriteEditorValue(ACol, ARow, IntToStr(index));
            break;
        default:
            break;
        }
    });
}
