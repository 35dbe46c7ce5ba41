#pragma once
// Automation objects reached by their programmatic identifier ("excel.application"). This
// desktop has no automation servers, so every lookup fails the way it fails for a server that
// is not installed or not running.
#include "framework/rtl/Exceptions.h"
#include "framework/rtl/Variants.h"
#include <QString>
#include <cstdint>

class EOleSysError : public Exception
{
public:
    EOleSysError(const QString &msg, int32_t ErrorCode) : Exception(msg), FErrorCode(ErrorCode) {}
    int32_t ErrorCode() const { return FErrorCode; }

private:
    int32_t FErrorCode;
};

// The codes of the two failures.
constexpr int32_t CO_E_CLASSSTRING = int32_t(0x800401F3u);
constexpr int32_t MK_E_UNAVAILABLE = int32_t(0x800401E3u);

// A new server object: raises EOleSysError "Invalid class string" (CO_E_CLASSSTRING).
Variant CreateOleObject(const QString &ClassName);
// The running server object: raises EOleSysError "Operation unavailable" (MK_E_UNAVAILABLE).
Variant GetActiveOleObject(const QString &ClassName);
