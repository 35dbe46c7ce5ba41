/*
 * Keeps an edit's text, a selected index and a pop-up list in step with one collection of items.
 * FItems is the source: fillList copies it into the selector before each opening, and a choice in
 * the selector comes back through listSelected, which updates FItemIndex and the text. Typing
 * takes another path, through Change, which completes the text from the captions. Three flags
 * steer these paths: FWritingText stops completion while the program writes, FInternalCall keeps
 * the pop-up open while keys or the wheel move the list, and FWorkMode turns completion off after
 * a deleting key. The selector is created only in CreateDropDownForm, so code that can run earlier
 * tests it for null.
 */
#include "editors/ProDetailDropDown.h"
#include "editors/SelectionSteps.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/SysMetrics.h"
#include "framework/rtl/OnExit.h"
#include "framework/rtl/SysUtils.h"

#include <algorithm>

// ---- TDetailItem -----------------------------------------------------------------------------

TDetailItem::TDetailItem(TCollection *Collection) : TCollectionItem(Collection), FImage(std::make_unique<TPicture>()) {}

// Leaves the collection in the destructor body, while the caption, notes and picture still exist,
// because members are destroyed only after the body ends.
TDetailItem::~TDetailItem() { SetCollection(nullptr); }

// The caption and image index go through their setters, so an equal value raises no change. The
// picture's content is copied into this item's own TPicture, and neither the picture nor the
// enabled flag calls Changed here. A source of another class is left to the base.
void TDetailItem::Assign(TPersistent *Source)
{
    auto *s = dynamic_cast<TDetailItem *>(Source);
    if (!s) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(s->FCaption);
    SetImageIndex(s->FImageIndex);
    FImage->Assign(s->FImage.get());
    FEnabled = s->FEnabled;
}

void TDetailItem::SetCaption(const QString &v)
{
    if (FCaption == v)
        return;
    FCaption = v;
    Changed(false);
}

void TDetailItem::SetImageIndex(int32_t v)
{
    if (FImageIndex == v)
        return;
    FImageIndex = v;
    Changed(false);
}

// With duplicate captions the later ones can't be reached by text. An empty AValue finds an item
// whose caption is empty.
int TDetailItems::IndexOf(const QString &AValue) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Caption() == AValue)
            return i;
    return -1;
}

// ---- TProDetailDropDown ----------------------------------------------------------------------

TProDetailDropDown::TProDetailDropDown(TComponent *AOwner)
    : TProCustomDropDown(AOwner), FItems(std::make_unique<TDetailItems>(this)),
      FItemAppearance(std::make_unique<TItemAppearance>(this)), FCaptionFont(std::make_unique<TFont>()),
      FNotesFont(std::make_unique<TFont>())
{
    // Edits to the items do nothing to the pop-up at once: the list is copied again at the next
    // opening, or by a page key when the two counts differ.
    FItems->OnChange = [](TObject *) {};
    // Both fonts start as copies of the control's font, so a later change of that font does not
    // reach them from here.
    FCaptionFont->Assign(Font());
    FNotesFont->Assign(Font());
    FKeyTimer = new TTimer(this);
    FKeyTimer->SetEnabled(false);
    FKeyTimer->SetInterval(500);
    FKeyTimer->OnTimer = [this](TObject *) {
        // Switching itself off makes the timer fire once for each pause in typing; the next typed
        // key then begins a new search text.
        FKeyTimer->SetEnabled(false);
        FCurSearch.clear();
    };
}

TProDetailDropDown::~TProDetailDropDown()
{
    // The timer and the selector are owned components and can outlive this body, while their
    // handlers use members that are destroyed right after it. The handlers are therefore cut
    // first.
    if (FKeyTimer) {
        FKeyTimer->SetEnabled(false);
        FKeyTimer->OnTimer = nullptr;
    }
    if (FItemSelector) {
        FItemSelector->OnItemSelect = nullptr;
        FItemSelector->OnDrawItem = nullptr;
        FItemSelector->OnItemSize = nullptr;
        FItemSelector->OnResize = nullptr;
    }
    FItems->OnChange = nullptr;
}

