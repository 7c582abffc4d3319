# Script mode: writes NAME.hpp/NAME.cpp holding the bytes of INPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT_DIR}/${NAME}.hpp"
  "#pragma once\n#include <cstddef>\n#include <span>\n\nnamespace zelto::assets {\n"
  "std::span<const unsigned char> ${NAME}();\n}  // namespace zelto::assets\n")
file(WRITE "${OUT_DIR}/${NAME}.cpp"
  "#include \"${NAME}.hpp\"\n\nnamespace zelto::assets {\nnamespace {\n"
  "const unsigned char k_bytes[${size}] = {\n${bytes}\n};\n}  // namespace\n\n"
  "std::span<const unsigned char> ${NAME}() { return {k_bytes, sizeof k_bytes}; }\n"
  "}  // namespace zelto::assets\n")
