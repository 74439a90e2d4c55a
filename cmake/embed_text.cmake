# Writes a C++ source that holds a text file's bytes as a function's answer,
# so that the build compiles the file in and remakes the source when it
# changes:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog_text.cpp -DFUNCTION=ChangelogText -DHEADER=changelog.h
#         -P embed_text.cmake
# The bytes go as hexadecimal escapes, so that no text in the file can end
# the literal.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${bytes}")
set(source "// Made by cmake/embed_text.cmake from ${INPUT}; edit that file, not this one.\n")
string(APPEND source "#include \"${HEADER}\"\n\n")
string(APPEND source "std::string_view ${FUNCTION}()\n{\n    static constexpr char bytes[] = \"${escaped}\";\n")
string(APPEND source "    return {bytes, ${size}};\n}\n")
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${source}" @ONLY)
