#pragma once

#include "base/error.h"
#include "base/notifier.h"

#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace tavenra {

// Every slot that Qt calls runs its work through one of these, so no exception ever
// crosses the signal machinery. Returns false when the work failed.
template <typename Work>
bool guarded(Notifier &notifier, Work &&work)
{
    try {
        work();
        return true;
    } catch (const Error &e) {
        notifier.error(e.message());
    } catch (const std::exception &e) {
        notifier.error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        notifier.error(QStringLiteral("Unknown error"));
    }
    return false;
}

// For the places where a failure is dropped without notice (a received datagram).
template <typename Work>
bool guardedSilently(Work &&work)
{
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

// The one way a slot that can throw is connected to a signal. The work runs guarded: a
// failure is shown through notifier, or dropped without notice when notifier is null, and
// then onFailure runs (a timer that must stop, say). work takes the signal's arguments.
template <typename Sender, typename Signal, typename Work>
QMetaObject::Connection connectGuarded(const Sender *sender, Signal signal, const QObject *context,
                                       Notifier *notifier, Work work,
                                       std::function<void()> onFailure = {})
{
    return QObject::connect(
        sender, signal, context,
        [notifier, work = std::move(work), onFailure = std::move(onFailure)](auto &&...args) {
            const auto run = [&] { work(std::forward<decltype(args)>(args)...); };
            const bool ok = notifier ? guarded(*notifier, run) : guardedSilently(run);
            if (!ok && onFailure)
                onFailure();
        });
}

// A timer's handler, run guarded in the same way.
template <typename Work>
std::function<void()> guardedHandler(Notifier *notifier, Work work,
                                     std::function<void()> onFailure = {})
{
    return [notifier, work = std::move(work), onFailure = std::move(onFailure)] {
        const bool ok = notifier ? guarded(*notifier, work) : guardedSilently(work);
        if (!ok && onFailure)
            onFailure();
    };
}

}  // namespace tavenra
