#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tl {

// How a command reads one argument: a key of its JSON object, or a header of
// its raw-body request. The command table declares these per command, the
// argument reader refuses a key it is asked for that is not declared so, and
// the page's wrappers are checked against the same declarations.
enum class ArgType {
    String,
    OptionalString,
    U32,
    I64OrNull,
    Number,
    OptionalNumber,
    Boolean,
    // Any JSON value, null included, passed on as it is.
    Value,
    Gate,
    LayerList,
    // Sent by the page and accepted without being read.
    Ignored,
    // Headers of a raw-body request: percent-encoded text, decimal text, and
    // decimal numbers joined by ",".
    HeaderText,
    HeaderNumber,
    HeaderList,
};

struct ArgDef {
    std::string_view key;
    ArgType type;
};

using ArgDefs = std::span<ArgDef const>;

// The name the description uses ("string", "u32", "header-text", ...).
std::string_view arg_type_name(ArgType);

// Whether the command may be called without the key (absent or null).
bool arg_type_optional(ArgType);

// The declaration of `key`, if there is one.
std::optional<ArgType> declared_type(ArgDefs, std::string_view key);

}
