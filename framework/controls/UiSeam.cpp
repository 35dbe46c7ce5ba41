/*
 * Puts questions to a person and reports what came back. The box, file and input functions settle
 * their answer in one order: a live script's preset answer, else a real Qt dialog where the
 * platform can show one, else a fallback, and they pass the outcome to record() before returning.
 * Two globals steer them: g_script, which TUiScript objects set and restore as they come and go,
 * and g_unattended, which UiEndAttendance sets and nothing here clears. Real dialogs also note the
 * window that had the keys before they open, so that it can get them back afterwards.
 */
#include "framework/controls/UiSeam.h"
#include "framework/controls/Activation.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/FileDialog.h"
#include "framework/controls/Forms.h"
#include "framework/controls/QtDialogs.h"
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDesktopServices>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {

// The innermost live script, or null. It is not owned: a script points this at itself while it
// lives.
TUiScript *g_script = nullptr;
// Set once the session ends: no one is there to answer.
bool g_unattended = false;

// Being unattended counts as having no display, so one test at each call keeps dialogs from
// opening in both cases.
bool offscreen()
{
    return g_unattended || QGuiApplication::platformName() == QLatin1String("offscreen") ||
           QGuiApplication::platformName() == QLatin1String("minimal");
}

// A box that no one will see still says what it said, where the session keeps its log.
int unattendedAnswer(const QString &Text, const std::vector<int> &Buttons, int Default)
{
    // With a script the value returned here is only a starting point that a queued answer may
    // replace, so nothing is printed.
    if (!g_unattended || g_script)
        return Default;
    std::fprintf(stderr, "%s\n", Text.toLocal8Bit().constData());
    // Cancel wins where it is offered: MB_YESNOCANCEL answers IDCANCEL, while MB_YESNO has no such
    // button and falls back to its default.
    return std::find(Buttons.begin(), Buttons.end(), IDCANCEL) != Buttons.end() ? IDCANCEL : Default;
}

// A file dialog that, answered with a file, stays on view until the command that asked has acted
// on it (Leave): as a dialog goes, the window manager activates the window under it, which a
// screen reader speaks by its title, and that title is to name the file the command opened.
class TKeptFileDialog : public TFileDialog
{
public:
    using TFileDialog::TFileDialog;

    // Shows the dialog modally until it is answered; the answer.
    int Ask()
    {
        // Modality has to be set before show(), since Qt does not apply a change to a window
        // already visible. The loop is run here rather than by QDialog::exec(), so that it can end
        // while the dialog stays on view.
        setWindowModality(Qt::ApplicationModal);
        show();
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        // The loop lives on this stack frame, so the pointer is cleared before a later done()
        // could reach it.
        loop_ = nullptr;
        return result();
    }
    void Leave()
    {
        // A cancelled dialog is hidden already and needs nothing. An accepted one is closed
        // through the base class, because the override below returns at once when answered_ is
        // set.
        if (isVisible())
            TFileDialog::done(result());
    }

protected:
    // QDialog's accept() and reject() both end here, so this one override catches every ordinary
    // way of answering.
    void done(int Result) override
    {
        if (answered_)
            return;  // keys pressed while the command acts
        answered_ = true;
        if (Result == QDialog::Accepted) {
            // Only the result is stored, for Ask() to return; the base done() would hide the
            // dialog now.
            setResult(Result);
        } else {
            TFileDialog::done(Result);
        }
        if (loop_)
            loop_->quit();
    }

private:
    QEventLoop *loop_ = nullptr;
    bool answered_ = false;
};

// The platform's buttons of each MB_ type, first one the default.
std::vector<int> boxButtons(uint32_t flags)
{
    // The low four bits are a number that picks one set, not separate flags; a type not listed
    // gets a lone OK.
    switch (flags & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int boxDefault(uint32_t flags)
{
    const auto b = boxButtons(flags);
    // Bits 8 to 11 hold the index of the default button. MB_YESNO with 0x100 gives index 1, IDNO;
    // an index of 2 is past its two buttons and falls back to the first, IDYES.
    const size_t n = (flags >> 8) & 0xF;
    return b[n < b.size() ? n : 0];
}

void record(const TUiRecord &r)
{
    if (g_script)
        g_script->Record(r);
    else
        UnscriptedUiRecords().push_back(r);
}

QMessageBox::StandardButton qtButtonOf(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    case mrAll: return QMessageBox::YesToAll;
    case mrNoToAll: return QMessageBox::NoToAll;
    case mrYesToAll: return QMessageBox::YesToAll;
    case mrHelp: return QMessageBox::Help;
    case mrClose: return QMessageBox::Close;
    default: return QMessageBox::NoButton;
    }
}

int showQtBox(const QString &text, const QString &caption, QMessageBox::Icon icon, const std::vector<int> &buttons, int def)
{
    // Taken before the box opens, because the box itself will take the keys.
    QWidget *keys = KeyWindow();
    TQtMessageBox box(icon, caption, text, keys);
    // Leads from the clicked button back to the caller's own id. The Qt button alone could not
    // tell, as mrAll and mrYesToAll share one.
    std::map<QAbstractButton *, int> ids;
    for (int id : buttons) {
        QAbstractButton *b = box.addButton(qtButtonOf(id));
        ids[b] = id;
        if (id == def)
            box.setDefaultButton(static_cast<QPushButton *>(b));
    }
    box.exec();
    ReturnKeysTo(keys);
    auto it = ids.find(box.clickedButton());
    // A box that ends with none of these buttons clicked counts as cancelled if it offers
    // IDCANCEL, and as the default otherwise.
    return it == ids.end() ? (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end() ? IDCANCEL : def)
                           : it->second;
}

}  // namespace

void PlaceDialog(QWidget *Dialog)
{
    // Over the window in use (or the middle of the screen), within the screen's available area.
    Dialog->ensurePolished();
    // The polishing above has to come first: it applies the style and font on which the size hint
    // depends.
    const QSize size = Dialog->sizeHint().expandedTo(Dialog->minimumSizeHint());
    // The parent may be a control deep inside a form, so its top-level window is used for
    // centring.
    QWidget *over = Dialog->parentWidget() ? Dialog->parentWidget()->window() : nullptr;
    const QRect around = over ? over->frameGeometry() : AvailableAreaAt(QRect());
    QRect r(QPoint(0, 0), size);
    r.moveCenter(around.center());
    // setGeometry() places the area inside the frame, so the frame's margins are passed along for
    // the fit.
    Dialog->setGeometry(FitIntoArea(r, WindowFrameMargins(Dialog), AvailableAreaAt(r), Dialog->minimumSizeHint()));
}

std::vector<TUiRecord> &UnscriptedUiRecords()
{
    // Lives as long as the process and grows with each unscripted call; the reference lets a
    // caller empty it.
    static std::vector<TUiRecord> r;
    return r;
}

int UiMessageBox(const QString &Text, const QString &Caption, uint32_t Flags)
{
    // Computed even with a script, so a script whose queue has run out answers with the default
    // button.
    int answer = unattendedAnswer(Text, boxButtons(Flags), boxDefault(Flags));
    if (g_script) {
        if (!g_script->answers_.empty()) {
            answer = g_script->answers_.front();
            g_script->answers_.pop_front();
        }
    } else if (!offscreen()) {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // These bits are one value and are compared whole: MB_ICONWARNING shares bits with the
        // stop and question icons, so testing single bits would mix them up.
        switch (Flags & 0xF0) {
        case MB_ICONSTOP: icon = QMessageBox::Critical; break;
        case MB_ICONQUESTION: icon = QMessageBox::Question; break;
        case MB_ICONWARNING: icon = QMessageBox::Warning; break;
        case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
        default: break;
        }
        answer = showQtBox(Text, Caption, icon, boxButtons(Flags), boxDefault(Flags));
    }
    record({TUiKind::MessageBox, Text, Caption, Flags, answer});
    return answer;
}

int UiMessageDlg(const QString &Text, const QString &Caption, int Type, uint32_t Buttons, int Default)
{
    // A list of one is enough, as unattendedAnswer only looks for IDCANCEL in it.
    const std::vector<int> cancel{(Buttons & (1u << mbCancel)) ? IDCANCEL : Default};
    int answer = unattendedAnswer(Text, cancel, Default);
    if (g_script) {
        if (!g_script->answers_.empty()) {
            answer = g_script->answers_.front();
            g_script->answers_.pop_front();
        }
    } else if (!offscreen()) {
        // Indexed by Type from 0 to 4; a value outside that range takes the last entry, no icon.
        static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                                  QMessageBox::Information, QMessageBox::Question,
                                                  QMessageBox::NoIcon};
        std::vector<int> ids;
        // Walking the mask from bit 0 upwards fixes the order in which buttons are added: a mask
        // of 5 adds those of bits 0 and 2.
        for (int b = 0; b < 16; ++b)
            if (Buttons & (1u << b))
                ids.push_back(MsgDlgBtnResult(static_cast<TMsgDlgBtn>(b)));
        answer = showQtBox(Text, Caption, icons[Type >= 0 && Type < 5 ? Type : 4], ids, Default);
    }
    record({TUiKind::MessageDlg, Text, Caption, uint32_t(Type), answer});
    return answer;
}

