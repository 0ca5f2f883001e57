#include "library/library_items.h"

#include "dispatch/try.h"
#include "files/atomic_write.h"
#include "files/file_commands.h"
#include "library/library_folders.h"
#include "library/library_json.h"
#include "library/sanitize_id.h"

#include <string_view>

namespace tl {

namespace {

struct LibraryShape {
    std::string_view item;
    std::expected<std::string, std::string> (*folder)();
    JsonLayout layout;
};

LibraryShape shape_of(Library library)
{
    switch (library) {
    case Library::Gauges:
        return { "gauge", gauges_dir, JsonLayout::Pretty };
    case Library::Profiles:
        return { "profile", profiles_dir, JsonLayout::Pretty };
    case Library::Drafts:
        return { "draft", drafts_dir, JsonLayout::Compact };
    }
    __builtin_unreachable();
}

// Built-in profiles live only in the interface; a file under one of their
// identifiers could never be deleted and would shadow the built-in.
constexpr std::string_view builtin_prefix = "builtin.";
constexpr char const* builtin_overwrite = "built-in profiles cannot be overwritten; duplicate them instead";

std::string item_path(std::string const& folder, std::string_view id)
{
    return folder + "/" + sanitize_id(id) + ".json";
}

std::expected<std::string_view, std::string> checked_id(Library library, nlohmann::json const& item)
{
    auto const shape = shape_of(library);
    auto no_id = [&] { return std::unexpected(std::string(shape.item) + " has no id"); };
    if (!item.is_object())
        return no_id();
    auto id = item.find("id");
    // An empty identifier would be written as ".json", which no listing returns.
    if (id == item.end() || !id->is_string() || id->get_ref<std::string const&>().empty())
        return no_id();
    std::string_view text = id->get_ref<std::string const&>();
    if (library == Library::Profiles) {
        auto builtin = item.find("builtin");
        if ((builtin != item.end() && builtin->is_boolean() && builtin->get<bool>()) || text.starts_with(builtin_prefix))
            return std::unexpected(builtin_overwrite);
    }
    if (json_nesting(item) > max_library_nesting)
        return std::unexpected(std::string(shape.item) + " is nested too deeply");
    return text;
}

}

std::expected<LibraryWrite, std::string> prepare_library_save(Library library, nlohmann::json const& item)
{
    auto const shape = shape_of(library);
    auto id = TL_TRY(checked_id(library, item));
    auto folder = TL_TRY(shape.folder());
    auto bytes = TL_TRY(library_json_text(item, shape.layout));
    // The lister would pass over a larger file, so the save would seem to
    // succeed and the item be gone.
    if (bytes.size() > max_library_file_bytes)
        return std::unexpected(std::string(shape.item) + " is larger than 64 MiB");
    return LibraryWrite { item_path(folder, id), std::move(bytes) };
}

std::expected<void, std::string> save_library_item(Library library, nlohmann::json const& item)
{
    auto write = TL_TRY(prepare_library_save(library, item));
    return write_atomic(write.path, write.bytes);
}

std::expected<void, std::string> delete_library_item(Library library, std::string const& id)
{
    if (library == Library::Profiles && std::string_view(id).starts_with(builtin_prefix))
        return std::unexpected("built-in profiles cannot be deleted");
    auto folder = TL_TRY(shape_of(library).folder());
    // Unlinked at once: only a file that is not there counts as done, so a
    // failure is never mistaken for absence.
    return delete_file(item_path(folder, id));
}

std::expected<JsonObjects, std::string> list_library(Library library)
{
    auto folder = TL_TRY(shape_of(library).folder());
    return list_json_dir(folder);
}

}
