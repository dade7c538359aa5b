// A geometry builder's whole hand-over to a mesh (Mesh::SetChannelArrays): the UI rebuilds a mesh of
// eight channels for every changed graphic, so the channels are written in one pass over the vertices
// that also takes the box, where the separate setters copy each channel in a pass of its own and the
// bounds are taken twice; the sub-mesh of a builder's quads takes that box too. The same channels come
// from a saved mesh's bytes as they lie (Mesh::SetChannelBytes), with no aligned copy of them between.
#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/PointBox.h"
#include "Runtime/Graphics/Mesh/StridedChannelCopy.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace MeshChannelArraysCpp
{
constexpr const char* kChannelArrayMissing = "Mesh: setting the channels failed, a channel array is missing or empty";
constexpr uint8_t kFloat32 = static_cast<uint8_t>(VertexFormat::Float32);
constexpr int32_t kNormal = static_cast<int32_t>(VertexAttribute::Normal);
constexpr int32_t kTangent = static_cast<int32_t>(VertexAttribute::Tangent);
constexpr int32_t kColor = static_cast<int32_t>(VertexAttribute::Color);
constexpr int32_t kUV0 = static_cast<int32_t>(VertexAttribute::UV0);
// The largest vertex index a 16-bit index buffer stores whole.
constexpr uint32_t kLargest16BitIndex = 0xFFFF;

// Where a channel's first vertex lies in the block and how far apart its vertices are.
struct Target
{
    uint8_t* at;
    size_t stride;
};

// Whether the triangles are the two of each quad of four vertices in order (c, c + 1, c + 2, c + 2,
// c + 3, c), every vertex in one: then the box of the vertices the triangles use is the vertices' own.
// One comparison an index with nothing carried between them, where the box of the used vertices is a
// look-up an index and a chain of minima through all of them.
bool AreQuadsOfEveryVertex(const uint32_t* triangles, size_t indexCount, uint32_t vertexCount)
{
    constexpr uint32_t kCorner[6] = {0, 1, 2, 2, 3, 0};
    if (vertexCount % 4 != 0 || indexCount != static_cast<size_t>(vertexCount) / 4 * 6)
        return false;
    bool same = true;
    for (size_t q = 0; q < indexCount / 6; ++q)
    {
        const uint32_t corner = static_cast<uint32_t>(q) * 4;
        for (int k = 0; k < 6; ++k)
            same &= triangles[q * 6 + k] == corner + kCorner[k];
    }
    return same;
}

// A byte's colour component as the float colour setter stores it, each value the same division (a
// look-up, not four divisions a vertex).
const std::array<float, 256>& UnitComponents()
{
    static const std::array<float, 256> s_Values = [] {
        std::array<float, 256> values{};
        for (int32_t v = 0; v < 256; ++v)
            values[static_cast<size_t>(v)] = static_cast<float>(v) / 255.0f;
        return values;
    }();
    return s_Values;
}

constexpr const char* kQuadVerticesMissing =
    "Mesh: setting the quads failed, the vertices are missing or not four a quad";
// The channels a builder hands over whole.
constexpr uint32_t kBuilderMask = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Normal) |
                                  ChannelBit(VertexAttribute::Tangent) | ChannelBit(VertexAttribute::Color) |
                                  (0xFu << kUV0);

// The placed vertices' own channels: position, byte colour, first texture coordinates.
constexpr uint32_t kQuadMask =
    ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color) | ChannelBit(VertexAttribute::UV0);
// What the canvas reads for a mesh without normals or tangents (and zero for missing coordinates).
const Vector3f kMissingNormal(0.0f, 0.0f, -1.0f);
const Vector4f kMissingTangent(1.0f, 0.0f, 0.0f, -1.0f);
// A placed vertex's bytes: position, byte colour, first texture coordinates.
constexpr size_t kPlacedVertexSize = sizeof(Vector3f) + sizeof(uint32_t) + sizeof(Vector2f);

// The cleared mesh laid out for the placed vertices' three channels of n vertices, no other (the caller
// writes all three for every vertex).
void LayOutQuadChannels(Mesh& mesh, uint32_t n)
{
    mesh.ClearForRefill();
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[0] = {kFloat32, 3};
    formats.channels[kColor] = {static_cast<uint8_t>(VertexFormat::UNorm8), 4};
    formats.channels[kUV0] = {kFloat32, 2};
    mesh.ResizeVerticesWithFormats(n, kQuadMask, kQuadMask, formats, kQuadMask);
}

