#include "editors/ProImagePickerDropDown.h"
#include "editors/SelectionSteps.h"

#include "editors/ProDropDownStrips.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"

#include <exception>

// ---- TImageItem ------------------------------------------------------------------------------

TImageItem::TImageItem(TCollection *Collection) : TCollectionItem(Collection), FImage(std::make_unique<TPicture>()) {}

TImageItem::~TImageItem() = default;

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

bool TImageItem::HasPicture() const { return FImage->Graphic() && !FImage->Graphic()->Empty(); }

// ---- TProImagePickerDropDown -----------------------------------------------------------------

TProImagePickerDropDown::TProImagePickerDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FItems(new TImageItems(this)), FItemAppearance(new TItemAppearance(this)),
      FKeys(this)
{
    FItems->OnChange = [](TObject *) {};
}

TProImagePickerDropDown::~TProImagePickerDropDown()
{
    if (FItemSelector) {
        FItemSelector->RemoveFreeNotification(this);
        FItemSelector->OnItemSelect = nullptr;
    }
    FItems->OnChange = nullptr;
    delete FItems;
    delete FItemAppearance;
}

void TProImagePickerDropDown::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetCursor(crArrow);
}

void TProImagePickerDropDown::AddImagesFromFolder(const QString &AFolder, bool SetImageCaption)
{
    const QString folder = ExtractFilePath(AFolder);
    TSearchRec sr;
    if (FindFirst(AFolder, faAnyFile, sr) != 0)
        return;
    TOnExit close([&] { FindClose(sr); });
    do {
        TImageItem *item = FItems->Add();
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

void TProImagePickerDropDown::AddImagesFromImageList()
{
    if (!Images())
        return;
    for (int i = 0; i < Images()->Count(); ++i)
        FItems->Add()->SetImageIndex(i);
}

void TProImagePickerDropDown::SetItemIndex(int32_t Value)
{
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
    return FItemIndex >= 0 && FItemIndex < FItems->Count() ? FItems->Items(FItemIndex)->ImageIndex() : -1;
}

void TProImagePickerDropDown::SetImageIndex(int32_t Value)
{
    for (int i = 0; i < FItems->Count(); ++i)
        if (FItems->Items(i)->ImageIndex() == Value) {
            SetItemIndex(i);
            return;
        }
    SetItemIndex(-1);
}

void TProImagePickerDropDown::SelectFirst() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::First); }

void TProImagePickerDropDown::SelectLast() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Last); }

void TProImagePickerDropDown::SelectNext() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Next); }

void TProImagePickerDropDown::SelectPrevious() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Previous); }

// ---- the pop-up ------------------------------------------------------------------------------

void TProImagePickerDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!DropDownForm())
        return;
    if (!FItemSelector) {
        FItemSelector = new TProCustomItemSelector(this);
        FItemSelector->FreeNotification(this);
        FItemSelector->SetParent(DropDownForm());
        FItemSelector->SetSelectorType(stImage);
        FItemSelector->SetBounds(0, 0, FItemSelector->Width(), 150);
    }
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TProImagePickerDropDown::loadItemSelector()
{
    if (!FItemSelector)
        return;
    FItemSelector->OnItemSelect = nullptr;
    FItemSelector->SetColumns(FColumns);
    FItemSelector->SetImages(Images());
    FItemSelector->SetItemLayout(FLayout);
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->SetItemAppearance(FItemAppearance);
    TSelectorItems *items = FItemSelector->Items();
    items->BeginUpdate();
    items->Clear();
    for (int i = 0; i < FItems->Count(); ++i) {
        TImageItem *source = FItems->Items(i);
        TSelectorItem *item = items->Add();
        item->SetCaption(source->Caption());
        item->SetImage(source->Image());
        item->SetImageIndex(source->ImageIndex());
        item->SetHint(source->Hint());
    }
    items->EndUpdate();
    FItemSelector->UpdateSelectorPanel();
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject *) { itemSelectorSelect(); };
    FItemSelector->SetShowHint(ShowHint());
}

void TProImagePickerDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    loadItemSelector();
    if (FItemSelector) {
        if (OnDrawItem)
            FItemSelector->OnDrawItem = [this](TObject *, TCanvas *Canvas, TRect R, int32_t Index) {
                OnDrawItem(this, Canvas, R, Index);
            };
        else
            FItemSelector->OnDrawItem = nullptr;
    }
    FOldItemIndex = FItemIndex;
}

