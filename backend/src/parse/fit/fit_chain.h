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
};

// Which data messages to decode, by global message number; the others are
// walked over (definitions, time stamps and developer descriptions still count).
using FitMessageFilter = bool (*)(uint16_t global);

// The data size of the first header, repaired so that a file that declares
// too little data is read to its end (unless a chained file follows).
void repair_first_header(std::vector<uint8_t>& bytes);

// Walks every FIT file of a chain; damage after the first data message ends
// the walk and keeps what was decoded.
ParseResult<FitMessages> decode_chain(std::span<uint8_t const> bytes, FitMessageFilter filter = nullptr);

}
