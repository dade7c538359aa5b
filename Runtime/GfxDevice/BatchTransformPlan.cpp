/*
 * Resolves a vertex layout and transform flags into one routine, then runs that routine over a
 * mesh's vertices. ForLayout unpacks the strides and leaves the choice to ForStrides, which stores
 * either a kernel from the installed table or a scalar loop; TransformStrided calls what was
 * stored. The loops take their inputs as a Job built for the one call. The table pointer is the
 * only shared state and is read while a plan is resolved, so a later SetBatchStridedKernels does
 * not change existing plans.
 */
#include "Runtime/GfxDevice/BatchTransformPlan.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace BatchTransformPlanCpp
{
using namespace BatchTransformFlags;

// The bytes of the filled channels: a 4-byte colour and two floats of texture coordinates.
constexpr uint32_t kColorFillBytes = 4;
// Two floats of 4 bytes each.
constexpr uint32_t kTexCoordFillBytes = 8;
// The default stream's tangent (four 0xFF bytes read as normalised values).
constexpr float kTangentFill[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The matrix is stored by columns, so m[12] to m[14] are the translation; the bottom row is not
// read and nothing is divided by w. With no rotation or scale and a translation of (10, 0, 0), the
// point (1, 2, 3) becomes (11, 2, 3).
void TransformPoint(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// TransformPoint's three floats stored one by one: a 12-byte copy of them goes through the stack, and its
// reload waits on the store before it.
void StorePoint(const Matrix4x4f& m, const float* in, uint8_t* write)
{
    float out[3];
    TransformPoint(m, in, out);
    memcpy(write, &out[0], 4);
    memcpy(write + 4, &out[1], 4);
    memcpy(write + 8, &out[2], 4);
}

// Leaves out m[12] to m[14], so moving a node does not change its normals or tangents. Lengths
// follow the matrix: a scale of 2 doubles the vector.
void TransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = m[0] * x + m[4] * y + m[8] * z;
    out[1] = m[1] * x + m[5] * y + m[9] * z;
    out[2] = m[2] * x + m[6] * y + m[10] * z;
}

void Normalize3(float* v)
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector, such as a normal stored as zeros, stays zero instead of being divided by
    // zero.
    if (length <= 0.0f)
        return;
    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
}

// The inputs of one loop run. It owns nothing and points at the caller's matrix and buffers, so it
// must not outlive the call that made it.
struct Job
{
    uint8_t* destination;
    const Matrix4x4f* matrix;
    const uint8_t* position;
    uint32_t positionStride;
    const uint8_t* texCoords; // null without a block
    uint32_t texCoordStride;
    uint32_t texCoordBytes;
    uint32_t count;
};

// As a template argument, it means the block size is read from the job at run time. A size
// unpacked from a layout is at most 255, so it cannot be mistaken for this.
constexpr uint32_t kAnySize = 0xFFFFFFFFu;
// Five 32-bit words, the last column of the kernel table.
constexpr uint32_t kMaxKernelBlockBytes = 20;

// Holds the caller's pointer, not a copy, so the table must stay alive while plans are being
// resolved. A resolved plan keeps the function's address and no longer needs the table.
std::atomic<const BatchStridedKernels*> s_StridedKernels{nullptr};

// The layouts without fills or renormalisation, with copies of constant sizes where the block size
// is a common one.
template <bool Normals, bool Tangents, uint32_t TexCoordBytes> void Transform(const Job& job)
{
    // A copy: the output bytes could alias the caller's matrix, which would make every store reload it.
    const Matrix4x4f m = *job.matrix;
    uint8_t* destination = job.destination;
    const uint8_t* position = job.position;
    const uint8_t* texCoords = job.texCoords;
    // Locals for the same reason: the stores must not make the loop read the job again.
    const uint32_t count = job.count;
    const uint32_t positionStride = job.positionStride;
    const uint32_t texCoordStride = job.texCoordStride;
    const uint32_t texCoordBytes = TexCoordBytes == kAnySize ? job.texCoordBytes : TexCoordBytes;
    // Output vertices are packed without gaps: with normals and an 8-byte block, 12 + 12 + 8 = 32
    // bytes, whatever the source strides are.
    const uint32_t outputStride = 12 + (Normals ? 12 : 0) + (Tangents ? 16 : 0) + texCoordBytes;
    for (uint32_t v = 0; v < count; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        StorePoint(m, in, write);
        read += 12;
        write += 12;
        if constexpr (Normals)
        {
            memcpy(in, read, 12);
            TransformDirection(m, in, out);
            memcpy(write, out, 12);
            read += 12;
            write += 12;
        }
        if constexpr (Tangents)
        {
            memcpy(in, read, 16);
            TransformDirection(m, in, out);
            out[3] = in[3]; // the bitangent's sign
            memcpy(write, out, 16);
            // The read pointer can stay here: the block has a pointer of its own, and the next
            // vertex is found from the position stride.
            write += 16;
        }
        if constexpr (TexCoordBytes == kAnySize)
        {
            if (texCoords != nullptr)
            {
                memcpy(write, texCoords, texCoordBytes);
                texCoords += texCoordStride;
            }
        }
        else if constexpr (TexCoordBytes != 0)
        {
            memcpy(write, texCoords, TexCoordBytes);
            texCoords += texCoordStride;
        }
        // Steps by the stride and not by the bytes read, so channels stored behind the ones used
        // here are passed over.
        position += positionStride;
        destination += outputStride;
    }
}

// Every other combination of the flags, decided per vertex.
void TransformAny(const Job& job, uint32_t flags)
{
    const Matrix4x4f m = *job.matrix;
    uint8_t* destination = job.destination;
    const uint8_t* position = job.position;
    const uint8_t* texCoords = job.texCoords;
    const uint32_t count = job.count;
    const uint32_t positionStride = job.positionStride;
    const uint32_t texCoordStride = job.texCoordStride;
    // Without a block the size must be 0 as well, so that the fills follow directly behind the
    // normal or tangent.
    const uint32_t texCoordBytes = texCoords != nullptr ? job.texCoordBytes : 0;
    const bool normals = (flags & kOutputNormal) != 0;
    const bool tangents = (flags & kOutputTangent) != 0;
    const bool fillNormal = (flags & kFillNormal) != 0;
    const bool fillTangent = (flags & kFillTangent) != 0;
    const bool normalize = (flags & kNormalizeNormals) != 0;
    // Matters when a tangent is read: it lies behind the unwanted normal, at byte 12 + 12 = 24 of
    // the source vertex.
    const uint32_t skipNormal = !normals && (flags & kSkipSourceNormal) != 0 ? 12u : 0u;
    for (uint32_t v = 0; v < count; ++v)
    {
        float in[4];
        float out[4];
        uint8_t* write = destination;
        const uint8_t* read = position;
        memcpy(in, read, 12);
        TransformPoint(m, in, out);
        memcpy(write, out, 12);
        read += 12 + skipNormal;
        write += 12;
        if (normals)
        {
            // A filled normal does not advance the read pointer, because the source has no bytes
            // for it and its tangent directly follows the position.
            if (fillNormal)
                memset(write, 0, 12);
            else
            {
                memcpy(in, read, 12);
                TransformDirection(m, in, out);
                if (normalize)
                    Normalize3(out);
                memcpy(write, out, 12);
                read += 12;
            }
            write += 12;
        }
        if (tangents)
        {
            if (fillTangent)
                memcpy(write, kTangentFill, 16);
            else
            {
                memcpy(in, read, 16);
                TransformDirection(m, in, out);
                if (normalize)
                    Normalize3(out);
                // Set after the renormalisation, which changes three floats only, so the sign goes
                // through unscaled.
                out[3] = in[3];
                memcpy(write, out, 16);
            }
            write += 16;
        }
        if (texCoordBytes != 0)
        {
            memcpy(write, texCoords, texCoordBytes);
            texCoords += texCoordStride;
            write += texCoordBytes;
        }
        if ((flags & kFillColor) != 0)
        {
            memset(write, 0, kColorFillBytes);
            write += kColorFillBytes;
        }
        if ((flags & kFillTexCoord0) != 0)
        {
            memset(write, 0, kTexCoordFillBytes);
            write += kTexCoordFillBytes;
        }
        position += positionStride;
        // The next vertex begins where this one ended, so the output stride is the sum of what was
        // written: position, normal, 8-byte block and filled colour make 12 + 12 + 8 + 4 = 36
        // bytes.
        destination = write;
    }
}

Job MakeJob(const BatchTransformPlan& plan, uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* position,
            const uint8_t* block, uint32_t count)
{
    Job job;
    job.destination = destination;
    job.matrix = &matrix;
    job.position = position;
    job.positionStride = plan.GetPositionStride();
    job.texCoords = block;
    job.texCoordStride = plan.GetBlockStride();
    job.texCoordBytes = plan.GetBlockBytes();
    job.count = count;
    return job;
}

// Gives each Transform instance the signature of the plan's Loop pointer.
template <bool Normals, bool Tangents, uint32_t TexCoordBytes>
void RunTransform(const BatchTransformPlan& plan, uint8_t* destination, const Matrix4x4f& matrix,
                  const uint8_t* position, const uint8_t* block, uint32_t count)
{
    Transform<Normals, Tangents, TexCoordBytes>(MakeJob(plan, destination, matrix, position, block, count));
}

// Passes the flags separately, since a Job does not carry them.
void RunTransformAny(const BatchTransformPlan& plan, uint8_t* destination, const Matrix4x4f& matrix,
                     const uint8_t* position, const uint8_t* block, uint32_t count)
{
    TransformAny(MakeJob(plan, destination, matrix, position, block, count), plan.GetFlags());
}
} // namespace BatchTransformPlanCpp

