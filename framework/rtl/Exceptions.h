/*
 * Errors carry their text as a Qt string and as UTF-8, so code that knows only std::exception can
 * read it too. A macro makes the derived types, which add no data: a handler tells errors apart by
 * type, and one for a base also takes what derives from it. The inline helpers throw two of these
 * types.
 */
#pragma once
// The exception hierarchy of the run-time library.
#include <QByteArray>
#include <QString>
#include <exception>

class Exception : public std::exception
{
public:
    explicit Exception(const QString &msg = QString()) : msg_(msg), utf8_(msg.toUtf8()) {}
    ~Exception() override = default;
    const QString &Message() const { return msg_; }
    // Both forms change together, or what() would go on giving the old text.
    void SetMessage(const QString &msg) { msg_ = msg; utf8_ = msg.toUtf8(); }
    // The pointer leads into utf8_, so count on it only until SetMessage or the end of the
    // exception; a temporary converted here would leave it dangling.
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString msg_;
    QByteArray utf8_;
};

// The text is handed up base by base: EFOpenError passes it through EFileStreamError and
// EStreamError to Exception.
#define TARVIX_DECLARE_EXCEPTION(Name, Base)                                   \
    class Name : public Base                                                   \
    {                                                                          \
    public:                                                                    \
        explicit Name(const QString &msg = QString()) : Base(msg) {}           \
    };

// A base has to stand above the types made from it, as EStreamError does above EFileStreamError.
TARVIX_DECLARE_EXCEPTION(EConvertError, Exception)
TARVIX_DECLARE_EXCEPTION(EInOutError, Exception)
TARVIX_DECLARE_EXCEPTION(EListError, Exception)
TARVIX_DECLARE_EXCEPTION(EStringListError, EListError)
TARVIX_DECLARE_EXCEPTION(EInvalidCast, Exception)
TARVIX_DECLARE_EXCEPTION(EInvalidOperation, Exception)
TARVIX_DECLARE_EXCEPTION(EInvalidPointer, Exception)
TARVIX_DECLARE_EXCEPTION(EOutOfMemory, Exception)
TARVIX_DECLARE_EXCEPTION(EAbort, Exception)
TARVIX_DECLARE_EXCEPTION(EMathError, Exception)
TARVIX_DECLARE_EXCEPTION(EZeroDivide, EMathError)
TARVIX_DECLARE_EXCEPTION(EOverflow, EMathError)
TARVIX_DECLARE_EXCEPTION(ERangeError, Exception)
TARVIX_DECLARE_EXCEPTION(EVariantError, Exception)
TARVIX_DECLARE_EXCEPTION(EStreamError, Exception)
TARVIX_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
TARVIX_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
TARVIX_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
TARVIX_DECLARE_EXCEPTION(EReadError, EStreamError)
TARVIX_DECLARE_EXCEPTION(EWriteError, EStreamError)
TARVIX_DECLARE_EXCEPTION(EComponentError, Exception)
TARVIX_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
TARVIX_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception)
TARVIX_DECLARE_EXCEPTION(EPrinter, Exception)
TARVIX_DECLARE_EXCEPTION(EClipboardException, Exception)
TARVIX_DECLARE_EXCEPTION(EIniFileException, Exception)
TARVIX_DECLARE_EXCEPTION(ERegistryException, Exception)
TARVIX_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic)
TARVIX_DECLARE_EXCEPTION(EAssertionFailed, Exception)

// An internal consistency check: raises EAssertionFailed with Msg when Condition is false.
inline void Assert(bool Condition, const QString &Msg)
{
    if (!Condition)
        throw EAssertionFailed(Msg);
}

// The same for a fixed message, made into a text only when the check fails: checks on hot paths
// pay nothing for their message.
inline void Assert(bool Condition, const char *Msg)
{
    // A string literal picks this overload, since its decay to a pointer ranks above a conversion
    // to QString.
    if (!Condition)
        throw EAssertionFailed(QString::fromUtf8(Msg));
}

// Raises EAbort: a silent exception that the application's handlers do not show.
[[noreturn]] inline void Abort() { throw EAbort(QStringLiteral("Operation aborted")); }
