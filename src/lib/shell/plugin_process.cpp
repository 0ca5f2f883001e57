#include "shell/plugins.h"

namespace tl::shell {

Plugin process_plugin()
{
    Plugin plugin { "process", {} };
    // The window ends, the Exit handling runs, then the executable starts
    // itself again with the same arguments.
    plugin.operations.emplace("restart", [](PluginCall call) {
        call.resolve(CommandAnswer::null());
        call.app.request_restart();
    });
    return plugin;
}

}
