/*
 * Reads a whole file into a string in binary mode, from under TESSALOOM_FIXTURES or from beside
 * this header; a file that cannot be opened gives an empty string.
 */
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

// A small crafted file kept beside the tests (relative to backend/tests).
inline std::string read_test_file(std::string const& relative)
{
    // The directory is everything before the last '/', so this needs __FILE__ spelled with forward
    // slashes.
    std::string here = __FILE__;
    std::ifstream in(here.substr(0, here.rfind('/')) + "/" + relative, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}
