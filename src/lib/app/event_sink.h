#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tl {

// Where native events go: the window delivers them to the page, the invoke
// tool prints them. Callable from any thread; copies stay valid as long as
// the process.
using EventSink = std::function<std::expected<void, std::string>(std::string_view event, nlohmann::json const& payload)>;

// Event names hold only letters, digits and "-", "/", ":", "_".
bool valid_event_name(std::string_view name);

}
