#pragma once
// Text handling of GLSL programs for the OpenGL ES device: a combined program source keeps each
// stage's code inside "#ifdef <STAGE>" blocks, which ExtractIfdefBlocks cuts out (the device calls
// it with "VERTEX", "FRAGMENT", "GEOMETRY", "HULL" and "DOMAIN", each on the previous remainder;
// the last remainder is the code every stage shares); and the driver reports array elements and
// members of struct arrays by decorated names, which the other two take apart.
//
// Threads: any; no state.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

// The code of every block opening with "#ifdef " + name (followed by a whitespace character) and
// closing at its matching "#endif", concatenated, under the source's memory label. The remainder,
// when given, receives the source without those blocks (each block taking the character after
// its "#endif" with it). A block without its "#endif" is left in the source.
core::string ExtractIfdefBlocks(const char* name, const core::string& source, core::string* remainder);

// Whether a reported uniform is an array: its name (of at least 4 characters) ends with "[0]" or
// the reported size is above 1. endsWithZeroIndex receives the first test.
bool IsArrayUniformName(const char* name, size_t length, int32_t reportedArraySize, bool* endsWithZeroIndex);

// Takes a struct member's name apart: "s[3].m" is struct "s", member "m", element 3; "sArray.m" is
// struct "sArray", member "m", element 0. False when the name is no struct member; true otherwise,
// with error set (and the parts untouched) when the name cannot be used: nested arrays, or an
// element index that is no number.
bool ParseStructMemberName(const core::string& name, core::string& structName, core::string& memberName,
                           int32_t& elementIndex, core::string& error);
