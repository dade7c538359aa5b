/*
 * Decodes value records from a parameter buffer and stores them either in a cache of plain
 * uniforms or in a constant buffer, then uploads the changed uniforms to GL. InitUniformValueCache
 * lays out the cache and picks each parameter's upload call, ApplyValueRecords stores the records,
 * and CommitUniformValues uploads, in that order. Writer and upload are tied together by stamps: a
 * store that changes an entry gives it the writer's stamp, and a commit skips the entries stamped
 * before the value it is given. A constantBuffer of -1 in the writer selects the cache.
 */
#include "Runtime/GfxDeviceGLES/UniformValueCacheGLES.h"

#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/ConstantBufferGLES.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace UniformValueCacheGLESCpp
{
using ValueParameter = GpuProgramParams::ValueParameter;

// Ends a value section in place of a parameter index, so no parameter can have this index.
constexpr uint32_t kTerminator = 0xFFFF;
constexpr size_t kStackBytes = 2000;
constexpr int32_t kComparedWords = 16;
constexpr int32_t kBaseTypeFloat = 0;
constexpr int32_t kBaseTypeUint = 5;

// An array size of 0 marks a parameter that is no array and still takes one element.
int32_t ElementCount(const ValueParameter& p)
{
    return p.arraySize > 0 ? p.arraySize : 1;
}

// The call and its count that upload a parameter's cached words.
void ResolveUpload(const ValueParameter& p, UniformValueCacheGLES::Entry& entry)
{
    const int32_t elements = ElementCount(p);
    const bool vectorized = (p.flags & kGpuParamVectorizedMatrix) != 0;
    // Shapes that match none of the branches keep None, and the commit passes over them.
    entry.uploadCount = elements;
    entry.upload = UniformUploadGLES::None;
    if (p.rows == 1 && p.columns >= 1 && p.columns <= 4)
    {
        const UniformUploadGLES first = p.baseType == kBaseTypeFloat  ? UniformUploadGLES::Float1
                                        : p.baseType == kBaseTypeUint ? UniformUploadGLES::Uint1
                                                                      : UniformUploadGLES::Int1;
        // Relies on the enum listing each type's four sizes in a row: a float vector with 3
        // columns is Float1 + 2, which is Float3.
        entry.upload = static_cast<UniformUploadGLES>(static_cast<uint8_t>(first) + p.columns - 1);
    }
    else if (p.rows == 3 && p.columns == 3)
    {
        entry.upload = vectorized ? UniformUploadGLES::Float3 : UniformUploadGLES::Matrix3;
        entry.uploadCount = vectorized ? elements * 3 : elements;
    }
    else if (p.rows == 4 && p.columns == 4)
    {
        // A vectorized matrix is declared in the shader as an array of vectors. Two 4 x 4 matrices
        // then go up as 8 vec4 with Float4, otherwise as 2 matrices with Matrix4; the cached words
        // are the same.
        entry.upload = vectorized ? UniformUploadGLES::Float4 : UniformUploadGLES::Matrix4;
        entry.uploadCount = vectorized ? elements * 4 : elements;
    }
}

// Scratch of the given size: on the stack up to kStackBytes, else from the temporary allocator.
class Scratch
{
public:
    explicit Scratch(size_t bytes)
    {
        if (bytes > kStackBytes)
        {
            // Rounded up to whole words: 2001 bytes take 501.
            m_Heap.resize_initialized((bytes + 3) / 4, 0u);
            m_Data = m_Heap.data();
        }
        else
        {
            std::memset(m_Stack, 0, bytes);
            m_Data = m_Stack;
        }
    }
    uint32_t* Words() { return m_Data; }

private:
    uint32_t m_Stack[kStackBytes / 4];
    dynamic_array<uint32_t> m_Heap{kMemTempAlloc};
    uint32_t* m_Data = nullptr;
};

// Truncation toward zero; NaN is 0 and values past the range saturate.
uint32_t ToIntegerWord(float value)
{
    int32_t result = 0;
    if (std::isnan(value))
        result = 0;
    else if (value >= 2147483647.0f)
        result = 2147483647;
    else if (value <= -2147483648.0f)
        result = static_cast<int32_t>(0x80000000u);
    else
        result = static_cast<int32_t>(value);
    uint32_t word = 0;
    std::memcpy(&word, &result, sizeof(word));
    return word;
}

// The values converted here arrive as floats whatever the parameter's type. A float parameter
// keeps its bits untouched, so NaN payloads and negative zero survive. memcpy is used because a
// record need not be aligned.
uint32_t ConvertedWord(const uint8_t* source, int32_t baseType)
{
    uint32_t word = 0;
    std::memcpy(&word, source, sizeof(word));
    if (baseType == kBaseTypeFloat)
        return word;
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof(value));
    return ToIntegerWord(value);
}

