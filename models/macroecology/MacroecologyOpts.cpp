// The Macroecology options dialog.
#include "models/macroecology/MacroecologyOpts.h"
#include "framework/controls/Accessibility.h"
#include "framework/graphics/Graphics.h"
#include "models/macroecology/MacroecologySims.h"
#include "models/macroecology/MacroecologyUserDefined.h"

#include <memory>
#include <vector>

// Builds the macroecology options dialog and carries its choices between the radio groups and the
// Current_ fields. The constructor lays out the groups and their pictures and wires the handlers.
// ShowMore loads the fields into the groups and CloseMore stores them back, while the click
// handler shows or hides the edit button and opens the parameter dialog of the chosen law.
TMacroecologyOpts *MacroecologyOpts = nullptr;

namespace {

// A 20 x 20 picture: the box's frame and, filled, the region the item names.
TSpeedButton *NewPictureButton(TComponent *Owner, TWinControl *Parent, const char *Name, int Left, int Top,
                               const std::vector<TPoint> &Region)
{
    auto *b = new TSpeedButton(Owner);
    b->SetName(QLatin1String(Name));
    b->SetParent(Parent);
    // At 22 high on a step of 24 per item, neighbouring buttons keep a gap of 2.
    b->SetBounds(Left, Top, 24, 22);
    b->SetFlat(true);
    TBitmap glyph;
    glyph.SetSize(20, 20);
    TCanvas *c = glyph.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 20, 20));
    c->Pen()->SetColor(clNavy);
    c->Brush()->SetColor(clSkyBlue);
    c->Polygon(Region);
    // A clear brush makes the frame an outline; with the sky blue brush still set, the rectangle
    // would paint over the region just drawn.
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBlack);
    c->Rectangle(1, 1, 19, 19);
    b->SetGlyph(&glyph);
    return b;
}

}  // namespace

TMacroecologyOpts::TMacroecologyOpts(TComponent *AOwner)
    : TTwoColumnOpts(AOwner, "MacroecologyOpts", QStringLiteral("Tarvix Professional: Macroecology Options"),
                     "XvariableList", QStringLiteral("&X variable:"), "YvariableList", QStringLiteral("&Y variable:"),
                     CurrentX_Column, CurrentY_Column),
      XvariableLabel(firstLabel_), YvariableLabel(secondLabel_), XvariableList(first_), YvariableList(second_)
{
    SetBounds(0, 0, 560, 420);
    TTabSheet *p = PreferencesSheet;
    SymmetryGroup = AddRadioGroup("SymmetryGroup", QStringLiteral("Da&ta distribution"), {"symmetric", "asymmetric"},
                                  0, 16, 124, 230, 70);
    // Placed by hand below the distribution group, which ends at 124 + 70 = 194; this one ends at
    // 202 + 92 = 294, so the edit button starts at 302. A change of height has to move what
    // follows.
    ConstraintsGroup = AddRadioGroup("ConstraintsGroup", QStringLiteral("Co&nstraints"),
                                     {"data-defined", "user-defined (uniform)", "user-defined (normal)"}, 0, 16, 202,
                                     230, 92);
    EditButton = AddButton("EditButton", QStringLiteral("&Edit"), 16, 302, 80, 27);
    // The caption alone does not say what is edited.
    SetAccessibleName(EditButton, QStringLiteral("Edit user-defined constraints"));
    PatternGroup = AddRadioGroup("PatternGroup", QStringLiteral("&Shapes"),
                                 {"left triangle", "right triangle", "pyramid", "inverted pyramid"}, 0, 270, 12, 200,
                                 124);
    BoundaryGroup = AddRadioGroup("BoundaryGroup", QStringLiteral("&Boundary test"),
                                  {"upper right", "upper left", "lower right", "lower left"}, 0, 270, 150, 200, 124);
    // Pictures of the shapes and the corners beside their items.
    const auto top = [](int GroupTop, int Item) { return GroupTop + 24 + Item * 24; };
    // Item 0 of the group at 12 gives 12 + 24 + 0 = 36 and item 3 gives 108. The left edge 478
    // lies just past the groups, which end at 270 + 200 = 470.
    SpeedButton1 = NewPictureButton(this, p, "SpeedButton1", 478, top(12, 0), {{2, 2}, {18, 18}, {2, 18}});
    SpeedButton2 = NewPictureButton(this, p, "SpeedButton2", 478, top(12, 1), {{18, 2}, {18, 18}, {2, 18}});
    SpeedButton3 = NewPictureButton(this, p, "SpeedButton3", 478, top(12, 2), {{10, 2}, {18, 18}, {2, 18}});
    // Canvas y grows downwards, so the apex at y 18 points to the bottom.
    SpeedButton4 = NewPictureButton(this, p, "SpeedButton4", 478, top(12, 3), {{2, 2}, {18, 2}, {10, 18}});
    // Each corner picture cuts its sides at 10, halfway between 2 and 18, much as the symmetric
    // boundary line runs through the box's mid-points.
    SpeedButton5 = NewPictureButton(this, p, "SpeedButton5", 478, top(150, 0), {{10, 2}, {18, 2}, {18, 10}});
    SpeedButton6 = NewPictureButton(this, p, "SpeedButton6", 478, top(150, 1), {{2, 2}, {10, 2}, {2, 10}});
    SpeedButton7 = NewPictureButton(this, p, "SpeedButton7", 478, top(150, 2), {{18, 10}, {18, 18}, {10, 18}});
    SpeedButton8 = NewPictureButton(this, p, "SpeedButton8", 478, top(150, 3), {{2, 10}, {10, 18}, {2, 18}});

    // Wired last: the defaults above are not user choices.
    ConstraintsGroup->OnClick = [this](TObject *Sender) { ConstraintsGroupClick(Sender); };
    EditButton->OnClick = [this](TObject *Sender) { EditButtonClick(Sender); };
}

