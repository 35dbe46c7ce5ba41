#pragma once
// What a screen reader hears of the forms and controls (through Qt's accessibility): a form is a
// window or a dialog by its kind, and a control without a name of its own is named by its label or
// by the caption of what holds it.
#include <QString>
#include <functional>

class QAccessibleEvent;
class QWidget;
class TControl;
class TWinControl;

// Puts the form interfaces in place; once, before any form is asked for.
void InstallFormAccessibility();
// Whether a screen reader listens: the platform's reader (through Qt), or a listener registered
// below. The program tells of its changes only then.
bool ReaderListens();
// A number that changes each time the last reader stops listening: what was made for the readers
// before is held by none now.
int ReaderSession();
// Tells a screen reader of a change: Qt passes it to the platform's reader while that is on, and
// each listener hears it.
void TellReader(QAccessibleEvent *Event);
// A listener for what the program tells a reader, as a test's reader is: Qt passes nothing on while
// its platform's reader is off, as on the offscreen platform. AddReaderListener returns the key
// that removes it.
using TReaderListener = std::function<void(QAccessibleEvent *Event)>;
// Tells a listening reader that a window's title changed, and with it the name of each table in it
// that has none of its own (such a table is named by a caption around it).
void TellWindowRenamed(QWidget *Window);
// Tells a listening reader that W's name changed, where W has none of its own and is named by what
// it shows (a page control's tabs by the page on view).
void TellNameChanged(QWidget *W);
int AddReaderListener(TReaderListener Listener);
void RemoveReaderListener(int Key);
// Names every control under Root that takes the focus and has no name yet: by the label that
// moves the focus to it (again at each call, as its caption may change), else by its own caption,
// else by the label just before it, else by the caption of the nearest captioned control around it.
void NameControls(TWinControl *Root);
// What a screen reader calls the control, where its caption, label or frame would not tell it apart
// from its neighbours; the text it shows stays as it is.
void SetAccessibleName(TControl *Control, const QString &Name);
