#pragma once
// Command: where a button, key or menu command starts. A database, printer or program error
// the command throws stops it there and is shown; nothing passes back through Qt's signals
// or event delivery, which are not written for exceptions.

#include <QAbstractButton>
#include <QAction>
#include <functional>
#include <type_traits>

namespace Command {

// Runs `command`; false when it stopped on an error (the message shown).
bool run(const std::function<void()> &command);

namespace detail {
// A slot that runs `f` through run(), with the signal's arguments when `f` takes them; a
// member function is called on `context`.
template <typename Context, typename F> auto guarded(Context *context, F f)
{
    return [context, f = std::move(f)](const auto &...args) -> void {
        run([&] {
            if constexpr (std::is_member_function_pointer_v<F>) {
                if constexpr (std::is_invocable_v<F, Context *, decltype(args)...>)
                    std::invoke(f, context, args...);
                else
                    std::invoke(f, context);
            } else if constexpr (std::is_invocable_v<const F &, decltype(args)...>) {
                std::invoke(f, args...);
            } else {
                std::invoke(f);
            }
        });
    };
}
} // namespace detail

// connect() whose slot runs as a command: `f` is a callable or a member function of `context`.
template <typename Sender, typename Signal, typename Context, typename F>
QMetaObject::Connection on(Sender *sender, Signal signal, Context *context, F f)
{
    return QObject::connect(sender, signal, context, detail::guarded(context, std::move(f)));
}

template <typename Context, typename F> QMetaObject::Connection onClick(QAbstractButton *button, Context *context, F f)
{
    return on(button, &QAbstractButton::clicked, context, std::move(f));
}

template <typename Context, typename F> QMetaObject::Connection onTriggered(QAction *action, Context *context, F f)
{
    return on(action, &QAction::triggered, context, std::move(f));
}

} // namespace Command
