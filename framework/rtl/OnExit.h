#pragma once

#include <utility>

// Runs a step on every way out of a scope, an exception included.
template <typename F>
class TOnExit
{
public:
    explicit TOnExit(F AStep) : FStep(std::move(AStep)) {}
    ~TOnExit() { FStep(); }
    TOnExit(const TOnExit &) = delete;
    TOnExit &operator=(const TOnExit &) = delete;

private:
    F FStep;
};
template <typename F>
TOnExit(F) -> TOnExit<F>;
