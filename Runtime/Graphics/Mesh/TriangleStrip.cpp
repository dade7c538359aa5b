/*
 * Both index widths go through the same templates, so counting and writing share one test for
 * degenerate candidates; Append depends on that agreement, because Count sizes the room it then
 * fills without a bounds check.
 */
#include "Runtime/Graphics/Mesh/TriangleStrip.h"

namespace TriangleStripCpp
{
template <class Index> bool IsDegenerate(const Index* s, size_t j)
{
    return s[j] == s[j + 1] || s[j + 1] == s[j + 2] || s[j] == s[j + 2];
}

template <class Index> size_t Count(const Index* indices, size_t count)
{
    size_t triangles = 0;
    // Comparing j + 2 keeps strips of fewer than three indices at zero triangles; count - 2 would
    // wrap.
    for (size_t j = 0; j + 2 < count; ++j)
        triangles += IsDegenerate(indices, j) ? 0 : 1;
    return triangles;
}

template <class Index> void Append(const Index* indices, size_t count, dynamic_array<uint32_t>& output)
{
    const size_t start = output.size();
    // Growing may move the storage, so the write pointer is taken afterwards.
    output.resize_initialized(start + 3 * Count(indices, count), 0);
    uint32_t* out = output.data() + start;
    for (size_t j = 0; j + 2 < count; ++j)
    {
        if (IsDegenerate(indices, j))
            continue;
        // Strip 5 6 7 8 gives (5,6,7), then (7,6,8). Skipped candidates still count towards
        // parity.
        const bool odd = (j & 1) != 0;
        *out++ = indices[odd ? j + 1 : j];
        *out++ = indices[odd ? j : j + 1];
        *out++ = indices[j + 2];
    }
}
} // namespace TriangleStripCpp

size_t CountStripTriangles(const uint16_t* indices, size_t count)
{
    return TriangleStripCpp::Count(indices, count);
}

size_t CountStripTriangles(const uint32_t* indices, size_t count)
{
    return TriangleStripCpp::Count(indices, count);
}

void AppendTrianglesFromStrip(const uint16_t* indices, size_t count, dynamic_array<uint32_t>& output)
{
    TriangleStripCpp::Append(indices, count, output);
}

void AppendTrianglesFromStrip(const uint32_t* indices, size_t count, dynamic_array<uint32_t>& output)
{
    TriangleStripCpp::Append(indices, count, output);
}
