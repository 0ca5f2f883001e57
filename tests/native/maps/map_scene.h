/*
 * Bundles a temp folder, a loopback fake, service hosts and an HTTP client for map tests. The
 * constructor points the cache root at the temp folder, keeps proxies off loopback and aims every
 * host at the fake. cache() and cached() map paths relative to the app's folder under that root.
 */
#pragma once

#include "fake_web.h"
#include "files/temp_folder.h"
#include "net/http_client.h"
#include "net/service_hosts.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tl::testing {

// A fresh cache folder and every service host pointed at one loopback fake.
struct MapScene {
    TempFolder temp;
    FakeWeb web;
    ServiceHosts hosts;
    HttpClient client;

    explicit MapScene(FakeWeb::Handler handler, HttpSettings settings = {})
        : web(std::move(handler))
        , client(settings)
    {
        setenv("XDG_CACHE_HOME", temp.root().c_str(), 1);
        setenv("NO_PROXY", "127.0.0.1,localhost,::1", 1);
        // Every host uses the fake's base; the last entry is a JSON path below it.
        hosts = { web.base(), web.base(), web.base(), web.base(), web.base(), web.base(), web.base() + "/update.json" };
    }

    // Paths here match only while XDG_CACHE_HOME still points at temp.root(), as the constructor
    // set it.
    std::string cache(std::string const& relative) const { return temp.root() + "/com.bramo.tessaloom/" + relative; }
    bool cached(std::string const& relative) const { return std::filesystem::exists(cache(relative)); }
};

}
