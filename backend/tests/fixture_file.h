#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string read_fixture(std::string const& relative)
{
    std::ifstream in(std::string(TESSALOOM_FIXTURES) + "/" + relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
