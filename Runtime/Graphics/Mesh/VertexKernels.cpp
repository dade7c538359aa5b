/*
 * Transforms vertex positions, normals and tangents by 4x4 matrices, for skinning, strided meshes
 * and sprites, and copies, transposes and multiplies the matrices themselves. The extern "C"
 * functions are thin instantiations of a few templates, which load a matrix as four columns, form
 * each result in registers or locals and then store it. Skinning kernels are picked through a
 * checked lookup, strided ones through a plain table. The vertex loops test their end after the
 * first pass, so a caller must pass at least one vertex. No mutable state is shared, so calls on
 * separate buffers are independent.
 */
#include "Runtime/Graphics/Mesh/VertexKernels.h"

#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace VertexKernelsCpp
{
// Four floats in one register where the processor has them; the same arithmetic, one lane at a time,
// elsewhere. Multiplies and adds stay separate, so every lane rounds as the scalar expression would.
#if defined(__SSE2__)
struct Float4
{
    __m128 v;
};
// The load is unaligned, so matrices and vertex data need no 16-byte alignment.
inline Float4 Load4(const float* p)
{
    return {_mm_loadu_ps(p)};
}
inline Float4 Splat(float x)
{
    return {_mm_set1_ps(x)};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline void Store4(float* p, Float4 a)
{
    _mm_storeu_ps(p, a.v);
}
// Three lanes only: a vertex's last channel may be the last bytes of the destination.
inline void Store3(float* p, Float4 a)
{
    // The first store writes lanes 0 and 1, 8 bytes; movehl then brings lane 2 down to lane 0 for
    // a 4-byte store, 12 bytes in all.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), a.v);
    _mm_store_ss(p + 2, _mm_movehl_ps(a.v, a.v));
}
#else
struct Float4
{
    float v[4];
};
inline Float4 Load4(const float* p)
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline Float4 Splat(float x)
{
    return {{x, x, x, x}};
}
inline Float4 operator*(Float4 a, Float4 b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Float4 operator+(Float4 a, Float4 b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline void Store4(float* p, Float4 a)
{
    std::memcpy(p, a.v, 16);
}
inline void Store3(float* p, Float4 a)
{
    std::memcpy(p, a.v, 12);
}
#endif

// A matrix by columns: m_Data[0..3] is the first column, and m_Data[12..14] holds the translation.
struct Columns
{
    Float4 c[4];
};

inline Columns LoadColumns(const Matrix4x4f& m)
{
    return {{Load4(m.m_Data), Load4(m.m_Data + 4), Load4(m.m_Data + 8), Load4(m.m_Data + 12)}};
}

// Treats p as (x, y, z, 1), so the fourth column is added whole; there is no divide by w. With an
// identity matrix translated by (5, 0, 0), the point (1, 2, 3) gives (6, 2, 3). Only three floats
// of p are read, so it may end its buffer.
inline Float4 Point(const Columns& m, const float* p)
{
    return m.c[0] * Splat(p[0]) + m.c[1] * Splat(p[1]) + m.c[2] * Splat(p[2]) + m.c[3];
}

// As Point with w = 0: translation has no effect. The result is not normalised, so a matrix that
// scales by 2 doubles its length.
inline Float4 Direction(const Columns& m, const float* d)
{
    return m.c[0] * Splat(d[0]) + m.c[1] * Splat(d[1]) + m.c[2] * Splat(d[2]);
}

// lhs x rhs with every input read before the caller stores.
inline Columns Multiply(const Columns& lhs, const Matrix4x4f& rhs)
{
    // Column j of the product is lhs applied to column j of rhs. Building it in a local is what
    // lets callers store over either input.
    Columns out;
    for (int32_t j = 0; j < 4; ++j)
    {
        const float* r = rhs.m_Data + 4 * j;
        out.c[j] = lhs.c[0] * Splat(r[0]) + lhs.c[1] * Splat(r[1]) + lhs.c[2] * Splat(r[2]) + lhs.c[3] * Splat(r[3]);
    }
    return out;
}

inline void StoreColumns(Matrix4x4f& out, const Columns& m)
{
    for (int32_t j = 0; j < 4; ++j)
        Store4(out.m_Data + 4 * j, m.c[j]);
}

// Position 3, normal 3 and tangent 4 floats, tightly packed: 12, 24 or 40 bytes a vertex. The
// skinning loop uses this as its step for both source and destination, so it must agree with the
// offsets in TransformVertex.
constexpr int32_t FloatsPerVertex(KernelChannels channels)
{
    return channels == KernelChannels::Position ? 3 : channels == KernelChannels::PositionNormal ? 6 : 10;
}

// Writes the vertex's channels of the set, transformed by m.
template <KernelChannels C> inline void TransformVertex(const Columns& m, const float* source, float* destination)
{
    // Each channel is fully read before it is stored, so destination may be exactly the source.
    Store3(destination, Point(m, source));
    if constexpr (C != KernelChannels::Position)
        Store3(destination + 3, Direction(m, source + 3));
    if constexpr (C == KernelChannels::PositionNormalTangent)
    {
        Store3(destination + 6, Direction(m, source + 6));
        // The tangent's fourth component is a handedness sign, not part of the direction, so it is
        // copied and not transformed.
        destination[9] = source[9];
    }
}

// Gives the one matrix for a vertex, so that position, normal and tangent share a single blend.
// Bone indices are not checked: skin must hold each index a record names, even one with weight 0,
// because its matrix is still loaded.
template <int32_t Bones> inline Columns BlendedMatrix(const Matrix4x4f* skin, const uint8_t* record)
{
    if constexpr (Bones == 1)
    {
        // A one-bone record is just a 4-byte index; its weight is taken as 1.
        uint32_t bone;
        std::memcpy(&bone, record, 4);
        return LoadColumns(skin[bone]);
    }
    else
    {
        float weight[Bones];
        uint32_t bone[Bones];
        // Weights come first, then as many indices: 8 + 8 bytes for two bones, 16 + 16 for four.
        // They are used as stored, so weights that do not sum to 1 scale the result. Weights 0.75
        // and 0.25 over bones translated by x = 4 and x = 8 give 3 + 2 = 5.
        std::memcpy(weight, record, sizeof(weight));
        std::memcpy(bone, record + sizeof(weight), sizeof(bone));
        Columns m;
        for (int32_t j = 0; j < 4; ++j)
        {
            Float4 sum = Load4(skin[bone[0]].m_Data + 4 * j) * Splat(weight[0]);
            for (int32_t k = 1; k < Bones; ++k)
                sum = sum + Load4(skin[bone[k]].m_Data + 4 * j) * Splat(weight[k]);
            m.c[j] = sum;
        }
        return m;
    }
}

template <int32_t Bones, KernelChannels C>
void SkinVertices(const Matrix4x4f* skin, const float* source, const float* sourceEnd, const void* influences,
                  float* destination)
{
    constexpr int32_t kFloats = FloatsPerVertex(C);
    // The step through the influences must equal the bytes BlendedMatrix reads per record, or
    // later vertices would pick up the wrong bones.
    constexpr size_t kRecordBytes = Bones == 1 ? 4 : Bones == 2 ? sizeof(BoneWeights2) : sizeof(BoneWeights4);
    const uint8_t* record = static_cast<const uint8_t*>(influences);
    do
    {
        const Columns m = BlendedMatrix<Bones>(skin, record);
        TransformVertex<C>(m, source, destination);
        record += kRecordBytes;
        source += kFloats;
        destination += kFloats;
    } while (source < sourceEnd);
}

// Source and copied words are both read at the same stride, while the output is packed: the
// transformed floats, then Words 4-byte words. PositionNormal with 2 words writes 24 + 8 = 32
// bytes a vertex, whatever the stride.
template <KernelChannels C, int32_t Words>
void TransformStrided(const void* source, const void* sourceEnd, const void* copySource, const Matrix4x4f* matrix,
                      void* destination, uint64_t stride)
{
    constexpr int32_t kFloats = FloatsPerVertex(C);
    const Columns m = LoadColumns(*matrix);
    const uint8_t* read = static_cast<const uint8_t*>(source);
    const uint8_t* copy = static_cast<const uint8_t*>(copySource);
    uint8_t* write = static_cast<uint8_t*>(destination);
    do
    {
        // The local copy takes the whole vertex in before anything is written, and lets the source
        // sit at any byte offset.
        float vertex[kFloats];
        std::memcpy(vertex, read, sizeof(vertex));
        TransformVertex<C>(m, vertex, reinterpret_cast<float*>(write));
        write += kFloats * 4;
        // With no words to copy, copySource is never read.
        if constexpr (Words != 0)
        {
            std::memcpy(write, copy, Words * 4);
            write += Words * 4;
            copy += stride;
        }
        // The loop ends only on equality, so sourceEnd must lie a whole, non-zero number of
        // strides after source; any other distance would run past it.
        read += stride;
    } while (read != sourceEnd);
}

// Reads 20-byte vertices, a position and 8 bytes passed through unchanged, and writes 24, 36 or 52
// bytes depending on the channel set.
template <KernelChannels C>
void TransformSprites(const void* source, const void* sourceEnd, const Matrix4x4f* matrix, void* destination,
                      uint32_t color)
{
    const Columns m = LoadColumns(*matrix);
    const float* d = matrix->m_Data;
    // Every vertex gets the same normal and tangent, so they are formed once: the matrix applied
    // to (0, 0, -1) and to (1, 0, 0), without normalising. An identity matrix gives (0, 0, -1) and
    // (1, 0, 0, -1).
    const float normal[3] = {-d[8], -d[9], -d[10]};
    const float tangent[4] = {d[0], d[1], d[2], -1.0f};
    const uint8_t* read = static_cast<const uint8_t*>(source);
    const uint8_t* end = static_cast<const uint8_t*>(sourceEnd);
    uint8_t* write = static_cast<uint8_t*>(destination);
    do
    {
        float position[3];
        std::memcpy(position, read, 12);
        Store3(reinterpret_cast<float*>(write), Point(m, position));
        write += 12;
        if constexpr (C != KernelChannels::Position)
        {
            std::memcpy(write, normal, 12);
            write += 12;
        }
        if constexpr (C == KernelChannels::PositionNormalTangent)
        {
            std::memcpy(write, tangent, 16);
            write += 16;
        }
        // The one colour of the call goes between the geometry and the 8 passed-through bytes, 12
        // bytes together.
        std::memcpy(write, &color, 4);
        std::memcpy(write + 4, read + 12, 8);
        write += 12;
        read += 20;
    } while (read < end);
}
} // namespace VertexKernelsCpp

extern "C" {
// Defines one plain C function per bone count and channel set, so that each has an address for the
// lookup table and its loop carries no run-time choice of format.
#define QUARN_SKIN_KERNEL(name, bones, channels)                                                                       \
    void name(const Matrix4x4f* skin, const float* source, const float* sourceEnd, const void* influences,              \
              float* destination)                                                                                      \
    {                                                                                                                  \
        VertexKernelsCpp::SkinVertices<bones, KernelChannels::channels>(skin, source, sourceEnd, influences,           \
                                                                        destination);                                  \
    }
// A name without a channel word means position and normal. The NEON suffix does not choose the
// arithmetic: that is SSE2 where the build has it, else scalar.
QUARN_SKIN_KERNEL(s_SkinVertices_NEON, 1, PositionNormal)
QUARN_SKIN_KERNEL(s_SkinVertices_NoNormals_NEON, 1, Position)
QUARN_SKIN_KERNEL(s_SkinVertices_Tangents_NEON, 1, PositionNormalTangent)
QUARN_SKIN_KERNEL(s_SkinVertices2Bones_NEON, 2, PositionNormal)
QUARN_SKIN_KERNEL(s_SkinVertices2Bones_NoNormals_NEON, 2, Position)
QUARN_SKIN_KERNEL(s_SkinVertices2Bones_Tangents_NEON, 2, PositionNormalTangent)
QUARN_SKIN_KERNEL(s_SkinVertices4Bones_NEON, 4, PositionNormal)
QUARN_SKIN_KERNEL(s_SkinVertices4Bones_NoNormals_NEON, 4, Position)
QUARN_SKIN_KERNEL(s_SkinVertices4Bones_Tangents_NEON, 4, PositionNormalTangent)
#undef QUARN_SKIN_KERNEL

#define QUARN_STRIDED_KERNEL(name, channels, words)                                                                    \
    void name(const void* source, const void* sourceEnd, const void* copySource, const Matrix4x4f* matrix,             \
              void* destination, uint64_t stride)                                                                      \
    {                                                                                                                  \
        VertexKernelsCpp::TransformStrided<KernelChannels::channels, words>(source, sourceEnd, copySource, matrix,     \
                                                                            destination, stride);                      \
    }
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_0_NEON, Position, 0)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_1_NEON, Position, 1)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_2_NEON, Position, 2)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_3_NEON, Position, 3)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_4_NEON, Position, 4)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_5_NEON, Position, 5)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_0_NEON, PositionNormal, 0)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_1_NEON, PositionNormal, 1)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_2_NEON, PositionNormal, 2)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_3_NEON, PositionNormal, 3)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_4_NEON, PositionNormal, 4)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_5_NEON, PositionNormal, 5)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_0_NEON, PositionNormalTangent, 0)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_1_NEON, PositionNormalTangent, 1)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_2_NEON, PositionNormalTangent, 2)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_3_NEON, PositionNormalTangent, 3)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_4_NEON, PositionNormalTangent, 4)
QUARN_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_5_NEON, PositionNormalTangent, 5)
#undef QUARN_STRIDED_KERNEL

