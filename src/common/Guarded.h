#pragma once
// The one place where exceptions stop. Qt's event loop is not exception-safe,
// so every handler that the loop calls (timer ticks, button clicks, hotkeys)
// runs through runGuarded(): an exception ends that handler where it was
// thrown and is dropped without a message, and the program goes on with the
// next event.
//
// Connections and callbacks take the handler through guarded(), so that a
// search for connect( or a callback without guarded( finds any gap:
//   connect(btnStop, &QPushButton::clicked, this, guarded(this, &TMForm::btnStopClick));

#include <exception>
#include <utility>

namespace huetap {

// A debug line of the category huetap.guard (off by default) for each
// exception dropped; `what` may be null.
void noteDroppedException(const char* what) noexcept;

template <typename Fn> void runGuarded(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
    } catch (const std::exception& e) {
        // Dropped on purpose: the event ends here, the program goes on.
        noteDroppedException(e.what());
    } catch (...) {
        noteDroppedException(nullptr);
    }
}

// The member function `handler` of `object` as a callable that runs it under
// runGuarded() with the arguments it is given; a return value is dropped.
template <typename Object, typename Result, typename Class, typename... Args>
auto guarded(Object* object, Result (Class::*handler)(Args...)) {
    return [object, handler](Args... args) noexcept {
        runGuarded([&] { (object->*handler)(std::forward<Args>(args)...); });
    };
}

template <typename Object, typename Result, typename Class, typename... Args>
auto guarded(const Object* object, Result (Class::*handler)(Args...) const) {
    return [object, handler](Args... args) noexcept {
        runGuarded([&] { (object->*handler)(std::forward<Args>(args)...); });
    };
}

// A free or static function as a guarded callable.
template <typename Result, typename... Args> auto guarded(Result (*handler)(Args...)) {
    return [handler](Args... args) noexcept {
        runGuarded([&] { handler(std::forward<Args>(args)...); });
    };
}

} // namespace huetap
