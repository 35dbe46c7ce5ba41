#pragma once
// A text edit that chooses one of a list of detail items (caption, mini-HTML notes, picture or
// image of the list): typing completes the text with the first caption that starts with it, and
// the pop-up shows the items in one column, drawn by the picker, with incremental search.
#include "editors/PickerItems.h"
#include "editors/ProDropDown.h"

#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Lists.h"
#include "framework/rtl/Types.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TDetailItem : public TCollectionItem
{
public:
    explicit TDetailItem(TCollection *Collection);
    ~TDetailItem() override;
    // From another detail item: caption, image index, picture and the enabled flag (not Notes).
    void Assign(TPersistent *Source) override;

    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &v);
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t v);
    TPicture *Image() const { return FImage.get(); }
    void SetImage(TPicture *v) { FImage->Assign(v); }
    // Mini-HTML shown under the caption.
    const QString &Notes() const { return FNotes; }
    void SetNotes(const QString &v) { FNotes = v; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }

private:
    QString FCaption;
    int32_t FImageIndex = -1;
    bool FEnabled = true;
    std::unique_ptr<TPicture> FImage;
    TRect FRect{};
    QString FNotes;
};

class TDetailItems : public TPickerItems<TDetailItem>
{
public:
    using TPickerItems::TPickerItems;
    // The first item whose caption equals AValue exactly (case-sensitive); -1 for none.
    int IndexOf(const QString &AValue) const;
};

using TOnDrawSelectedItem = std::function<void(TObject *Sender, TCanvas *Canvas, TRect R)>;

class TProDetailDropDown : public TProCustomDropDown
{
public:
    explicit TProDetailDropDown(TComponent *AOwner);
    ~TProDetailDropDown() override;
    void AfterConstruction() override;

    // The setters of the objects copy.
    TDetailItems *Items() const { return FItems.get(); }
    void SetItems(TDetailItems *v) { FItems->Assign(v); }
    // -1 empties the text; an index outside the items is ignored.
    int32_t ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int32_t v);
    int32_t ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int32_t v) { FItemHeight = v; }
    TItemLayout Layout() const { return FLayout; }
    void SetLayout(TItemLayout v) { FLayout = v; }
    TItemAppearance *ItemAppearance() const { return FItemAppearance.get(); }
    void SetItemAppearance(TItemAppearance *v) { FItemAppearance->Assign(v); }
    TFont *CaptionFont() const { return FCaptionFont.get(); }
    void SetCaptionFont(TFont *v) { FCaptionFont->Assign(v); }
    TFont *NotesFont() const { return FNotesFont.get(); }
    void SetNotesFont(TFont *v) { FNotesFont->Assign(v); }
    // Completion compares case-sensitively.
    bool MatchCase() const { return FMatchCase; }
    void SetMatchCase(bool v) { FMatchCase = v; }
    bool MatchStart() const { return FMatchStart; }
    void SetMatchStart(bool v) { FMatchStart = v; }

    // On ItemIndex; nothing without items.
    void SelectFirst();
    void SelectLast();
    void SelectNext();
    void SelectPrevious();

    TProCustomItemSelector *ItemSelector() const { return FItemSelector; }
    // Ends an incremental search of the open list when it fires.
    TTimer *KeyTimer() const { return FKeyTimer; }
    const QString &CurrentSearch() const { return FCurSearch; }

    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::SetDropDownFooter;
    using TProCustomDropDown::SetDropDownHeader;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::Images;
    using TProCustomDropDown::SetImages;
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::SetDropDownColor;

    void ShowDropDown() override;
    void HideDropDown(bool CancelChanges) override;
    // A text written by the program is taken as it is, without completion.
    void SetText(const QString &Value) override;
    // The window text as it stands, without completion (hides the base's plain write).
    void SetEditText(const QString &Value);
    void SetComponentStyle(TDUZStyle AStyle) override;
    void Dispatch(TMessage &Message) override;

    TNotifyEvent OnSelect;
    // When set, draws every list item instead of the picker.
    TOnDrawSelectedItem OnDrawSelectedImage;

protected:
    void CreateDropDownForm() override;
    void BeforeDropDown() override;
    void SizeDropDownForm() override;
    void DropDownFormResize() override;
    void WheelDownAction() override;
    void WheelUpAction() override;
    void ControlKeyPress(QChar &Key) override;
    void SetSelectionColorStyle(TSelectionColorStyle Value) override;
    void KeyDown(Word &Key, TShiftState Shift) override;
    void Change() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    bool open() const;
    void fillList();
    // Selects Index in the list as the picker's own move: no closing, scrolled into view.
    void listSelect(int32_t Index);
    void listSelected();
    void drawItem(TCanvas *Canvas, TRect R, int32_t Index);
    void itemSize(TSize &ASize);
    // Writes the text without completion and selects what follows Caret.
    void writeCompleted(const QString &Value, int Caret);
    void keyTable(TMessage &Message);

    TProCustomItemSelector *FItemSelector = nullptr;
    TItemLayout FLayout = ilCaptionRight;
    std::unique_ptr<TDetailItems> FItems;
    int32_t FItemIndex = -1;
    std::unique_ptr<TItemAppearance> FItemAppearance;
    bool FInternalCall = false;
    TTimer *FKeyTimer = nullptr;
    QString FCurSearch;
    int32_t FOldItemIndex = -1;
    int32_t FItemHeight = 22;
    std::unique_ptr<TFont> FCaptionFont;
    std::unique_ptr<TFont> FNotesFont;
    bool FWorkMode = true;
    bool FItemChange = false;
    int32_t FItemIdx = 0;
    int32_t FItemSel = 0;
    QString FOldValue;
    bool FMatchCase = false;
    bool FMatchStart = false;
    // The text at the opening, which a cancelled close restores.
    QString FOpenText;
    // Set while the program writes the text.
    bool FWritingText = false;
};
