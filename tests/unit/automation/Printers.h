#pragma once

#include "automation/core/Json.h"

#include <ostream>

// Readable failure messages for values compared in the tests, printed as the
// runner prints them. In the namespace argument-dependent lookup finds for Json.
namespace terrabo::automation::detail {

inline void PrintTo(const Json& value, std::ostream* os) {
    *os << dumpJson(value);
}

} // namespace terrabo::automation::detail