// A vector and a matrix, the usual values, are compared and copied in one pass at a fixed size the
// compiler keeps inline, not through the library's compare and copy calls for any size: four words
// a step in one register where SSE2 is there (a store to the cache may alias the record, as the build
// lets any pointer alias, which keeps the compiler's own pass a word at a time).
template <int32_t kWords> bool CopyIfChanged(uint32_t* cached, const uint8_t* words)
{
    static_assert(kWords % 4 == 0);
#if defined(__SSE2__)
    __m128i difference = _mm_setzero_si128();
    for (int32_t i = 0; i < kWords; i += 4)
    {
        const __m128i incoming = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * i));
        __m128i* held = reinterpret_cast<__m128i*>(cached + i);
        // Collects the differing bits of all steps, and the store happens either way; with equal
        // words it changes nothing.
        difference = _mm_or_si128(difference, _mm_xor_si128(_mm_loadu_si128(held), incoming));
        _mm_storeu_si128(held, incoming);
    }
    // Each 32-bit lane without a difference compares as all ones, so 0xFFFF means that all four
    // lanes stayed equal.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(difference, _mm_setzero_si128())) != 0xFFFF;
#else
    uint32_t difference = 0;
    for (int32_t i = 0; i < kWords; ++i)
    {
        uint32_t word = 0;
        std::memcpy(&word, words + 4 * i, sizeof(word));
        difference |= cached[i] ^ word;
        cached[i] = word;
    }
    return difference != 0;
#endif
}

// One vector's 4 words or one matrix's 16 into the cache, the entry stamped when they change.
inline void StoreFixed(const UniformWriterGLES& writer, int32_t parameterIndex, const uint8_t* bytes, bool matrix)
{
    UniformValueCacheGLES::Entry& entry = writer.entries[parameterIndex];
    uint32_t* cached = writer.values + entry.valueOffset;
    if (matrix ? CopyIfChanged<16>(cached, bytes) : CopyIfChanged<4>(cached, bytes))
        entry.stamp = writer.stamp;
}

// Whether a record of `stored` elements of p is one such vector or matrix for the cache, as
// WriteVector and WriteMatrix store it: records meet the common case without their calls.
inline bool IsFixedStore(const UniformWriterGLES& writer, const ValueParameter& p, bool matrix, int32_t stored)
{
    // An integer vector needs its words converted, and an array or a constant buffer needs its own
    // layout, so these take the longer way through the Write functions.
    if (writer.constantBuffer != -1 || stored != 1 || p.columns != 4)
        return false;
    return matrix ? p.rows == 4 : p.baseType == kBaseTypeFloat;
}

// Stores count words at the start of the entry. A record shorter than the array leaves the rest as
// it was: 2 elements into a vec4 array of 8 touch 8 words and keep the other 24, and the commit
// then uploads all 8 elements.
void StorePlain(const UniformWriterGLES& writer, int32_t parameterIndex, const void* words, int32_t count)
{
    UniformValueCacheGLES::Entry& entry = writer.entries[parameterIndex];
    uint32_t* cached = writer.values + entry.valueOffset;
    const uint8_t* bytes = static_cast<const uint8_t*>(words);
    // The count alone decides, so a float array of 4 or a vec4 array of 4 takes this path too.
    if (count == 4 || count == 16)
    {
        StoreFixed(writer, parameterIndex, bytes, count == 16);
        return;
    }
    // Up to 16 words are compared, and equal ones leave the stamp alone, which saves the upload.
    // Longer runs are copied and stamped without a comparison, even when nothing changed.
    if (count <= kComparedWords && std::memcmp(cached, words, static_cast<size_t>(count) * 4) == 0)
        return;
    entry.stamp = writer.stamp;
    std::memcpy(cached, words, static_cast<size_t>(count) * 4);
}

