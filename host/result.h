// A failure returned instead of ending the run: the message and status the run
// ends with once it reaches the caller that decides (today host::fail does).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "host/fail.h"

namespace host {

struct Failure {
    int status;
    std::string message;
    bool operator==(const Failure&) const = default;
};

// Ends the run as host::fail(status, message) would; a failure without a
// message has said why already, in its own words, and only ends the run.
[[noreturn]] inline void fail(const Failure& failure)
{
    if (failure.message.empty())
        end_run(failure.status);
    fail(failure.status, failure.message);
}

// Taking the value of a failure is a fault of the caller, not of the input.
[[noreturn]] inline void taken_as_value(const Failure& failure)
{
    throw std::logic_error("internal error: a failure taken for a value: " + failure.message);
}

template <typename T>
class Result;

// What a Result<T> is made from: anything a T is made from (a derived chip's
// pointer makes a Chip's), but a failure or another result.
template <typename U, typename T>
concept MakesValue = std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Failure> &&
                     !std::is_same_v<std::remove_cvref_t<U>, Result<T>>;

// A value, or the failure that kept it from being made.
template <typename T>
class [[nodiscard]] Result {
public:
    template <MakesValue<T> U = T>
    Result(U&& value) : held_(std::in_place_index<0>, std::forward<U>(value))
    {}
    Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure)) {}

    bool has_value() const { return held_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        check();
        return std::get<0>(held_);
    }
    const T& value() const&
    {
        check();
        return std::get<0>(held_);
    }
    T&& value() &&
    {
        check();
        return std::get<0>(std::move(held_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // Only when !has_value().
    const Failure& error() const { return std::get<1>(held_); }

private:
    void check() const
    {
        if (!has_value())
            taken_as_value(error());
    }

    std::variant<T, Failure> held_;
};

// Done, or the failure that stopped it.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Failure failure) : failure_(std::move(failure)) {}

    bool has_value() const { return !failure_; }
    explicit operator bool() const { return has_value(); }
    // Only when !has_value().
    const Failure& error() const { return *failure_; }

private:
    std::optional<Failure> failure_;
};

}  // namespace host
