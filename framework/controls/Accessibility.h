#pragma once
// What a screen reader hears of the forms and controls (through Qt's accessibility): a form is a
// window or a dialog by its kind, and a control without a name of its own is named by its label or
// by the caption of what holds it.
class TWinControl;

// Puts the form interfaces in place; once, before any form is asked for.
void InstallFormAccessibility();
// Names every control under Root that takes the focus and has no name yet: by its own caption,
// else by the label just before it, else by the caption of the nearest captioned control around it.
void NameControls(TWinControl *Root);