void StoreBlock(const UniformWriterGLES& writer, const ValueParameter& p, const void* data, size_t bytes)
{
    // Without a buffer to write to the value is dropped, while the caller still steps over the
    // record.
    if (writer.constantBuffers == nullptr || writer.constantBuffer < 0)
        return;
    writer.constantBuffers->Update(writer.constantBuffer, static_cast<size_t>(p.index), data, bytes);
}

void WriteScalar(const UniformWriterGLES& writer, int32_t parameterIndex, const ValueParameter& p, int32_t count,
                 const uint8_t* data)
{
    if (writer.constantBuffer == -1)
    {
        // The cache holds scalars one word after the other, as glUniform1fv and its integer forms
        // read them.
        Scratch scratch(static_cast<size_t>(count) * 4);
        for (int32_t i = 0; i < count; ++i)
            scratch.Words()[i] = ConvertedWord(data + 4 * i, p.baseType);
        StorePlain(writer, parameterIndex, scratch.Words(), count);
        return;
    }
    if (count <= 1)
    {
        const uint32_t word = ConvertedWord(data, p.baseType);
        StoreBlock(writer, p, &word, 4);
        return;
    }
    // In a constant buffer each scalar of an array takes a 16-byte slot. Three scalars land in
    // words 0, 4 and 8 of 48 bytes, and the words between are the zeros of the scratch.
    Scratch scratch(static_cast<size_t>(count) * 16);
    for (int32_t i = 0; i < count; ++i)
        scratch.Words()[4 * i] = ConvertedWord(data + 4 * i, p.baseType);
    StoreBlock(writer, p, scratch.Words(), static_cast<size_t>(count) * 16);
}

void WriteVector(const UniformWriterGLES& writer, int32_t parameterIndex, const ValueParameter& p, int32_t count,
                 const uint8_t* data)
{
    const int32_t columns = p.columns;
    if (writer.constantBuffer == -1)
    {
        // The record already has the cache's layout here, so no scratch is needed.
        if (p.baseType == kBaseTypeFloat && columns == 4)
        {
            StorePlain(writer, parameterIndex, data, count * 4);
            return;
        }
        Scratch scratch(static_cast<size_t>(count * columns) * 4);
        for (int32_t i = 0; i < count; ++i)
        {
            // Every vector takes 16 bytes in the record but only its own columns in the cache. Two
            // vectors of 3 columns are read from words 0 to 2 and 4 to 6 and stored as words 0 to
            // 5.
            for (int32_t c = 0; c < columns; ++c)
                scratch.Words()[i * columns + c] = ConvertedWord(data + 16 * i + 4 * c, p.baseType);
        }
        StorePlain(writer, parameterIndex, scratch.Words(), count * columns);
        return;
    }
    // A single vector writes only its own columns, 12 bytes for three, so what follows it in the
    // buffer is left alone. In an array each element takes a full 16 bytes.
    const size_t bytes = count == 1 ? static_cast<size_t>(columns) * 4 : static_cast<size_t>(count) * 16;
    if (p.baseType == kBaseTypeFloat)
    {
        StoreBlock(writer, p, data, bytes);
        return;
    }
    Scratch scratch(static_cast<size_t>(count) * 16);
    for (int32_t i = 0; i < count; ++i)
    {
        for (int32_t c = 0; c < columns; ++c)
            scratch.Words()[4 * i + c] = ConvertedWord(data + 16 * i + 4 * c, p.baseType);
    }
    StoreBlock(writer, p, scratch.Words(), bytes);
}

