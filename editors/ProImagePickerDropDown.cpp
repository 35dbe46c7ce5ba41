/*
 * Keeps a list of image items and one chosen index, paints the chosen item in the edit and offers
 * all of them in a pop-up selector. Items are added singly, from a folder or from the image list.
 * When the pop-up opens, the chosen index is remembered, and a cancelled pop-up puts it back. Each
 * change of the choice passes through SetItemIndex, which repaints and then calls OnChange and
 * OnSelect in that order.
 */
#include "editors/ProImagePickerDropDown.h"

#include "framework/graphics/ImgList.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"

#include <exception>

// ---- TImageItem ------------------------------------------------------------------------------

TImageItem::TImageItem(TCollection *Collection) : TCollectionItem(Collection), FImage(std::make_unique<TPicture>()) {}

TImageItem::~TImageItem() = default;

// Copies the picture's content into this item's own TPicture, so the two items stay independent. A
// source of another class is left to the base class.
void TImageItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TImageItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(s->FCaption);
    SetImageIndex(s->FImageIndex);
    FImage->Assign(s->FImage.get());
    FEnabled = s->FEnabled;
    FHint = s->FHint;
}

void TImageItem::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(false);
}

void TImageItem::SetImageIndex(int32_t Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed(false);
}

// Graphic() can be null, as after a failed load in AddImagesFromFolder, so it is tested before
// Empty().
bool TImageItem::HasPicture() const { return FImage->Graphic() && !FImage->Graphic()->Empty(); }

// ---- TProImagePickerDropDown -----------------------------------------------------------------

TProImagePickerDropDown::TProImagePickerDropDown(TComponent *AOwner)
    : TProSelectorPicker(AOwner), FItems(new TImageItems(this))
{
    FItems->OnChange = [](TObject *) {};
}

TProImagePickerDropDown::~TProImagePickerDropDown()
{
    // Cleared first, so that items removed during the deletion call no handler.
    FItems->OnChange = nullptr;
    delete FItems;
}

void TProImagePickerDropDown::AddImagesFromFolder(const QString &AFolder, bool SetImageCaption)
{
    const QString folder = ExtractFilePath(AFolder);
    TSearchRec sr;
    if (FindFirst(AFolder, faAnyFile, sr) != 0)
        return;
    // Created only after FindFirst has succeeded, since a failed search has nothing to close; it
    // also closes the search if an exception leaves the loop.
    TOnExit close([&] { FindClose(sr); });
    do {
        TImageItem *item = FItems->Add();
        // Caught for each file, so one bad file does not end the loop. As the caption follows the
        // load, such an item has no caption either.
        try {
            item->Image()->LoadFromFile(folder + sr.Name);
            if (SetImageCaption)
                item->SetCaption(ExtractFileName(sr.Name));
        } catch (const std::exception &) {
            // No picture: the item stays, empty, without a word to the user.
            item->Image()->SetGraphic(nullptr);
        }
    } while (FindNext(sr) == 0);
}

// Appends to the items already there; a second call adds the same images again.
void TProImagePickerDropDown::AddImagesFromImageList()
{
    if (!Images())
        return;
    for (int i = 0; i < Images()->Count(); ++i)
        FItems->Add()->SetImageIndex(i);
}

void TProImagePickerDropDown::SetItemIndex(int32_t Value)
{
    // Any negative value means no choice. A value past the end is ignored instead and keeps the
    // present choice.
    if (Value < 0)
        Value = -1;
    if (Value == FItemIndex || Value >= FItems->Count())
        return;
    FItemIndex = Value;
    Invalidate();
    if (OnChange)
        OnChange(this);
    if (OnSelect)
        OnSelect(this);
}

int32_t TProImagePickerDropDown::ImageIndex() const
{
    // The range is tested again because items may have been removed since the index was set.
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Items(FItemIndex)->ImageIndex() : -1;
}

// With the image indexes 2, 5, 5 the value 5 chooses item 1. A value no item has clears the
// choice.
void TProImagePickerDropDown::SetImageIndex(int32_t Value)
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->ImageIndex() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

// ---- the pop-up ------------------------------------------------------------------------------

void TProImagePickerDropDown::CreateDropDownForm()
{
    TProSelectorPicker::CreateDropDownForm();
    CreateItemSelector(stImage);
    if (!FItemSelector)
        return;
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

// Adds the items in their own order, so an index in the selector means the same item here.
void TProImagePickerDropDown::FillSelector(TSelectorItems *Items)
{
    for (int i = 0; i < FItems->Count(); ++i) {
        TImageItem *source = FItems->Items(i);
        TSelectorItem *item = Items->Add();
        item->SetCaption(source->Caption());
        item->SetImage(source->Image());
        item->SetImageIndex(source->ImageIndex());
        item->SetHint(source->Hint());
    }
}

void TProImagePickerDropDown::BeforeDropDown()
{
    TProSelectorPicker::BeforeDropDown();
    LoadItemSelector();
    HookDrawItem(OnDrawItem);
    FOldItemIndex = FItemIndex;
}

void TProImagePickerDropDown::HideDropDown(bool CancelChanges)
{
    // Read before the base class closes the pop-up. Without it, a cancel while nothing is open
    // would bring back an index from an earlier opening.
    const bool wasOpen = DroppedDown();
    TProSelectorPicker::HideDropDown(CancelChanges);
    if (CancelChanges && wasOpen && FItemSelector)
        SetItemIndex(FOldItemIndex);
}

// ---- the edit --------------------------------------------------------------------------------

void TProImagePickerDropDown::DrawSelected()
{
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    const TRect area = GetEditRect();
    // A handler replaces all the drawing below and is called even when no item is chosen.
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, &canvas, area);
        return;
    }
    if (FItemIndex < 0 || FItemIndex >= FItems->Count())
        return;
    TImageItem *item = FItems->Items(FItemIndex);
    if (item->HasPicture()) {
        TPicture *p = item->Image();
        // Centred by half the space left: a picture 32 wide in an area 100 wide starts 34 from the
        // left. One 120 wide starts at -10, outside the area.
        canvas.Draw(area.Left + (area.Width() - p->Width()) / 2, area.Top + (area.Height() - p->Height()) / 2,
                    p->Graphic());
    } else if (Images() && item->ImageIndex() >= 0) {
        Images()->Draw(&canvas, area.Left + (area.Width() - Images()->Width()) / 2,
                       area.Top + (area.Height() - Images()->Height()) / 2, item->ImageIndex());
    } else if (!item->Caption().isEmpty()) {
        // An item without a picture shows what it is called, as its line in the list does.
        TRect r = area;
        r.Left += 2;
        canvas.Font()->Assign(Font());
        if (Focused() && FocusDraw())
            canvas.Font()->SetColor(clHighlightText);
        canvas.Brush()->SetStyle(bsClear);
        // DT_VCENTER works only together with DT_SINGLELINE, and DT_NOPREFIX keeps an ampersand in
        // the caption visible.
        canvas.DrawText(item->Caption(), r, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
}
