#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tl::updater {

// A minisign public key: "Ed", an 8-byte key id and the Ed25519 key.
struct PublicKey {
    std::array<unsigned char, 8> key_id {};
    std::array<unsigned char, 32> key {};
};

// A minisign signature file. `prehashed` is the "ED" form, where the
// signature covers the BLAKE2b-512 of the file instead of the file itself.
struct Signature {
    bool prehashed = false;
    std::array<unsigned char, 8> key_id {};
    std::array<unsigned char, 64> signature {};
    std::string trusted_comment;
    std::array<unsigned char, 64> global_signature {};
};

// Takes the key file's text, its second line alone, or the Base64 of the
// whole file (the form kept in the application's configuration).
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);

std::expected<Signature, std::string> parse_signature(std::string_view text);

// Checks key id, the global signature over the trusted comment, and that the
// trusted comment names `version` (a "version:X.Y.Z" word), so an older
// signed package cannot stand in for the announced one.
std::expected<void, std::string> check_signature_frame(
    PublicKey const&, Signature const&, std::string_view version);

// The message signature over the file's BLAKE2b-512 ("ED"), or over its bytes ("Ed").
std::expected<void, std::string> check_prehashed(
    PublicKey const&, Signature const&, std::array<unsigned char, 64> const& file_hash);
std::expected<void, std::string> check_whole(PublicKey const&, Signature const&, std::string_view file_bytes);

}
