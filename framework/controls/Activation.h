#pragma once
// Making a window of the program the active one now, as the platform's SetForegroundWindow does.
#include "framework/controls/Messages.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// Makes the window that holds Handle the active one at once, its focused control taking the keys
// from now on (the window system's own activation arrives later); false when Handle names no
// shown window.
bool SetForegroundWindow(HWND Handle);

// The window the keys go to now: the active window, else (while a menu is open, or between a menu
// closing and the window system's answer) the modal window or the main form's.
QWidget *KeyWindow();
// After a dialog or window closed: the window the keys go back to is made the active one, its
// focused control announced to a screen reader. For a moment the window system may still report
// on windows already gone (a menu that closed as the dialog opened): a focus that passes to a
// hidden window, or to none, is given back to it meanwhile.
void ReturnKeysTo(QWidget *Window);
// After a dialog that asked for the command in hand answered: its pop-ups are closed now, and the
// keys go back to Window once the command has ended (else once the program next waits for input),
// so that the focus comes back after the command acted on the answer (a file read, the window
// renamed by it) and a screen reader hears the window as it is then. Leave, when given, closes a
// dialog kept on view till then: it runs as the command ends, before the keys come back, so that
// the window manager, which activates the window under a dialog as it goes, activates it named anew.
void ReturnKeysAfterCommand(QWidget *Window, std::function<void()> Leave = {});

// A command in hand (a menu item or a control clicked), for as long as the object lives: keys
// given back after it wait for its end, even where it lets the window answer meanwhile (a status
// window whose bar follows an import). Should the window system hand that window the focus
// meanwhile, the window itself holds it, and the control that had it takes it back at the end:
// a reader hears no control of it before the command has named it anew.
class TCommandInHand
{
public:
    TCommandInHand();
    ~TCommandInHand();
    TCommandInHand(const TCommandInHand &) = delete;
    TCommandInHand &operator=(const TCommandInHand &) = delete;

private:
    friend void ReturnKeysAfterCommand(QWidget *Window, std::function<void()> Leave);
    TCommandInHand *outer_;
    QPointer<QWidget> keysBackTo_, heldFocus_;
    std::function<void()> leave_;
};

// Before a window that has the keyboard focus closes: the window under it is given the focus at
// once by the program itself (as a window may give it to another of its program), so that the
// window manager, left with no focus as the closing window goes, never hands it to another
// program's window in between. False where the window system takes no such hand-over (only X
// does).
bool GiveKeyboardFocusNow(QWidget *Window);