void TProDetailDropDown::AfterConstruction()
{
    TProCustomDropDown::AfterConstruction();
    SetEditorEnabled(true);
    SetDropDownEnabled(true);
}

bool TProDetailDropDown::open() const { return DropDownForm() && DropDownForm()->Visible(); }

// ---- value -----------------------------------------------------------------------------------

void TProDetailDropDown::SetText(const QString &Value)
{
    // Change returns early while this flag is set, so a text written here is not completed. The
    // previous value is restored, not false, so that a write nested inside another leaves the
    // outer one's flag standing.
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    TProCustomDropDown::SetText(Value);
}

void TProDetailDropDown::SetEditText(const QString &Value)
{
    TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
    FWritingText = true;
    TProCustomDropDown::SetEditText(Value);
}

// An index equal to the current one returns at once, without rewriting the text or calling
// OnSelect; callers that need the text written again do it themselves, as listSelected does.
// Clearing with -1 does not call OnSelect either.
void TProDetailDropDown::SetItemIndex(int32_t v)
{
    if (v == FItemIndex)
        return;
    if (v >= 0 && v < FItems->Count()) {
        // The index is stored before the text is written, so code that runs on the text change
        // already sees the new selection.
        FItemIndex = v;
        SetText(FItems->Items(v)->Caption());
        SelectAll();
        Invalidate();
        if (FItemSelector)
            FItemSelector->Invalidate();
        if (OnSelect)
            OnSelect(this);
    } else if (v == -1) {
        SetText(QString());
        FItemIndex = -1;
    }
}

void TProDetailDropDown::SelectFirst() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::First); }

void TProDetailDropDown::SelectLast() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Last); }

void TProDetailDropDown::SelectNext() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Next); }

void TProDetailDropDown::SelectPrevious() { StepItemIndex(*this, FItemIndex, FItems->Count(), TSelectionStep::Previous); }

// ---- the pop-up ------------------------------------------------------------------------------

void TProDetailDropDown::CreateDropDownForm()
{
    TProCustomDropDown::CreateDropDownForm();
    if (!DropDownForm())
        return;
    // The selector and its handlers are made once. Later calls find it in place and only refresh
    // its colour and layout.
    if (!FItemSelector) {
        FItemSelector = new TProCustomItemSelector(this);
        FItemSelector->SetParent(DropDownForm());
        FItemSelector->SetSelectorType(stImage);
        FItemSelector->SetLeft(0);
        FItemSelector->SetTop(0);
        FItemSelector->SetHeight(150);
        FItemSelector->OnDrawItem = [this](TObject *, TCanvas *Canvas, TRect R, int32_t Index) {
            drawItem(Canvas, R, Index);
        };
        FItemSelector->OnItemSize = [this](TObject *, TSize &ASize) { itemSize(ASize); };
        // A wheel turned over the list moves its selection, as one over the pop-up does.
        FItemSelector->OnMouseWheelDown = [this](TObject *, TShiftState, TPoint, bool &Handled) {
            WheelDownAction();
            Handled = true;
        };
        FItemSelector->OnMouseWheelUp = [this](TObject *, TShiftState, TPoint, bool &Handled) {
            WheelUpAction();
            Handled = true;
        };
        FItemSelector->UpdateSelectorPanel();
        FItemSelector->OnResize = [this](TObject *) {
            if (FItemSelector)
                FItemSelector->UpdateSelectorPanel();
        };
    }
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->UpdateSelectorPanel();
    SetControl(FItemSelector);
}

void TProDetailDropDown::fillList()
{
    if (!FItemSelector)
        return;
    // Disconnected until the list is complete: the SetItemIndex below could otherwise reach
    // listSelected, which writes the text and closes the pop-up.
    FItemSelector->OnItemSelect = nullptr;
    FItemSelector->SetColumns(1);
    FItemSelector->SetImages(Images());
    FItemSelector->SetItemLayout(FLayout);
    FItemSelector->SetColor(DropDownColor());
    FItemSelector->SetItemAppearance(FItemAppearance.get());
    TSelectorItems *list = FItemSelector->Items();
    list->BeginUpdate();
    list->Clear();
    // List entry i must stand for FItems entry i, because drawItem and listSelected use the list's
    // index directly on FItems. Skipping or sorting entries here would draw and select the wrong
    // items. Notes are not copied; drawItem reads them from FItems.
    for (int i = 0; i < FItems->Count(); ++i) {
        TDetailItem *d = FItems->Items(i);
        TSelectorItem *s = list->Add();
        s->SetCaption(d->Caption());
        s->SetImage(d->Image());
        s->SetImageIndex(d->ImageIndex());
    }
    list->EndUpdate();
    FItemSelector->UpdateSelectorPanel();
    FItemSelector->SetItemIndex(FItemIndex);
    FItemSelector->OnItemSelect = [this](TObject *) { listSelected(); };
}

