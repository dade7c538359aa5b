#pragma once
// Building texts from pieces. Each result is sized once before any byte is copied. Free functions
// without state: any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"
#include "Runtime/Utilities/dynamic_array.h"

// a then b; label kMemString.
core::string ConcatCStrings(const char* a, const char* b);
// a then b in a new string; label kMemString.
core::string Concat(const core::string& a, const char* b);
// A copy of a (keeping a's label), then separator only when both a and b are non-empty, then b.
core::string JoinWithSeparator(const core::string& a, const core::string& separator, const core::string& b);
// The elements in order with separator between each two; an empty list gives an empty string.
// Label kMemString.
core::string Join(const dynamic_array<core::string>& elements, core::string_ref separator);
