/*
 * Picks a reader by the file's extension, runs it and derives the result. read_track opens the
 * file and splits its name. It hands video clips the open InputFile and every other known type the
 * whole file's bytes. parse_file then runs derive_track with the caller's gate and rejects tracks
 * with no duration or no data. The readers come from a ReaderTable, so callers can pass their own;
 * file_readers gives the built-in table.
 */
#include "parse_file.h"

#include "derive/derive_track.h"
#include "base/utf8.h"
#include "parse/readers.h"

#include <string>
#include <string_view>

namespace tl {

namespace {

    // The last component of the path as a user reads it: trailing separators and
    // "." components do not count.
    std::string_view file_name_of(std::string_view path)
    {
        // E.g. "/logs/run.gpx/./" loses its trailing slash, then "/.", then the next slash,
        // leaving "/logs/run.gpx". The size > 1 guard keeps a bare "/" intact.
        for (;;) {
            while (path.size() > 1 && path.back() == '/')
                path.remove_suffix(1);
            if (path.size() >= 2 && path.ends_with("/."))
                path.remove_suffix(2);
            else
                break;
        }
        auto slash = path.rfind('/');
        std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
        // Neither the root nor "." has a name a user would read.
        if (name == "." || name == "/")
            return {};
        return name;
    }

    struct NameParts {
        std::string_view stem;
        std::string extension; // ASCII lower-cased; empty when there is none
    };

    NameParts split_name(std::string_view name)
    {
        if (name.empty() || name == "..")
            return {};
        auto dot = name.rfind('.');
        // A leading dot, as in ".gpx", is part of the name and not an extension.
        if (dot == std::string_view::npos || dot == 0)
            return {};
        std::string_view after = name.substr(dot + 1);
        // An extension that is not valid UTF-8 counts as none, so it selects no reader.
        if (!is_valid_utf8(after))
            return {};
        std::string extension(after);
        for (char& c : extension) {
            // Only ASCII letters are lowered, so "Run.GPX" gives "gpx".
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return { name.substr(0, dot), std::move(extension) };
    }

    ReaderTable::BytesReader const* bytes_reader_for(ReaderTable const& readers, std::string_view extension)
    {
        if (extension == "gpx")
            return &readers.gpx;
        if (extension == "fit")
            return &readers.fit;
        if (extension == "vbo")
            return &readers.vbo;
        if (extension == "csv")
            return &readers.csv;
        return nullptr;
    }

    ParseResult<Track> read_track(std::filesystem::path const& path, ReaderTable const& readers)
    {
        // The file is opened first, so a missing file reports an I/O error even when its extension
        // is unsupported.
        auto file = InputFile::open(path);
        if (!file)
            return std::unexpected(ParseError::io(file.error()));

        auto parts = split_name(file_name_of(path.native()));
        // Video files are not read whole; their reader gets the open file and a clip name.
        if (parts.extension == "mp4" || parts.extension == "mov")
            return readers.gpmf(*file, is_valid_utf8(parts.stem) ? std::string(parts.stem) : std::string("GoPro clip"));
        auto const* reader = bytes_reader_for(readers, parts.extension);
        if (!reader)
            return std::unexpected(ParseError::unsupported_type(std::move(parts.extension)));
        auto bytes = file->read_all();
        if (!bytes)
            return std::unexpected(ParseError::io(bytes.error()));
        return (*reader)(path, *bytes);
    }

}

ReaderTable const& file_readers()
{
    // A function-local static, built once on the first call and then shared.
    static ReaderTable const table { parse_gpmf, parse_gpx, parse_fit, parse_vbo, parse_csv };
    return table;
}

std::string file_extension(std::filesystem::path const& path)
{
    return split_name(file_name_of(path.native())).extension;
}

std::string clip_name(std::filesystem::path const& path)
{
    auto stem = split_name(file_name_of(path.native())).stem;
    return is_valid_utf8(stem) ? std::string(stem) : std::string("GoPro clip");
}

ParseResult<Track> parse_file(std::filesystem::path const& path, std::optional<Gate> const& gate)
{
    return parse_file(path, gate, file_readers());
}

ParseResult<Track> parse_file(
    std::filesystem::path const& path, std::optional<Gate> const& gate, ReaderTable const& readers)
{
    auto track = read_track(path, readers);
    if (!track)
        return track;
    derive_track(*track, gate);
    // Written as !(duration > 0), so a NaN duration is rejected too.
    if (!(track->duration > 0))
        return std::unexpected(
            ParseError::no_telemetry("activity has no duration (fewer than two distinct timestamps)"));
    if (track->totals.empty() && track->availableFields.empty())
        return std::unexpected(ParseError::no_telemetry("file has timestamps but no data channels"));
    return track;
}

}
