/*
 * Maps each argument type to the name the command description shows and to whether its key may be
 * left out. Finds a key's declared type by a linear scan of a command's definitions.
 */
#include "dispatch/arg_def.h"

namespace tl {

std::string_view arg_type_name(ArgType type)
{
    switch (type) {
    case ArgType::String: return "string";
    // Optional kinds share the name of their required kind; arg_type_optional reports whether a
    // key may be left out.
    case ArgType::OptionalString: return "string";
    case ArgType::U32: return "u32";
    case ArgType::I64OrNull: return "i64";
    case ArgType::Number: return "number";
    case ArgType::OptionalNumber: return "number";
    case ArgType::Boolean: return "boolean";
    case ArgType::Value: return "value";
    case ArgType::Gate: return "gate";
    case ArgType::LayerList: return "array";
    case ArgType::Ignored: return "ignored";
    case ArgType::HeaderText: return "header-text";
    case ArgType::HeaderNumber: return "header-number";
    case ArgType::HeaderList: return "header-list";
    }
    return "unknown";
}

bool arg_type_optional(ArgType type)
{
    switch (type) {
    case ArgType::OptionalString:
    case ArgType::I64OrNull:
    case ArgType::OptionalNumber:
    case ArgType::Gate:
    case ArgType::Ignored:
        return true;
    default:
        return false;
    }
}

std::optional<ArgType> declared_type(ArgDefs defs, std::string_view key)
{
    for (auto const& def : defs) {
        if (def.key == key)
            return def.type;
    }
    return std::nullopt;
}

}
