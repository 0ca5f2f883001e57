/*
 * LibraryHome sets its TempFolder as HOME and the data subfolder as XDG_DATA_HOME for one test. It
 * saves the earlier values in the constructor and restores or unsets them in the destructor.
 * app_data and library build paths to the application's folder inside it.
 */
#pragma once

#include "files/temp_folder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace tl::testing {

// A temporary home with the data folder pointed into it for one test; the
// previous values come back afterwards.
class LibraryHome {
public:
    // Members initialize in declaration order, so m_folder exists and m_home and m_data hold the
    // outer values before setenv runs.
    LibraryHome()
        : m_home(saved("HOME"))
        , m_data(saved("XDG_DATA_HOME"))
    {
        ::setenv("HOME", m_folder.root().c_str(), 1);
        ::setenv("XDG_DATA_HOME", m_folder.path("data").c_str(), 1);
    }
    ~LibraryHome()
    {
        restore("HOME", m_home);
        restore("XDG_DATA_HOME", m_data);
    }

    TempFolder const& folder() const { return m_folder; }
    std::string app_data() const { return m_folder.path("data/com.bramo.tessaloom"); }
    std::string library(std::string const& name) const { return app_data() + "/" + name; }

private:
    static std::optional<std::string> saved(char const* name)
    {
        char const* value = std::getenv(name);
        // An unset variable becomes nullopt, so restore unsets it instead of setting it to empty.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(char const* name, std::optional<std::string> const& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    TempFolder m_folder;
    std::optional<std::string> m_home;
    std::optional<std::string> m_data;
};

}
