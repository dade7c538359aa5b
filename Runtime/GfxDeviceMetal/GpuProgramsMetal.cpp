/*
 * Turns program blobs into Metal functions and pipelines, and parameter floats into
 * constant-buffer bytes. Creation parses the blob's header, copies out source and entry name, and
 * compiles the unremapped function at once, so a bad source shows up at creation. Other remap keys
 * go through the same GetFunction on first use and are then served from the program's cache. The
 * first compile of a tessellated vertex function also completes the header's tessellation values
 * and fetches the patch kernel, which is why naming the program comes after its creation.
 */
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Math/HalfFloat.h"
#include "StandIns/Metal/Metal.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>

namespace GpuProgramsMetalCpp
{
constexpr const char* kNoFastMathMarker = "QUARN_DISABLE_FASTMATH";
constexpr const char* kPatchKernelName = "patchKernel";
constexpr uint64_t kStepFunctionPerPatch = 1;
constexpr uint32_t kDefaultMaxTessellationFactor = 64;
// Divided by the control points per patch to get the patches per threadgroup when the blob gives
// none.
constexpr uint32_t kThreadsPerPatchGroup = 32;
constexpr uint32_t kFirstVersionWithBufferIndex = 2;
constexpr int kConsoleLineWidth = 1023;

// Truncated towards zero and held in the integer's range (NaN gives 0).
template <class Int> Int TruncateTo(float value)
{
    // NaN fails both range comparisons below and would reach the cast, whose result is then
    // undefined.
    if (std::isnan(value))
        return 0;
    // Double holds the limits of a 32-bit integer exactly, where float would round 2147483647 up
    // to 2147483648. As int16_t, -2.7 gives -2 and 40000 gives 32767.
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= static_cast<double>(std::numeric_limits<Int>::min()))
        return std::numeric_limits<Int>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<Int>::max()))
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(truncated);
}

// Copies bytes because the offset need not be aligned. Nothing is checked here: the caller makes
// sure that four bytes remain at the offset.
uint32_t ReadWord(const uint8_t* blob, size_t offset)
{
    uint32_t value = 0;
    std::memcpy(&value, blob + offset, sizeof(value));
    return value;
}

// The NUL-terminated name at the offset, cut at the blob's end.
std::string ReadName(const uint8_t* blob, size_t size, size_t offset)
{
    if (offset >= size)
        return {};
    const auto* start = reinterpret_cast<const char*>(blob + offset);
    return std::string(start, strnlen(start, size - offset));
}

// False when the blob is too short for its layout.
bool ReadHeader(const uint8_t* blob, size_t size, MetalProgramHeader& header)
{
    if (size < sizeof(uint32_t))
        return false;
    header = {};
    if (ReadWord(blob, 0) != MetalProgramHeader::kMagic)
    {
        // Without the magic, the first word is itself the source offset and the name starts right
        // after it, at byte 4. The tessellation words stay 0, and magic keeps its default value,
        // so that field does not tell the two layouts apart.
        header.entryOffset = sizeof(uint32_t);
        header.version = 0;
        header.sourceOffset = ReadWord(blob, 0);
        return true;
    }
    // All nine words are read below whatever the version, so even a version 1 blob must hold 36
    // bytes.
    if (size < kMetalProgramHeaderSize)
        return false;
    uint32_t words[kMetalProgramHeaderSize / sizeof(uint32_t)];
    for (size_t i = 0; i < std::size(words); ++i)
        words[i] = ReadWord(blob, i * sizeof(uint32_t));
    header.entryOffset = words[1];
    header.version = words[2];
    header.sourceOffset = words[3];
    header.partitionMode = words[4];
    header.winding = words[5];
    header.maxTessellationFactor = words[6];
    header.patchesPerThreadgroup = words[7];
    // In a version 1 blob the ninth word is ignored and the index is 0.
    header.tessellationBufferIndex = header.version >= kFirstVersionWithBufferIndex ? words[8] : 0;
    return true;
}
} // namespace GpuProgramsMetalCpp

GpuProgramMetal::GpuProgramMetal() = default;

GpuProgramMetal::~GpuProgramMetal()
{
    // Releases the one reference held per remap key; callers of GetFunction only borrowed it.
    for (auto& entry : m_Functions)
        MTLRelease(entry.second);
    MTLRelease(m_PatchKernel);
}

// The result is never a null for bad input: the caller gets a program whose stage is still None.
GpuProgramMetal* GpuProgramMetal::Create(int32_t programType, const uint8_t* blob, size_t size)
{
    using namespace GpuProgramsMetalCpp;
    auto* program = QUARN_NEW(GpuProgramMetal, kMemGfxDevice);
    if (size == 0 || blob == nullptr)
        return program;
    MetalProgramHeader header;
    // The offset check also keeps the length passed to Init from wrapping below zero. The header
    // is stored only after it, so a rejected blob leaves the defaults.
    if (!ReadHeader(blob, size, header) || header.sourceOffset >= size)
        return program;
    program->m_Header = header;
    const std::string entryName = ReadName(blob, size, header.entryOffset);
    program->Init(programType, reinterpret_cast<const char*>(blob + header.sourceOffset), size - header.sourceOffset,
                  entryName.c_str());
    return program;
}

