/*
 * Both functions ignore the given name and always raise EOleSysError, each with its own error
 * code.
 */
#include "framework/os/ComObj.h"

Variant CreateOleObject(const QString &ClassName)
{
    Q_UNUSED(ClassName);
    throw EOleSysError(QStringLiteral("Invalid class string"), CO_E_CLASSSTRING);
}

Variant GetActiveOleObject(const QString &ClassName)
{
    Q_UNUSED(ClassName);
    throw EOleSysError(QStringLiteral("Operation unavailable"), MK_E_UNAVAILABLE);
}
