/*
 * Turns stored shader data into sub-program objects. A renderer code selects one platform's chunk,
 * which is LZ4-decompressed into a blob; a table at the blob's start locates an entry; and a
 * parser walks that entry front to back, filling the sub-program and creating keywords in the
 * caller's maps as it meets their names. The entry's first word, a format stamp, decides which
 * optional fields are present, so fields are read in order even where their values are dropped.
 * Offsets and lengths are checked against the data at hand, and bad data yields false, null or 0.
 */
#include "Runtime/Shaders/ShaderProgramBlob.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/Compression/IDecompressor.h"

#include <cstring>

namespace
{
// Errors about a shader's data are reported against the shader's own source file.
constexpr const char* kShaderSourceFile = "Runtime/Shaders/Shader";

// Indexed by renderer code, so the order of the rows is the mapping: a row inserted in the middle
// shifts the renderers after it. Direct3D 11 and 12 share a platform and so select the same chunk.
constexpr uint32_t kPlatformByRenderer[kGfxRendererTypeCount] = {
    kShaderCompPlatformNone,         // 0
    kShaderCompPlatformNone,         // 1
    kShaderCompPlatformD3D11,        // 2 Direct3D 11
    kShaderCompPlatformNone,         // 3
    kShaderCompPlatformNone,         // 4 Null
    kShaderCompPlatformNone,         // 5
    kShaderCompPlatformNone,         // 6
    kShaderCompPlatformNone,         // 7
    kShaderCompPlatformGLES20,       // 8 OpenGL ES 2
    kShaderCompPlatformNone,         // 9
    kShaderCompPlatformNone,         // 10
    kShaderCompPlatformGLES3Plus,    // 11 OpenGL ES 3
    kShaderCompPlatformNone,         // 12 PS Vita
    kShaderCompPlatformPS4,          // 13 PS4
    kShaderCompPlatformXboxOne,      // 14 Xbox One
    kShaderCompPlatformNone,         // 15
    kShaderCompPlatformMetal,        // 16 Metal
    kShaderCompPlatformOpenGLCore,   // 17 OpenGL Core
    kShaderCompPlatformD3D11,        // 18 Direct3D 12
    kShaderCompPlatformNone,         // 19
    kShaderCompPlatformNone,         // 20
    kShaderCompPlatformVulkan,       // 21 Vulkan
    kShaderCompPlatformSwitch,       // 22 Nintendo Switch (NVN)
    kShaderCompPlatformXboxOneD3D12, // 23 Xbox One D3D12
};

// Assembles a little-endian word byte by byte, so neither the address's alignment nor the host's
// byte order matters: bytes 1, 2, 0, 0 give 513.
uint32_t ReadWord(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Rounds up to a multiple of four: 5 gives 8, and 8 stays 8. The length is widened before the
// addition, so with a 64-bit size_t a length near the 32-bit limit does not wrap to a small one.
size_t PaddedLength(uint32_t length)
{
    return (size_t(length) + 3) & ~size_t(3);
}

// A cursor over one entry; any read that does not fit fails and keeps failing.
class EntryReader
{
public:
    EntryReader(const uint8_t* data, size_t length) : m_Data(data), m_Length(length) {}

    bool Word(uint32_t& value)
    {
        // The position never passes the length, so this subtraction cannot wrap.
        if (m_Length - m_Position < 4)
            return false;
        value = ReadWord(m_Data + m_Position);
        m_Position += 4;
        return true;
    }
    bool Int(int32_t& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        value = static_cast<int32_t>(word);
        return true;
    }
    // The bytes with their padding; `bytes` points into the entry.
    bool Bytes(const uint8_t*& bytes, uint32_t& length)
    {
        if (!Word(length))
            return false;
        // The padding has to lie inside the entry too: a 5-byte string needs 8 bytes after its
        // length word.
        const size_t padded = PaddedLength(length);
        if (m_Length - m_Position < padded)
            return false;
        bytes = m_Data + m_Position;
        m_Position += padded;
        return true;
    }
    bool String(core::string& text)
    {
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        if (!Bytes(bytes, length))
            return false;
        // Taken by length; the stored text needs no terminator.
        text.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    // A count whose items each take at least `minimumItemBytes`, refused when they cannot fit.
    bool Count(uint32_t& count, size_t minimumItemBytes)
    {
        if (!Word(count))
            return false;
        // Dividing instead of multiplying keeps a huge count from overflowing the test: with 100
        // bytes left and 28-byte items, 3 passes and 4 fails. This bounds the caller's loop up
        // front, but items with longer names may still run out of data, so each read is checked as
        // well.
        return size_t(count) <= (m_Length - m_Position) / minimumItemBytes;
    }
    size_t Position() const { return m_Position; }

private:
    const uint8_t* m_Data;
    size_t m_Length;
    size_t m_Position = 0;
};

// One parameter as stored: a name and six words. With an empty name that is 4 + 24 = 28 bytes, the
// minimum item size given to Count for parameters and struct members.
struct ParameterRecord
{
    core::string name;
    int32_t type = 0;
    // Kept for matrices only, as rowCount; columns is kept for vectors only, as dim.
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t isMatrix = 0;
    int32_t arraySize = 0;
    int32_t index = 0;
};

bool ReadParameter(EntryReader& reader, ParameterRecord& record)
{
    return reader.String(record.name) && reader.Int(record.type) && reader.Int(record.rows) &&
           reader.Int(record.columns) && reader.Int(record.isMatrix) && reader.Int(record.arraySize) &&
           reader.Int(record.index);
}

// A template because the same split into matrices and vectors serves a struct's members, a
// buffer's parameters and the sub-program's own lists. The name is passed apart from the record
// because struct members are stored without their struct prefix.
template <typename MatrixList, typename VectorList>
void AddParameter(const ParameterRecord& record, const core::string& name, MatrixList& matrices, VectorList& vectors)
{
    auto fill = [&](SerializedValueParameter& p) {
        p.name = name;
        p.index = record.index;
        p.arraySize = record.arraySize;
        p.type = record.type;
    };
    if (record.isMatrix != 0)
    {
        SerializedMatrixParameter& p = matrices.emplace_back();
        fill(p);
        p.rowCount = record.rows;
    }
    else
    {
        SerializedVectorParameter& p = vectors.emplace_back();
        fill(p);
        p.dim = record.columns;
    }
}

// Struct members go to their struct in the current constant buffer; the rest to that buffer, or
// to the sub-program itself while no buffer has been appended.
void PlaceParameter(SerializedSubProgram& program, const ParameterRecord& record)
{
    // The buffer appended last is the current one, so the result depends on buffers being appended
    // before their parameters are placed.
    SerializedConstantBuffer* buffer = program.constantBuffers.empty() ? nullptr : &program.constantBuffers.back();
    const size_t dot = record.name.find(".");
    if (dot != core::string::npos && buffer != nullptr)
    {
        // The split is at the first dot: "a.b" is member "b" of struct "a", and "a.b.c" is member
        // "b.c" of the same struct.
        const core::string structName = record.name.substr(0, dot);
        for (SerializedStructParameter& s : buffer->structParams)
        {
            if (s.name == structName)
            {
                AddParameter(record, record.name.substr(dot + 1), s.matrixMembers, s.vectorMembers);
                return;
            }
        }
    }
    // A dotted name whose struct is not in the current buffer also ends up here, under its full
    // name.
    if (buffer != nullptr)
        AddParameter(record, record.name, buffer->matrixParams, buffer->vectorParams);
    else
        AddParameter(record, record.name, program.matrixParams, program.vectorParams);
}

// Keeps one channel per target, the last source winning: (0, 3) followed by (2, 3) leaves a single
// channel from 2 to 3. The source map only gains bits, so source 0 stays marked there, and a
// target of -1 marks its source without making a channel.
void Bind(SerializedSubProgram& program, int32_t source, int32_t target)
{
    if (target != -1)
    {
        bool replaced = false;
        for (ShaderBindChannel& channel : program.channels)
        {
            if (channel.target == target)
            {
                channel.source = source;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            program.channels.push_back(ShaderBindChannel{source, target});
    }
    // Shifting a 32-bit value by a negative amount or by 32 and more is undefined, so such sources
    // leave the map alone.
    if (source >= 0 && source < 32)
        program.sourceMap |= 1u << source;
}

// Adds to the set without clearing it, so one set can collect global and local names in two calls.
// Keywords created before a failed read stay in the map.
bool ReadKeywords(EntryReader& reader, ShaderKeywordMap& map, ShaderKeywordSet& keywords)
{
    uint32_t count = 0;
    // The smallest keyword is an empty string, which is just its 4-byte length word.
    if (!reader.Count(count, 4))
        return false;
    core::string name;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!reader.String(name))
            return false;
        const int32_t index = map.Create(name.c_str(), ShaderKeywordType::UserRequested);
        // Enable does not check its index; one outside 0 to 319 would touch memory beyond the
        // set's five words.
        if (index >= 0 && index < kShaderKeywordCount)
            keywords.Enable(index);
    }
    return true;
}

// The first buffer in the data stands for the sub-program itself: its name and size are read but
// dropped, and its parameters go to the program's own lists because no constant buffer exists yet.
// A stored count of 3 therefore appends two constant buffers.
bool ReadConstantBuffers(EntryReader& reader, uint32_t stamp, SerializedSubProgram& program)
{
    uint32_t bufferCount = 0;
    // A buffer takes at least 12 bytes: the length word of its name, its size and its parameter
    // count.
    if (!reader.Count(bufferCount, 12))
        return false;
    ParameterRecord record;
    for (uint32_t j = 0; j < bufferCount; ++j)
    {
        core::string name;
        int32_t size = 0;
        uint32_t parameterCount = 0;
        if (!reader.String(name) || !reader.Int(size) || !reader.Count(parameterCount, 28))
            return false;
        if (j != 0)
        {
            SerializedConstantBuffer& buffer = program.constantBuffers.emplace_back();
            buffer.name = name;
            buffer.size = size;
        }
        for (uint32_t p = 0; p < parameterCount; ++p)
        {
            if (!ReadParameter(reader, record))
                return false;
            PlaceParameter(program, record);
        }
        // Entries up to this stamp have no struct section; the next word already belongs to the
        // next buffer or to the bindings.
        if (stamp <= kShaderBlobStructsAfterStamp)
            continue;
        uint32_t structCount = 0;
        if (!reader.Count(structCount, 24))
            return false;
        for (uint32_t s = 0; s < structCount; ++s)
        {
            SerializedStructParameter structure;
            uint32_t memberCount = 0;
            if (!reader.String(structure.name) || !reader.Int(structure.index) || !reader.Int(structure.arraySize) ||
                !reader.Int(structure.structSize) || !reader.Count(memberCount, 28))
                return false;
            // Built before the move below, after which the structure's name can no longer be
            // relied on.
            const core::string prefix = structure.name + ".";
            // The struct has to be in the buffer before its members are read, since PlaceParameter
            // looks it up there by name. For the first buffer there is nowhere to put it, and its
            // members land in the program's own lists under their prefixed names.
            if (!program.constantBuffers.empty())
                program.constantBuffers.back().structParams.push_back(std::move(structure));
            for (uint32_t m = 0; m < memberCount; ++m)
            {
                if (!ReadParameter(reader, record))
                    return false;
                // PlaceParameter splits this prefix off again, so plain parameters and struct
                // members share one routine.
                record.name = prefix + record.name;
                PlaceParameter(program, record);
            }
        }
    }
    return true;
}

// Sorts one flat list into the program's lists by kind. A record is a name and three words, at
// least 16 bytes, and textures may carry one more. The meaning of `extra` depends on the kind: for
// a texture it is the sampler index or the dimension, for a UAV the original index.
bool ReadBindings(EntryReader& reader, uint32_t stamp, SerializedSubProgram& program)
{
    uint32_t count = 0;
    if (!reader.Count(count, 16))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        core::string name;
        uint32_t kind = 0;
        int32_t index = 0;
        int32_t extra = 0;
        if (!reader.String(name) || !reader.Word(kind) || !reader.Int(index) || !reader.Int(extra))
            return false;
        uint32_t textureWord = 0;
        // Only textures have this word. Reading it for another kind, or leaving it unread here,
        // would shift every later read by four bytes.
        if (kind == uint32_t(ShaderBlobBindingKind::Texture) && stamp > kShaderBlobTextureWordAfterStamp &&
            !reader.Word(textureWord))
            return false;
        switch (static_cast<ShaderBlobBindingKind>(kind))
        {
            case ShaderBlobBindingKind::Texture:
            {
                SerializedTextureParameter& t = program.textureParams.emplace_back();
                t.name = name;
                t.index = index;
                // Above this stamp the extra word packs two values: 5 (binary 101) means
                // multisampled with dimension 2. Otherwise the word is a plain flag, and the
                // dimension is the low byte of `extra`.
                if (stamp > kShaderBlobTextureBitsAfterStamp)
                {
                    t.samplerIndex = extra;
                    t.multiSampled = (textureWord & 1u) != 0;
                    t.dim = static_cast<int32_t>((textureWord >> 1) & 0x7Fu);
                }
                else
                {
                    t.samplerIndex = 0;
                    t.multiSampled = stamp > kShaderBlobTextureWordAfterStamp && textureWord != 0;
                    t.dim = extra & 0xFF;
                }
                break;
            }
            case ShaderBlobBindingKind::ConstantBuffer:
            {
                SerializedBufferBinding& b = program.constantBufferBindings.emplace_back();
                b.name = name;
                b.index = index;
                break;
            }
            case ShaderBlobBindingKind::Buffer:
            {
                SerializedBufferBinding& b = program.bufferParams.emplace_back();
                b.name = name;
                b.index = index;
                break;
            }
            case ShaderBlobBindingKind::UAV:
            {
                SerializedUAVParameter& u = program.uavParams.emplace_back();
                u.name = name;
                u.index = index;
                u.originalIndex = extra;
                break;
            }
            case ShaderBlobBindingKind::Sampler:
                // The name is not kept for a sampler; it is read only to move the cursor on.
                program.samplers.push_back(SerializedSamplerParameter{static_cast<uint32_t>(extra), index});
                break;
            default:
                break; // kinds of later formats: read and skipped
        }
    }
    return true;
}

// Sections follow one another without markers, so each is found only by reading the one before it
// completely. On false the program may be partly filled, and the caller has to discard it.
bool ParseEntry(EntryReader& reader, ShaderKeywordMap& globalKeywords, ShaderKeywordMap& localKeywords,
                SerializedSubProgram& program, size_t& codeOffset)
{
    uint32_t stamp = 0;
    if (!reader.Word(stamp) || stamp < kShaderBlobMinimumStamp || !reader.Int(program.gpuProgramType))
        return false;
    uint32_t ignored = 0;
    // These four words are stepped over; otherwise the first of them would be taken for the
    // keyword count.
    for (int i = 0; i < 4; ++i)
        if (!reader.Word(ignored))
            return false;
    program.keywords.Reset();
    if (!ReadKeywords(reader, globalKeywords, program.keywords))
        return false;
    // Older entries have no local list, and reading one anyway would take the code's length for a
    // keyword count.
    if (stamp > kShaderBlobLocalKeywordsAfterStamp && !ReadKeywords(reader, localKeywords, program.keywords))
        return false;

    const uint8_t* code = nullptr;
    uint32_t codeLength = 0;
    if (!reader.Bytes(code, codeLength))
        return false;
    // The cursor now stands after the padding, so the code's start is found by stepping back: 10
    // bytes of code are padded to 12, and a cursor at 112 gives offset 100.
    codeOffset = reader.Position() - PaddedLength(codeLength);
    program.programCode.assign(code, code + codeLength);

    uint32_t sourceMask = 0;
    uint32_t bindCount = 0;
    if (!reader.Word(sourceMask) || !reader.Count(bindCount, 8))
        return false;
    for (uint32_t i = 0; i < bindCount; ++i)
    {
        int32_t source = 0;
        int32_t target = 0;
        if (!reader.Int(source) || !reader.Int(target))
            return false;
        Bind(program, source, target);
    }
    // Merged with the bits Bind has set, so a source counts as used when either the stored mask or
    // a binding names it.
    program.sourceMap |= sourceMask;

    return ReadConstantBuffers(reader, stamp, program) && ReadBindings(reader, stamp, program);
}
} // namespace

uint32_t GetShaderCompilerPlatform(int32_t rendererCode)
{
    if (rendererCode < 0 || rendererCode >= kGfxRendererTypeCount)
        return kShaderCompPlatformNone;
    return kPlatformByRenderer[rendererCode];
}

// The result is a position in the platform list, not a platform value. The null renderer has no
// platform of its own and takes the first one without a search. A missing platform is logged but
// also gives 0, so the caller carries on with the first chunk.
uint32_t ChooseShaderPlatformPosition(const dynamic_array<uint32_t>& platforms, int32_t rendererCode)
{
    if (rendererCode == kGfxRendererNull)
        return 0;
    const uint32_t wanted = GetShaderCompilerPlatform(rendererCode);
    for (size_t i = 0; i < platforms.size(); ++i)
        if (platforms[i] == wanted)
            return static_cast<uint32_t>(i);
    LogWithMode(kModeError, Format("Desired shader compiler platform %u is not available in shader blob", wanted).c_str(),
                kShaderSourceFile, 0);
    return 0;
}

bool DecompressShaderPlatformBlob(const ShaderPlatformBlobs& blobs, int32_t rendererCode, dynamic_array<uint8_t>& blob)
{
    if (blobs.platforms.empty())
        return false;
    const uint32_t i = ChooseShaderPlatformPosition(blobs.platforms, rendererCode);
    // The lists are parallel, one element per platform; a position found in the first is checked
    // against the length of each.
    if (i >= blobs.platforms.size() || i >= blobs.offsets.size() || i >= blobs.compressedLengths.size() ||
        i >= blobs.decompressedLengths.size())
        return false;
    const uint32_t offset = blobs.offsets[i];
    const uint32_t compressedLength = blobs.compressedLengths[i];
    const uint32_t decompressedLength = blobs.decompressedLengths[i];
    // The sum is made in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits
    // and pass the test.
    if (compressedLength == 0 || decompressedLength == 0 ||
        uint64_t(offset) + compressedLength > uint64_t(blobs.compressedBlob.size()))
        return false;
    // Tested before the resize, so an oversized stored length is refused without allocating for
    // it. From here on failed data empties the output, while the returns above leave it as it was.
    if (compressedLength > kShaderBlobMaximumChunkLength || decompressedLength > kShaderBlobMaximumChunkLength)
    {
        blob.clear();
        LogWithMode(kModeError, "Shader program blob chunk is too long to decompress", kShaderSourceFile, 0);
        return false;
    }

    IDecompressor* decompressor = CreateDecompressor(CompressionType::Lz4, kMemTempAlloc);
    if (decompressor == nullptr)
        return false;
    blob.resize_uninitialized(decompressedLength);
    size_t sourceSize = compressedLength;
    size_t destinationSize = decompressedLength;
    const bool decoded = decompressor->Decompress(blobs.compressedBlob.data() + offset, &sourceSize, blob.data(),
                                                  &destinationSize);
    // Freed before the result is examined, so success and failure both release it.
    QUARN_DELETE(decompressor, kMemTempAlloc);
    // A short result counts as a failure too, since the rest of the buffer was never initialized.
    if (!decoded || destinationSize != decompressedLength)
    {
        blob.clear();
        LogWithMode(kModeError,
                    Format("Shader program blob chunk for platform %u did not decompress to its stored length %u",
                           blobs.platforms[i], decompressedLength)
                        .c_str(),
                    kShaderSourceFile, 0);
        return false;
    }
    return true;
}

// The blob starts with an entry count, followed by an offset and a length word per entry, offsets
// counting from the blob's start. Entry 2 has its pair at bytes 20 to 27. The returned pointer
// refers into the blob and is valid only as long as the blob's memory.
bool GetShaderProgramBlobEntry(const uint8_t* blob, size_t blobSize, uint32_t index, const uint8_t*& entry,
                               size_t& entryLength)
{
    entry = nullptr;
    entryLength = 0;
    if (blob == nullptr || blobSize < 4)
        return false;
    const uint32_t count = ReadWord(blob);
    if (index >= count)
        return false;
    // Only the table up to the wanted pair has to fit: entry 0 needs 12 bytes. The 64-bit sum
    // keeps a large index from wrapping.
    const uint64_t tableEnd = 4 + 8 * (uint64_t(index) + 1);
    if (tableEnd > blobSize)
        return false;
    const uint32_t offset = ReadWord(blob + 4 + 8 * size_t(index));
    const uint32_t length = ReadWord(blob + 8 + 8 * size_t(index));
    if (uint64_t(offset) + length > blobSize)
        return false;
    entry = blob + offset;
    entryLength = length;
    return true;
}

// Peeks at the second word without parsing the entry or creating keywords. An entry that is too
// short or below the minimum stamp gives 0.
int32_t GetGpuProgramTypeFromBlob(const uint8_t* entry, size_t entryLength)
{
    if (entry == nullptr || entryLength < 8 || ReadWord(entry) < kShaderBlobMinimumStamp)
        return 0;
    return static_cast<int32_t>(ReadWord(entry + 4));
}

// The caller owns the returned program, which is allocated under kMemShader. The code offset
// counts from the entry's start and is written only on success.
SerializedSubProgram* ParseShaderProgramBlobEntry(const uint8_t* entry, size_t entryLength,
                                                  ShaderKeywordMap& globalKeywords, ShaderKeywordMap& localKeywords,
                                                  size_t* codeOffset)
{
    if (entry == nullptr)
        return nullptr;
    SerializedSubProgram* program = QUARN_NEW(SerializedSubProgram, kMemShader);
    EntryReader reader(entry, entryLength);
    size_t offset = 0;
    if (!ParseEntry(reader, globalKeywords, localKeywords, *program, offset))
    {
        QUARN_DELETE(program, kMemShader);
        return nullptr;
    }
    if (codeOffset != nullptr)
        *codeOffset = offset;
    return program;
}
