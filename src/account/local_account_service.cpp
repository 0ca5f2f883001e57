/*
 * Answers the account service's requests on this machine from a LocalAccountStore. The answer
 * depends only on the path, the method and the bearer token. Sign-in, sign-out, password reset,
 * hand-off redemption and usage events are answered without a session. Every later path first
 * needs a token that the store knows, and the Strava and profile paths then get fixed refusals.
 * Because of this order, any other path sent without a valid session gets 401 before it can get
 * 404.
 */
#include "account/local_account_service.h"

#include <nlohmann/json.hpp>

namespace tl::account {

namespace {

using nlohmann::json;

ServiceAnswer json_answer(int status, json const& body)
{
    return { status, body.dump(), {} };
}

ServiceAnswer error_answer(int status, std::string const& error)
{
    return json_answer(status, { { "error", error } });
}

// The prefix is case-sensitive: "Bearer abc" gives abc, while "bearer abc" or no header gives an
// empty token. The store treats an empty token as having no session.
std::string bearer_token(std::string const& authorization)
{
    constexpr std::string_view prefix = "Bearer ";
    if (!authorization.starts_with(prefix))
        return {};
    return authorization.substr(prefix.size());
}

ServiceAnswer sign_in(LocalAccountStore& store, ServiceRequest const& request)
{
    json body = json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body["email"].is_string() || !body["password"].is_string())
        return error_answer(400, "email and password are required");
    auto signed_in = store.sign_in(body["email"].get<std::string>(), body["password"].get<std::string>());
    if (!signed_in) {
        using Refusal = LocalAccountStore::Refusal;
        // WrongPassword maps to 401 and Storage to 500; BadEmail and WeakPassword both map to 400.
        // The store's message goes back under the key message.
        int status = signed_in.error().kind == Refusal::WrongPassword ? 401
            : signed_in.error().kind == Refusal::Storage                  ? 500
                                                                          : 400;
        return json_answer(status, { { "message", signed_in.error().message } });
    }
    // The token goes out both in the body and in the set-auth-token header.
    ServiceAnswer answer = json_answer(200,
        { { "token", signed_in->token }, { "user", { { "email", signed_in->email } } },
            { "created", signed_in->created } });
    answer.headers.emplace_back("set-auth-token", signed_in->token);
    return answer;
}

}

ServiceAnswer answer_local_request(LocalAccountStore& store, ServiceRequest const& request)
{
    std::string const& path = request.path;
    bool post = request.method == "POST";
    if (path == "/api/auth/sign-in/email")
        return post ? sign_in(store, request) : error_answer(405, "method_not_allowed");
    if (path == "/api/auth/sign-out") {
        if (!post)
            return error_answer(405, "method_not_allowed");
        if (auto ended = store.sign_out(bearer_token(request.authorization)); !ended)
            return error_answer(500, ended.error());
        return { 204, {}, {} };
    }
    if (path == "/api/auth/request-password-reset")
        return json_answer(501, { { "message", password_reset_needs_service } });
    if (path == "/v1/app-handoff/redeem")
        return json_answer(501, { { "error", browser_sign_in_needs_service } });
    // Usage events need no account: accepted and dropped, nothing leaves the machine.
    if (path == "/v1/events")
        return post ? ServiceAnswer { 204, {}, {} } : error_answer(405, "method_not_allowed");

    // A failure to read the account file also lands here as 401, because session_email gives
    // nothing for it.
    if (!store.session_email(bearer_token(request.authorization)))
        return error_answer(401, "unauthorized");
    // Only a GET gets this status; any other method falls through to the 503 below.
    if (path == "/v1/strava/status" && request.method == "GET")
        return json_answer(200, { { "configured", false }, { "linked", false } });
    if (path.starts_with("/v1/strava/"))
        return error_answer(503, "not_configured");
    if (path == "/v1/profiles" || path.starts_with("/v1/profiles/"))
        return error_answer(503, publishing_needs_service);
    return error_answer(404, "not_found");
}

}