// Where each of the builder's channels goes in the laid-out block (the placed vertices' three only,
// when compact).
struct BuilderTargets
{
    Target position{}, normal{}, tangent{}, color{}, uv0{}, uv1{}, uv2{}, uv3{};
    explicit BuilderTargets(VertexData& data, bool compact = false)
    {
        uint8_t* bytes = data.GetData();
        const auto target = [&](int32_t c) {
            return Target{bytes + data.GetChannelOffset(c), static_cast<size_t>(data.GetChannelStride(c))};
        };
        position = target(0);
        color = target(kColor);
        uv0 = target(kUV0);
        if (compact)
            return;
        normal = target(kNormal);
        tangent = target(kTangent);
        uv1 = target(kUV0 + 1);
        uv2 = target(kUV0 + 2);
        uv3 = target(kUV0 + 3);
    }
};

// The even vertices' box joined with the last vertex of an odd count, then with the odd vertices' box.
template <class PositionOf> PointBox JoinedBoxes(PointBox box, const PointBox& oddBox, PositionOf positionOf, uint32_t n)
{
    if (n % 2 != 0)
        box.Extend(positionOf(n - 1));
    if (!oddBox.IsEmpty())
    {
        box.Extend(oddBox.lo);
        box.Extend(oddBox.hi);
    }
    return box;
}

// Position i of positions of three floats packed at bytes of no alignment.
struct PackedPositions
{
    const uint8_t* at = nullptr;
    Vector3f operator()(uint32_t i) const
    {
        Vector3f position;
        std::memcpy(&position, at + static_cast<size_t>(i) * sizeof(Vector3f), sizeof(Vector3f));
        return position;
    }
};

// Two boxes, of the even and the odd vertices, so that each minimum waits for the one two vertices
// back, not the one before; joined after (a minimum is the same whatever the order). Stretches of
// vertices may be taken in turn, each from an even vertex: they give what one pass gives.
// positionOf(i) is vertex i's position.
struct EvenOddBoxes
{
    PointBox even, odd;
    template <class PositionOf> void ExtendPairs(PositionOf positionOf, uint32_t first, uint32_t end)
    {
        // Locals, so that the boxes stay in registers however positionOf reads.
        PointBox evenBox = even, oddBox = odd;
        for (uint32_t i = first; i + 1 < end; i += 2)
        {
            evenBox.Extend(positionOf(i));
            oddBox.Extend(positionOf(i + 1));
        }
        even = evenBox;
        odd = oddBox;
    }
    template <class PositionOf> PointBox Joined(PositionOf positionOf, uint32_t n) const
    {
        return JoinedBoxes(even, odd, positionOf, n);
    }
    // ExtendPairs over positions of three floats packed at positions (bytes of no alignment).
    void ExtendPackedPairs(const uint8_t* positions, uint32_t first, uint32_t end);
};

#if defined(__SSE2__)
__m128 LanesOf(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}

Vector3f Vector3Of(__m128 v)
{
    float f[4];
    _mm_storeu_ps(f, v);
    return Vector3f(f[0], f[1], f[2]);
}
#endif

void EvenOddBoxes::ExtendPackedPairs(const uint8_t* positions, uint32_t first, uint32_t end)
{
#if defined(__SSE2__)
    // A pair's two positions are two 16-byte loads within its 24 bytes: the even one with the odd one's
    // x in its fourth lane, the odd one from four bytes before it, moved down a lane; the fourth lanes
    // are never read from the box. minps(p, lo) is p < lo ? p : lo, as std::min(lo, p) in Extend;
    // maxps(p, hi) is hi < p ? p : hi, as std::max(hi, p).
    __m128 evenLo = LanesOf(even.lo), evenHi = LanesOf(even.hi);
    __m128 oddLo = LanesOf(odd.lo), oddHi = LanesOf(odd.hi);
    for (uint32_t i = first; i + 1 < end; i += 2)
    {
        const float* pair = reinterpret_cast<const float*>(positions + static_cast<size_t>(i) * sizeof(Vector3f));
        const __m128 p = _mm_loadu_ps(pair);
        const __m128 shifted = _mm_loadu_ps(pair + 2);
        const __m128 q = _mm_shuffle_ps(shifted, shifted, _MM_SHUFFLE(3, 3, 2, 1));
        evenLo = _mm_min_ps(p, evenLo);
        evenHi = _mm_max_ps(p, evenHi);
        oddLo = _mm_min_ps(q, oddLo);
        oddHi = _mm_max_ps(q, oddHi);
    }
    even.lo = Vector3Of(evenLo);
    even.hi = Vector3Of(evenHi);
    odd.lo = Vector3Of(oddLo);
    odd.hi = Vector3Of(oddHi);
#else
    ExtendPairs(PackedPositions{positions}, first, end);
#endif
}

