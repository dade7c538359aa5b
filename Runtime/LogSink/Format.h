#pragma once
// printf-style message builders for log texts and other short-lived strings.
#include "Runtime/Core/Containers/String.h"

#include <cstdarg>
#include <cstddef>

// Longest text Format returns; longer output is cut. The formatting buffer lives on the stack.
constexpr int kFormatBufferSize = 10240;

// Formats into a core string under TempAlloc: release it in the scope that made it.
core::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string FormatV(const char* format, va_list args);

// Formats into a caller's buffer, which always ends NUL-terminated (possibly cut). Returns the
// smaller of size and the full formatted length, so a result equal to size means "cut".
int FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatToBufferV(char* buffer, size_t size, const char* format, va_list args);
