#pragma once
// The vector kernels of CPU skinning, of the vertex pre-transform of batched drawing and of 4x4 matrix
// products, exported with plain linkage under fixed names ("_NEON", the arm64 build's) and argument
// lists: a fixed calling interface. On x86-64 they are the same functions over SSE, with separate
// multiplies and adds (a fused form would differ in the last bit). Nothing is checked, logged or
// allocated: the callers guarantee at least one vertex, end pointers of exactly first + count x the
// source size or stride, and bone indices inside the matrix array. Any thread.
#include "Runtime/Math/Matrix4x4f.h"

#include <cstddef>
#include <cstdint>

extern "C" {
// Matrices are Matrix4x4f (column-major, column 3 the translation). Vertices are tightly packed floats:
// position (3), normal (3), tangent (x, y, z, w); each kernel reads only its source, copy-source and
// influence arrays and writes exactly count destination vertices. Every matrix routine's output may be
// the same memory as an input.
//
// Skinning, per vertex: the blend of the influences' matrices by their weights (as stored, all 16
// elements) applied to the position as a point and to normal and tangent.xyz as directions (not
// renormalised); tangent w is kept. Source and destination share the layout (12, 24 or 40 bytes).
// Influences, one record per vertex: one bone a 32-bit bone index; two bones BoneWeights2 (16 bytes);
// four bones BoneWeights4 (32 bytes). Arguments: skin matrices, first source vertex, source end, first
// influence record, first destination vertex.
void s_SkinVertices_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd, const void* influences,
                         float* destination);
void s_SkinVertices_NoNormals_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                   const void* influences, float* destination);
void s_SkinVertices_Tangents_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                  const void* influences, float* destination);
void s_SkinVertices2Bones_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                               const void* influences, float* destination);
void s_SkinVertices2Bones_NoNormals_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                         const void* influences, float* destination);
void s_SkinVertices2Bones_Tangents_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                        const void* influences, float* destination);
void s_SkinVertices4Bones_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                               const void* influences, float* destination);
void s_SkinVertices4Bones_NoNormals_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                         const void* influences, float* destination);
void s_SkinVertices4Bones_Tangents_NEON(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                        const void* influences, float* destination);

// Strided transform by one matrix: the channels at the source (position; normal; tangent) read `stride`
// bytes apart, each destination vertex followed by the n 32-bit words read at copySource (same stride;
// ignored for n = 0). Arguments: source, source end, copy source, matrix, destination, stride.
#define QUARN_DECLARE_STRIDED_KERNEL(name)                                                                              \
    void name(const void* source, const void* sourceEnd, const void* copySource, const Matrix4x4f* matrix,             \
              void* destination, uint64_t stride);
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_0_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_1_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_2_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_3_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_4_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZ_5_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_0_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_1_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_2_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_3_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_4_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZN_5_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_0_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_1_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_2_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_3_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_4_NEON)
QUARN_DECLARE_STRIDED_KERNEL(s_TransformVertices_Strided_XYZNT_5_NEON)
#undef QUARN_DECLARE_STRIDED_KERNEL

// Sprite vertices (20-byte source: position, uv; destination: position, normal for XYZN and XYZNT,
// tangent for XYZNT, the packed colour, uv: 24, 36 or 52 bytes): the position as a point; the normal minus column 2 and the tangent (column 0, w -1),
// the same for every vertex; then the colour word; then the source uv. Arguments: source, source end,
// matrix, destination, colour.
void s_TransformSpriteVertices_XYZ_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                        void* destination, uint32_t color);
void s_TransformSpriteVertices_XYZN_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                         void* destination, uint32_t color);
void s_TransformSpriteVertices_XYZNT_NEON(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                          void* destination, uint32_t color);

// Matrix routines: copy, transpose, out = lhs x rhs, out[i] = lhs[i] x rhs[i], out[i] = base x a[i] x b[i].
void CopyMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination);
void TransposeMatrix4x4_NEON(const Matrix4x4f* source, Matrix4x4f* destination);
void MultiplyMatrices4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out);
void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out, size_t count);
void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                         Matrix4x4f* out, size_t count);
}

using SkinVerticesKernel = void (*)(const Matrix4x4f* skin, const float* source, const float* sourceEnd,
                                    const void* influences, float* destination);
using TransformVerticesStridedKernel = void (*)(const void* source, const void* sourceEnd, const void* copySource,
                                                const Matrix4x4f* matrix, void* destination, uint64_t stride);
using TransformSpriteVerticesKernel = void (*)(const void* source, const void* sourceEnd, const Matrix4x4f* matrix,
                                               void* destination, uint32_t color);

// The channel sets of the kernels, in table order.
enum class KernelChannels : int32_t
{
    Position = 0,          // XYZ, NoNormals
    PositionNormal = 1,    // XYZN
    PositionNormalTangent, // XYZNT, Tangents
};
constexpr int32_t kKernelChannelSets = 3;
constexpr int32_t kMaxKernelCopiedWords = 5;

// The skinning kernel for 1, 2 or 4 bones per vertex (null for another count).
SkinVerticesKernel GetSkinVerticesKernel(int32_t bonesPerVertex, KernelChannels channels);
// The strided kernels by channel set, then by copied words (0 to 5).
extern const TransformVerticesStridedKernel kTransformVerticesStridedKernels[kKernelChannelSets]
                                                                           [kMaxKernelCopiedWords + 1];
