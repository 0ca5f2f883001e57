/*
 * Runs the local account service against a store in a temporary directory named by process id,
 * which is removed before and after each test. The ask helper turns a method, path, JSON body and
 * token into the request that answer_local_request takes. It adds "Bearer " only when a token is
 * given and sends an empty body for null JSON. The tests cover account creation on first sign-in,
 * file permissions, the endpoints answered offline, refusals and sign-out.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include "account/local_account_service.h"
#include "account/local_account_store.h"

namespace fs = std::filesystem;
using namespace tl::account;
using nlohmann::json;

namespace {

class LocalAccount : public testing::Test {
protected:
    void SetUp() override
    {
        // SetUp's remove_all clears anything left by an earlier run with the same process id.
        dir = fs::temp_directory_path() / ("tl-account-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    ServiceAnswer ask(std::string method, std::string path, json body = nullptr, std::string token = {})
    {
        return answer_local_request(store, { method, path, token.empty() ? "" : "Bearer " + token,
                                               body.is_null() ? "" : body.dump() });
    }

    fs::path dir;
    // The store's path repeats dir's expression because member initializers run before SetUp
    // assigns dir.
    LocalAccountStore store { (fs::temp_directory_path() / ("tl-account-" + std::to_string(::getpid())) / "local-account").string() };
};

}

TEST_F(LocalAccount, first_sign_in_creates_the_account_then_only_its_password_opens_it)
{
    auto first = ask("POST", "/api/auth/sign-in/email", { { "email", "rider@example.com" }, { "password", "correct horse" } });
    ASSERT_EQ(first.status, 200) << first.body;
    json body = json::parse(first.body);
    std::string token = body["token"];
    // The token also comes back as the first header, named set-auth-token.
    EXPECT_EQ(first.headers.at(0), std::make_pair(std::string("set-auth-token"), token));
    EXPECT_EQ(body["user"]["email"], "rider@example.com");

    struct stat info;
    ASSERT_EQ(::stat(store.file_path().c_str(), &info), 0);
    // Masking with 0777 keeps only the permission bits. The account file must be owner read/write
    // only, and its folder owner-only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(fs::path(store.file_path()).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    std::string stored = json::parse(std::ifstream(store.file_path())).dump();
    // Neither the password nor the issued token may appear as plain text in the stored JSON.
    EXPECT_EQ(stored.find("correct horse"), std::string::npos);
    EXPECT_EQ(stored.find(token), std::string::npos);

    // Once the account exists, a wrong password gets 401 instead of creating a second account.
    EXPECT_EQ(ask("POST", "/api/auth/sign-in/email", { { "email", "rider@example.com" }, { "password", "wrong one!" } }).status, 401);
    auto again = ask("POST", "/api/auth/sign-in/email", { { "email", "rider@example.com" }, { "password", "correct horse" } });
    EXPECT_EQ(again.status, 200);
    // A later sign-in with the right password reports that no account was created.
    EXPECT_EQ(json::parse(again.body)["created"], false);
}

TEST_F(LocalAccount, answers_what_needs_no_online_service_and_refuses_the_rest_clearly)
{
    std::string token = json::parse(
        ask("POST", "/api/auth/sign-in/email", { { "email", "a@b.io" }, { "password", "12345678" } }).body)["token"];
    auto status = ask("GET", "/v1/strava/status", nullptr, token);
    EXPECT_EQ(status.status, 200);
    EXPECT_EQ(json::parse(status.body), json({ { "configured", false }, { "linked", false } }));
    // A token the store never issued is refused with 401.
    EXPECT_EQ(ask("GET", "/v1/strava/status", nullptr, "forged").status, 401);
    EXPECT_EQ(json::parse(ask("GET", "/v1/strava/activities/123", nullptr, token).body)["error"], "not_configured");
    // Events are accepted without any token and answered with 204.
    EXPECT_EQ(ask("POST", "/v1/events", { { "events", json::array() } }).status, 204);
    auto publish = ask("POST", "/v1/profiles", { { "name", "x" } }, token);
    // Publishing needs the online service, so it gets 503 with a named error constant.
    EXPECT_EQ(publish.status, 503);
    EXPECT_EQ(json::parse(publish.body)["error"], publishing_needs_service);
    EXPECT_EQ(json::parse(ask("POST", "/v1/app-handoff/redeem", { { "code", "c" } }).body)["error"],
        browser_sign_in_needs_service);

    EXPECT_EQ(ask("POST", "/api/auth/sign-out", nullptr, token).status, 204);
    // After sign-out the same token no longer opens the account.
    EXPECT_EQ(ask("GET", "/v1/strava/status", nullptr, token).status, 401);
}

TEST_F(LocalAccount, refuses_bad_sign_in_requests)
{
    struct Case {
        json body;
        int status;
    };
    Case const cases[] = {
        { { { "email", "not-an-address" }, { "password", "12345678" } }, 400 },
        { { { "email", "a@b.io" }, { "password", "short" } }, 400 },
        { { { "email", "a@b.io" } }, 400 },
        { "just text", 400 },
    };
    // Each case prints its body if it fails: a malformed address, a short password, a missing
    // password, and a body that is not an object.
    for (auto const& c : cases)
        EXPECT_EQ(ask("POST", "/api/auth/sign-in/email", c.body).status, c.status) << c.body.dump();
    EXPECT_EQ(ask("GET", "/api/auth/sign-in/email").status, 405);
    // None of the refused requests may leave an account file behind.
    EXPECT_FALSE(fs::exists(store.file_path()));
}