// Undoes PackBatchSourceLayout: a layout packed from (24, 8, 8, 4096) gives position stride 24,
// block stride 8, block size 8 and block offset 4096.
BatchTransformPlan BatchTransformPlan::ForLayout(uint64_t sourceLayout, uint32_t flags)
{
    const uint32_t positionStride = static_cast<uint32_t>((sourceLayout >> 48) & 0xFF);
    const uint32_t blockStride = static_cast<uint32_t>((sourceLayout >> 40) & 0xFF);
    const uint32_t blockBytes = static_cast<uint32_t>((sourceLayout >> 32) & 0xFF);
    BatchTransformPlan plan = ForStrides(positionStride, blockStride, blockBytes, flags);
    // The layout is recorded only here, so a plan made directly by ForStrides never answers IsFor
    // with true.
    plan.m_SourceLayout = sourceLayout;
    plan.m_BlockOffset = static_cast<uint32_t>(sourceLayout & 0xFFFFFFFFu);
    plan.m_HasLayout = true;
    return plan;
}

BatchTransformPlan BatchTransformPlan::ForStrides(uint32_t positionStride, uint32_t blockStride, uint32_t blockBytes,
                                                  uint32_t flags)
{
    using namespace BatchTransformPlanCpp;
    BatchTransformPlan plan;
    plan.m_Flags = flags;
    // A layout of 0 has no block bytes, so the call counts the channels the flags ask for and the
    // block is added separately.
    plan.m_VertexSize = GetBatchVertexSize(0, flags) + blockBytes;
    plan.m_PositionStride = positionStride;
    plan.m_BlockStride = blockStride;
    plan.m_BlockBytes = blockBytes;
    // Tangents without normals do not count as plain: neither the kernel sets nor the fixed loops
    // have that combination, so RunTransformAny takes it.
    const bool normals = (flags & kOutputNormal) != 0;
    const bool tangents = (flags & kOutputTangent) != 0;
    // Without fills, skips or renormalisation the common layouts get loops whose copies have constant
    // sizes.
    const bool plain = (flags & ~(kOutputNormal | kOutputTangent)) == 0 && (!tangents || normals);
    // Pairs with the release store in SetBatchStridedKernels, so the table's entries are visible
    // along with its pointer.
    const BatchStridedKernels* kernels = s_StridedKernels.load(std::memory_order_acquire);
    // A kernel is given a single stride, so a block must lie at the positions' stride. An 8-byte
    // block fits when both strides are 32; a 6-byte one never does, as it is not whole words.
    if (plain && kernels != nullptr && blockBytes % 4 == 0 && blockBytes <= kMaxKernelBlockBytes &&
        (blockBytes == 0 || blockStride == positionStride))
    {
        // Normals without tangents and a 12-byte block pick kernels[1][3]. The chosen entry must
        // not be null, since m_Loop stays unset on this path.
        const int32_t set = !normals ? 0 : !tangents ? 1 : 2;
        plan.m_Kernel = kernels->kernels[set][blockBytes / 4];
    }
    else if (!plain)
        plan.m_Loop = &RunTransformAny;
    else if (!normals && blockBytes == 0)
        plan.m_Loop = &RunTransform<false, false, 0>;
    else if (!normals && blockBytes == 4)
        plan.m_Loop = &RunTransform<false, false, 4>;
    else if (!normals && blockBytes == 8)
        plan.m_Loop = &RunTransform<false, false, 8>;
    else if (!normals && blockBytes == 12)
        plan.m_Loop = &RunTransform<false, false, 12>;
    else if (!normals)
        plan.m_Loop = &RunTransform<false, false, kAnySize>;
    else if (!tangents && blockBytes == 8)
        plan.m_Loop = &RunTransform<true, false, 8>;
    else if (!tangents)
        plan.m_Loop = &RunTransform<true, false, kAnySize>;
    else
        plan.m_Loop = &RunTransform<true, true, kAnySize>;
    return plan;
}

