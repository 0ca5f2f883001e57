/*
 * Starts the desktop shell. It reads the command-line switches, registers the four shell plugins
 * in a fixed order, and gives the builder a heap-held AppState and its setup, page-load, command
 * and exit hooks. It then builds the application context on a thread of its own and hands that
 * context to builder.build by move, so the context must be ready before the application can exist.
 * Any failure on the way prints to stderr and ends the process.
 */
#include "shell/run.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app_context.h"
#include "context_thread.h"
#include "dispatch/dispatcher.h"
#include "shell/application.h"
#include "app/allocator_tuning.h"
#include "app/lifecycle.h"
#include "shell/plugins.h"

namespace tl {

namespace {

// Only "--automation" is recognised. argv[0] is skipped, and every other argument is ignored
// without error.
shell::ShellOptions read_options(int argc, char** argv)
{
    shell::ShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--automation")
            options.automation = true;
    }
    return options;
}

// stderr is flushed before std::exit so that the message is not lost.
[[noreturn]] void fatal(char const* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::fflush(stderr);
    std::exit(101);
}

config::AppContext build_context_on_its_thread()
{
    config::EmbeddedAssetTable const& assets = config::embedded_asset_table();
    std::optional<config::AppContext> context;
    // context is read below only when finished reports success, so a failed build never
    // dereferences the empty optional.
    auto finished = config::run_on_context_thread([&] { context.emplace(config::build_context(assets)); });
    if (!finished) {
        // A thread that could not start gets its own message; every other error means that
        // build_context itself failed.
        if (finished.error() == config::ContextThreadError::CannotStart)
            fatal("unable to create thread with 8MiB stack");
        fatal("tessaloom: the generated application context failed during creation");
    }
    return std::move(*context);
}

}

void run(int argc, char** argv)
{
    tune_child_allocators();
    shell::ShellOptions options = read_options(argc, argv);

    shell::Builder builder;
    builder.plugin(shell::opener_plugin())
        .plugin(shell::dialog_plugin())
        .plugin(shell::updater_plugin())
        .plugin(shell::process_plugin());

    // Lives until the process ends; commands on worker threads may still
    // hold it then.
    auto* state = new AppState;
    builder.manage(*state);
    // The setup hook always reports success.
    builder.setup([](shell::Application&) { return true; });
    // Only the Started phase reaches on_page_load_started; Finished is ignored here.
    builder.on_page_load([](shell::Application& app, shell::PageLoadPhase phase) {
        if (phase == shell::PageLoadPhase::Started)
            on_page_load_started(app.state());
    });
    builder.invoke_handler(invoke_handler);

    config::AppContext context = build_context_on_its_thread();

    auto app = builder.build(std::move(context), options, argc, argv);
    // A build error is printed with the tool's prefix, and the process exits with status 1.
    if (!app) {
        std::fprintf(stderr, "tessaloom: %s\n", app.error().c_str());
        std::exit(1);
    }
    (*app)->run([](shell::Application& app, shell::RunEvent event) {
        if (event == shell::RunEvent::Exit)
            on_exit(app.state());
    });
}

}
