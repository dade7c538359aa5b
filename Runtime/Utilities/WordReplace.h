#pragma once
// Rewriting texts in place and bounded copies into C buffers. Free functions without state: any
// thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

#include <cstddef>

// Replaces every occurrence of find at or after start with replacement, left to right, without
// overlaps. An empty find changes nothing. The string keeps its memory label.
void Replace(core::string& text, core::string_ref find, core::string_ref replacement, size_t start = 0);

// Copies min(sourceLength, destinationSize - 1) bytes and a terminating NUL. A zero-sized
// destination is left untouched (there is no room even for the NUL).
void CopyStringTruncated(char* destination, const char* source, size_t destinationSize, size_t sourceLength);
