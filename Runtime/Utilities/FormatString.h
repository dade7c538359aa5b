#pragma once
// printf-style formatting into a new core string. Free function without state: any thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdarg>
#include <cstddef>

// Longest text FormatString returns; longer results are cut to this many characters.
constexpr size_t kFormatStringMaxLength = 10240;

// The result carries kMemTempAlloc; an empty result (nothing formatted, or a formatter failure)
// carries kMemString.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatString(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