void s_TransformSpriteVertices_XYZ_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                        void* destination, uint32_t color)
{
    VertexKernelsCpp::TransformSprites<KernelChannels::Position>(source, sourceEnd, matrix, destination, color);
}

void s_TransformSpriteVertices_XYZN_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                         void* destination, uint32_t color)
{
    VertexKernelsCpp::TransformSprites<KernelChannels::PositionNormal>(source, sourceEnd, matrix, destination, color);
}

void s_TransformSpriteVertices_XYZNT_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                          void* destination, uint32_t color)
{
    VertexKernelsCpp::TransformSprites<KernelChannels::PositionNormalTangent>(source, sourceEnd, matrix, destination,
                                                                              color);
}

void CopyMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // All four columns are loaded before the first store, so the two matrices may overlap.
    VertexKernelsCpp::StoreColumns(*destination, VertexKernelsCpp::LoadColumns(*source));
}

void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // The temporary allows a transpose in place. For r = 0 and c = 1, t[1] takes element 4 of the
    // source.
    float t[16];
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
            t[4 * r + c] = source->m_Data[4 * c + r];
    std::memcpy(destination->m_Data, t, sizeof(t));
}

void MultiplyMatrices4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    using namespace VertexKernelsCpp;
    // The product is complete before the store, so out may be lhs or rhs.
    StoreColumns(*out, Multiply(LoadColumns(*lhs), *rhs));
}

