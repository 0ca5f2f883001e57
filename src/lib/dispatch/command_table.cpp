/*
 * Holds the table that maps each command name to where it runs, its handler, its body kind and the
 * argument keys and types that handler reads. Also holds the small handlers for file, export,
 * telemetry and sign-in commands. Handlers read arguments through the call and stop at the first
 * failure through TL_TRY. They answer JSON, bytes or null. A command needing long work returns a
 * BlockingWork closure instead of a finished result. find_command and the listing functions read
 * the same table in row order.
 */
#include "dispatch/command_table.h"

#include "auth/auth_listener.h"
#include "dispatch/library_commands.h"
#include "dispatch/project_commands.h"
#include "dispatch/raw_body.h"
#include "dispatch/try.h"
#include "export/export_commands.h"
#include "files/file_commands.h"
#include "maps/map_commands.h"
#include "resolve/resolve_commands.h"
#include "telemetry/parse_telemetry.h"

#include <algorithm>
#include <array>

namespace tl {

namespace {

using HeaderReader = std::expected<void, std::string> (*)(RawBodyRequest const&);

// A raw-body command's request. One that came with JSON has its headers read
// first, as the command reads them, and is then refused.
std::expected<RawBodyRequest const*, std::string> raw_body(Call const& call, HeaderReader read_headers)
{
    // A raw-body payload is used as it is. A JSON call for a raw-body command first has its string
    // headers run through the command's header reader. So a missing or bad header is reported
    // ahead of 'expected raw body'.
    if (auto const* raw = std::get_if<RawBodyRequest>(&call.payload))
        return raw;
    if (read_headers) {
        // The body stays empty; the header reader looks only at headers.
        RawBodyRequest headers_only { {}, call.json_headers };
        TL_TRY_VOID(read_headers(headers_only));
    }
    return std::unexpected("expected raw body");
}

// Turns a step that returns nothing into the JSON answer null, passing its error message through
// unchanged.
CommandResult null_or(std::expected<void, std::string> done)
{
    if (!done)
        return std::unexpected(std::move(done).error());
    return CommandAnswer::null();
}

// Arguments are read and checked on the calling thread, so a bad path or gate fails at once. Only
// the parse goes into the BlockingWork closure, which owns the moved path and gate.
Outcome parse_telemetry(AppState&, Call const& call)
{
    auto args = call.args();
    auto path = args.string("path");
    if (!path)
        return CommandResult(std::unexpected(path.error()));
    auto gate = args.gate("gate");
    if (!gate)
        return CommandResult(std::unexpected(gate.error()));
    return BlockingWork([path = std::move(*path), gate = std::move(*gate)]() -> CommandResult {
        auto track = parse_telemetry_json(path, gate);
        if (!track)
            return std::unexpected(std::move(track).error());
        return CommandAnswer::json(std::move(*track));
    });
}

CommandResult file_exists_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    return CommandAnswer::json(nlohmann::json(file_exists(path)));
}

CommandResult delete_file_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    return null_or(delete_file(path));
}

CommandResult read_text_file_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    auto text = TL_TRY(read_text_file(path));
    return CommandAnswer::json(nlohmann::json(std::move(text)));
}

CommandResult save_text_file_command(AppState&, Call const& call)
{
    auto args = call.args();
    auto path = TL_TRY(args.string("path"));
    auto contents = TL_TRY(args.string("contents"));
    return null_or(save_text_file(path, contents));
}

CommandResult read_binary_file_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    return CommandAnswer::bytes(TL_TRY(read_binary_file(path)));
}

std::expected<void, std::string> path_header(RawBodyRequest const& request)
{
    // Only checks that required_header succeeds for 'path'. The value is discarded and read again
    // by save_binary_file_command once a raw body is confirmed.
    TL_TRY(required_header(request, "path"));
    return {};
}

CommandResult save_binary_file_command(AppState&, Call const& call)
{
    auto const* request = TL_TRY(raw_body(call, path_header));
    auto path = TL_TRY(required_header(*request, "path"));
    return null_or(save_binary_file(path, request->body));
}

