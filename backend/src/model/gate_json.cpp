#include "model/gate_json.h"

namespace tl {

// Placeholder until the gate reader lands: only the no-gate forms.
std::expected<std::optional<Gate>, std::string> read_gate(nlohmann::json const* value)
{
    if (!value || value->is_null())
        return std::optional<Gate> {};
    return std::unexpected("gate reading is not available yet");
}

}
