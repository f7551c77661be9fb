# Writes OUTPUT, a C++ source that defines one byte array per NAME=FILE of ENTRIES
# (files relative to SOURCE_DIR), each followed by a NUL, with its size beside it.
set(text "// Generated from the files of src/res; do not edit.\n#include \"res/embedded.h\"\n")
foreach(entry IN LISTS ENTRIES)
  string(REPLACE "=" ";" pair "${entry}")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${SOURCE_DIR}/${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n"
         bytes "${bytes}")
  string(APPEND text "\nconst unsigned char ${name}[] = {\n${bytes}0x00};\n")
  string(APPEND text "const std::size_t ${name}Size = ${size};\n")
endforeach()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