template <class PositionOf> PointBox BoxOfEach(PositionOf positionOf, uint32_t n)
{
    EvenOddBoxes boxes;
    boxes.ExtendPairs(positionOf, 0, n);
    return boxes.Joined(positionOf, n);
}

PointBox BoxOf(const Vector3f* positions, uint32_t n)
{
    return BoxOfEach([positions](uint32_t i) { return positions[i]; }, n);
}

// The two triangles of each of the quads of n vertices in order.
template <class Index> void WriteQuadTriangles(Index* triangles, uint32_t n)
{
    for (uint32_t q = 0; q < n / 4; ++q)
    {
        const Index corner = static_cast<Index>(q * 4);
        Index* quad = triangles + static_cast<size_t>(q) * 6;
        quad[0] = corner;
        quad[1] = static_cast<Index>(corner + 1);
        quad[2] = static_cast<Index>(corner + 2);
        quad[3] = static_cast<Index>(corner + 2);
        quad[4] = static_cast<Index>(corner + 3);
        quad[5] = corner;
    }
}
} // namespace MeshChannelArraysCpp

void Mesh::LayOutBuilderChannels(uint32_t n)
{
    using namespace MeshChannelArraysCpp;
    ClearForRefill();
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.channels[0] = {kFloat32, 3};
    formats.channels[kNormal] = {kFloat32, 3};
    formats.channels[kTangent] = {kFloat32, 4};
    formats.channels[kColor] = {kFloat32, 4};
    for (int32_t set = 0; set < MeshChannelArrays::kTexCoordSets; ++set)
        formats.channels[kUV0 + set] = {kFloat32, 2};
    // Channels the cleared layout holds besides these stay, zeroed, as the separate setters leave them;
    // the builder's own channels are written for every vertex by each caller, so they are not zeroed first.
    const uint32_t present = m_SharedData->m_VertexData.GetChannelMask();
    ResizeVerticesWithFormats(n, present | kBuilderMask, kBuilderMask, formats, kBuilderMask);
}

void Mesh::FinishBuilderChannels(const void* triangles, size_t indexCount, const PointBox& box,
                                 bool quadsOfEveryVertex, uint32_t flags)
{
    using namespace MeshChannelArraysCpp;
    const uint32_t n = static_cast<uint32_t>(GetVertexCount());
    SetChannelsDirty(kBuilderMask, false);
    if (SetIndices(triangles, indexCount, 0, MeshTopology::Triangles,
                   flags | MeshIndexFlags::kMarkCollisionStale | MeshIndexFlags::kKeepSubMeshBounds, 0))
    {
        // The sub-mesh's box from the given triangles (every one below the count, as the write checked),
        // unless a 16-bit buffer kept only their low bits; a builder's quads use every vertex.
        if (m_SharedData->GetIndexSize() != sizeof(uint32_t) && n > kLargest16BitIndex + 1)
            RecalculateSubMeshBounds(0);
        else if (quadsOfEveryVertex)
            m_SharedData->m_SubMeshes[0].localAABB = box.ToAABB();
        else
        {
            const uint8_t* bytes = m_SharedData->m_VertexData.GetData();
            const uint8_t* positions = bytes + m_SharedData->m_VertexData.GetChannelOffset(0);
            const size_t stride = m_SharedData->m_VertexData.GetChannelStride(0);
            const uint32_t* indices = static_cast<const uint32_t*>(triangles);
            PointBox used;
            for (size_t k = 0; k < indexCount; ++k)
            {
                Vector3f p;
                std::memcpy(&p, positions + indices[k] * stride, sizeof(Vector3f));
                used.Extend(p);
            }
            m_SharedData->m_SubMeshes[0].localAABB = used.ToAABB();
        }
    }
    SetBounds(box.ToAABB());
}

