/*
 * Turns message, input, file dialog and shell requests into calls on the Ui functions, and turns
 * their answers into modal results, strings or status codes. The message functions reduce their
 * buttons to a bit mask and a default result. Subject scopes form a linked list through one shared
 * pointer, which ShowMessage reads to prefix its text. The file dialog keeps its choice in its own
 * fields and may also move the process's working directory, which later relative paths depend on.
 */
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/UiSeam.h"
#include "framework/rtl/FileRead.h"
#include <QDir>
#include <QFileInfo>
#include <QUrl>

int MsgDlgBtnResult(TMsgDlgBtn Btn)
{
    // Indexed by the enum's value, so the order here must match TMsgDlgBtn: mbRetry is 5 and
    // results[5] is mrRetry.
    static const int results[] = {mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore,
                                  mrAll, mrNoToAll, mrYesToAll, mrHelp, mrClose};
    return results[Btn];
}

int MessageDlg(const QString &Msg, TMsgDlgType DlgType, const TMsgDlgButtons &Buttons, int)
{
    static const char *captions[] = {"Warning", "Error", "Information", "Confirmation"};
    // mtCustom is 4, one past the end of captions, so it must be tested before the array is read.
    const QString caption = DlgType == mtCustom ? Application->Title() : QLatin1String(captions[DlgType]);
    uint32_t mask = 0;
    int first = -1;
    for (int b = mbYes; b <= mbClose; ++b)
        if (Buttons.Contains(static_cast<TMsgDlgBtn>(b))) {
            // Bit b stands for button b: mbAbortRetryIgnore (4, 5, 6) gives 16 + 32 + 64 = 112,
            // with mrRetry as default although Abort comes first.
            mask |= 1u << b;
            if (first < 0)
                first = b;
        }
    int def = mrNone;
    if (Buttons.Contains(mbOK))
        def = mrOk;
    else if (Buttons.Contains(mbYes))
        def = mrYes;
    else if (Buttons.Contains(mbRetry))
        def = mrRetry;
    else if (first >= 0)
        def = MsgDlgBtnResult(static_cast<TMsgDlgBtn>(first));
    return UiMessageDlg(Msg, caption, DlgType, mask, def);
}

namespace {

TMessageSubject *innermostSubject = nullptr;

}  // namespace

// Links the new scope in front of the one open until now. Scopes must end in the reverse order of
// their creation, since each destructor puts its own outer_ back.
TMessageSubject::TMessageSubject(const QString &Subject) : subject_(Subject), outer_(innermostSubject)
{
    innermostSubject = this;
}

TMessageSubject::~TMessageSubject() { innermostSubject = outer_; }

QString TMessageSubject::Named(const QString &Text)
{
    QString named = Text;
    // Going from the innermost outwards and prefixing each time leaves the outermost in front: "A"
    // around "B" turns "x" into "A: B: x". The test sees prefixes already added, so a subject
    // nested twice appears once.
    for (const TMessageSubject *s = innermostSubject; s; s = s->outer_)
        if (!s->subject_.isEmpty() && !named.contains(s->subject_))
            named = s->subject_ + QStringLiteral(": ") + named;
    return named;
}

void ShowMessage(const QString &Msg)
{
    UiMessageDlg(TMessageSubject::Named(Msg), Application->Title(), mtCustom, 1u << mbOK, mrOk);
}

void ShowWriteFailure(const QString &Fixed, const QString &FileName, const QString &Reason)
{
    UiMessageDlg(WriteFailureMessage(Fixed, FileName, Reason), Application->Title(), mtCustom, 1u << mbOK, mrOk);
}

void ShowWriteFailure(const QString &Fixed, const EFileWriteError &Error)
{
    ShowWriteFailure(Fixed, Error.FileName(), Error.Reason());
}

void MessageBeep(uint32_t Type)
{
    UiBeep(Type);
}

QString InputBox(const QString &ACaption, const QString &APrompt, const QString &ADefault)
{
    QString v = ADefault;
    if (!InputQuery(ACaption, APrompt, v))
        return ADefault;
    return v;
}

