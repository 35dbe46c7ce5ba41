#pragma once
// The Qt dialogs the dialog seam shows when a person answers (UiSeam.h), made to behave as the
// program's own: a file name is taken as typed, a long name wraps in a message.
#include "framework/controls/UiSeam.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>
#include <optional>

// Qt's file dialog, but a name the user types or picks is the name chosen, double quotes and all
// (Qt's own reads every quote as the bounds of a list of names, "a" "b", so dq"quote.txt would
// open quote.txt). A list in quotes stays a list in a dialog that takes several files, when the
// whole text names no file.
class TQtFileDialog : public QFileDialog
{
public:
    TQtFileDialog(const TFileDialogRequest &Request, QWidget *Parent);
    // The files chosen, once the dialog was accepted.
    QStringList Chosen() const;

protected:
    void accept() override;
    void done(int Result) override;
    void showEvent(QShowEvent *Event) override;

private:
    bool multi_;
    bool nameWatched_ = false;
    std::optional<QString> typed_;
};

// Qt's message box, but a name longer than a line (a path without blanks) wraps between its
// characters instead of running off the box; what is copied from it is its text as it is.
class TQtMessageBox : public QMessageBox
{
public:
    TQtMessageBox(Icon AIcon, const QString &Caption, const QString &Text, QWidget *Parent = nullptr);

protected:
    void done(int Result) override;
};

// Text with a break allowed between the characters of every word too long to fit a line (no
// character is added that shows).
QString BreakableText(const QString &Text);
