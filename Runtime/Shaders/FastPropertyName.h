#pragma once
// Shader property names as process-wide numbers: the first time a name is asked for it gets the next
// free identifier (from 0), and it keeps that identifier for the life of the process, so materials
// store and compare their properties by number and every caller agrees on a name's number. Built-in
// graphics-device parameters have no tagged identifiers: every name is an ordinary property.
//
// Threads: any thread (the table is guarded by its own read-write lock).
#include <cstdint>

namespace FastPropertyName
{
// The identifier of no property, and the name that stands for it.
constexpr int32_t kNoProperty = -1;
constexpr const char* kNoPropertyName = "<noninit>";

// The name's identifier; null and "<noninit>" give kNoProperty.
int32_t Init(const char* name);
} // namespace FastPropertyName