void Mesh::SetChannelArrays(const MeshChannelArrays& arrays)
{
    using namespace MeshChannelArraysCpp;
    const uint32_t n = arrays.vertexCount;
    QUARN_FAIL_RETURN_VOID_IF(n == 0 || arrays.positions == nullptr ||
                                  (arrays.colors == nullptr) == (arrays.floatColors == nullptr) ||
                                  arrays.normals == nullptr || arrays.tangents == nullptr,
                              kChannelArrayMissing, GetInstanceID());
    for (const float* uvs : arrays.texCoords)
        QUARN_FAIL_RETURN_VOID_IF(uvs == nullptr, kChannelArrayMissing, GetInstanceID());
    LayOutBuilderChannels(n);

    // Every pointer, offset and stride in locals: the build lets any store alias, so each would
    // otherwise be read again for every vertex.
    const BuilderTargets to(m_SharedData->m_VertexData);
    const Vector3f* positions = arrays.positions;
    const Vector3f* normals = arrays.normals;
    const Vector4f* tangents = arrays.tangents;
    const ColorRGBA32* colors = arrays.colors;
    const ColorRGBAf* floatColors = arrays.floatColors;
    const float* texCoords0 = arrays.texCoords[0];
    const float* texCoords1 = arrays.texCoords[1];
    const float* texCoords2 = arrays.texCoords[2];
    const float* texCoords3 = arrays.texCoords[3];
    const float* units = UnitComponents().data();
    for (uint32_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        std::memcpy(to.position.at + i * to.position.stride, &p, sizeof(Vector3f));
        std::memcpy(to.normal.at + i * to.normal.stride, &normals[i], sizeof(Vector3f));
        std::memcpy(to.tangent.at + i * to.tangent.stride, &tangents[i], sizeof(Vector4f));
        if (floatColors != nullptr)
            std::memcpy(to.color.at + i * to.color.stride, &floatColors[i], sizeof(ColorRGBAf));
        else
        {
            const ColorRGBA32 c = colors[i];
            const float converted[4] = {units[c.r], units[c.g], units[c.b], units[c.a]};
            std::memcpy(to.color.at + i * to.color.stride, converted, sizeof(converted));
        }
        std::memcpy(to.uv0.at + i * to.uv0.stride, texCoords0 + 2 * i, 2 * sizeof(float));
        std::memcpy(to.uv1.at + i * to.uv1.stride, texCoords1 + 2 * i, 2 * sizeof(float));
        std::memcpy(to.uv2.at + i * to.uv2.stride, texCoords2 + 2 * i, 2 * sizeof(float));
        std::memcpy(to.uv3.at + i * to.uv3.stride, texCoords3 + 2 * i, 2 * sizeof(float));
    }
    FinishBuilderChannels(arrays.triangles, arrays.indexCount, BoxOf(positions, n),
                          AreQuadsOfEveryVertex(arrays.triangles, arrays.indexCount, n), 0);
}