void TProDetailDropDown::BeforeDropDown()
{
    TProCustomDropDown::BeforeDropDown();
    fillList();
    // The state that a cancelled HideDropDown goes back to. The index alone is not enough, since
    // the text may match no item.
    FOldItemIndex = FItemIndex;
    FOpenText = Text();
}

void TProDetailDropDown::ShowDropDown()
{
    TProCustomDropDown::ShowDropDown();
    if (open() && FItemSelector && FItemSelector->CanFocus())
        FItemSelector->SetFocus();
}

void TProDetailDropDown::SizeDropDownForm()
{
    if (FItemSelector) {
        FItemSelector->SetAlign(alNone);
        // Without a configured width the list is as wide as the control, and without a configured
        // height it is 100 high.
        if (DropDownWidth() <= 0)
            FItemSelector->SetWidth(Width());
        if (DropDownHeight() <= 0)
            FItemSelector->SetHeight(100);
    }
    TProCustomDropDown::SizeDropDownForm();
}

void TProDetailDropDown::HideDropDown(bool CancelChanges)
{
    // Read before the base hides the form, since open() is false afterwards. Cancelling a pop-up
    // that was not open must leave the selection alone.
    const bool wasOpen = open();
    TProCustomDropDown::HideDropDown(CancelChanges);
    if (!CancelChanges || !wasOpen || !FItemSelector)
        return;
    // A cancel gives back the selection and the text of the opening, also when nothing was
    // selected then.
    if (FOldItemIndex != -1) {
        SetItemIndex(FOldItemIndex);
    } else {
        // The index is written directly because SetItemIndex(-1) would empty the text, and text
        // typed before the opening has to come back.
        FItemIndex = -1;
        SetText(FOpenText);
    }
}

void TProDetailDropDown::DropDownFormResize()
{
    TProCustomDropDown::DropDownFormResize();
    if (FItemSelector)
        FItemSelector->UpdateSelectorPanel();
}

// The selection raises OnItemSelect, so listSelected still updates the text and FItemIndex, but
// FInternalCall makes it skip HideDropDown. The selector must exist; callers check that first.
void TProDetailDropDown::listSelect(int32_t Index)
{
    TOnExit restore{[this, internal = FInternalCall] { FInternalCall = internal; }};
    FInternalCall = true;
    FItemSelector->SetItemIndex(Index);
    FItemSelector->ScrollItemInView(FItemSelector->ItemIndex());
}

void TProDetailDropDown::WheelDownAction()
{
    if (!open() || !FItemSelector) {
        SelectNext();
    } else {
        // With nothing selected the first turn goes to entry 0. At the end it stops without
        // wrapping: with 5 entries and entry 4 selected, i is 5 and nothing moves.
        const int32_t i = FItemSelector->ItemIndex() < 0 ? 0 : FItemSelector->ItemIndex() + 1;
        if (i < FItemSelector->Items()->Count())
            listSelect(i);
    }
    Invalidate();
}

void TProDetailDropDown::WheelUpAction()
{
    if (!open() || !FItemSelector) {
        SelectPrevious();
    } else {
        // Nothing selected also leads to entry 0 here, and from entry 0 the result is -1, which
        // the range test rejects.
        const int32_t i = FItemSelector->ItemIndex() < 0 ? 0 : FItemSelector->ItemIndex() - 1;
        if (i >= 0 && i < FItemSelector->Items()->Count())
            listSelect(i);
    }
    Invalidate();
}

