/*
 * Parses minisign public keys and signature files, then checks Ed25519 signatures with libsodium.
 * A caller parses a key and a signature first. It then runs check_signature_frame, which ties the
 * signature to the key and to the announced version, and finally one of check_prehashed or
 * check_whole, chosen by Signature::prehashed. Each of those two refuses the other kind. The
 * helpers in the anonymous namespace split text into non-blank lines, trim whitespace, decode
 * standard Base64 and print key ids for error messages.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace tl::updater {

namespace {

// Decodes padded Base64 in the original alphabet, skipping spaces, tabs and carriage returns. The
// buffer starts at the text's length, which is never smaller than the decoded length, and is cut
// back to what libsodium wrote. With a null end pointer libsodium fails unless the whole text
// decodes, so trailing junk gives "not Base64".
std::expected<std::vector<unsigned char>, std::string> base64_bytes(std::string_view text)
{
    std::vector<unsigned char> bytes(text.size());
    size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), " \t\r", &length, nullptr,
            sodium_base64_VARIANT_ORIGINAL)
        != 0)
        return std::unexpected(std::string("not Base64"));
    bytes.resize(length);
    return bytes;
}

// Strips CR, space and tab from the end but only space and tab from the front. This lets CRLF key
// and signature files parse like LF ones.
std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    return line;
}

// Splits on '\n' and drops lines that are blank once trimmed. Kept lines stay untrimmed, so
// callers must trim them, or deliberately keep the exact bytes as the trusted comment does.
// Example: "a\n\n b\r\n" yields "a" and " b\r".
std::vector<std::string_view> lines_of(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!trimmed(line).empty())
            lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";

// Writes byte 7 first, two hex digits per byte. Bytes 01 00 00 00 00 00 00 AB therefore print as
// "AB00000000000001".
std::string hex_id(std::array<unsigned char, 8> const& id)
{
    // minisign prints the id as a little-endian 64-bit number.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 7; i >= 0; --i) {
        text += digits[id[size_t(i)] >> 4];
        text += digits[id[size_t(i)] & 15];
    }
    return text;
}

}

std::expected<PublicKey, std::string> parse_public_key(std::string_view text)
{
    // sodium_init reports failure with a negative value; a repeated call returns a non-negative
    // value, so calling it on every parse is harmless.
    if (sodium_init() < 0)
        return std::unexpected(std::string("libsodium could not start"));
    std::string decoded;
    text = trimmed(text);
    // A single line whose length is not 56 is taken as the Base64 of the whole key file. 56 is the
    // Base64 length of the 42-byte key line (14 groups of three bytes), so a bare key line skips
    // this step.
    if (text.find('\n') == std::string_view::npos && text.size() != 56) {
        // The Base64 of the whole key file.
        auto file = base64_bytes(text);
        if (!file)
            return std::unexpected(std::string("the update public key is not readable"));
        decoded.assign(file->begin(), file->end());
        // From here text views into decoded, which must stay alive while lines_of and the decoding
        // below use those views.
        text = decoded;
    }
    auto lines = lines_of(text);
    // The untrusted comment line is optional. Whatever remains must be exactly one line, so extra
    // lines or an empty input are rejected.
    if (!lines.empty() && lines.front().starts_with(untrusted_prefix))
        lines.erase(lines.begin());
    if (lines.size() != 1)
        return std::unexpected(std::string("the update public key is not a minisign key"));
    auto bytes = base64_bytes(trimmed(lines.front()));
    // 42 bytes are the two algorithm bytes "Ed", the 8-byte key id and the 32-byte key, matching
    // the offsets copied below. A key line with any other tag is refused.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return std::unexpected(std::string("the update public key is not a minisign Ed25519 key"));
    PublicKey key;
    std::copy_n(bytes->begin() + 2, 8, key.key_id.begin());
    std::copy_n(bytes->begin() + 10, 32, key.key.begin());
    return key;
}

std::expected<Signature, std::string> parse_signature(std::string_view text)
{
    if (sodium_init() < 0)
        return std::unexpected(std::string("libsodium could not start"));
    auto lines = lines_of(text);
    // Requires exactly four non-blank lines in fixed order: untrusted comment, signature, trusted
    // comment and global signature. The comment lines are matched at their first character,
    // untrimmed.
    if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix))
        return std::unexpected(std::string("the signature is not a minisign signature"));
    auto main = base64_bytes(trimmed(lines[1]));
    // 74 bytes are 2 algorithm bytes, the 8-byte key id and the 64-byte signature. The second byte
    // 'd' marks the plain form and 'D' the prehashed one.
    if (!main || main->size() != 74 || (*main)[0] != 'E' || ((*main)[1] != 'd' && (*main)[1] != 'D'))
        return std::unexpected(std::string("the signature is not a minisign Ed25519 signature"));
    auto global = base64_bytes(trimmed(lines[3]));
    if (!global || global->size() != 64)
        return std::unexpected(std::string("the signature's trusted comment is not signed"));
    Signature signature;
    signature.prehashed = (*main)[1] == 'D';
    std::copy_n(main->begin() + 2, 8, signature.key_id.begin());
    std::copy_n(main->begin() + 10, 64, signature.signature.begin());
    // The comment keeps every byte after the prefix except a final CR. The global signature is
    // verified over these exact bytes, so trimming anything more would make check_signature_frame
    // fail.
    std::string_view comment = lines[2].substr(trusted_prefix.size());
    if (comment.ends_with('\r'))
        comment.remove_suffix(1);
    signature.trusted_comment = comment;
    std::copy_n(global->begin(), 64, signature.global_signature.begin());
    return signature;
}

std::expected<void, std::string> check_signature_frame(
    PublicKey const& key, Signature const& signature, std::string_view version)
{
    // Key ids are compared before any cryptography, so a package signed with another key gets a
    // message naming both ids.
    if (key.key_id != signature.key_id)
        return std::unexpected("the package is signed with another key (" + hex_id(signature.key_id)
            + ", expected " + hex_id(key.key_id) + ")");
    // The global signature covers the 64 signature bytes followed by the comment text. The comment
    // therefore cannot be moved onto another signature or edited.
    std::string signed_part(signature.signature.begin(), signature.signature.end());
    signed_part += signature.trusted_comment;
    if (crypto_sign_verify_detached(signature.global_signature.data(),
            reinterpret_cast<unsigned char const*>(signed_part.data()), signed_part.size(), key.key.data())
        != 0)
        return std::unexpected(std::string("the signature's trusted comment was altered"));
    // The comment is split into words on spaces and tabs, and only an exact whole word counts. For
    // "timestamp:5 version:1.2.3" with version "1.2.3", the first word fails and the second
    // matches; "version:1.2.30" would never match.
    std::string wanted = "version:" + std::string(version);
    std::string_view comment = signature.trusted_comment;
    bool named = false;
    while (!comment.empty() && !named) {
        size_t start = comment.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        comment.remove_prefix(start);
        size_t end = comment.find_first_of(" \t");
        named = comment.substr(0, end) == wanted;
        // A last word with no separator after it consumes the rest of the view, which ends the
        // loop.
        comment.remove_prefix(end == std::string_view::npos ? comment.size() : end);
    }
    if (!named)
        return std::unexpected("the signed package is not version " + std::string(version));
    return {};
}

std::expected<void, std::string> check_prehashed(
    PublicKey const& key, Signature const& signature, std::array<unsigned char, 64> const& file_hash)
{
    // Only an "ED" signature is checked against a hash, so a plain signature never passes as a
    // prehashed one.
    if (!signature.prehashed)
        return std::unexpected(std::string("the signature is not of the prehashed kind"));
    // The caller's 64-byte hash is the signed message itself; this function does not hash the
    // file.
    if (crypto_sign_verify_detached(signature.signature.data(), file_hash.data(), file_hash.size(), key.key.data()) != 0)
        return std::unexpected(std::string("the package does not match its signature"));
    return {};
}

std::expected<void, std::string> check_whole(PublicKey const& key, Signature const& signature, std::string_view bytes)
{
    // The reverse guard: a prehashed signature is never checked against raw file bytes.
    if (signature.prehashed)
        return std::unexpected(std::string("the signature is of the prehashed kind"));
    if (crypto_sign_verify_detached(signature.signature.data(), reinterpret_cast<unsigned char const*>(bytes.data()),
            bytes.size(), key.key.data())
        != 0)
        return std::unexpected(std::string("the package does not match its signature"));
    return {};
}

}
