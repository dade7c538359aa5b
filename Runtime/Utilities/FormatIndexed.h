#pragma once
// Numbered-placeholder formatting: "{0}.{1} {2}" with C-string arguments. Free function without
// state: any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

// Most arguments FormatIndexed reads; later ones are ignored.
constexpr int kFormatIndexedMaxArguments = 10;

// The arguments are C strings ended by a null argument (at most ten are read). "{d}" with a
// single digit d below the argument count is replaced by argument d; "{d}" naming a missing
// argument stays as written; "{{" and "}}" stand for "{" and "}"; any other "{...}" is dropped.
// Only the first byte after "{" is the index, so "{12}" means argument 1. Without arguments the
// format comes back unchanged, braces included. The result carries kMemString.
core::string FormatIndexed(const char* format, ...) __attribute__((sentinel));
