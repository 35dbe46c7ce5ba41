#pragma once
// The Qt message box the dialog seam shows when a person answers (UiSeam.h), made to behave as the
// program's own: a long name wraps in a message, markup in it is text.
#include <QMargins>
#include <QMessageBox>
#include <QString>
#include <vector>

// Qt's message box, but its text is plain text as written: markup in a name shows as typed, a name's
// direction marks reorder nothing around it, and a name longer than a line (a path without blanks)
// wraps between its characters instead of running off the box. A text taller than the screen
// scrolls within a box that fits it, its buttons on view. What is copied from it, and what a screen
// reader reads, is its text as it is.
class QScrollArea;
class TQtMessageBox : public QMessageBox
{
public:
    TQtMessageBox(Icon AIcon, const QString &Caption, const QString &Text, QWidget *Parent = nullptr);

protected:
    bool event(QEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void done(int Result) override;

private:
    void fitScreen();
    QScrollArea *scroll_ = nullptr;
    QMargins fitFrame_;
};

// Text with a break allowed between the characters of every word too long to fit a line (no
// character is added that shows).
QString BreakableText(const QString &Text);

// What a message box shows for Text: without the controls that would turn the direction of the
// text after them, each line read left to right whatever its first letter, long words breakable.
// Source[i] is the index in Text of Shown[i], -1 for a character added.
struct TShownText
{
    QString Shown;
    std::vector<qsizetype> Source;
};
TShownText ShownMessageText(const QString &Text);