void TProDetailDropDown::listSelected()
{
    if (!FItemSelector)
        return;
    const int32_t i = FItemSelector->ItemIndex();
    SetItemIndex(i);
    if (i >= 0 && i < FItems->Count()) {
        // Written again because SetItemIndex does nothing for an unchanged index. If the user
        // typed over the text and then picks the same item, this line brings its caption back.
        SetText(FItems->Items(i)->Caption());
        SelectAll();
    }
    if (!FInternalCall)
        HideDropDown(false);
}

// The width comes from the configured drop-down width, else the form, else the control. A width of
// 200 with a border of 1 gives 200 - (2 * 1 + 4) = 194, and a visible scroll bar of 17 lowers that
// to 177.
void TProDetailDropDown::itemSize(TSize &ASize)
{
    int w = DropDownWidth() > 0 ? DropDownWidth() : (DropDownForm() ? DropDownForm()->Width() : Width());
    if (FItemSelector && FItemSelector->VertScrollBar()->IsScrollBarVisible())
        w -= GetSystemMetrics(SM_CXVSCROLL);
    w -= 2 * GetSystemMetrics(SM_CXBORDER) + 4;
    ASize.cx = w;
    ASize.cy = FItemHeight;
}

void TProDetailDropDown::drawItem(TCanvas *Canvas, TRect R, int32_t Index)
{
    if (OnDrawSelectedImage) {
        OnDrawSelectedImage(this, Canvas, R);
        return;
    }
    if (!Canvas || Index < 0 || Index >= FItems->Count())
        return;
    TDetailItem *item = FItems->Items(Index);
    const bool caption = !item->Caption().isEmpty();
    const bool picture = item->Image()->Graphic() && !item->Image()->Graphic()->Empty();
    // An item's own picture takes precedence; the image list is used only when that picture is
    // missing or empty.
    const bool listImage = !picture && Images() && item->ImageIndex() >= 0;
    if (picture || listImage) {
        const int w = picture ? item->Image()->Width() : Images()->Width();
        const int h = picture ? item->Image()->Height() : Images()->Height();
        // With a caption the picture sits at the left edge, otherwise it is centred: a picture 20
        // wide in a row 100 wide starts 40 in.
        const int x = caption ? R.Left + 2 : R.Left + (R.Width() - w) / 2;
        const int y = R.Top + (R.Height() - h) / 2;
        if (picture) {
            if (auto *bmp = dynamic_cast<TBitmap *>(item->Image()->Graphic())) {
                bmp->SetTransparentMode(tmAuto);
                bmp->SetTransparent(true);
            }
            Canvas->Draw(x, y, item->Image()->Graphic());
        } else {
            Images()->Draw(Canvas, x, y, item->ImageIndex(), Enabled());
        }
        // Moves the text past the picture. A picture 20 wide is drawn from 2 to 22, this sets the
        // left edge to 24, and the text margin below makes it 28.
        R.Left += w + 4;
    }
    auto colourFont = [&](TFont *Font) {
        Canvas->Font()->Assign(Font);
        if (FItemSelector && FItemSelector->ItemHot() == Index)
            Canvas->Font()->SetColor(FItemAppearance->ColorHotText());
        // Tested after the hot colour, so an item that is both hot and selected gets the selected
        // colour.
        if (Index == FItemIndex)
            Canvas->Font()->SetColor(FItemAppearance->ColorSelectedText());
    };
    colourFont(FCaptionFont.get());
    Canvas->Brush()->SetStyle(bsClear);
    R.Left += 4;
    R.Right -= 4;
    R.Top += 2;
    TRect captionRect = R;
    Canvas->DrawText(item->Caption(), captionRect, DT_END_ELLIPSIS | DT_SINGLELINE | DT_NOPREFIX);
    if (item->Notes().isEmpty())
        return;
    // Measured while the caption font is still on the canvas, so the notes start one caption line
    // lower; it has to stay before the switch to the notes font.
    R.Top += Canvas->TextHeight(QStringLiteral("gh"));
    colourFont(FNotesFont.get());
    TPoint size;
    DrawHTMLCaption(Canvas, item->Notes(), R, Images(), true, 0, size);
}

void TProDetailDropDown::SetSelectionColorStyle(TSelectionColorStyle Value)
{
    TProCustomDropDown::SetSelectionColorStyle(Value);
    if (FItemSelector)
        FItemSelector->ItemAppearance()->SetColorStyle(Value);
}