// Source, entry name and program type must be set before GetFunction, which reads all three. The
// blob's type is replaced by the stage number: 23 becomes 1, anything else 2.
void GpuProgramMetal::Init(int32_t programType, const char* source, size_t length, const char* entryName)
{
    m_Stage = programType == kVertexProgramType ? MetalProgramStage::Vertex : MetalProgramStage::Fragment;
    m_ProgramType = static_cast<int32_t>(m_Stage);
    m_Source.assign(source, length);
    m_EntryName = entryName;
    if (GetFunction(kMetalNoRemapKey) == nullptr)
        m_NotSupported = true;
}

// Unlike Init, this reports failure by its return value and does not mark the program as not
// supported.
bool GpuProgramMetal::InitFromSource(MetalProgramStage stage, const char* source, size_t length, const char* entryName)
{
    m_Stage = stage;
    m_ProgramType = stage == MetalProgramStage::Vertex ? 1 : 2;
    m_Source.assign(source, length);
    m_EntryName = entryName;
    return GetFunction(kMetalNoRemapKey) != nullptr;
}

void GpuProgramMetal::SetInputChannels(uint32_t channelMask, const int32_t (&attributeIndices)[kShaderChannelCount])
{
    m_ChannelMask = channelMask;
    std::memcpy(m_AttributeIndices, attributeIndices, sizeof(m_AttributeIndices));
}

// A miss compiles the whole source again for that key. The map owns the function returned, so
// callers must not release it.
MTLFunction* GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    const auto cached = m_Functions.find(remapKey);
    if (cached != m_Functions.end())
        return cached->second;
    MTLLibrary* library = CompileShaderLibrary(m_Source.data(), m_Source.size(), remapKey);
    if (library == nullptr)
        return nullptr;
    MTLFunction* function = GetShaderEntryPoint(*library, m_EntryName.c_str());
    if (function != nullptr)
    {
        m_Functions.emplace(remapKey, function);
        // Must run before the library is released, since the patch kernel is looked up in it.
        if (m_ProgramType == static_cast<int32_t>(MetalProgramStage::Vertex) && function->patchType() != 0)
            ReadTessellation(*function, *library);
    }
    library->release();
    return function;
}

// Runs for each remap key compiled, so it must give the same values when repeated: the header
// words are filled only where they are 0, or rounded once to even.
void GpuProgramMetal::ReadTessellation(const MTLFunction& function, const MTLLibrary& library)
{
    using namespace GpuProgramsMetalCpp;
    m_PatchType = function.patchType();
    m_PatchControlPointCount = function.patchControlPointCount();
    // 3 control points give 32 / 3 = 10 patches; more than 32 give 0, as does a count that is not
    // positive.
    if (m_Header.patchesPerThreadgroup == 0)
        m_Header.patchesPerThreadgroup =
            m_PatchControlPointCount > 0 ? kThreadsPerPatchGroup / static_cast<uint32_t>(m_PatchControlPointCount) : 0;
    // A missing limit becomes 64, and an odd one goes up to the next even number: 5 becomes 6,
    // which a later run leaves alone.
    if (m_Header.maxTessellationFactor == 0)
        m_Header.maxTessellationFactor = kDefaultMaxTessellationFactor;
    else if ((m_Header.maxTessellationFactor & 1u) != 0)
        ++m_Header.maxTessellationFactor;
    MTLFunction* kernel = library.newFunctionWithName(kPatchKernelName);
    if (kernel != nullptr)
    {
        m_TessellationFactorStepFunction = kStepFunctionPerPatch;
        // A later compile brings its own kernel, so the reference to the previous one is given up
        // first.
        MTLRelease(m_PatchKernel);
        m_PatchKernel = kernel;
    }
}

void GpuProgramMetal::SetName(const char* name)
{
    if (m_ProgramType == -1)
        return;
    m_Label = name != nullptr ? name : "";
    if (m_PatchKernel != nullptr)
        m_PatchKernel->label = m_Label;
}

MTLRenderPipelineState* GpuProgramMetal::GetPipelineState(const metal::PipeKey& key, const MetalFormatSets& formatSets)
{
    // The lambda borrows formatSets by reference, so it is valid only during this call.
    return m_Pipelines.Get(key, [&formatSets](const metal::PipeKey& made)
                           { return CreateRenderPipelineState(made, formatSets); });
}

// Walks the whole cache on each call and counts entries without looking at their state, so a null
// one counts too.
size_t GpuProgramMetal::GetPipelineCount() const
{
    size_t count = 0;
    m_Pipelines.ForEachEntry([&count](size_t, const metal::PipeKey&, MTLRenderPipelineState* const&) { ++count; });
    return count;
}

