/*
 * Builds the text shown for a ParseError: a fixed prefix per kind, with the format name added for
 * parse failures.
 */
#include "model/parse_error.h"

namespace tl {

std::string ParseError::display() const
{
    switch (m_kind) {
    case Kind::Io: return "io error: " + m_message;
    case Kind::UnsupportedType: return "unsupported file type: " + m_message;
    case Kind::Parse: return "failed to parse " + m_format + ": " + m_message;
    case Kind::NoTelemetry: return "no telemetry found: " + m_message;
    case Kind::Serialization: return "serialization error: " + m_message;
    }
    // Reached only for a kind outside the enum, in which case the bare message is shown.
    return m_message;
}

}