namespace MeshChannelArraysCpp
{
// 2,048 vertices of every channel are 176 KB of each side, so a stretch's packed positions (24 KB) are
// still in the cache when its box is taken behind its copy. Even, as EvenOddBoxes asks.
constexpr uint32_t kBoxStretchVertices = 2048;

// The channels copied a stretch at a time, with the box of the n positions of three floats each that
// the from side holds packed at positions (bytes of no alignment), as BoxOf takes it.
PointBox CopyStridedChannelsWithBox(const StridedChannelCopy* channels, int32_t channelCount, uint32_t n,
                                    const uint8_t* positions)
{
    const PackedPositions positionOf{positions};
    EvenOddBoxes boxes;
    std::array<StridedChannelCopy, 8> stretch{};
    QUARN_ASSERT(channelCount <= static_cast<int32_t>(stretch.size()));
    for (uint32_t first = 0; first < n; first += kBoxStretchVertices)
    {
        const uint32_t count = std::min(kBoxStretchVertices, n - first);
        for (int32_t k = 0; k < channelCount; ++k)
        {
            stretch[k] = channels[k];
            stretch[k].from += first * channels[k].fromStride;
            stretch[k].to += first * channels[k].toStride;
        }
        CopyStridedChannels(stretch.data(), channelCount, count);
        boxes.ExtendPackedPairs(positions, first, first + count);
    }
    return boxes.Joined(positionOf, n);
}

// n placed vertices (n even) copied into a block laid out as they are, with the box of their positions
// taken in the same pass as BoxOfEach takes it: the even and the odd vertices' minima apart, each lane
// the minimum std::min keeps (the first of equals, signed zeros included), joined after.
// A position's move before the copy: x and y moved, then y mirrored when asked (the same float
// operations as the text layout's own placement).
struct PositionMove
{
    bool move = false;
    float x = 0.0f;
    float y = 0.0f;
    bool mirror = false;
};

// The move of the position whose bytes start at position (any alignment).
void MoveBytes(uint8_t* position, const PositionMove& move)
{
    float x, y;
    std::memcpy(&x, position, sizeof(float));
    std::memcpy(&y, position + 4, sizeof(float));
    const float movedY = y + move.y;
    x = x + move.x;
    y = move.mirror ? -movedY : movedY;
    std::memcpy(position, &x, sizeof(float));
    std::memcpy(position + 4, &y, sizeof(float));
}

PositionMove MoveOf(const MeshQuadVertices& quads)
{
    PositionMove move;
    move.move = quads.placement != QuadPlacement::kAsGiven;
    move.x = quads.placementOffset.x;
    move.y = quads.placementOffset.y;
    move.mirror = quads.placement == QuadPlacement::kMovedAndMirrored;
    return move;
}

PointBox CopyPlacedVerticesWithBox(uint8_t* to, const uint8_t* from, uint32_t n, const PositionMove& move)
{
    const auto positionOf = [to](uint32_t i) {
        Vector3f position;
        std::memcpy(&position, to + static_cast<size_t>(i) * kPlacedVertexSize, sizeof(Vector3f));
        return position;
    };
#if defined(__SSE2__)
    static_assert(kPlacedVertexSize == 24, "two vertices are three 16-byte moves");
    __m128 evenLo = _mm_set1_ps(MinMaxAABB::kInfinity), oddLo = evenLo;
    __m128 evenHi = _mm_set1_ps(-MinMaxAABB::kInfinity), oddHi = evenHi;
    // The move in the x and y lanes alone (z and the colour's bits pass untouched, no NaN quieted): the
    // sum's low half taken with the rest of the vertex, the mirror a flip of the y lane's sign bit, as -y.
    const __m128 moveBy = _mm_setr_ps(move.x, move.y, 0.0f, 0.0f);
    const __m128 mirrorBit = _mm_castsi128_ps(_mm_setr_epi32(0, move.mirror ? INT32_MIN : 0, 0, 0));
    const auto moved = [&](__m128 v) {
        const __m128 sum = _mm_xor_ps(_mm_add_ps(v, moveBy), mirrorBit);
        return _mm_castpd_ps(_mm_move_sd(_mm_castps_pd(v), _mm_castps_pd(sum)));
    };
    for (uint32_t i = 0; i + 1 < n; i += 2)
    {
        const float* pair = reinterpret_cast<const float*>(from + static_cast<size_t>(i) * kPlacedVertexSize);
        float* target = reinterpret_cast<float*>(to + static_cast<size_t>(i) * kPlacedVertexSize);
        // A position's fourth lane is its vertex's colour, never read from the box.
        __m128 even = _mm_loadu_ps(pair);
        __m128 middle = _mm_loadu_ps(pair + 4);
        __m128 odd = _mm_loadu_ps(pair + 6);
        const __m128 last = _mm_loadu_ps(pair + 8);
        if (move.move)
        {
            // The odd vertex's x and y are the upper half of the middle move (its z and colour the
            // last move's lower half, untouched).
            even = moved(even);
            odd = moved(odd);
            middle = _mm_shuffle_ps(middle, odd, _MM_SHUFFLE(1, 0, 1, 0));
        }
        _mm_storeu_ps(target, even);
        _mm_storeu_ps(target + 4, middle);
        _mm_storeu_ps(target + 8, last);
        // minps(p, lo) is p < lo ? p : lo, as std::min(lo, p); maxps(p, hi) is hi < p ? p : hi.
        evenLo = _mm_min_ps(even, evenLo);
        evenHi = _mm_max_ps(even, evenHi);
        oddLo = _mm_min_ps(odd, oddLo);
        oddHi = _mm_max_ps(odd, oddHi);
    }
    if (n % 2 != 0)
    {
        std::memcpy(to + static_cast<size_t>(n - 1) * kPlacedVertexSize,
                    from + static_cast<size_t>(n - 1) * kPlacedVertexSize, kPlacedVertexSize);
        if (move.move)
            MoveBytes(to + static_cast<size_t>(n - 1) * kPlacedVertexSize, move);
    }
    PointBox box, oddBox;
    box.lo = Vector3Of(evenLo);
    box.hi = Vector3Of(evenHi);
    oddBox.lo = Vector3Of(oddLo);
    oddBox.hi = Vector3Of(oddHi);
    return JoinedBoxes(box, oddBox, positionOf, n);
#else
    std::memcpy(to, from, static_cast<size_t>(n) * kPlacedVertexSize);
    for (uint32_t i = 0; move.move && i < n; ++i)
        MoveBytes(to + static_cast<size_t>(i) * kPlacedVertexSize, move);
    return BoxOfEach(positionOf, n);
#endif
}
} // namespace MeshChannelArraysCpp