// The key holds sixteen 4-bit entries, lowest first: the low eight fill XLT_REMAP_I and the high
// eight XLT_REMAP_O. Key 0xFEDCBA9876543210 gives {0,1,2,3,4,5,6,7} and {8,9,10,11,12,13,14,15}.
std::string MakeRemapDefines(uint64_t remapKey)
{
    int entries[16];
    for (int i = 0; i < 16; ++i)
        entries[i] = static_cast<int>((remapKey >> (4 * i)) & 0xF);
    // Entries have at most two digits, so the text needs no more than 91 characters and its NUL.
    // It ends without a newline; the caller adds one.
    char text[160];
    std::snprintf(text, sizeof(text),
                  "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}",
                  entries[0], entries[1], entries[2], entries[3], entries[4], entries[5], entries[6], entries[7],
                  entries[8], entries[9], entries[10], entries[11], entries[12], entries[13], entries[14], entries[15]);
    return text;
}

MTLLibrary* CompileShaderLibrary(const char* source, size_t length, uint64_t remapKey)
{
    using namespace GpuProgramsMetalCpp;
    const std::string text(source, length);
    MTLCompileOptions options;
    options.fastMathEnabled = text.find(kNoFastMathMarker) == std::string::npos;
    // Remapped sources are formatted as C strings: they end at the first NUL.
    const std::string compiled =
        remapKey == kMetalNoRemapKey ? text : MakeRemapDefines(remapKey) + "\n" + std::string(text.c_str());
    MTLDevice* device = GetMetalGlobals().device;
    if (device == nullptr)
        return nullptr;
    MTLCompileError error;
    MTLLibrary* library = device->newLibraryWithSource(compiled, options, error);
    // An error may come with a usable library, as warnings do, so it is printed and the library is
    // returned all the same. The listing shows the compiled text, remap defines included.
    if (error.present)
    {
        PrintConsoleMessage("%s\n%s\n\n",
                            error.localizedDescription.empty() ? "<unknown>" : error.localizedDescription.c_str(),
                            error.localizedFailureReason.c_str());
        PrintConsoleLines(compiled.c_str(), kConsoleLineWidth);
    }
    return library;
}

// The caller receives a reference of its own to the function and must keep or release it.
MTLFunction* GetShaderEntryPoint(const MTLLibrary& library, const char* name)
{
    MTLFunction* function = library.newFunctionWithName(name);
    if (function == nullptr)
        PrintConsoleMessage("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}

// Replaces the vector's former content and packs the values without padding: 1.5 and -2.7 as Short
// become 1 and -2 in four bytes.
void ConvertConstantValues(MetalConstantType type, const float* values, size_t count, std::vector<uint8_t>& bytes)
{
    auto append = [&bytes](const auto& value)
    {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(value));
        std::memcpy(bytes.data() + at, &value, sizeof(value));
    };
    bytes.clear();
    for (size_t i = 0; i < count; ++i)
    {
        const float value = values[i];
        switch (type)
        {
        case MetalConstantType::Float:
            append(value);
            break;
        case MetalConstantType::Bool:
            // NaN compares unequal to zero and so counts as true, while -0.0 is false.
            append(static_cast<uint8_t>(value != 0.0f ? 1 : 0));
            break;
        case MetalConstantType::Half:
            append(FloatToHalf(value));
            break;
        case MetalConstantType::Short:
            append(GpuProgramsMetalCpp::TruncateTo<int16_t>(value));
            break;
        // Int comes here, as does any type value without a case of its own.
        default:
            append(GpuProgramsMetalCpp::TruncateTo<int32_t>(value));
            break;
        }
    }
}

// Columns are ignored for matrices, so two matrices give 32 values. Two three-column vectors give
// 8, and a column count below 1 is taken as 1.
size_t ConstantValueCount(bool matrix, int32_t columns, size_t count)
{
    constexpr size_t kMatrixValues = 16, kPaddedVector = 4;
    if (matrix)
        return kMatrixValues * count;
    if (columns <= 2)
        return static_cast<size_t>(columns < 1 ? 1 : columns) * count;
    return kPaddedVector * count;
}

GpuProgram* CreateGpuProgramMetal(int32_t programType, const dynamic_array<uint8_t>& programData,
                                  GpuProgramCreationRecord& record)
{
    GpuProgramMetal* program = GpuProgramMetal::Create(programType, programData.data(), programData.size());
    // Create returns a program even for a bad blob, so the record is copied without a null check.
    program->m_ChannelMask = record.channelMask;
    std::memcpy(program->m_AttributeIndices, record.attributeIndices, sizeof(program->m_AttributeIndices));
    if (record.shaderName != nullptr)
        program->SetName(record.shaderName);
    return program;
}
