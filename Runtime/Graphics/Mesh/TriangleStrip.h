#pragma once
// Triangle strips as triangle lists: candidate j of a strip is (s[j], s[j+1], s[j+2]), dropped when
// two of its indices are equal (the joins between strips), and odd candidates are written with
// their first two indices swapped so every triangle keeps the strip's winding. Pure; any thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

size_t CountStripTriangles(const uint16_t* indices, size_t count);
size_t CountStripTriangles(const uint32_t* indices, size_t count);
// Appends the strip's triangles after what the output holds.
void AppendTrianglesFromStrip(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output);
void AppendTrianglesFromStrip(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output);
