#pragma once

#include "app/error.h"
#include "app/notifier.h"

#include <exception>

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
    } catch (const std::exception &) {
        return false;
    }
}

}  // namespace tavenra