void TProDetailDropDown::SetComponentStyle(TDUZStyle AStyle)
{
    TProCustomDropDown::SetComponentStyle(AStyle);
    SetItemAppearanceStyle(FItemAppearance.get(), AStyle);
}

void TProDetailDropDown::Notification(TComponent *AComponent, TOperation Operation)
{
    TProCustomDropDown::Notification(AComponent, Operation);
    // The pointer is dropped when the component is removed, so the null tests elsewhere keep
    // working during teardown.
    if (Operation == opRemove && AComponent == FItemSelector)
        FItemSelector = nullptr;
    if (Operation == opRemove && AComponent == FKeyTimer)
        FKeyTimer = nullptr;
}

// ---- keys ------------------------------------------------------------------------------------

void TProDetailDropDown::Dispatch(TMessage &Message)
{
    // A negative GetKeyState means the key is down, so combinations with Alt go straight to the
    // base, as do all keys while the control is disabled.
    if (Message.Msg != WM_KEYDOWN || !Enabled() || GetKeyState(VK_MENU) < 0) {
        TProCustomDropDown::Dispatch(Message);
        return;
    }
    keyTable(Message);
    const Word key = Message.CharCode();
    // The open list keeps its navigation keys.
    if (open() && (key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN))) {
        // keyTable has already acted on the key, so the base does not get it as well. Home and End
        // lie outside the range VK_LEFT to VK_DOWN and still go on to the base.
        Message.SetCharCode(0);
        Message.Result = 1;
        return;
    }
    TProCustomDropDown::Dispatch(Message);
}

void TProDetailDropDown::keyTable(TMessage &Message)
{
    const Word key = Message.CharCode();
    const bool isOpen = open() && FItemSelector;
    TProCustomItemSelector *list = FItemSelector;
    // Moves by one visible page and stops at the ends. With 10 visible rows and 25 entries, page
    // down from 20 gives min(30, 24) = 24, and page up from 4 gives max(-6, 0) = 0. It also runs
    // while the pop-up is closed, so a list whose count differs from FItems is refilled first.
    auto pageStep = [&](int direction) {
        if (!list)
            return;
        if (list->Items()->Count() != FItems->Count())
            fillList();
        const int v = list->GetVisibleItemCount();
        if (v < 1)
            return;
        const int i = list->ItemIndex();
        listSelect(direction < 0 ? std::max(i - v, 0) : std::min(i + v, list->Items()->Count() - 1));
    };
    // Does for the list's own moves what listSelect does for an index: the selection is taken over
    // and the pop-up stays open.
    auto internal = [&](auto &&Step) {
        TOnExit restore{[this, was = FInternalCall] { FInternalCall = was; }};
        FInternalCall = true;
        Step();
    };
    switch (key) {
    case VK_PRIOR: pageStep(-1); break;
    case VK_NEXT: pageStep(1); break;
    case VK_END:
        if (isOpen)
            internal([&] { list->SelectLast(); });
        else if (!EditorEnabled())
            SelectLast();
        break;
    case VK_HOME:
        if (isOpen)
            internal([&] { list->SelectFirst(); });
        else if (!EditorEnabled())
            SelectFirst();
        break;
    case VK_LEFT:
        if (!EditorEnabled() && isOpen)
            internal([&] { list->SelectPrevious(); });
        break;
    case VK_RIGHT:
        if (!EditorEnabled() && isOpen)
            internal([&] { list->SelectNext(); });
        break;
    case VK_UP:
        if (isOpen) {
            const int i = list->ItemIndex() < 0 ? 0 : list->ItemIndex() - 1;
            if (i >= 0)
                listSelect(i);
            Invalidate();
        } else {
            SelectPrevious();
        }
        break;
    case VK_DOWN:
        if (isOpen) {
            const int i = list->ItemIndex() < 0 ? 0 : list->ItemIndex() + 1;
            if (i < list->Items()->Count())
                listSelect(i);
            Invalidate();
        } else {
            SelectNext();
        }
        break;
    default:
        // Typed keys search the open list; control and modifier keys are no part of the search.
        if (isOpen && GetKeyState(VK_CONTROL) >= 0 && key >= 32 && key != VK_DELETE && key != VK_INSERT) {
            FCurSearch += QChar(key);
            internal([&] { list->LookupItem(FCurSearch); });
            if (FKeyTimer) {
                // Off and on again restarts the wait, so the search text keeps growing while the
                // pauses between keys stay under the 500 ms interval.
                FKeyTimer->SetEnabled(false);
                FKeyTimer->SetEnabled(true);
            }
        }
        break;
    }
}

