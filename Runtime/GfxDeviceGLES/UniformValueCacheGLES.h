#pragma once
// The CPU copy of a GLSL program's plain uniforms (those outside uniform blocks). GL takes such
// values only while their program is bound, and one engine program may own several GL programs
// (its instancing variants) with their own locations, so values arriving with the parameters are
// written here, each entry stamped with the device's parameter stamp when it really changes; just
// before a draw the bound variant uploads the entries stamped at or after its own last upload.
// Members of uniform blocks go to the device's constant buffers instead.
//
// Threads: the GL thread; no locks.
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ApiGLES;
class ConstantBufferSetGLES;

// The GL call that uploads an entry, resolved from its parameter's type when the cache is made.
enum class UniformUploadGLES : uint8_t
{
    None,
    Float1,
    Float2,
    Float3,
    Float4,
    Int1,
    Int2,
    Int3,
    Int4,
    Uint1,
    Uint2,
    Uint3,
    Uint4,
    Matrix3,
    Matrix4,
};

struct UniformValueCacheGLES
{
    struct Entry
    {
        int32_t nameID = -1;
        int32_t valueOffset = 0; // in 32-bit words into values
        uint32_t stamp = 0;      // the parameter stamp of the last change
        int32_t uploadCount = 0; // the count the upload call takes (vectors for a vectorized matrix)
        UniformUploadGLES upload = UniformUploadGLES::None;
    };
    // Every word starts as the float quiet NaN, which no value compares equal to bit for bit
    // except itself, so the first real write always lands.
    static constexpr uint32_t kUnsetWord = 0x7FC00000u;

    dynamic_array<Entry> entries{kMemGfxDevice};
    dynamic_array<uint32_t> values{kMemGfxDevice};
};

// One entry per plain value parameter in order; locations receives each parameter's location.
void InitUniformValueCache(UniformValueCacheGLES& cache, const dynamic_array<GpuProgramParams::ValueParameter>& plain,
                           dynamic_array<int32_t>& locations);

// Where the value records of one list go: the cache (constantBuffer -1) or a constant buffer of
// the set (an index the set lacks drops the writes).
struct UniformWriterGLES
{
    // The cache's entries and words, read once an apply: a store then reaches them without a read of
    // the program that holds the cache.
    UniformValueCacheGLES::Entry* entries = nullptr;
    uint32_t* values = nullptr;
    ConstantBufferSetGLES* constantBuffers = nullptr;
    int32_t constantBuffer = -1;
    uint32_t stamp = 0;
};

// Reads value records from position up to and including the list's terminator; the position
// after it, or null when the buffer ends first or a record names no parameter of the list.
const uint8_t* ApplyValueRecords(const UniformWriterGLES& writer,
                                 const dynamic_array<GpuProgramParams::ValueParameter>& list, const uint8_t* position,
                                 const uint8_t* end);

// Uploads, through the GL entry points of api, every entry stamped at or after since, each by the
// call resolved for it.
void CommitUniformValues(ApiGLES& api, const UniformValueCacheGLES& cache, uint32_t since,
                         const dynamic_array<int32_t>& locations);
