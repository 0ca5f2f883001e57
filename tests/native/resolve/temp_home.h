/*
 * Test fixture that points HOME and XDG_DATA_HOME into a fresh TempFolder and unsets PUBLIC. The
 * constructor records each prior value, and the destructor puts each one back. comms() and
 * script() give the paths expected under the temporary data folder when PUBLIC is absent.
 */
#pragma once

#include "files/temp_folder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace tl::testing {

// HOME, XDG_DATA_HOME and PUBLIC pointed into a fresh folder for one test,
// and put back afterwards.
class TempHome {
public:
    TempHome()
    {
        // Every variable is saved before any is changed, and nullopt marks one that was unset.
        for (auto const* name : { "HOME", "XDG_DATA_HOME", "PUBLIC" }) {
            char const* value = std::getenv(name);
            m_saved.push_back({ name, value ? std::optional<std::string>(value) : std::nullopt });
        }
        setenv("HOME", path("home").c_str(), 1);
        setenv("XDG_DATA_HOME", path("data").c_str(), 1);
        unsetenv("PUBLIC");
    }
    ~TempHome()
    {
        // Unset originals are unset again rather than set to an empty string. This runs before
        // m_folder is destroyed, so the folder still exists while the environment is restored.
        for (auto const& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

    std::string path(std::string const& name) const { return m_folder.path(name); }
    std::string const& root() const { return m_folder.root(); }
    // The comms folder without PUBLIC.
    std::string comms() const { return path("data") + "/com.bramo.tessaloom/tessaloom-resolve"; }
    std::string script() const { return path("data") + "/DaVinciResolve/Fusion/Scripts/Utility/Tessaloom.lua"; }

private:
    TempFolder m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Applies the same restore rule to a single variable: set when a value is held, unset otherwise.
inline void set_or_unset(char const* name, std::optional<std::string> const& value)
{
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

}
