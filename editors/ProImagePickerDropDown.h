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

class TProImagePickerDropDown : public TProSelectorPicker
{
public:
    explicit TProImagePickerDropDown(TComponent *AOwner);
    ~TProImagePickerDropDown() override;

    // One item per entry of the folder that matches the mask of AFolder ("C:/pics/*.png"), folders
    // included; a file that is no readable picture gives an item with an empty picture.
    void AddImagesFromFolder(const QString &AFolder, bool SetImageCaption);
    // One item per image of the picker's image list.
    void AddImagesFromImageList();

    TImageItems *Items() const { return FItems; }
    void SetItems(TImageItems *Value) { FItems->Assign(Value); }
    void SetItemIndex(int32_t Value) override;
    // The chosen item's image index; writing picks the first item with that index, or none.
    int32_t ImageIndex() const;
    void SetImageIndex(int32_t Value);

    using TProCustomDropDown::Images;
    using TProCustomDropDown::SetImages;

    void HideDropDown(bool CancelChanges) override;

    TOnDrawSelectedItem OnDrawSelectedImage;
    TDrawItemEvent OnDrawItem;

protected:
    int32_t PickerItemCount() const override { return FItems->Count(); }
    void FillSelector(TSelectorItems *Items) override;
    void DrawSelected() override;

    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDownForm() override { SizeToSelector(); }

private:
    TImageItems *FItems = nullptr;
};
