#include "shell/plugins.h"

namespace tl::shell {

Plugin updater_plugin()
{
    // Checking, downloading and installing updates come with the updater
    // itself; until then every operation says so.
    Plugin plugin { "updater", {} };
    for (char const* operation : { "check", "download", "install", "download_and_install" }) {
        plugin.operations.emplace(operation, [](PluginCall call) {
            call.resolve(std::unexpected(std::string("the updater is not available yet")));
        });
    }
    return plugin;
}

}
