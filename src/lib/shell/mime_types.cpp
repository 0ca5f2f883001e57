/*
 * Maps a file name to a MIME type by its last extension. The base name after the final slash is
 * cut at its last dot, and the extension is lowered to ASCII lowercase. It is then found by binary
 * search in a table sorted by extension. A name with no dot, or an extension the table lacks, gets
 * "application/octet-stream".
 */
#include "shell/mime_types.h"

#include <algorithm>
#include <string>

namespace tl::shell {

namespace {

struct MimeEntry {
    std::string_view extension;
    std::string_view type;
};

// Must stay sorted by extension in plain byte order, because lower_bound searches it; an entry out
// of place may be missed.
constexpr MimeEntry mime_table[] = {
    { "aac", "audio/aac" },
    { "avif", "image/avif" },
    { "bmp", "image/bmp" },
    { "css", "text/css" },
    { "csv", "text/csv" },
    { "gif", "image/gif" },
    { "gpx", "application/gpx+xml" },
    { "htm", "text/html" },
    { "html", "text/html" },
    { "ico", "image/x-icon" },
    { "jpeg", "image/jpeg" },
    { "jpg", "image/jpeg" },
    { "js", "text/javascript" },
    { "json", "application/json" },
    { "lua", "text/plain" },
    { "m4a", "audio/mp4" },
    { "m4v", "video/mp4" },
    { "map", "application/json" },
    { "mjs", "text/javascript" },
    { "mkv", "video/x-matroska" },
    { "mov", "video/quicktime" },
    { "mp3", "audio/mpeg" },
    { "mp4", "video/mp4" },
    { "ogg", "audio/ogg" },
    { "otf", "font/otf" },
    { "png", "image/png" },
    { "svg", "image/svg+xml" },
    { "ttf", "font/ttf" },
    { "txt", "text/plain" },
    { "wasm", "application/wasm" },
    { "wav", "audio/wav" },
    { "webm", "video/webm" },
    { "webp", "image/webp" },
    { "woff", "font/woff" },
    { "woff2", "font/woff2" },
    { "xml", "application/xml" },
};

}

std::string_view mime_type_for(std::string_view file_name)
{
    size_t slash = file_name.find_last_of('/');
    // Only the part after the last slash counts, so a dot in a folder name is ignored:
    // "a.b/readme" has no extension.
    std::string_view base = slash == std::string_view::npos ? file_name : file_name.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    // A trailing dot yields an empty extension, which no entry matches; ".bashrc" yields "bashrc",
    // also unknown.
    std::string extension(base.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    auto found = std::lower_bound(std::begin(mime_table), std::end(mime_table), extension,
        [](MimeEntry const& entry, std::string const& key) { return entry.extension < key; });
    if (found != std::end(mime_table) && found->extension == extension)
        return found->type;
    return "application/octet-stream";
}

}
