/*
 * Gives the drop-down tests a live control to work on and ways to drive and inspect it. The
 * fixture installs its own tick source, builds a form with one edit and shows it; a test then acts
 * through clickArrow or activate, which run the event loop before they return, and looks at the
 * pop-up or at grabbed pixels. The edit is a subclass that opens up inherited members and counts
 * some notifications. A second subclass records the order of its creation steps in a list supplied
 * by the test. The tick source refers to the fixture, so it is removed when the test ends.
 */
#pragma once
// A drop-down edit with its settings published, on a shown form, with a tick count the test sets.
#include "editors/ProDropDown.h"
#include "editors/ProDropDownStrips.h"

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/InputEvents.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <gtest/gtest.h>

// The using-declarations only make inherited members callable from a test; they add no behaviour.
// A setting that a test needs and cannot reach is added to this list.
class TTestDropDown : public TProCustomDropDown
{
public:
    using TProCustomDropDown::DropDownWidth;
    using TProCustomDropDown::SetDropDownWidth;
    using TProCustomDropDown::DropDownHeight;
    using TProCustomDropDown::SetDropDownHeight;
    using TProCustomDropDown::EditorEnabled;
    using TProCustomDropDown::SetEditorEnabled;
    using TProCustomDropDown::SetDropPosition;
    using TProCustomDropDown::DropDownBorderWidth;
    using TProCustomDropDown::SetDropDownBorderWidth;
    using TProCustomDropDown::DropDownColor;
    using TProCustomDropDown::SetDropDownColor;
    using TProCustomDropDown::DropDownColorTo;
    using TProCustomDropDown::SetDropDownColorTo;
    using TProCustomDropDown::DropDownBorderColor;
    using TProCustomDropDown::SetDropDownBorderColor;
    using TProCustomDropDown::SetDropDownGradient;
    using TProCustomDropDown::DropDownButtonWidth;
    using TProCustomDropDown::SetDropDownButtonWidth;
    using TProCustomDropDown::DropDownButtonHint;
    using TProCustomDropDown::SetDropDownButtonHint;
    using TProCustomDropDown::DropDownButtonGlyph;
    using TProCustomDropDown::SetDropDownButtonGlyph;
    using TProCustomDropDown::DropDownSizeable;
    using TProCustomDropDown::SetControl;
    using TProCustomDropDown::Control;
    using TProCustomDropDown::SetFocusControl;
    using TProCustomDropDown::SelectionColor;
    using TProCustomDropDown::SelectionColorTo;
    using TProCustomDropDown::SelectionColorStyle;
    using TProCustomDropDown::SetSelectionColorStyle;
    using TProCustomDropDown::DrawSelectionBackground;
    using TProCustomDropDown::BorderColor;
    using TProCustomDropDown::SetBorderColor;
    using TProCustomDropDown::Version;
    using TProCustomDropDown::DropDownForm;
    using TProCustomDropDown::SetFlat;
    using TProCustomDropDown::Flat;
    using TProCustomDropDown::SetEtched;
    using TProCustomDropDown::Etched;
    using TProCustomDropDown::SetPrefix;
    using TProCustomDropDown::SetSuffix;
    using TProCustomDropDown::SetReturnIsTab;
    using TProCustomDropDown::SetCanUndo;
    using TProCustomDropDown::CanUndo;
    using TProCustomDropDown::SetDefaultHandling;
    using TProCustomDropDown::GetEditRect;
    using TProCustomDropDown::OnDropDown;
    using TProCustomDropDown::OnDropUp;
    using TProCustomDropDown::OnBeforeDropDown;
    using TProCustomDropDown::OnBeforeDropUp;
    using TProCustomDropDown::DropDownHeader;
    using TProCustomDropDown::DropDownFooter;
    using TProCustomDropDown::ButtonAppearance;
    using TProCustomDropDown::SetImages;
    using TProCustomDropDown::SetDropDownSizeable;
    using TProCustomDropDown::LabelCaption;
    using TProCustomDropDown::SetLabelCaption;
    using TProCustomDropDown::SetLabelPosition;
    using TProCustomDropDown::SetLabelMargin;
    using TProCustomDropDown::SetLabelAlwaysEnabled;
    using TProCustomDropDown::LabelFont;
    using TProCustomDropDown::SetFocusBorderColor;
    using TProCustomDropDown::SetDisabledBorder;
    using TProCustomDropDown::FLabel;
    using TProCustomDropDown::OnGetFooterText;
    using TProCustomDropDown::OnDrawFooter;
    using TProCustomDropDown::OnDropDownFooterButtonClick;
    using TProCustomDropDown::OnLabelClick;
    using TProCustomDropDown::OnLabelDblClick;
    using TProCustomDropDown::SetEditType;
    using TProCustomDropDown::Prefix;
    using TProCustomDropDown::Suffix;
    using TProCustomDropDown::SetPrecision;
    using TProCustomDropDown::SetSigned;
    using TProCustomDropDown::SetLengthLimit;
    using TProCustomDropDown::SetAllowNumericNullValue;
    using TProCustomDropDown::SetValidChars;
    using TProCustomDropDown::ThousandGroupMisplaced;
    using TProCustomDropDown::DecimalsFull;

    // Header and footer strips are shown only by the tests that look at them.
    explicit TTestDropDown(TComponent *AOwner) : TProCustomDropDown(AOwner)
    {
        // Runs after the base constructor, and relies on the header and footer objects existing by
        // then.
        DropDownHeader()->SetVisible(false);
        DropDownFooter()->SetVisible(false);
    }