void Mesh::SetChannelBytes(const MeshChannelBytes& bytes)
{
    using namespace MeshChannelArraysCpp;
    const uint32_t n = bytes.vertexCount;
    QUARN_FAIL_RETURN_VOID_IF(n == 0 || bytes.positions == nullptr || bytes.colors == nullptr ||
                                  bytes.normals == nullptr || bytes.tangents == nullptr,
                              kChannelArrayMissing, GetInstanceID());
    for (const uint8_t* uvs : bytes.texCoords)
        QUARN_FAIL_RETURN_VOID_IF(uvs == nullptr, kChannelArrayMissing, GetInstanceID());
    LayOutBuilderChannels(n);
    const BuilderTargets to(m_SharedData->m_VertexData);
    const auto spread = [](const uint8_t* from, const Target& target, size_t size) {
        return StridedChannelCopy{from, size, target.at, target.stride, size};
    };
    const StridedChannelCopy channels[] = {
        spread(bytes.positions, to.position, sizeof(Vector3f)),
        spread(bytes.normals, to.normal, sizeof(Vector3f)),
        spread(bytes.tangents, to.tangent, sizeof(Vector4f)),
        spread(bytes.colors, to.color, sizeof(ColorRGBAf)),
        spread(bytes.texCoords[0], to.uv0, 2 * sizeof(float)),
        spread(bytes.texCoords[1], to.uv1, 2 * sizeof(float)),
        spread(bytes.texCoords[2], to.uv2, 2 * sizeof(float)),
        spread(bytes.texCoords[3], to.uv3, 2 * sizeof(float)),
    };
    static_assert(MeshChannelBytes::kTexCoordSets == 4, "one channel a texture coordinate set");
    const int32_t channelCount = static_cast<int32_t>(std::size(channels));
    const PointBox box = CopyStridedChannelsWithBox(channels, channelCount, n, bytes.positions);
    FinishBuilderChannels(nullptr, 0, box, AreQuadsOfEveryVertex(nullptr, 0, n), 0);
}

