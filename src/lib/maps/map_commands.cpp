/*
 * Runs the three map commands. Each one reads its arguments from the Call, then checks and plans
 * on the calling worker, and answers a cache hit at once. Otherwise it returns BlockingWork whose
 * closure does the network transfer and builds the answer. Any failure before that point becomes
 * an immediate error outcome through failed.
 */
#include "maps/map_commands.h"

#include "dispatch/try.h"
#include "maps/fetch_map_tile.h"
#include "maps/reverse_geocode.h"
#include "maps/verify_carto_key.h"

namespace tl {

namespace {

CommandResult failed(std::string message)
{
    return std::unexpected(std::move(message));
}

}

Outcome fetch_map_tile_command(AppState&, Call const& call)
{
    // The argument reads run in an immediately invoked lambda returning std::expected, so the
    // error text of whichever read fails ends up in read.
    auto read = [&]() -> std::expected<TileRequest, std::string> {
        auto args = call.args();
        TileRequest request;
        request.provider = TL_TRY(args.string("provider"));
        request.z = TL_TRY(args.u32("z"));
        request.x = TL_TRY(args.u32("x"));
        request.y = TL_TRY(args.u32("y"));
        request.key = TL_TRY(args.optional_string("key"));
        return request;
    }();
    if (!read)
        return failed(std::move(read).error());
    // Planning comes before the cache read because it validates the request and names the file; a
    // refused request never touches the cache.
    auto plan = plan_tile(*read, service_hosts());
    if (!plan)
        return failed(std::move(plan).error());
    if (auto cached = cached_tile(*plan))
        return CommandResult(CommandAnswer::bytes(std::move(*cached)));
    // The plan is moved into the closure, because the closure may run after this call has
    // returned.
    return BlockingWork([plan = std::move(*plan)]() -> CommandResult {
        auto bytes = download_tile(plan, http_client());
        if (!bytes)
            return std::unexpected(std::move(bytes).error());
        return CommandAnswer::bytes(std::move(*bytes));
    });
}

Outcome reverse_geocode_command(AppState&, Call const& call)
{
    auto args = call.args();
    auto lat = args.number("lat");
    if (!lat)
        return failed(std::move(lat).error());
    auto lon = args.number("lon");
    if (!lon)
        return failed(std::move(lon).error());
    auto plan = plan_geocode(*lat, *lon, service_hosts());
    if (!plan)
        return failed(std::move(plan).error());
    // The true flag marks a cached answer; the download path below passes false.
    if (auto cached = cached_geocode(*plan))
        return CommandResult(CommandAnswer::json(geocode_answer(true, *cached)));
    return BlockingWork([plan = std::move(*plan)]() -> CommandResult {
        auto text = download_geocode(plan, http_client());
        if (!text)
            return std::unexpected(std::move(text).error());
        return CommandAnswer::json(geocode_answer(false, *text));
    });
}

Outcome verify_carto_key_command(AppState&, Call const& call)
{
    auto key = call.args().string("key");
    if (!key)
        return failed(std::move(key).error());
    return BlockingWork([key = std::move(*key)]() -> CommandResult {
        auto good = verify_carto_key(key, service_hosts(), http_client());
        if (!good)
            return std::unexpected(std::move(good).error());
        return CommandAnswer::json(nlohmann::json(*good));
    });
}

}
