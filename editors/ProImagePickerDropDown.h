#pragma once
// A display-only drop-down edit that holds one image out of a list: each item has its own picture
// or an index into the picker's image list; the edit paints the chosen image centred.
#include "editors/ProDropDown.h"
#include "editors/PickerItems.h"
#include "editors/ProSelectorPicker.h"

#include "framework/controls/Controls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <memory>

class TImageItem : public TCollectionItem
{
public:
    explicit TImageItem(TCollection *Collection);
    ~TImageItem() override;
    void Assign(TPersistent *Source) override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    // The item's own picture; the setter copies.
    TPicture *Image() const { return FImage.get(); }
    void SetImage(TPicture *Value) { FImage->Assign(Value); }
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    // A picture with a graphic that is not empty.
    bool HasPicture() const;

private:
    QString FCaption;
    int32_t FImageIndex = -1;
    bool FEnabled = true;
    std::unique_ptr<TPicture> FImage;
    TRect FRect;
    QString FHint;
};

class TImageItems : public TPickerItems<TImageItem>
{
public:
    using TPickerItems::TPickerItems;
};

class TProImagePickerDropDown : public TProCustomDropDown
{
public:
    explicit TProImagePickerDropDown(TComponent *AOwner);
    ~TProImagePickerDropDown() override;
    void AfterConstruction() override;

    // One item per entry of the folder that matches the mask of AFolder ("C:/pics/*.png"), folders
    // included; a file that is no readable picture gives an item with an empty picture.
    void AddImagesFromFolder(const QString &AFolder, bool SetImageCaption);
    // One item per image of the picker's image list.
    void AddImagesFromImageList();

    int32_t Columns() const { return FColumns; }
    void SetColumns(int32_t Value) { FColumns = Value; }
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout Value) { FLayout = Value; }
    TImageItems *Items() const { return FItems; }
    void SetItems(TImageItems *Value) { FItems->Assign(Value); }
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t Value);
    // The chosen item's image index; writing picks the first item with that index, or none.
    int32_t ImageIndex() const;
    void SetImageIndex(int32_t Value);
    TItemAppearance *ItemAppearance() const { return FItemAppearance; }
    void SetItemAppearance(TItemAppearance *Value) { FItemAppearance->Assign(Value); }

    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    TProCustomItemSelector *ItemSelector() const { return FItemSelector; }
    TTimer *KeyTimer() const { return FKeys.KeyTimer(); }
    const QString &CurSearch() const { return FKeys.CurSearch(); }

    using TProCustomDropDown::DropDownEnabled;
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::Images;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::SetImages;
    using TProCustomDropDown::SetSelectionColorStyle;

    void HideDropDown(bool CancelChanges) override;
    void Dispatch(TMessage &Message) override;
    void SetComponentStyle(TDUZStyle AStyle) override;

    TNotifyEvent OnSelect;
    TOnDrawSelectedItem OnDrawSelectedImage;
    TDrawItemEvent OnDrawItem;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDownForm() override;
    void WheelDownAction() override;
    void WheelUpAction() override;
    void DrawDisplayText() override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void loadItemSelector();
    // The wheel moves the hot item (open) or the selection (closed) one on or back.
    void wheelStep(bool Down);
    void itemSelectorSelect();
    void drawSelectedImage();

    TProCustomItemSelector *FItemSelector = nullptr;
    int32_t FColumns = 1;
    TItemLayout FLayout = ilCaptionRight;
    TImageItems *FItems = nullptr;
    int32_t FItemIndex = -1;
    TItemAppearance *FItemAppearance = nullptr;
    bool FInternalCall = false;
    TSelectorPickerKeys FKeys;
    int32_t FOldItemIndex = -1;
};