// The page answers the window's close request itself; the value is only read.
CommandResult set_quit_guard(AppState&, Call const& call)
{
    // The value is read only so that a missing or non-boolean 'on' still fails as an argument
    // error.
    TL_TRY(call.args().boolean("on"));
    return CommandAnswer::null();
}

CommandResult video_begin_command(AppState& app, Call const& call)
{
    auto args = call.args();
    VideoBeginArgs begin;
    // Keys are read in this order and the first failure returns, so the page sees one error, for
    // the earliest bad key here. 'background' is declared Ignored in the table and is never read.
    begin.width = TL_TRY(args.u32("width"));
    begin.height = TL_TRY(args.u32("height"));
    begin.fps = TL_TRY(args.number("fps"));
    begin.outPath = TL_TRY(args.string("outPath"));
    begin.format = TL_TRY(args.string("format"));
    begin.gpu = TL_TRY(args.boolean("gpu"));
    begin.proresFast = TL_TRY(args.boolean("proresFast"));
    begin.encoded = TL_TRY(args.boolean("encoded"));
    begin.source = TL_TRY(args.optional_string("source"));
    begin.sourceIn = TL_TRY(args.optional_number("sourceIn"));
    begin.bitrateMbps = TL_TRY(args.optional_number("bitrateMbps"));
    begin.burnContainer = TL_TRY(args.optional_string("burnContainer"));
    auto codec = TL_TRY(video_begin(app.video, begin));
    return CommandAnswer::json(nlohmann::json(std::move(codec)));
}

// The export's raw-body commands order their own checks (session, headers,
// body), so a JSON body is handed to them as such rather than refused here.
RawBodyRequest headers_of(Call const& call)
{
    return RawBodyRequest { {}, call.json_headers };
}

CommandResult video_write_command(AppState& app, Call const& call)
{
    // A raw payload goes straight to the export call. A JSON one goes as headers only, marked
    // BodyKind::Json, and the export code decides when to refuse it.
    if (auto const* raw = std::get_if<RawBodyRequest>(&call.payload))
        return null_or(video_write(app.video, *raw));
    return null_or(video_write(app.video, headers_of(call), BodyKind::Json));
}

CommandResult video_write_raw_command(AppState& app, Call const& call)
{
    if (auto const* raw = std::get_if<RawBodyRequest>(&call.payload))
        return null_or(video_write_raw(app.video, *raw));
    return null_or(video_write_raw(app.video, headers_of(call), BodyKind::Json));
}

CommandResult video_end_command(AppState& app, Call const&)
{
    return null_or(video_end(app.video));
}

CommandResult write_frames_rgba_command(AppState&, Call const& call)
{
    // Same shape as the two video writes, but no video state is passed to write_frames_rgba.
    if (auto const* raw = std::get_if<RawBodyRequest>(&call.payload))
        return null_or(write_frames_rgba(*raw));
    return null_or(write_frames_rgba(headers_of(call), BodyKind::Json));
}

CommandResult ffmpeg_available_command(AppState&, Call const&)
{
    // TL_TRY unwraps ffmpeg_available's result inside the expression, so an error returns before
    // any JSON is built.
    return CommandAnswer::json(nlohmann::json(TL_TRY(ffmpeg_available())));
}

CommandResult video_fps_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    auto fps = TL_TRY(video_fps(path));
    // An empty optional from video_fps answers JSON null rather than failing.
    return CommandAnswer::json(fps ? nlohmann::json(*fps) : nlohmann::json());
}

CommandResult video_time_span_command(AppState&, Call const& call)
{
    auto path = TL_TRY(call.args().string("path"));
    auto span = TL_TRY(video_time_span(path));
    // A span answers as the two-element array [first, second], and an empty one as null.
    return CommandAnswer::json(span ? nlohmann::json::array({ span->first, span->second }) : nlohmann::json());
}

