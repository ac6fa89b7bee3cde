// A callable passed down a call, not kept: what it refers to lives in the caller
// for as long as the call lasts. Unlike std::function it never allocates, so a
// per-cell or per-word action costs nothing on the heap.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace host {

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
public:
    // None: calling it is the caller's fault; ask first (operator bool).
    FunctionRef() = default;
    // Implicit: taken as the callable it refers to.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> &&
                                                      std::is_invocable_r_v<R, F&, Args...>>>
    FunctionRef(F&& f) noexcept
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* object, Args... args) -> R {
              return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<Args>(args)...);
          })
    {}

    R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }
    explicit operator bool() const { return call_ != nullptr; }

private:
    void* object_ = nullptr;
    R (*call_)(void*, Args...) = nullptr;
};

}  // namespace host
