# Writes the bridge script into a C++ source as bytes, so the installed file
# is exactly the file in the tree (CR LF line ends included).
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.tmp"
"#include \"resolve/bridge_script.h\"\n\nnamespace tl {\n\nnamespace {\nconstexpr unsigned char script[] = { ${bytes} };\n}\n\n"
"std::string_view embedded_bridge_script()\n{\n    return { reinterpret_cast<char const*>(script), ${size} };\n}\n\n}\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