CommandResult auth_listen(AppState& app, Call const& call)
{
    auto state = TL_TRY(call.args().string("state"));
    // auth::listen gets the app's event sink, so the callback's query arrives later as an
    // 'auth-callback' event. This command answers only the chosen port, as a JSON number.
    auto port = TL_TRY(auth::listen(app.events, std::move(state)));
    return CommandAnswer::json(nlohmann::json(port));
}

// Adapts a handler that returns a CommandResult at once to the Outcome signature the table stores.
// So handlers that never defer work can be written against CommandResult.
template<CommandResult (*handler)(AppState&, Call const&)>
Outcome plain(AppState& app, Call const& call)
{
    return handler(app, call);
}

// Short names for the table columns: Inline runs on the request thread and Task as a task, while
// Json or Raw is the body kind.
constexpr auto Inline = Runs::RequestThread;
constexpr auto Task = Runs::Task;
constexpr auto Json = Body::Json;
constexpr auto Raw = Body::Raw;

using enum ArgType;

// Argument rows are named arrays so commands can share one. path_arg serves six commands, and
// no_args, which is empty, serves nine.
constexpr ArgDefs no_args {};
constexpr ArgDef path_arg[] { { "path", String } };
constexpr ArgDef id_arg[] { { "id", String } };
constexpr ArgDef dir_arg[] { { "dir", String } };
constexpr ArgDef parse_telemetry_args[] { { "path", String }, { "gate", Gate } };
constexpr ArgDef gauge_arg[] { { "gauge", Value } };
constexpr ArgDef profile_arg[] { { "profile", Value } };
constexpr ArgDef draft_arg[] { { "draft", Value } };
constexpr ArgDef save_text_file_args[] { { "path", String }, { "contents", String } };
// Raw-body commands declare headers instead of keys; save_binary_file takes its path from a
// percent-encoded header.
constexpr ArgDef path_header_arg[] { { "path", HeaderText } };
constexpr ArgDef delete_project_args[] { { "file", String }, { "folder", OptionalString } };
constexpr ArgDef move_projects_args[] { { "from", String }, { "to", String } };
constexpr ArgDef set_quit_guard_args[] { { "on", Boolean } };
constexpr ArgDef layers_dir_args[] { { "outputDir", String } };
constexpr ArgDef send_job_args[] {
    { "layers", LayerList }, { "mode", String }, { "position", String }, { "exportWidth", U32 },
    { "exportHeight", U32 }, { "sendId", String }, { "recordFrame", I64OrNull },
};
// 'background' is declared Ignored so the page may send it, although video_begin_command never
// reads it.
constexpr ArgDef video_begin_args[] {
    { "width", U32 }, { "height", U32 }, { "fps", Number }, { "outPath", String }, { "format", String },
    { "gpu", Boolean }, { "proresFast", Boolean }, { "encoded", Boolean }, { "source", OptionalString },
    { "sourceIn", OptionalNumber }, { "bitrateMbps", OptionalNumber }, { "burnContainer", OptionalString },
    { "background", Ignored },
};
// Headers the video_write row declares: one decimal number and one list of decimal numbers joined
// by ','.
constexpr ArgDef video_write_headers[] { { "rawlen", HeaderNumber }, { "lens", HeaderList } };
constexpr ArgDef write_frames_headers[] {
    { "dir", HeaderText }, { "prefix", HeaderText }, { "start", HeaderNumber }, { "count", HeaderNumber },
    { "width", HeaderNumber }, { "height", HeaderNumber }, { "pad", HeaderNumber }, { "lens", HeaderList },
};
constexpr ArgDef map_tile_args[] { { "provider", String }, { "z", U32 }, { "x", U32 }, { "y", U32 }, { "key", OptionalString } };
constexpr ArgDef geocode_args[] { { "lat", Number }, { "lon", Number } };
constexpr ArgDef carto_key_args[] { { "key", String } };
constexpr ArgDef auth_listen_args[] { { "state", String } };