bool InputQuery(const QString &ACaption, const QString &APrompt, QString &Value)
{
    // The dialog edits a copy, so a cancelled one leaves the caller's Value as it was.
    QString v = Value;
    if (!UiInputQuery(ACaption, APrompt, v))
        return false;
    Value = v;
    return true;
}

bool TOpenDialog::Execute()
{
    TFileDialogRequest req;
    req.Save = IsSave();
    req.Title = title_;
    req.Filter = filter_;
    req.FilterIndex = filterIndex_;
    // Named always: a dialog left to choose its own folder starts in the last one it showed,
    // not in the working directory that a command may have changed since. The working folder by
    // its path alone: on a drive that went away it is still named, where the dialog says why it
    // cannot be listed.
    req.InitialDir = initialDir_.isEmpty() ? WorkingFolderAsReached() : initialDir_;
    req.FileName = fileName_;
    req.DefaultExt = defaultExt_;
    req.OverwritePrompt = options_.Contains(ofOverwritePrompt);
    req.FileMustExist = options_.Contains(ofFileMustExist);
    req.AllowMultiSelect = options_.Contains(ofAllowMultiSelect);
    const auto chosen = UiFileDialog(req);
    // Cancelling leaves the earlier FileName and Files in place; past this point the list has at
    // least one entry, which front() below needs.
    if (!chosen || chosen->isEmpty())
        return false;
    files_.clear();
    for (QString f : *chosen) {
        // With "txt" or ".txt" as default, "notes" becomes "notes.txt", while "notes." and
        // "notes.v2" stay as typed.
        if (!defaultExt_.isEmpty() && QFileInfo(f).suffix().isEmpty() && !f.endsWith(QLatin1Char('.'))) {
            QString ext = defaultExt_;
            if (ext.startsWith(QLatin1Char('.')))
                ext.remove(0, 1);
            f += QLatin1Char('.') + ext;
        }
        // Relative names resolve against the working directory, so this must come before
        // setCurrent below changes it.
        files_ << QDir::toNativeSeparators(QFileInfo(f).absoluteFilePath());
    }
    fileName_ = files_.front();
    if (!options_.Contains(ofNoChangeDir))
        QDir::setCurrent(QFileInfo(fileName_).absolutePath());
    return true;
}

intptr_t ShellExecute(HWND, const QString &Operation, const QString &File, const QString &, const QString &Directory, int)
{
    if (!Operation.isEmpty() && Operation.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
        return SE_ERR_NOASSOC;
    const QString target = File.trimmed();
    if (target.isEmpty())
        return SE_ERR_FNF;
    // Something with a scheme is an address: only web and mail addresses go out.
    const int colon = target.indexOf(QLatin1Char(':'));
    // A colon at index 1 is a drive letter, as in "C:\a.txt", and goes on as a path; "http:" has
    // it at 4.
    if (colon > 1) {
        const QString scheme = target.left(colon).toLower();
        bool plainScheme = true;
        for (QChar ch : scheme)
            if (!(ch.isLetterOrNumber() || ch == QLatin1Char('+') || ch == QLatin1Char('-') || ch == QLatin1Char('.')))
                plainScheme = false;
        if (plainScheme) {
            if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))
                return SE_ERR_NOASSOC;
            // Strict mode rejects a malformed address instead of repairing it.
            const QUrl url(target, QUrl::StrictMode);
            if (!url.isValid())
                return SE_ERR_NOASSOC;
            return UiShellOpen(url.toString()) ? 33 : SE_ERR_NOASSOC;
        }
    }
    QFileInfo fi(target);
    if (fi.isRelative() && !Directory.isEmpty())
        fi = QFileInfo(QDir(Directory), target);
    if (!fi.exists())
        return SE_ERR_FNF;
    return UiShellOpen(fi.absoluteFilePath()) ? 33 : SE_ERR_NOASSOC;
}
