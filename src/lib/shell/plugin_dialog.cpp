/*
 * Provides the "dialog" plugin: native open and save file choosers and a modal message box. Each
 * operation checks its arguments first and answers errors through the call's resolver at once.
 * Otherwise it heap-allocates a small record holding that resolver and connects it to the dialog's
 * "response" signal. The response handler takes ownership of the record, tears down the dialog and
 * resolves with the user's choice. The caller's return therefore never waits for the user.
 */
#include <memory>

#include "app_identity.h"

#include "shell/plugin_args.h"
#include "shell/plugins.h"

namespace tl::shell {

namespace {

// "*.mp4" matching any letter case, as users name their files.
std::string case_free_pattern(std::string const& extension)
{
    // Example: "mp4" gives "*.[mM][pP]4"; digits and other characters pass through, and glob
    // characters are bracketed so they match literally.
    std::string pattern = "*.";
    for (unsigned char c : extension) {
        if (g_ascii_isalpha(c)) {
            pattern += '[';
            pattern += static_cast<char>(g_ascii_tolower(c));
            pattern += static_cast<char>(g_ascii_toupper(c));
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            pattern += '[';
            pattern += static_cast<char>(c);
            pattern += ']';
        } else {
            pattern += static_cast<char>(c);
        }
    }
    return pattern;
}

std::expected<void, std::string> add_filters(GtkFileChooser* chooser, nlohmann::json const& args, std::string const& key)
{
    auto filters = args.find("filters");
    if (filters == args.end() || filters->is_null())
        return {};
    if (!filters->is_array())
        return std::unexpected(plugin_arg_error("filters", key, "expected a list of {name, extensions}"));
    for (auto const& filter : *filters) {
        auto name = filter.find("name");
        auto extensions = filter.find("extensions");
        // Each entry must be an object with a string `name` and an array `extensions`; the first
        // malformed entry fails the whole call, though filters already added stay on the chooser.
        if (!filter.is_object() || name == filter.end() || !name->is_string() || extensions == filter.end()
            || !extensions->is_array())
            return std::unexpected(plugin_arg_error("filters", key, "expected a list of {name, extensions}"));
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, name->get<std::string>().c_str());
        for (auto const& extension : *extensions) {
            if (!extension.is_string()) {
                // The filter is still floating, so it is sunk before the unref to actually free
                // it.
                g_object_unref(g_object_ref_sink(gtk_filter));
                return std::unexpected(plugin_arg_error("filters", key, "extensions must be strings"));
            }
            std::string text = extension.get<std::string>();
            // A lone "*" stays a match-all pattern instead of matching files named "*.*".
            gtk_file_filter_add_pattern(gtk_filter, text == "*" ? "*" : case_free_pattern(text).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    return {};
}

// A directory path only sets the starting folder. Otherwise the parent folder is used when the
// path is absolute and that folder exists. Saving also proposes the base name unless it is "." or
// "/", and opening preselects the path only if it exists.
void apply_default_path(GtkFileChooser* chooser, std::string const& path, bool saving)
{
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    gchar* folder = g_path_get_dirname(path.c_str());
    gchar* name = g_path_get_basename(path.c_str());
    if (g_path_is_absolute(path.c_str()) && g_file_test(folder, G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(chooser, folder);
    if (saving && name && std::string_view(name) != "." && std::string_view(name) != "/")
        gtk_file_chooser_set_current_name(chooser, name);
    else if (!saving && g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
        gtk_file_chooser_set_filename(chooser, path.c_str());
    g_free(folder);
    g_free(name);
}

struct ChooserCall {
    Resolver resolve;
    bool multiple;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data)
{
    // Owning the record here frees it after this single response, whichever button was pressed.
    std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
    nlohmann::json result = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
        nlohmann::json paths = nlohmann::json::array();
        for (GSList* item = files; item; item = item->next) {
            paths.push_back(static_cast<char const*>(item->data));
            g_free(item->data);
        }
        g_slist_free(files);
        // A single-choice dialog answers with the first path, or null if none was returned; a
        // cancelled dialog answers null.
        if (call->multiple)
            result = std::move(paths);
        else if (!paths.empty())
            result = paths.front();
    }
    // Drops the reference from gtk_file_chooser_native_new; the dialog is not used after this.
    g_object_unref(dialog);
    call->resolve(CommandAnswer::json(result));
}

// open: {title?, multiple?, directory?, filters?, defaultPath?} → path, list
// of paths (multiple), or null when cancelled. save: {title?, filters?,
// defaultPath?} → path or null.
void run_chooser(PluginCall call, bool saving)
{
    auto title = optional_string(call.args, "title", call.key);
    auto default_path = optional_string(call.args, "defaultPath", call.key);
    auto multiple = optional_bool(call.args, "multiple", call.key, false);
    auto directory = optional_bool(call.args, "directory", call.key, false);
    // All four optional arguments are read before any is used, so a bad one is reported before a
    // dialog exists.
    if (auto error = first_error(title, default_path, multiple, directory))
        return call.resolve(std::unexpected(*error));
    GtkFileChooserAction action = saving ? GTK_FILE_CHOOSER_ACTION_SAVE
        : *directory                     ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
    // Defaults: "Save", then "Choose a folder" for a directory chooser, otherwise "Open".
    std::string heading = title->value_or(saving ? "Save" : *directory ? "Choose a folder" : "Open");
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        heading.c_str(), call.app.window(), action, saving ? "_Save" : "_Open", "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Multiple selection applies only to opening; a save dialog always yields one path.
    gtk_file_chooser_set_select_multiple(chooser, !saving && *multiple);
    if (saving)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // On a filter error the unshown dialog is released before answering.
    if (auto added = add_filters(chooser, call.args, call.key); !added) {
        g_object_unref(dialog);
        return call.resolve(std::unexpected(added.error()));
    }
    if (*default_path && !(*default_path)->empty())
        apply_default_path(chooser, **default_path, saving);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // Freed by on_chooser_response; the resolver moves here, so `call` must not be resolved again.
    auto* pending = new ChooserCall { std::move(call.resolve), !saving && *multiple };
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

struct MessageCall {
    Resolver resolve;
};

// message: {message, title?, kind? "info"|"warning"|"error", buttons?
// "Ok"|"OkCancel"|"YesNo"} → true for Ok/Yes, false otherwise.
void message(PluginCall call)
{
    auto text = required_string(call.args, "message", call.key);
    if (!text)
        return call.resolve(std::unexpected(text.error()));
    auto title = optional_string(call.args, "title", call.key);
    auto kind = optional_string(call.args, "kind", call.key);
    auto buttons = optional_string(call.args, "buttons", call.key);
    if (auto error = first_error(title, kind, buttons))
        return call.resolve(std::unexpected(*error));
    std::string kind_name = kind->value_or("info");
    GtkMessageType type = kind_name == "warning" ? GTK_MESSAGE_WARNING
        : kind_name == "error"                   ? GTK_MESSAGE_ERROR
                                                 : GTK_MESSAGE_INFO;
    std::string buttons_name = buttons->value_or("Ok");
    GtkButtonsType button_set = buttons_name == "YesNo" ? GTK_BUTTONS_YES_NO
        : buttons_name == "OkCancel"                   ? GTK_BUTTONS_OK_CANCEL
                                                       : GTK_BUTTONS_OK;
    // A yes/no box with the default "info" kind is shown as a question instead.
    if (buttons_name == "YesNo" && type == GTK_MESSAGE_INFO)
        type = GTK_MESSAGE_QUESTION;
    auto* pending = new MessageCall { std::move(call.resolve) };
    GtkWidget* dialog = gtk_message_dialog_new(
        call.app.window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, button_set, "%s", text->c_str());
    // Without a title, the product name from the app identity is used.
    gtk_window_set_title(GTK_WINDOW(dialog), title->value_or(config::product_name).c_str());
    g_signal_connect(dialog, "response",
        G_CALLBACK(+[](GtkDialog* dialog, gint response, gpointer data) {
            std::unique_ptr<MessageCall> call(static_cast<MessageCall*>(data));
            gtk_widget_destroy(GTK_WIDGET(dialog));
            // Only OK or Yes count as accepted; Cancel, No and closing the box all give false.
            bool accepted = response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES;
            call->resolve(CommandAnswer::json(nlohmann::json(accepted)));
        }),
        pending);
    gtk_widget_show(dialog);
}

}

Plugin dialog_plugin()
{
    Plugin plugin { "dialog", {} };
    plugin.operations.emplace("open", [](PluginCall call) { run_chooser(std::move(call), false); });
    plugin.operations.emplace("save", [](PluginCall call) { run_chooser(std::move(call), true); });
    plugin.operations.emplace("message", message);
    return plugin;
}

}