// A new command is one row here: its name, where it runs, its handler, its
// body and the arguments the handler reads.
constexpr std::array<CommandEntry, 38> table { {
    { "parse_telemetry", Task, parse_telemetry, Json, parse_telemetry_args },
    { "list_gauges", Task, list_gauges_command, Json, no_args },
    { "save_gauge", Task, save_gauge_command, Json, gauge_arg },
    { "delete_gauge", Inline, delete_gauge_command, Json, id_arg },
    { "list_profiles", Task, list_profiles_command, Json, no_args },
    { "save_profile", Task, save_profile_command, Json, profile_arg },
    { "delete_profile", Inline, delete_profile_command, Json, id_arg },
    { "list_drafts", Task, list_drafts_command, Json, no_args },
    { "save_draft", Task, save_draft_command, Json, draft_arg },
    { "delete_draft", Inline, delete_draft_command, Json, id_arg },
    { "file_exists", Inline, plain<file_exists_command>, Json, path_arg },
    { "delete_file", Task, plain<delete_file_command>, Json, path_arg },
    { "read_text_file", Task, plain<read_text_file_command>, Json, path_arg },
    { "save_text_file", Task, plain<save_text_file_command>, Json, save_text_file_args },
    { "read_binary_file", Task, plain<read_binary_file_command>, Json, path_arg },
    { "save_binary_file", Task, plain<save_binary_file_command>, Raw, path_header_arg },
    { "list_projects", Task, list_projects_command, Json, dir_arg },
    { "delete_project", Task, delete_project_command, Json, delete_project_args },
    { "move_projects", Task, move_projects_command, Json, move_projects_args },
    { "scan_watch_dir", Task, scan_watch_dir_command, Json, dir_arg },
    { "set_quit_guard", Inline, plain<set_quit_guard>, Json, set_quit_guard_args },
    { "resolve_install_state", Inline, resolve_install_state_command, Json, no_args },
    { "resolve_install_bridge", Inline, resolve_install_bridge_command, Json, no_args },
    { "resolve_prepare_layers_dir", Inline, resolve_prepare_layers_dir_command, Json, layers_dir_args },
    { "resolve_status", Inline, resolve_status_command, Json, no_args },
    { "resolve_send_job", Task, resolve_send_job_command, Json, send_job_args },
    { "video_begin", Task, plain<video_begin_command>, Json, video_begin_args },
    { "video_write", Task, plain<video_write_command>, Raw, video_write_headers },
    { "video_write_raw", Task, plain<video_write_raw_command>, Raw, no_args },
    { "video_end", Task, plain<video_end_command>, Json, no_args },
    { "write_frames_rgba", Task, plain<write_frames_rgba_command>, Raw, write_frames_headers },
    { "ffmpeg_available", Task, plain<ffmpeg_available_command>, Json, no_args },
    { "video_fps", Task, plain<video_fps_command>, Json, path_arg },
    { "video_time_span", Task, plain<video_time_span_command>, Json, path_arg },
    { "fetch_map_tile", Task, fetch_map_tile_command, Json, map_tile_args },
    { "reverse_geocode", Task, reverse_geocode_command, Json, geocode_args },
    { "verify_carto_key", Task, verify_carto_key_command, Json, carto_key_args },
    { "auth_listen", Inline, plain<auth_listen>, Json, auth_listen_args },
} };

}

// Linear scan over the 38 rows by exact, case-sensitive name. An unknown name gives nullptr. The
// returned pointer refers into the namespace-scope constant table.
CommandEntry const* find_command(std::string_view name)
{
    auto it = std::find_if(table.begin(), table.end(), [&](CommandEntry const& entry) { return entry.name == name; });
    return it == table.end() ? nullptr : &*it;
}

std::span<CommandEntry const> command_entries()
{
    return table;
}

std::vector<std::string_view> command_names()
{
    // Names come in table order, with 'parse_telemetry' first and 'auth_listen' last.
    std::vector<std::string_view> names;
    for (auto const& entry : table)
        names.push_back(entry.name);
    return names;
}

}