void WriteMatrix(const UniformWriterGLES& writer, int32_t parameterIndex, const ValueParameter& p, int32_t count,
                 const uint8_t* data)
{
    if (p.rows == 3 && p.columns == 3)
    {
        // A 3 x 3 matrix arrives as a full 4 x 4 of 64 bytes. These are the words kept: the first
        // three of each of the first three groups of four, leaving out 3, 7 and everything from 11
        // on.
        static const int32_t kUpperLeft[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        Scratch scratch(static_cast<size_t>(count) * 36);
        for (int32_t i = 0; i < count; ++i)
        {
            for (int32_t k = 0; k < 9; ++k)
                std::memcpy(&scratch.Words()[9 * i + k], data + 64 * i + 4 * kUpperLeft[k], 4);
        }
        if (writer.constantBuffer == -1)
            StorePlain(writer, parameterIndex, scratch.Words(), count * 9);
        else
            StoreBlock(writer, p, scratch.Words(), static_cast<size_t>(count) * 36);
        return;
    }
    if (p.rows == 4 && p.columns == 4)
    {
        if (writer.constantBuffer == -1)
        {
            // Four by four matrices are copied as they come, with no conversion by base type.
            StorePlain(writer, parameterIndex, data, count * 16);
        }
        else
        {
            StoreBlock(writer, p, data, static_cast<size_t>(count) * 64);
        }
    }
}
} // namespace UniformValueCacheGLESCpp

void InitUniformValueCache(UniformValueCacheGLES& cache, const dynamic_array<GpuProgramParams::ValueParameter>& plain,
                           dynamic_array<int32_t>& locations)
{
    using namespace UniformValueCacheGLESCpp;
    // Entries, locations and the parameter list share one index, the same one that the records
    // carry.
    cache.entries.resize_initialized(plain.size());
    locations.resize_initialized(plain.size(), -1);
    int32_t offset = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        const ValueParameter& p = plain[i];
        UniformValueCacheGLES::Entry& entry = cache.entries[i];
        entry.nameID = p.nameID;
        entry.valueOffset = offset;
        entry.stamp = 0;
        ResolveUpload(p, entry);
        locations[i] = p.index;
        // Entries are packed without gaps: a vec4 array of 2 at offset 0 takes 8 words, so the
        // next entry starts at 8.
        offset += ElementCount(p) * p.rows * p.columns;
    }
    // Emptied first, so that a cache set up a second time keeps no words of its earlier contents.
    cache.values.clear();
    cache.values.resize_initialized(static_cast<size_t>(offset), UniformValueCacheGLES::kUnsetWord);
}

// Applies records until the terminator and returns the position right after it, where the next
// section can start. On a malformed buffer it returns null; records read before that point stay
// applied.
const uint8_t* ApplyValueRecords(const UniformWriterGLES& writer,
                                 const dynamic_array<GpuProgramParams::ValueParameter>& list, const uint8_t* position,
                                 const uint8_t* end)
{
    using namespace UniformValueCacheGLESCpp;
    while (true)
    {
        // Checked for every header, so even an empty section must have its terminator.
        QUARN_FAIL_RETURN_IF(end - position < 4, nullptr, "GLSL: the parameter buffer ends inside a value section");
        uint32_t header = 0;
        std::memcpy(&header, position, sizeof(header));
        position += 4;
        // The low half is the parameter's index, the high half its element count: 0x00020003 is
        // two elements for parameter 3.
        const uint32_t index = header & 0xFFFFu;
        if (index == kTerminator)
            return position;
        QUARN_FAIL_RETURN_IF(index >= list.size(), nullptr, "GLSL: a parameter record names no parameter");
        const int32_t count = static_cast<int32_t>(header >> 16);
        const ValueParameter& p = list[index];
        const bool matrix = (p.flags & kGpuParamMatrix) != 0;
        // Sizes in the record, not in the cache: a scalar takes 4 bytes, a vector of 2 to 4
        // columns 16, a matrix 64 even when it is 3 x 3. Three vectors therefore take 48 bytes
        // after the header.
        const size_t elementSize = matrix ? 64 : p.columns == 1 ? 4 : 16;
        const size_t bytes = elementSize * static_cast<size_t>(count);
        QUARN_FAIL_RETURN_IF(static_cast<size_t>(end - position) < bytes, nullptr,
                             "GLSL: the parameter buffer ends inside a value record");
        // The cache holds max(1, array size) elements: a longer record is cut there.
        const int32_t stored = writer.constantBuffer == -1 ? std::min(count, ElementCount(p)) : count;
        const int32_t parameterIndex = static_cast<int32_t>(index);
        // A record with a count of 0 changes nothing and is only stepped over.
        if (stored > 0)
        {
            if (IsFixedStore(writer, p, matrix, stored))
                StoreFixed(writer, parameterIndex, position, matrix);
            else if (matrix)
                WriteMatrix(writer, parameterIndex, p, stored, position);
            else if (p.columns == 1)
                WriteScalar(writer, parameterIndex, p, stored, position);
            else
                WriteVector(writer, parameterIndex, p, stored, position);
        }
        // Moves by the size in the record, not by what was stored; after a cut record, the next
        // header would otherwise be read from the middle of its values.
        position += bytes;
    }
}

