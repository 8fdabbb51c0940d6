cmake_minimum_required(VERSION 3.25)
# Turns the string table data file (INPUT) into a C++ header (OUTPUT) holding it as a constant
# array, so the program carries its strings without reading any file at run time.
file(STRINGS "${INPUT}" lines ENCODING UTF-8)
get_filename_component(input_name "${INPUT}" NAME)
set(entries "")
set(names "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#.*)?$")
        continue()
    endif()
    if(NOT line MATCHES "^[ \t]*([A-Za-z_][A-Za-z0-9_]*)[ \t]*=[ \t]*(.*)$")
        message(FATAL_ERROR "${INPUT}: not a \"name = value\" line: ${line}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" value)
    if(name IN_LIST names)
        message(FATAL_ERROR "${INPUT}: \"${name}\" is named twice")
    endif()
    list(APPEND names "${name}")
    if(value MATCHES "\\)brv\"")
        message(FATAL_ERROR "${INPUT}: the value of \"${name}\" holds the literal's end marker")
    endif()
    string(APPEND entries "    {\"${name}\", R\"brv(${value})brv\"},\n")
endforeach()
file(WRITE "${OUTPUT}"
"// Generated from resources/${input_name}; edit that file instead.
#pragma once

#include <string_view>

struct NamedString {
    std::string_view name;
    std::string_view value;
};

inline constexpr NamedString namedStrings[] = {
${entries}};
")