void Mesh::SetQuadVertices(const MeshQuadVertices& quads)
{
    using namespace MeshChannelArraysCpp;
    const uint32_t n = quads.vertexCount;
    QUARN_FAIL_RETURN_VOID_IF(n == 0 || n % 4 != 0 || quads.vertices == nullptr, kQuadVerticesMissing,
                              GetInstanceID());
    // The constant channels a canvas reads as these when a mesh lacks them are left out: the placed
    // vertices' three channels are all the mesh holds, 24 bytes a vertex instead of 88.
    const bool compact = quads.normal == kMissingNormal && quads.tangent == kMissingTangent &&
                         quads.texCoord1 == Vector2f(0.0f, 0.0f);
    if (compact)
        LayOutQuadChannels(*this, n);
    else
        LayOutBuilderChannels(n);
    const BuilderTargets to(m_SharedData->m_VertexData, compact);
    const uint8_t* from = quads.vertices;
    const size_t fromStride = quads.stride;
    const PositionMove placement = MoveOf(quads);
    const float scale = quads.scale;
    const float offsetX = quads.offset.x, offsetY = quads.offset.y;
    // x + 0 is not x for x = -0: an offset of zero is not added, as a builder's unmoved quads are not.
    const bool moved = offsetX != 0.0f || offsetY != 0.0f;
    const Vector3f normal = quads.normal;
    const Vector4f tangent = quads.tangent;
    const Vector2f texCoord1 = quads.texCoord1;
    const Vector2f zero;
    const float* units = UnitComponents().data();
    PointBox box;
    // Unscaled and unmoved placed vertices laid out as the compact block lays out its vertices are
    // the block's bytes as they are: one copy, then the box of the copied positions.
    const uint8_t* block = to.position.at;
    if (compact && scale == 1.0f && !moved && fromStride == to.position.stride && fromStride == kPlacedVertexSize &&
        to.color.at == block + sizeof(Vector3f) && to.uv0.at == block + sizeof(Vector3f) + sizeof(uint32_t))
    {
        FinishQuadTriangles(CopyPlacedVerticesWithBox(to.position.at, from, n, placement), n);
        return;
    }
    // Each vertex placed in scalars and stored from them: a record or array written a float at a time
    // and read back whole stalls on its own stores. The box of the even and of the odd vertices as
    // BoxOf takes it (the same minima in the same order, signed zeros included); the count is even.
    float evenLoX = MinMaxAABB::kInfinity, evenLoY = evenLoX, evenLoZ = evenLoX;
    float evenHiX = -MinMaxAABB::kInfinity, evenHiY = evenHiX, evenHiZ = evenHiX;
    float oddLoX = evenLoX, oddLoY = evenLoX, oddLoZ = evenLoX;
    float oddHiX = evenHiX, oddHiY = evenHiX, oddHiZ = evenHiX;
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t* vertex = from + i * fromStride;
        float x, y, z;
        std::memcpy(&x, vertex, sizeof(float));
        std::memcpy(&y, vertex + 4, sizeof(float));
        std::memcpy(&z, vertex + 8, sizeof(float));
        if (placement.move)
        {
            const float movedY = y + placement.y;
            x = x + placement.x;
            y = placement.mirror ? -movedY : movedY;
        }
        x *= scale;
        y *= scale;
        z *= scale;
        if (moved)
        {
            x += offsetX;
            y += offsetY;
        }
        if (i % 2 == 0)
        {
            evenLoX = std::min(evenLoX, x), evenLoY = std::min(evenLoY, y), evenLoZ = std::min(evenLoZ, z);
            evenHiX = std::max(evenHiX, x), evenHiY = std::max(evenHiY, y), evenHiZ = std::max(evenHiZ, z);
        }
        else
        {
            oddLoX = std::min(oddLoX, x), oddLoY = std::min(oddLoY, y), oddLoZ = std::min(oddLoZ, z);
            oddHiX = std::max(oddHiX, x), oddHiY = std::max(oddHiY, y), oddHiZ = std::max(oddHiZ, z);
        }
        uint8_t* position = to.position.at + i * to.position.stride;
        std::memcpy(position, &x, sizeof(float));
        std::memcpy(position + 4, &y, sizeof(float));
        std::memcpy(position + 8, &z, sizeof(float));
        uint32_t color;
        std::memcpy(&color, vertex + sizeof(Vector3f), sizeof(color));
        uint64_t uv;
        std::memcpy(&uv, vertex + sizeof(Vector3f) + sizeof(color), sizeof(uv));
        std::memcpy(to.uv0.at + i * to.uv0.stride, &uv, sizeof(uv));
        if (compact)
        {
            std::memcpy(to.color.at + i * to.color.stride, &color, sizeof(color));
            continue;
        }
        const uint8_t* c = vertex + sizeof(Vector3f);
        const float converted[4] = {units[c[0]], units[c[1]], units[c[2]], units[c[3]]};
        std::memcpy(to.color.at + i * to.color.stride, converted, sizeof(converted));
        std::memcpy(to.normal.at + i * to.normal.stride, &normal, sizeof(Vector3f));
        std::memcpy(to.tangent.at + i * to.tangent.stride, &tangent, sizeof(Vector4f));
        std::memcpy(to.uv1.at + i * to.uv1.stride, &texCoord1, sizeof(Vector2f));
        std::memcpy(to.uv2.at + i * to.uv2.stride, &zero, sizeof(Vector2f));
        std::memcpy(to.uv3.at + i * to.uv3.stride, &zero, sizeof(Vector2f));
    }
    PointBox oddBox;
    box.lo = Vector3f(evenLoX, evenLoY, evenLoZ);
    box.hi = Vector3f(evenHiX, evenHiY, evenHiZ);
    oddBox.lo = Vector3f(oddLoX, oddLoY, oddLoZ);
    oddBox.hi = Vector3f(oddHiX, oddHiY, oddHiZ);
    if (!oddBox.IsEmpty())
    {
        box.Extend(oddBox.lo);
        box.Extend(oddBox.hi);
    }
    FinishQuadTriangles(box, n);
}

