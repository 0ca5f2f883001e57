#pragma once

#include <expected>
#include <utility>

// Evaluates to the value of an expected, or returns its error from the
// enclosing function.
#define TL_TRY(expression)                                         \
    ({                                                             \
        auto _tl_result = (expression);                            \
        if (!_tl_result)                                           \
            return std::unexpected(std::move(_tl_result).error()); \
        std::move(_tl_result).value();                             \
    })

// The same for an expected<void, E>.
#define TL_TRY_VOID(expression)                                    \
    do {                                                           \
        auto _tl_result = (expression);                            \
        if (!_tl_result)                                           \
            return std::unexpected(std::move(_tl_result).error()); \
    } while (0)