// Uploads to the program in use, so the program that the locations belong to must be current. A
// location of -1 needs no check, since GL ignores it.
void CommitUniformValues(ApiGLES& api, const UniformValueCacheGLES& cache, uint32_t since,
                         const dynamic_array<int32_t>& locations)
{
    const size_t count = std::min(cache.entries.size(), locations.size());
    for (size_t i = 0; i < count; ++i)
    {
        const UniformValueCacheGLES::Entry& entry = cache.entries[i];
        // An entry stamped exactly since is uploaded. With since 6, a stamp of 5 is skipped while
        // 6 and 7 go up; with since 0 no entry is skipped.
        if (entry.stamp < since)
            continue;
        const int32_t location = locations[i];
        const int32_t n = entry.uploadCount;
        const uint32_t* words = cache.values.data() + entry.valueOffset;
        // The same words seen as each type; the upload kind chosen in ResolveUpload decides which
        // view is right, and nothing is converted here.
        const float* floats = reinterpret_cast<const float*>(words);
        const int32_t* ints = reinterpret_cast<const int32_t*>(words);
        switch (entry.upload)
        {
        case UniformUploadGLES::None:
            break;
        case UniformUploadGLES::Float1:
            api.glUniform1fv(location, n, floats);
            break;
        case UniformUploadGLES::Float2:
            api.glUniform2fv(location, n, floats);
            break;
        case UniformUploadGLES::Float3:
            api.glUniform3fv(location, n, floats);
            break;
        case UniformUploadGLES::Float4:
            api.glUniform4fv(location, n, floats);
            break;
        case UniformUploadGLES::Int1:
            api.glUniform1iv(location, n, ints);
            break;
        case UniformUploadGLES::Int2:
            api.glUniform2iv(location, n, ints);
            break;
        case UniformUploadGLES::Int3:
            api.glUniform3iv(location, n, ints);
            break;
        case UniformUploadGLES::Int4:
            api.glUniform4iv(location, n, ints);
            break;
        case UniformUploadGLES::Uint1:
            api.glUniform1uiv(location, n, words);
            break;
        case UniformUploadGLES::Uint2:
            api.glUniform2uiv(location, n, words);
            break;
        case UniformUploadGLES::Uint3:
            api.glUniform3uiv(location, n, words);
            break;
        case UniformUploadGLES::Uint4:
            api.glUniform4uiv(location, n, words);
            break;
        case UniformUploadGLES::Matrix3:
            // The 0 is GL's transpose flag: the cached words are taken as columns, in the order in
            // which they were stored.
            api.glUniformMatrix3fv(location, n, 0, floats);
            break;
        case UniformUploadGLES::Matrix4:
            api.glUniformMatrix4fv(location, n, 0, floats);
            break;
        }
    }
}
