#pragma once
// What a screen reader hears of the forms and controls (through Qt's accessibility): a form is a
// window or a dialog by its kind, and a control without a name of its own is named by its label or
// by the caption of what holds it.
#include <QString>

class TControl;
class TWinControl;

// Puts the form interfaces in place; once, before any form is asked for.
void InstallFormAccessibility();
// Names every control under Root that takes the focus and has no name yet: by the label that
// moves the focus to it (again at each call, as its caption may change), else by its own caption,
// else by the label just before it, else by the caption of the nearest captioned control around it.
void NameControls(TWinControl *Root);
// What a screen reader calls the control, where its caption, label or frame would not tell it apart
// from its neighbours; the text it shows stays as it is.
void SetAccessibleName(TControl *Control, const QString &Name);