    // Raised by the overrides below and not reset anywhere here, so a test that acts twice
    // compares with the earlier count.
    int wheelDown = 0, wheelUp = 0, resized = 0;
    // As a rewrite of the text by the edit itself does.
    void blockNextChange() { FBlockChange = true; }
    // As the reading of stored properties does until Loaded.
    void setLoading(bool on) { SetComponentStateItem(csLoading, on); }

protected:
    // This and the two overrides after it count the call and do not pass it on to the base class.
    void WheelDownAction() override { ++wheelDown; }
    void WheelUpAction() override { ++wheelUp; }
    void DropDownFormResize() override { ++resized; }
};

// A picker that hosts an edit of 150 x 120 in its pop-up and logs its creation steps.
class TEditPicker : public TTestDropDown
{
public:
    // The list is not owned and has to outlive the picker, since each override writes to it.
    // Virtual calls made while the base constructor runs do not reach these overrides, so they
    // leave no entry.
    TEditPicker(TComponent *AOwner, QStringList *Log) : TTestDropDown(AOwner), log(Log) {}
    void AfterConstruction() override
    {
        // The base class goes first, so whatever steps it takes through the overrides are logged
        // ahead of "own defaults".
        TTestDropDown::AfterConstruction();
        *log << QStringLiteral("own defaults");
        // A default of the picker that comes after the styles of the creation.
        SetDropDownColor(clYellow);
    }
    // Logged on entry, so steps that the style sets off come after this entry in the list.
    void SetComponentStyle(TDUZStyle AStyle) override
    {
        *log << QStringLiteral("component style %1").arg(int(AStyle));
        // Has to run before DropDownColor is read, so that the inner edit gets the new style's
        // colour. Before the pop-up form is created inner is null and the colour is not passed on.
        TTestDropDown::SetComponentStyle(AStyle);
        if (inner)
            inner->SetColor(DropDownColor());
    }

    QStringList *log;
    // Null until CreateDropDownForm has run; the picker is its owner, the pop-up form its parent.
    TEdit *inner = nullptr;

protected:
    void CreateDropDownForm() override
    {
        // Creates the form that DropDownForm returns, which the inner edit needs as its parent.
        TTestDropDown::CreateDropDownForm();
        inner = new TEdit(this);
        inner->SetParent(DropDownForm());
        inner->SetBounds(0, 0, 150, 120);
        // The same edit serves as the hosted control and as the one for the focus.
        SetControl(inner);
        SetFocusControl(inner);
        *log << QStringLiteral("form");
    }
    void CreateDropDownButton() override
    {
        // The width is read after the base class has made the button, so the entry shows its size
        // at that moment; -1 means there is no button.
        TTestDropDown::CreateDropDownButton();
        *log << QStringLiteral("button %1").arg(Button() ? Button()->Width() : -1);
    }
    void SetSelectionColorStyle(TSelectionColorStyle Value) override
    {
        *log << QStringLiteral("selection style %1").arg(int(Value));
        // Passed on after logging, so the base class still applies the value.
        TTestDropDown::SetSelectionColorStyle(Value);
    }
};

// A form at (100, 100) with an edit at (20, 20) on it, shown and active.
struct DropDownForm : ::testing::Test
{
    TForm *form = nullptr;
    TTestDropDown *edit = nullptr;
    // Read anew at each request, so a test moves time on by adding to it: after ticks += 500 the
    // next reading is 100500.
    uint32_t ticks = 100000;

    void SetUp() override
    {
        // Installed before the form and the edit are made, so that they find the test's time from
        // the start.
        SetTickCountSource([this] { return ticks; });
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 400, 300);
        edit = NewDropDown<TTestDropDown>(form);
        edit->SetParent(form);
        edit->SetBounds(20, 20, 200, 21);
        form->Show();
        settle();
    }
    void TearDown() override
    {
        // The edit has no delete of its own, as it was placed on this form. The form goes while
        // the tick source still works, in case something asks for the time during destruction.
        delete form;
        // The source holds a pointer to this fixture and must not stay behind for the next test.
        SetTickCountSource(nullptr);
    }
    // Handling an event can post others, so the queue is worked through three times rather than
    // once.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    TDropDownForm *popup() const { return edit->DropDownForm(); }
    // The speed button inside the edit's button.
    QWidget *arrow() const { return edit->Button()->Controls(0)->Widget(); }
    // Returns after the events have been handled, so a test can look at the pop-up straight away.
    void clickArrow() { mouseClick(arrow(), QPoint(5, 5)); settle(); }
    // Another window of the program takes the activation.
    void activate(TCustomForm *f)
    {
        // Activation is reported through events, so the change counts only once settle has run.
        f->Widget()->activateWindow();
        settle();
    }
};

// The colour of a pixel of what a widget shows.
inline TColor shownPixel(QWidget *w, int x, int y)
{
    // grab paints the widget into a pixmap, so windows lying over it on the screen do not matter.
    // x and y count from the widget's top left corner.
    const QRgb p = w->grab().toImage().pixel(x, y);
    // QRgb keeps red in the higher byte and TColor in the lowest, so the channels are taken apart
    // and put together again: pure red 0xFFFF0000 becomes 0x0000FF.
    return TColor(RGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))));
}

// Turns a system colour such as clBtnFace into its plain RGB value, which can then be compared
// with the result of shownPixel.
inline TColor rgbOf(TColor c) { return TColor(ColorToRGB(c)); }
