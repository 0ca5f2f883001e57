#pragma once

#include "model/parse_error.h"
#include "parse/fit/fit_decoder.h"
#include "parse/fit/fit_value.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tl::fit {

struct FitMessages {
    // The decoder owns developer field names the messages refer to.
    std::unique_ptr<FitDecoder> decoder = std::make_unique<FitDecoder>();
    std::unique_ptr<FitArena> arena = std::make_unique<FitArena>();
    std::vector<FitMessage> messages;
    bool damaged = false;
};

// Which data messages to decode, by global message number; the others are
// walked over (definitions, time stamps and developer descriptions still count).
using FitMessageFilter = bool (*)(uint16_t global);

// The data size the first header should have declared, when it declares too
// little: the file is then read to its end (unless a chained file follows).
std::optional<uint32_t> repaired_first_data_size(std::span<uint8_t const> bytes);

struct ChainWalk {
    // A file of the chain failed its closing CRC, or its data could not be
    // read to the end: its last records may be garbage.
    bool damaged = false;
};

// Walks every FIT file of a chain, the first header repaired, handing each
// data message to `on_data`; damage after the first data message ends the
// walk and keeps what was handed over.
ParseResult<ChainWalk> walk_chain(std::span<uint8_t const> bytes, FitDecoder&, std::function<void(FitDataRecord const&)> const& on_data);

// Every data message of the chain (or those the filter wants), decoded.
ParseResult<FitMessages> decode_chain(std::span<uint8_t const> bytes, FitMessageFilter filter = nullptr);

}