// Characters below 32, such as backspace and Enter, go to the base even while the list is open.
void TProDetailDropDown::ControlKeyPress(QChar &Key)
{
    // A typed character searched the open list; it does not also replace the edit's text.
    if (Key.unicode() >= 32 && open())
        return;
    TProCustomDropDown::ControlKeyPress(Key);
}

void TProDetailDropDown::KeyDown(Word &Key, TShiftState Shift)
{
    // The base call below receives Key by reference and may change it, so the later test for
    // Escape uses this copy.
    const Word key = Key;
    if (FItems->Count() == 0) {
        TProCustomDropDown::KeyDown(Key, Shift);
        return;
    }
    switch (key) {
    case VK_BACK:
    case VK_ESCAPE:
    case VK_DELETE:
        // Change must not complete after these keys; otherwise deleting the completed end of a
        // word would bring it straight back.
        FWorkMode = false;
        break;
    case VK_RETURN: {
        const int i = FItems->IndexOf(Text());
        if (i >= 0) {
            SetText(FItems->Items(i)->Caption());
            SetItemIndex(i);
            TOnExit restore{[this, writing = FWritingText] { FWritingText = writing; }};
            // Change is called to announce the choice through the base, with the flag set so that
            // it does not complete the text.
            FWritingText = true;
            Change();
        }
        break;
    }
    default:
        FWorkMode = true;
        break;
    }
    TProCustomDropDown::KeyDown(Key, Shift);
    if (key == VK_ESCAPE) {
        // Looks at the text as the base left it and, if that is an item's caption, selects this
        // item.
        const int i = FItems->IndexOf(Text());
        if (i >= 0)
            SetItemIndex(i);
    }
}

// ---- completion ------------------------------------------------------------------------------

void TProDetailDropDown::writeCompleted(const QString &Value, int Caret)
{
    SetText(Value);
    // The completed part is selected, so that the next typed key replaces it.
    SetSelStart(Caret);
    // With "Be" completed to "Berlin" and Caret at 2, the last 4 characters are selected. The text
    // has to be written first, as the selection refers to the new text.
    SetSelLength(int(Text().size()) - Caret);
}

void TProDetailDropDown::Change()
{
    FItemChange = false;
    TProCustomDropDown::Change();
    if (ComponentState().Contains(csDesigning) || !FWorkMode || FWritingText)
        return;
    SetModifiedFlag(Text() != FOldValue);
    const QString text = Text();
    // Only the text before the caret is completed. The limit keeps the caret position within the
    // text.
    const int c = std::min(SelStart(), int(text.size()));
    const QString typed = text.left(c);
    const QString prefix = MatchCaseText(text, FMatchCase).left(c);
    if (!prefix.isEmpty()) {
        for (int i = 0; i < FItems->Count(); ++i) {
            const QString caption = FItems->Items(i)->Caption();
            if (!MatchCaseText(caption, FMatchCase).startsWith(prefix))
                continue;
            // The index is set directly, since SetItemIndex would select the whole text and call
            // OnSelect at each keystroke. The first matching item in list order wins.
            FItemIndex = i;
            FItemIdx = i;
            FItemSel = int(prefix.size());
            FItemChange = true;
            // Keeps the letters as typed and adds only the rest of the caption. Without case
            // matching, "be" and the caption "Berlin" give "berlin" with "rlin" selected. The
            // added part is at most 255 characters.
            writeCompleted(typed + caption.mid(prefix.size()).left(255), c);
            return;
        }
    }
    // No caption fits, so the text is cut back to what stands before the caret. With the caret at
    // the very start the text stays as it is.
    if (!typed.isEmpty())
        writeCompleted(typed, c);
}
