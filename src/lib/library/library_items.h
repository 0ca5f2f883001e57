#pragma once

#include "library/list_json_dir.h"

#include <expected>
#include <string>

#include <nlohmann/json.hpp>

namespace tl {

enum class Library { Gauges, Profiles, Drafts };

// A checked save: the item file's path and the bytes to put there.
struct LibraryWrite {
    std::string path;
    std::string bytes;
};

// Checks an item for its library ("gauge has no id" and the rest), resolves
// and creates the folder and serialises the item; writes nothing.
std::expected<LibraryWrite, std::string> prepare_library_save(Library, nlohmann::json const& item);

// prepare_library_save, then the atomic write.
std::expected<void, std::string> save_library_item(Library, nlohmann::json const& item);

// Removes the item file of `id`; one that does not exist is success.
std::expected<void, std::string> delete_library_item(Library, std::string const& id);

std::expected<JsonObjects, std::string> list_library(Library);

}