void TMacroecologyOpts::ShowMore()
{
    PatternGroup->SetItemIndex(Current_Pattern);
    BoundaryGroup->SetItemIndex(Current_Boundary);
    SymmetryGroup->SetItemIndex(Current_Symmetry);
    ConstraintsGroup->SetItemIndex(Current_Constraint);
}

// The indexes are stored unchanged and must match the constants that the switches in
// MacroecologySims.cpp test.
void TMacroecologyOpts::CloseMore()
{
    Current_Pattern = PatternGroup->ItemIndex();
    Current_Symmetry = SymmetryGroup->ItemIndex();
    Current_Constraint = ConstraintsGroup->ItemIndex();
    Current_Boundary = BoundaryGroup->ItemIndex();
}

// Touches the groups alone; the Current_ fields keep their values until CloseMore copies the
// groups back.
void TMacroecologyOpts::ResetMore()
{
    PatternGroup->SetItemIndex(mpLeftTriangle);
    SymmetryGroup->SetItemIndex(msSymmetric);
    ConstraintsGroup->SetItemIndex(mcDataDefined);
    BoundaryGroup->SetItemIndex(mbUpperRight);
}

void TMacroecologyOpts::ConstraintsGroupClick(TObject *)
{
    // Read once, so both tests below see the same choice even if the group changes while a dialog
    // is open. Sender is ignored, which lets the edit button share this handler.
    const int32_t item = ConstraintsGroup->ItemIndex();
    EditButton->SetVisible(item == mcUniform || item == mcNormal);
    // The dialogs may be missing in a program that did not create them.
    if (item == mcUniform && MacroEcologyUD1) MacroEcologyUD1->ShowModal();
    if (item == mcNormal && MacroEcologyUD2) MacroEcologyUD2->ShowModal();
}

void TMacroecologyOpts::EditButtonClick(TObject *Sender) { ConstraintsGroupClick(Sender); }
