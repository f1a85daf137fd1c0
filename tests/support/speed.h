#pragma once

namespace tavenra::test {

// A sanitized build runs several times slower than the delivered one. Its test run checks
// behaviour and the protocol's minimum waits; the upper bounds on speed are checked by the
// normal build only.
#ifdef TAVENRA_SANITIZED
constexpr bool speedBoundsChecked = false;
#else
constexpr bool speedBoundsChecked = true;
#endif

}  // namespace tavenra::test