std::optional<QStringList> UiFileDialog(const TFileDialogRequest &Request)
{
    const TUiKind kind = Request.Save ? TUiKind::SaveFile : TUiKind::OpenFile;
    std::optional<QStringList> result;
    if (g_script) {
        // An empty queue leaves the result empty, which reads as a cancel, just like a queued
        // nullopt.
        if (!g_script->files_.empty()) {
            if (g_script->files_.front())
                result = QStringList{*g_script->files_.front()};
            g_script->files_.pop_front();
        }
    } else if (!offscreen()) {
        // Over the window the keys come from: a menu that opened the dialog may still hold the
        // focus, and the dialog must not belong to it.
        QWidget *keys = KeyWindow();
        // On the heap because an accepted dialog has to outlive this function, until the command
        // has acted on the file.
        auto *dialog = new TKeptFileDialog(Request, keys);
        PlaceDialog(dialog);
        const int answer = dialog->Ask();
        // Acceptance without a chosen file is treated as a cancel, so a result that is present
        // holds at least one name.
        if (const QStringList chosen = dialog->Chosen(); answer == QDialog::Accepted && !chosen.isEmpty())
            result = chosen;
        // The QPointer turns null if the dialog is destroyed first, for example along with its
        // parent window, and the callback then does nothing.
        ReturnKeysAfterCommand(keys, [dialog = QPointer<TKeptFileDialog>(dialog)] {
            if (dialog) {
                dialog->Leave();
                dialog->deleteLater();
            }
        });
    }
    // Of several chosen files only the first is recorded.
    record({kind, Request.Title, result ? result->value(0) : QString(), 0, result ? 1 : 0, Request.InitialDir});
    return result;
}

