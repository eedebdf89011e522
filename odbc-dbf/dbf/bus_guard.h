#pragma once
// Stores through a shared mapping of a file that another process may cut short: a store to a
// page past the new end raises SIGBUS, which here ends the stores instead of the process.
#include <cstddef>

namespace dbf {

namespace detail {
bool RunGuarded(const void* from, size_t length, void (*body)(void*), void* context);
}

// Runs body(), which stores only into [from, from + length) and owns nothing that needs
// destroying: a SIGBUS for an address there leaves it at once. False when that happened.
// Another SIGBUS goes to the handler that was there before.
template <class Body>
bool WithBusGuard(const void* from, size_t length, Body& body) {
    return detail::RunGuarded(
        from, length, [](void* b) { (*static_cast<Body*>(b))(); }, &body);
}

}  // namespace dbf