void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out, size_t count)
{
    // Out may be the same array as lhs or rhs, but not one shifted forward: with out at lhs + 1,
    // product i would become the input of step i + 1. A count of 0 does nothing.
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4_NEON(lhs + i, rhs + i, out + i);
}

void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* out, size_t count)
{
    using namespace VertexKernelsCpp;
    // Loaded once ahead of the loop, so base keeps its value for every element even when out
    // covers it.
    const Columns baseColumns = LoadColumns(*base);
    for (size_t i = 0; i < count; ++i)
    {
        // Both a[i] and b[i] are read before out[i] is written (out may be a or b).
        const Columns ba = Multiply(baseColumns, a[i]);
        // Stores base x a[i] x b[i]; b[i] is applied to a vertex first and base last.
        StoreColumns(out[i], Multiply(ba, b[i]));
    }
}
}

// Returns null for a bone count other than 1, 2 or 4, or a channel set outside the table, so the
// result needs a check before the call.
SkinVerticesKernel GetSkinVerticesKernel(int32_t bonesPerVertex, KernelChannels channels)
{
    // Rows follow the slot computed below and columns the numeric value of KernelChannels, so
    // reordering that enum means reordering these. Two bones with PositionNormal give row 1, the
    // two-bone kernel without a suffix word for its channels.
    static constexpr SkinVerticesKernel kKernels[3][kKernelChannelSets] = {
        {&s_SkinVertices_NoNormals_NEON, &s_SkinVertices_NEON, &s_SkinVertices_Tangents_NEON},
        {&s_SkinVertices2Bones_NoNormals_NEON, &s_SkinVertices2Bones_NEON, &s_SkinVertices2Bones_Tangents_NEON},
        {&s_SkinVertices4Bones_NoNormals_NEON, &s_SkinVertices4Bones_NEON, &s_SkinVertices4Bones_Tangents_NEON},
    };
    const int32_t slot = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    const int32_t set = static_cast<int32_t>(channels);
    if (slot < 0 || set < 0 || set >= kKernelChannelSets)
        return nullptr;
    return kKernels[slot][set];
}