void Mesh::FinishQuadTriangles(const PointBox& box, uint32_t n)
{
    using namespace MeshChannelArraysCpp;
    // Quads of every vertex span the whole mesh: a 16-bit buffer takes them as they are written (no
    // conversion), and the sub-mesh's vertex range is every vertex (no pass over the indices).
    if (m_SharedData->GetIndexSize() == sizeof(uint16_t) && n <= kLargest16BitIndex + 1)
    {
        // The quads' triangles of any count are the front of one list of the most a 16-bit buffer holds,
        // made once and read by every thread.
        static const std::vector<uint16_t> s_QuadTriangles = [] {
            std::vector<uint16_t> triangles(static_cast<size_t>(kLargest16BitIndex + 1) / 4 * 6);
            WriteQuadTriangles(triangles.data(), kLargest16BitIndex + 1);
            return triangles;
        }();
        FinishBuilderChannels(s_QuadTriangles.data(), static_cast<size_t>(n) / 4 * 6, box, true,
                              MeshIndexFlags::kSkipRangeCheck | MeshIndexFlags::kIndices16 |
                                  MeshIndexFlags::kWholeMeshSubMesh);
        return;
    }
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    triangles.resize_uninitialized(static_cast<size_t>(n) / 4 * 6);
    WriteQuadTriangles(triangles.data(), n);
    FinishBuilderChannels(triangles.data(), triangles.size(), box, true, MeshIndexFlags::kSkipRangeCheck);
}

bool Mesh::SetLaidOutChannels(const MeshLaidOutChannels& channels)
{
    using namespace MeshChannelArraysCpp;
    constexpr int32_t kPosition = static_cast<int32_t>(VertexAttribute::Position);
    constexpr int32_t kUV1 = static_cast<int32_t>(VertexAttribute::UV1);
    constexpr uint32_t kLaidOutMask = ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::Color) |
                                      ChannelBit(VertexAttribute::UV0) | ChannelBit(VertexAttribute::UV1);
    const uint32_t n = channels.vertexCount;
    if (n == 0 || channels.positions == nullptr || channels.colors == nullptr || channels.texCoords0 == nullptr ||
        channels.texCoords1 == nullptr || !m_SharedData->m_BlendShapes.vertices.empty())
        return false;
    const VertexData& held = m_SharedData->m_VertexData;
    const auto holds = [&held](int32_t c, uint8_t dimension) {
        const ChannelInfo& channel = held.m_Channels[c];
        return held.HasChannel(static_cast<VertexAttribute>(c)) && channel.format == kFloat32 &&
               channel.GetDimension() == dimension;
    };
    if (n != held.GetVertexCount() || held.GetData() == nullptr || !holds(kPosition, 3) || !holds(kColor, 4) ||
        !holds(kUV0, 2) || !holds(kUV1, 2))
        return false;
    // Normals asked for before are worked out from the positions they were of; a box asked for before
    // is of positions about to be replaced, so it waits for the new ones.
    UnshareForEdit(MeshPendingWork::kBounds);
    const BuilderTargets to(m_SharedData->m_VertexData, true);
    const Target uv1{m_SharedData->m_VertexData.GetData() + m_SharedData->m_VertexData.GetChannelOffset(kUV1),
                     static_cast<size_t>(m_SharedData->m_VertexData.GetChannelStride(kUV1))};
    const Vector3f* positions = channels.positions;
    const ColorRGBA32* colors = channels.colors;
    const Vector2f* texCoords0 = channels.texCoords0;
    const Vector2f* texCoords1 = channels.texCoords1;
    const float* units = UnitComponents().data();
    // A text's vertices share a few colours, most often one: each run of one colour is converted once.
    const auto convert = [units](const ColorRGBA32& c, float* converted) {
        converted[0] = units[c.r], converted[1] = units[c.g], converted[2] = units[c.b], converted[3] = units[c.a];
    };
    uint32_t lastColor;
    std::memcpy(&lastColor, &colors[0], sizeof(lastColor));
    float converted[4];
    convert(colors[0], converted);
    for (uint32_t i = 0; i < n; ++i)
    {
        std::memcpy(to.position.at + i * to.position.stride, &positions[i], sizeof(Vector3f));
        uint32_t color;
        std::memcpy(&color, &colors[i], sizeof(color));
        if (color != lastColor)
        {
            lastColor = color;
            convert(colors[i], converted);
        }
        std::memcpy(to.color.at + i * to.color.stride, converted, sizeof(converted));
        std::memcpy(to.uv0.at + i * to.uv0.stride, &texCoords0[i], sizeof(Vector2f));
        std::memcpy(uv1.at + i * uv1.stride, &texCoords1[i], sizeof(Vector2f));
    }
    SetChannelsDirty(kLaidOutMask, false);
    RecalculateBounds();
    return true;
}
