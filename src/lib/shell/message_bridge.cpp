/*
 * Receives script messages from the page, turns each into a command for Application::dispatch, and
 * returns the result to the page as a JavaScript object. on_message reads `cmd`, then takes either
 * raw `body` bytes with `headers` or `args` JSON text. It builds a resolver whose reply callback
 * runs reply_with on the main thread and whose release callback drops the reply and context
 * references taken for it. Every message, including one with a bad name, is answered through that
 * resolver, and the handler returns TRUE to take on the reply.
 */
#include "shell/message_bridge.h"

#include "shell/application.h"
#include "shell/scheme_response.h"

namespace tl::shell {

namespace {

// Gives the property's text only when it is a JavaScript string; a missing property or any other
// type yields nothing, and the fetched value is released either way.
std::optional<std::string> string_property(JSCValue* object, char const* name)
{
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    if (value && jsc_value_is_string(value)) {
        char* chars = jsc_value_to_string(value);
        text = chars;
        g_free(chars);
    }
    if (value)
        g_object_unref(value);
    return text;
}

// The bytes of an ArrayBuffer or a typed array view, or nothing.
std::optional<std::string> bytes_property(JSCValue* object, char const* name)
{
    JSCValue* value = jsc_value_object_get_property(object, name);
    std::optional<std::string> bytes;
    if (value && jsc_value_is_array_buffer(value)) {
        gsize size = 0;
        auto* data = static_cast<char const*>(jsc_value_array_buffer_get_data(value, &size));
        // A buffer reporting no data pointer becomes an empty string rather than a null read.
        bytes.emplace(data ? data : "", data ? size : 0);
    } else if (value && jsc_value_is_typed_array(value)) {
        gsize elements = 0;
        auto* data = static_cast<char const*>(jsc_value_typed_array_get_data(value, &elements));
        // The typed array's size in bytes is used, not its element count, so a Uint16Array of 3
        // elements copies 6 bytes.
        gsize size = jsc_value_typed_array_get_size(value);
        bytes.emplace(data ? data : "", data ? size : 0);
    }
    if (value)
        g_object_unref(value);
    return bytes;
}

// Collects each own property of `headers` whose value is a string; non-string values are skipped
// silently, and a missing or non-object `headers` gives an empty list.
std::vector<std::pair<std::string, std::string>> header_properties(JSCValue* object)
{
    std::vector<std::pair<std::string, std::string>> headers;
    JSCValue* value = jsc_value_object_get_property(object, "headers");
    if (value && jsc_value_is_object(value)) {
        gchar** names = jsc_value_object_enumerate_properties(value);
        for (gchar** name = names; name && *name; ++name) {
            if (auto text = string_property(value, *name))
                headers.emplace_back(*name, std::move(*text));
        }
        g_strfreev(names);
    }
    if (value)
        g_object_unref(value);
    return headers;
}

// Takes ownership of the newly created value: the object holds its own reference once the property
// is set, so this one is dropped.
void set_property(JSCValue* object, char const* name, JSCValue* value)
{
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
}

// Destroy callback for the ArrayBuffer below; it frees the heap string that backs the buffer once
// JavaScript no longer needs it.
void free_string(gpointer data)
{
    delete static_cast<std::string*>(data);
}

void reply_with(WebKitScriptMessageReply* reply, JSCContext* context, CommandResult result)
{
    JSCValue* answer = jsc_value_new_object(context, nullptr, nullptr);
    // `ok` mirrors whether the result holds a value; exactly one of `error`, `bytes` or `json` is
    // then set.
    set_property(answer, "ok", jsc_value_new_boolean(context, result.has_value()));
    if (!result) {
        set_property(answer, "error", jsc_value_new_string(context, result.error().c_str()));
    } else if (result->kind == CommandAnswer::Kind::Bytes) {
        // The body is moved to the heap so the ArrayBuffer can point at its bytes without copying;
        // free_string releases it together with the buffer.
        auto* body = new std::string(std::move(result->body));
        set_property(answer, "bytes", jsc_value_new_array_buffer(context, body->data(), body->size(), free_string, body));
    } else {
        set_property(answer, "json", jsc_value_new_string(context, result->body.c_str()));
    }
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data)
{
    Application& app = *static_cast<Application*>(data);
    // The context is referenced so it is still valid when the reply is built later, possibly after
    // this handler has returned.
    JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(message)));
    webkit_script_message_reply_ref(reply);
    Resolver resolve = make_main_thread_resolver(app,
        { [reply, context](CommandResult result) { reply_with(reply, context, std::move(result)); },
            [reply, context] {
                webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            } });

    // A message that is not an object, has no string `cmd`, or has an empty one gets the "invalid
    // command name" error.
    auto name = jsc_value_is_object(message) ? string_property(message, "cmd") : std::nullopt;
    if (!name || name->empty()) {
        resolve(std::unexpected(std::string("invalid command name")));
        return TRUE;
    }
    std::expected<std::variant<nlohmann::json, RawBodyRequest>, std::string> payload;
    // Raw bytes take precedence: when `body` is present, `args` is ignored.
    if (auto body = bytes_property(message, "body")) {
        payload = RawBodyRequest { std::move(*body), header_properties(message) };
    } else {
        // Missing `args` counts as an empty object; parsing without exceptions marks bad text as
        // discarded, which is turned into an error payload that dispatch receives.
        std::string text = string_property(message, "args").value_or("{}");
        nlohmann::json arguments = nlohmann::json::parse(text, nullptr, false);
        if (arguments.is_discarded())
            payload = std::unexpected("invalid args for command " + *name + ": the body is not valid JSON");
        else
            payload = std::move(arguments);
    }
    app.dispatch(std::move(*name), std::move(payload), std::move(resolve));
    return TRUE;
}

}

void register_message_bridge(WebKitUserContentManager* content, Application& app)
{
    // Registration uses the default script world (null world name), and the signal is connected
    // with its detail set to the handler name so only tlInvoke messages reach on_message.
    webkit_user_content_manager_register_script_message_handler_with_reply(content, message_handler_name, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + message_handler_name;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(on_message), &app);
}

}
