#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace tl {

// Replaces `target` with exactly `bytes` or leaves it as it was: the bytes go
// to a temporary file in the target's folder, which is renamed over it. The
// error is the system's text. The target's folder must exist.
std::expected<void, std::string> write_atomic(std::string const& target, std::string_view bytes);

// The name of the temporary file of the call that draws `counter`, and the
// value the next call will draw.
std::string atomic_temp_name(unsigned long long counter);
unsigned long long next_atomic_counter();

}