// Needs a plan from ForLayout or ForStrides, because a default one has no routine to call. The
// destination needs room for vertexCount times GetVertexSize bytes.
void BatchTransformPlan::TransformStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                          const uint8_t* positionSource, const uint8_t* blockSource) const
{
    // The kernels write at least one vertex; no vertices is nothing to do for the loops either.
    if (vertexCount == 0)
        return;
    // Whatever the caller passed, a plan without a block hands on null, which the loops take as
    // nothing to copy.
    const uint8_t* block = m_BlockBytes != 0 ? blockSource : nullptr;
    // Kernels take an end pointer instead of a count: 4 vertices 32 bytes apart end at byte 128.
    // The product is formed in size_t so that it does not wrap at 32 bits on 64-bit targets.
    if (m_Kernel != nullptr)
        m_Kernel(positionSource, positionSource + static_cast<size_t>(vertexCount) * m_PositionStride, block, &matrix,
                 destination, m_PositionStride);
    else
        m_Loop(*this, destination, matrix, positionSource, block, vertexCount);
}

// The release makes a table filled before this call visible to threads that resolve plans
// afterwards. Plans that already hold a kernel keep it, even after a null.
void SetBatchStridedKernels(const BatchStridedKernels* kernels)
{
    BatchTransformPlanCpp::s_StridedKernels.store(kernels, std::memory_order_release);
}