// Indexed by channel set, then by the number of 4-byte words copied after the transformed
// channels, 0 to 5; each column must match its kernel's word count, as it fixes the output vertex
// size. Nothing checks the indices here, unlike in GetSkinVerticesKernel. Raising
// kMaxKernelCopiedWords without adding kernels would leave null entries at the row ends.
const TransformVerticesStridedKernel kTransformVerticesStridedKernels[kKernelChannelSets][kMaxKernelCopiedWords + 1] = {
    {&s_TransformVertices_Strided_XYZ_0_NEON, &s_TransformVertices_Strided_XYZ_1_NEON,
     &s_TransformVertices_Strided_XYZ_2_NEON, &s_TransformVertices_Strided_XYZ_3_NEON,
     &s_TransformVertices_Strided_XYZ_4_NEON, &s_TransformVertices_Strided_XYZ_5_NEON},
    {&s_TransformVertices_Strided_XYZN_0_NEON, &s_TransformVertices_Strided_XYZN_1_NEON,
     &s_TransformVertices_Strided_XYZN_2_NEON, &s_TransformVertices_Strided_XYZN_3_NEON,
     &s_TransformVertices_Strided_XYZN_4_NEON, &s_TransformVertices_Strided_XYZN_5_NEON},
    {&s_TransformVertices_Strided_XYZNT_0_NEON, &s_TransformVertices_Strided_XYZNT_1_NEON,
     &s_TransformVertices_Strided_XYZNT_2_NEON, &s_TransformVertices_Strided_XYZNT_3_NEON,
     &s_TransformVertices_Strided_XYZNT_4_NEON, &s_TransformVertices_Strided_XYZNT_5_NEON},
};