void TProImagePickerDropDown::SizeDropDownForm()
{
    SizeSelectorToPanel(FItemSelector, DropDownWidth(), DropDownHeight());
    TProCustomDropDown::SizeDropDownForm();
    FitFormToSelector(FItemSelector, DropDownForm(), DropDownWidth(), DropDownBorderWidth());
}

void TProImagePickerDropDown::HideDropDown(bool CancelChanges)
{
    const bool wasOpen = DroppedDown();
    TProCustomDropDown::HideDropDown(CancelChanges);
    if (CancelChanges && wasOpen && FItemSelector)
        SetItemIndex(FOldItemIndex);
}

void TProImagePickerDropDown::itemSelectorSelect()
{
    SetItemIndex(FItemSelector->ItemIndex());
    if (!FInternalCall)
        HideDropDown(false);
}

void TProImagePickerDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FItemSelector)
        FItemSelector = nullptr;
}

void TProImagePickerDropDown::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_CHAR && !EditorEnabled()) {
        // The edit takes no typing, but a character sent to it (the key that opened a cell
        // editor) still reaches its key-press handling.
        QChar key(Message.CharCode());
        KeyPress(key);
        Message.SetCharCode(key.unicode());
    }
    if (Message.Msg != WM_KEYDOWN) {
        TProCustomDropDown::Dispatch(Message);
        return;
    }
    bool handled = false;
    if (Message.CharCode() == VK_RETURN && DroppedDown() && Enabled() && FItemSelector && FItemSelector->ItemHot() >= 0) {
        FItemSelector->SetItemIndex(FItemSelector->ItemHot());
        handled = true;
    }
    TProCustomDropDown::Dispatch(Message);
    // A key that the handling ate (a cell editor's end key) goes no further.
    const Word key = Message.CharCode();
    if (key == 0 || !Enabled() || GetKeyState(VK_MENU) < 0)
        return;
    if (key == VK_RETURN) {
        if (!handled && OnSelect)
            OnSelect(this);
        return;
    }
    FKeys.HandleKey(FItemSelector, key, GetShiftState(), DroppedDown(), EditorEnabled(), FColumns, FItems->Count(),
                    [this] { loadItemSelector(); },
                    {[this] { SelectFirst(); }, [this] { SelectLast(); }, [this] { SelectPrevious(); },
                     [this] { SelectNext(); }},
                    FInternalCall);
}

void TProImagePickerDropDown::WheelDownAction()
{
    TProCustomDropDown::WheelDownAction();
    wheelStep(true);
}

void TProImagePickerDropDown::WheelUpAction()
{
    TProCustomDropDown::WheelUpAction();
    wheelStep(false);
}

void TProImagePickerDropDown::wheelStep(bool Down)
{
    if (!Enabled() || ReadOnly() || !FItemSelector)
        return;
    if (DroppedDown()) {
        Down ? FItemSelector->HotNext() : FItemSelector->HotPrevious();
        return;
    }
    FInternalCall = true;
    TOnExit restore([this] { FInternalCall = false; });
    loadItemSelector();
    Down ? FItemSelector->SelectNext() : FItemSelector->SelectPrevious();
}

// ---- the edit --------------------------------------------------------------------------------

void TProImagePickerDropDown::DrawDisplayText()
{
    TProCustomDropDown::DrawDisplayText();
    // Drawing happens inside the edit's painting.
    if (!PaintingDisplay()) {
        Invalidate();
        return;
    }
    drawSelectedImage();
}

void TProImagePickerDropDown::drawSelectedImage()
{
    TControlCanvas canvas(this);
    if (!canvas.Painter())
        return;
    const TRect area = GetEditRect();
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, &canvas, area);
        return;
    }
    if (FItemIndex < 0 || FItemIndex >= FItems->Count())
        return;
    TImageItem *item = FItems->Items(FItemIndex);
    if (item->HasPicture()) {
        TPicture *p = item->Image();
        canvas.Draw(area.Left + (area.Width() - p->Width()) / 2, area.Top + (area.Height() - p->Height()) / 2,
                    p->Graphic());
    } else if (Images() && item->ImageIndex() >= 0) {
        Images()->Draw(&canvas, area.Left + (area.Width() - Images()->Width()) / 2,
                       area.Top + (area.Height() - Images()->Height()) / 2, item->ImageIndex());
    }
}

void TProImagePickerDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    TProCustomDropDown::SetSelectionColorStyle(Value);
    if (FItemSelector)
        FItemSelector->ItemAppearance()->SetColorStyle(Value);
}

void TProImagePickerDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    SetItemAppearanceStyle(FItemAppearance, AStyle);
}