bool UiInputQuery(const QString &Caption, const QString &Prompt, QString &Value)
{
    bool ok = false;
    if (g_script) {
        if (!g_script->inputs_.empty()) {
            if (g_script->inputs_.front()) {
                Value = *g_script->inputs_.front();
                ok = true;
            }
            g_script->inputs_.pop_front();
        }
    } else if (!offscreen()) {
        QWidget *keys = KeyWindow();
        // The text goes through v because getText() gives an empty string on cancel, which would
        // wipe the preset in Value.
        const QString v = QInputDialog::getText(keys, Caption, Prompt, QLineEdit::Normal, Value, &ok);
        ReturnKeysTo(keys);
        if (ok)
            Value = v;
    }
    record({TUiKind::InputQuery, Prompt, Caption, 0, ok ? 1 : 0});
    return ok;
}

void UiBeep(uint32_t Type)
{
    if (!g_script && !offscreen())
        QApplication::beep();
    record({TUiKind::Beep, QString(), QString(), Type, 0});
}

bool UiShellOpen(const QString &Target)
{
    bool ok;
    if (g_script)
        ok = g_script->shellResult_;
    else if (offscreen())
        ok = false;
    else {
        // Accepts what a person might type: an absolute path becomes a file URL and a bare host
        // name a web one.
        const QUrl url = QUrl::fromUserInput(Target);
        ok = QDesktopServices::openUrl(url);
    }
    record({TUiKind::Shell, Target, QString(), 0, ok ? 1 : 0});
    return ok;
}

void UiEndAttendance()
{
    // Set before the dialogs are rejected, so that a box opened in response to a rejection is
    // answered at once instead of showing.
    g_unattended = true;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
}

bool UiUnattended() { return g_unattended; }

// ---------------------------------------------------------------------------------------------

TUiScript::TUiScript() : outer_(g_script) { g_script = this; }

// Correct only if scripts end in the reverse order of their creation, as local objects do.
TUiScript::~TUiScript() { g_script = outer_; }

TUiScript &TUiScript::AnswerNext(int Answer)
{
    answers_.push_back(Answer);
    return *this;
}

TUiScript &TUiScript::FileNameNext(const QString &FileName)
{
    files_.push_back(FileName);
    return *this;
}

TUiScript &TUiScript::CancelNext()
{
    // Cancels share the queue with file names, so the two come out in the order they were
    // scripted.
    files_.push_back(std::nullopt);
    return *this;
}

TUiScript &TUiScript::InputNext(const QString &Value)
{
    inputs_.push_back(Value);
    return *this;
}

TUiScript &TUiScript::InputCancelNext()
{
    inputs_.push_back(std::nullopt);
    return *this;
}

QStringList TUiScript::Messages() const
{
    QStringList r;
    for (const TUiRecord &rec : records_)
        if (rec.Kind == TUiKind::MessageBox || rec.Kind == TUiKind::MessageDlg)
            r << rec.Text;
    return r;
}

std::vector<TUiRecord> TUiScript::RecordsOf(TUiKind Kind) const
{
    std::vector<TUiRecord> r;
    for (const TUiRecord &rec : records_)
        if (rec.Kind == Kind)
            r.push_back(rec);
    return r;
}
