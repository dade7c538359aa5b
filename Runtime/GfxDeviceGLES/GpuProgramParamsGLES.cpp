/*
 * Reads the active uniforms, blocks, samplers, images and counters of a linked GL program and
 * records them in a GpuProgramParams. Uniform blocks come first, because struct members found
 * later edit the constant buffers added there. One walk over the uniforms then cleans up the
 * names, sorts each uniform by GL type and sets sampler units, while atomic counters are held back
 * until the storage blocks are listed. After Finalize, an optional table is filled that leads from
 * the recorded parameters back to GL uniform indices. Sampler units are set with glUniform1i,
 * which acts on the program in use, so the reflected program must be current.
 */
#include "Runtime/GfxDeviceGLES/GpuProgramParamsGLES.h"

#include "Runtime/GfxDevice/GLSLUtilities.h"
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/FormatTablesGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"

#include <GLES3/gl32.h>

#include <algorithm>
#include <cstring>

namespace GpuProgramParamsGLESCpp
{
// Size of the stack buffers that receive GL names. GL cuts a longer name to fit, terminator
// included.
constexpr int32_t kNameCapacity = 1024;
// The sampler dimension that ReflectSampler records as a buffer parameter instead of a texture.
constexpr int32_t kSamplerDimensionBuffer = 7;
// Tags that share one integer with the unit number: a buffer sampler on unit 3 is stored as
// 0x80000003, a buffer image on unit 2 as 0x40000002. Units must therefore stay below bit 30.
constexpr int32_t kBufferSamplerBit = static_cast<int32_t>(0x80000000u);
constexpr int32_t kBufferImageBit = 0x40000000;
constexpr uint8_t kMatrixFlags = kGpuParamMatrix;
constexpr uint8_t kVectorizedMatrixFlags = kGpuParamMatrix | kGpuParamVectorizedMatrix;

// None stands for every type missing from the table in ShapeOf, samplers and images included; the
// walk passes those on to ReflectSampler.
enum class UniformKind : int32_t
{
    None = 0,
    Value,
    Matrix,
    AtomicCounter,
};

// A vector counts as one row, so a vec3 has rows 1 and columns 3.
struct UniformShape
{
    UniformKind kind = UniformKind::None;
    int32_t baseType = 0;
    int32_t rows = 1;
    int32_t columns = 1;
};

// The GL type of a plain value or matrix uniform as the engine's shape.
UniformShape ShapeOf(uint32_t type)
{
    struct Row
    {
        uint32_t type;
        UniformKind kind;
        int32_t baseType;
        int32_t rows;
        int32_t columns;
    };
    // GL names matrices by columns first, so GL_FLOAT_MAT2x3 is listed with 3 rows and 2 columns.
    // The base type is 0 for float, 1 for int, 2 for bool and 5 for unsigned int.
    static const Row kRows[] = {
        {GL_FLOAT, UniformKind::Value, 0, 1, 1},
        {GL_FLOAT_VEC2, UniformKind::Value, 0, 1, 2},
        {GL_FLOAT_VEC3, UniformKind::Value, 0, 1, 3},
        {GL_FLOAT_VEC4, UniformKind::Value, 0, 1, 4},
        {GL_INT, UniformKind::Value, 1, 1, 1},
        {GL_INT_VEC2, UniformKind::Value, 1, 1, 2},
        {GL_INT_VEC3, UniformKind::Value, 1, 1, 3},
        {GL_INT_VEC4, UniformKind::Value, 1, 1, 4},
        {GL_BOOL, UniformKind::Value, 2, 1, 1},
        {GL_BOOL_VEC2, UniformKind::Value, 2, 1, 2},
        {GL_BOOL_VEC3, UniformKind::Value, 2, 1, 3},
        {GL_BOOL_VEC4, UniformKind::Value, 2, 1, 4},
        {GL_UNSIGNED_INT, UniformKind::Value, 5, 1, 1},
        {GL_UNSIGNED_INT_VEC2, UniformKind::Value, 5, 1, 2},
        {GL_UNSIGNED_INT_VEC3, UniformKind::Value, 5, 1, 3},
        {GL_UNSIGNED_INT_VEC4, UniformKind::Value, 5, 1, 4},
        {GL_FLOAT_MAT2, UniformKind::Matrix, 0, 2, 2},
        {GL_FLOAT_MAT3, UniformKind::Matrix, 0, 3, 3},
        {GL_FLOAT_MAT4, UniformKind::Matrix, 0, 4, 4},
        {GL_FLOAT_MAT2x3, UniformKind::Matrix, 0, 3, 2},
        {GL_FLOAT_MAT2x4, UniformKind::Matrix, 0, 4, 2},
        {GL_FLOAT_MAT3x2, UniformKind::Matrix, 0, 2, 3},
        {GL_FLOAT_MAT3x4, UniformKind::Matrix, 0, 4, 3},
        {GL_FLOAT_MAT4x2, UniformKind::Matrix, 0, 2, 4},
        {GL_FLOAT_MAT4x3, UniformKind::Matrix, 0, 3, 4},
        {GL_UNSIGNED_INT_ATOMIC_COUNTER, UniformKind::AtomicCounter, 0, 1, 1},
    };
    for (const Row& row : kRows)
    {
        if (row.type == type)
            return {row.kind, row.baseType, row.rows, row.columns};
    }
    return {};
}

// GL_FLOAT_MAT<columns>x<rows>.
uint32_t MatrixType(int32_t columns, int32_t rows)
{
    // Indexed by columns - 2 and then rows - 2, without a range check: both must be 2 to 4, which
    // the caller tests first. Three columns and four rows read kTypes[1][2], GL_FLOAT_MAT3x4.
    static const uint32_t kTypes[3][3] = {
        {GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
        {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
        {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4},
    };
    return kTypes[columns - 2][rows - 2];
}

// Writes isBuffer only when the type is an image, so the caller must initialise it.
bool IsImageType(uint32_t type, bool* isBuffer)
{
    static const uint32_t kImages[] = {
        GL_IMAGE_2D,
        GL_IMAGE_3D,
        GL_IMAGE_CUBE,
        GL_IMAGE_BUFFER,
        GL_IMAGE_2D_ARRAY,
        GL_INT_IMAGE_2D,
        GL_INT_IMAGE_3D,
        GL_INT_IMAGE_CUBE,
        GL_INT_IMAGE_BUFFER,
        GL_INT_IMAGE_2D_ARRAY,
        GL_UNSIGNED_INT_IMAGE_2D,
        GL_UNSIGNED_INT_IMAGE_3D,
        GL_UNSIGNED_INT_IMAGE_CUBE,
        GL_UNSIGNED_INT_IMAGE_BUFFER,
        GL_UNSIGNED_INT_IMAGE_2D_ARRAY,
    };
    for (uint32_t image : kImages)
    {
        if (image == type)
        {
            *isBuffer = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
            return true;
        }
    }
    return false;
}

bool StartsWith(const core::string& text, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    return text.size() >= length && std::memcmp(text.c_str(), prefix, length) == 0;
}

bool EndsWith(const core::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && std::memcmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

// The uniform indices seen, under a plain uniform's location or a block member's (block, offset).
struct SeenUniform
{
    // The binding of the uniform block for its members, and -1 for a plain uniform.
    int32_t block;
    // The GL location of a plain uniform, or the byte offset of a block member.
    int32_t location;
    int32_t uniformIndex;
};

// Returns the first entry with this key, or -1 when there is none; the index table stores that -1
// as it is.
int32_t FindSeen(const dynamic_array<SeenUniform>& seen, int32_t block, int32_t location)
{
    for (const SeenUniform& entry : seen)
    {
        if (entry.block == block && entry.location == location)
            return entry.uniformIndex;
    }
    return -1;
}

int32_t QueryUniform(ApiGLES& api, uint32_t program, uint32_t index, uint32_t pname)
{
    // GL writes nothing when the query fails, so the result is then -1. GL also reports -1 as the
    // offset and block index of a uniform outside a block, so callers handle both cases alike.
    int32_t value = -1;
    api.glGetActiveUniformsiv(program, 1, &index, pname, &value);
    return value;
}

// The block list in binding order; bindings are made 0 .. n-1 unless the shader gave distinct ones
// inside that range.
void ReflectUniformBlocks(ApiGLES& api, uint32_t program, GpuProgramParams& params, dynamic_array<int32_t>* names,
                          dynamic_array<int32_t>& blockBindings)
{
    const GraphicsCapsGLES& caps = api.GetCaps();
    int32_t count = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    blockBindings.resize_initialized(static_cast<size_t>(count), -1);
    bool explicitBindings = caps.hasES31OrCore43;
    if (explicitBindings)
    {
        // Stops at the first binding that is out of range or already taken. Three blocks at 2, 0,
        // 1 keep their bindings; at 0, 0, 1 the second one fails and all three are rebound.
        // Entries not yet visited hold -1 and cannot match a valid binding.
        for (int32_t i = 0; i < count && explicitBindings; ++i)
        {
            int32_t binding = -1;
            api.glGetActiveUniformBlockiv(program, static_cast<uint32_t>(i), GL_UNIFORM_BLOCK_BINDING, &binding);
            explicitBindings = binding >= 0 && binding < count &&
                               std::find(blockBindings.begin(), blockBindings.end(), binding) == blockBindings.end();
            blockBindings[i] = binding;
        }
    }
    if (!explicitBindings)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            blockBindings[i] = i;
            api.glUniformBlockBinding(program, static_cast<uint32_t>(i), static_cast<uint32_t>(i));
        }
    }
    // Entry b of the list is the block bound at b.
    dynamic_array<int32_t> blockAtBinding(kMemTempAlloc);
    // The bindings are a permutation of 0 to count - 1 on either path, so every slot gets exactly
    // one block and no -1 is left to be used as a block index below.
    blockAtBinding.resize_initialized(static_cast<size_t>(count), -1);
    for (int32_t i = 0; i < count; ++i)
        blockAtBinding[blockBindings[i]] = i;
    char name[kNameCapacity];
    for (int32_t binding = 0; binding < count; ++binding)
    {
        const uint32_t block = static_cast<uint32_t>(blockAtBinding[binding]);
        int32_t length = 0;
        api.glGetActiveUniformBlockName(program, block, kNameCapacity, &length, name);
        int32_t size = 0;
        api.glGetActiveUniformBlockiv(program, block, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        // Rounds the size up to a multiple of 16: 20 becomes 32, and 32 stays 32.
        const int32_t rounded = (size + 15) & ~15;
        // Compares 15 characters, the length of the prefix, so any block name that starts with it
        // counts as an instancing buffer.
        params.AddConstantBuffer(name, rounded, binding, std::strncmp(name, "QuarnInstancing", 15) == 0, names);
    }
}

// What the helpers of the uniform walk share. It holds references and borrowed pointers, so it
// must not outlive the reflection call that builds it.
struct UniformContext
{
    ApiGLES& api;
    uint32_t program;
    GpuProgramParams& params;
    dynamic_array<int32_t>* names;
    bool instancingEnabled;
    // Decided once before the walk, so that all samplers of a program get their units by the same
    // rule.
    bool samplerUnitsAreLocations = false;
};

// A member of an instanced struct array: false when it is skipped; otherwise name, location and
// structIndex are what the member adds.
bool ResolveStructMember(UniformContext& context, int32_t block, core::string& name, int32_t& location,
                         int32_t& structIndex)
{
    // Without instancing support a struct member is skipped with a warning, and the rest of the
    // program is still reflected.
    QUARN_WARN_RETURN_IF(!context.instancingEnabled, false,
                         Format("GLSL: ignoring struct parameter '%s'.", name.c_str()).c_str());
    QUARN_FAIL_RETURN_IF(
        block == -1, false,
        Format("GLSL: struct parameter '%s' resides outside of a uniform block.", name.c_str()).c_str());
    core::string structName;
    core::string memberName;
    core::string error;
    int32_t element = 0;
    ParseStructMemberName(name, structName, memberName, element, error);
    QUARN_FAIL_RETURN_IF(!error.empty(), false, Format("GLSL: %s. Ignoring.", error.c_str()).c_str());
    GpuProgramParams::ConstantBuffer* buffer = context.params.EditConstantBuffer(block);
    if (buffer == nullptr)
        return false;
    const int32_t structID = ResolveGfxPropertyName(structName.c_str());
    int32_t found = -1;
    for (size_t i = 0; i < buffer->structs.size(); ++i)
    {
        if (buffer->structs[i].nameID == structID)
            found = static_cast<int32_t>(i);
    }
    // Later elements add no member of their own and only raise the element count: seeing element 7
    // makes it at least 8. The struct must already be known from a member of element 0, otherwise
    // this is reported as an error.
    if (element >= 1)
    {
        QUARN_FAIL_RETURN_IF(found < 0, false, Format("GLSL: unexpected struct parameter '%s'.", name.c_str()).c_str());
        GpuProgramParams::StructParameter& owner = buffer->structs[found];
        owner.elementCount = std::max(owner.elementCount, element + 1);
        return false;
    }
    // The struct size is the distance between the same member in elements 0 and 1: offsets 16 and
    // 96 give 80. If GL has no active uniform under the second name, the size cannot be found and
    // the member is skipped.
    const core::string second = structName + "[1]." + memberName;
    const char* secondName = second.c_str();
    uint32_t secondIndex = GL_INVALID_INDEX;
    context.api.glGetUniformIndices(context.program, 1, &secondName, &secondIndex);
    QUARN_FAIL_RETURN_IF(secondIndex == GL_INVALID_INDEX, false,
                         Format("GLSL: Cannot determine the struct size for '%s'.", structName.c_str()).c_str());
    const int32_t offset1 = QueryUniform(context.api, context.program, secondIndex, GL_UNIFORM_OFFSET);
    if (found < 0)
    {
        found =
            context.params.AddStructParam(structName.c_str(), block, location, offset1 - location, 1, context.names);
        // Fetched again because the earlier pointer was taken before AddStructParam changed the
        // parameters.
        buffer = context.params.EditConstantBuffer(block);
        if (found < 0 || buffer == nullptr)
            return false;
    }
    GpuProgramParams::StructParameter& owner = buffer->structs[found];
    // The first member seen need not be the lowest. If the struct began at 32 and this member lies
    // at 16, the start moves to 16 and the recorded members grow by 16, which keeps their absolute
    // positions.
    if (location < owner.offset)
    {
        const int32_t down = owner.offset - location;
        owner.offset = location;
        for (GpuProgramParams::StructMember& member : owner.members)
            member.offset += down;
    }
    name = memberName;
    // From here on the location is relative to the start of the struct, no longer to the block.
    location -= owner.offset;
    structIndex = found;
    return true;
}

// With explicit uniform locations a shader may place each sampler at the location of its unit;
// a location GL chose may lie past the last unit, and then every sampler's unit is counted instead.
bool SamplerLocationsAreUnits(ApiGLES& api, uint32_t program, int32_t uniformCount)
{
    if (!api.GetCaps().hasES31OrCore43)
        return false;
    const int32_t units = GetGraphicsCaps().m_MaxTextureUnits;
    char buffer[kNameCapacity];
    for (int32_t i = 0; i < uniformCount; ++i)
    {
        int32_t length = 0;
        int32_t size = 0;
        uint32_t type = 0;
        api.glGetActiveUniform(program, static_cast<uint32_t>(i), kNameCapacity, &length, &size, &type, buffer);
        // Uniforms that are not samplers have no say in the decision.
        if (GetSamplerDimension(api.GetFormatTables(), type) == -1)
            continue;
        const int32_t location = api.glGetUniformLocation(program, buffer);
        // An array needs all its units in range: four samplers at location 14 reach 18, which
        // fails with 16 units. One sampler that does not fit turns the rule off for the whole
        // program.
        if (location < 0 || location + std::max(size, 1) > units)
            return false;
    }
    return true;
}

void ReflectSampler(UniformContext& context, uint32_t type, const core::string& name, int32_t location,
                    uint32_t uniformIndex, int32_t& samplerCounter, UniformIndexTableGLES* table)
{
    ApiGLES& api = context.api;
    const int32_t dimension = GetSamplerDimension(api.GetFormatTables(), type);
    if (dimension != -1)
    {
        // The chosen unit is both written to the program and recorded in the parameters, so the
        // two agree when textures are bound later.
        const int32_t unit = context.samplerUnitsAreLocations ? location : samplerCounter;
        api.glUniform1i(location, unit);
        if (dimension == kSamplerDimensionBuffer)
            context.params.AddBufferParam(name.c_str(), unit | kBufferSamplerBit, -1, context.names);
        else
            context.params.AddTextureParam(name.c_str(), unit, -1, dimension, type == GL_SAMPLER_2D_MULTISAMPLE ? 1 : 0,
                                           context.names);
        ++samplerCounter;
        // Samplers are appended in the order of the walk, which is the order of their GL uniform
        // indices.
        if (table != nullptr)
            table->samplerUniformIndices.push_back(static_cast<int32_t>(uniformIndex));
        return;
    }
    bool bufferImage = false;
    // A type that is neither a plain value, a sampler nor a listed image is dropped without a
    // message.
    if (!IsImageType(type, &bufferImage))
        return;
    int32_t unit = 0;
    // The unit of an image is read from the program instead of being assigned, so the shader's own
    // binding is the one recorded.
    api.glGetUniformiv(context.program, location, &unit);
    if (bufferImage)
        unit |= kBufferImageBit;
    context.params.AddRandomWriteParam(name.c_str(), unit, context.names, 0, 0);
}
// An atomic counter seen among the uniforms, waiting for the storage block of its name.
struct PendingCounter
{
    // The counter's name without its "_counter" ending, so it can be compared directly with a
    // storage block name.
    core::string name;
    int32_t binding;
    int32_t offset;
};

// Asks for one property as one integer. As in QueryUniform, the result stays -1 if GL writes
// nothing.
int32_t QueryResource(ApiGLES& api, uint32_t program, uint32_t programInterface, uint32_t index, uint32_t property)
{
    int32_t value = -1;
    api.glGetProgramResourceiv(program, programInterface, index, 1, &property, 1, nullptr, &value);
    return value;
}

// The storage blocks in binding order (a binding without a block is a nameless entry), each with the
// counter of its name, then the counters no block claimed. A buffer parameter's value is its
// counter's buffer binding (-1: none).
void ReflectStorageBlocks(ApiGLES& api, uint32_t program, GpuProgramParams& params, dynamic_array<int32_t>* names,
                          dynamic_array<PendingCounter>& counters)
{
    struct Entry
    {
        core::string name;
        bool present = false;
        int32_t counterBinding = -1;
    };
    int32_t count = 0;
    api.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
    dynamic_array<Entry> table(kMemTempAlloc);
    char buffer[kNameCapacity];
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t length = 0;
        api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<uint32_t>(i), kNameCapacity, &length,
                                     buffer);
        const int32_t binding =
            QueryResource(api, program, GL_SHADER_STORAGE_BLOCK, static_cast<uint32_t>(i), GL_BUFFER_BINDING);
        if (binding < 0)
            continue;
        // The table is indexed by binding and grows on demand: blocks at 0 and 3 give four
        // entries, with 1 and 2 left nameless. The reference to the entry is taken after the
        // resize, which may move the storage.
        if (table.size() <= static_cast<size_t>(binding))
            table.resize_initialized(static_cast<size_t>(binding) + 1);
        Entry& entry = table[binding];
        entry.name = core::string(buffer, static_cast<size_t>(length), kMemTempAlloc);
        entry.present = true;
        for (size_t c = 0; c < counters.size(); ++c)
        {
            if (counters[c].name == entry.name)
            {
                entry.counterBinding = counters[c].binding;
                // A claimed counter leaves the list so that the last loop does not add it a second
                // time. The break must follow at once, as the erase shifts the remaining elements.
                counters.erase(counters.begin() + c);
                break;
            }
        }
    }
    for (size_t binding = 0; binding < table.size(); ++binding)
    {
        const Entry& entry = table[binding];
        params.AddBufferParam(entry.present ? entry.name.c_str() : nullptr, static_cast<int32_t>(binding),
                              entry.counterBinding, names);
    }
    // Counters left over have no storage block, so their buffer index is -1 and only the counter
    // binding is set.
    for (const PendingCounter& counter : counters)
        params.AddBufferParam(counter.name.c_str(), -1, counter.binding, names);
}
} // namespace GpuProgramParamsGLESCpp

void ReflectGlslProgramParameters(ApiGLES& api, uint32_t program, GpuProgramParams& params,
                                  dynamic_array<int32_t>* names, UniformIndexTableGLES* table)
{
    using namespace GpuProgramParamsGLESCpp;
    const GraphicsCapsGLES& caps = api.GetCaps();
    dynamic_array<int32_t> blockBindings(kMemTempAlloc);
    // Without uniform buffer support the binding list stays empty, and the walk then never looks
    // for block members.
    if (caps.hasUniformBuffers)
        ReflectUniformBlocks(api, program, params, names, blockBindings);

    const bool compute = (GetGraphicsCaps().m_ShaderCaps & kShaderCapsCompute) != 0;
    dynamic_array<int32_t> counterBufferBindings(kMemTempAlloc);
    if (compute)
    {
        int32_t counterBuffers = 0;
        api.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &counterBuffers);
        // Position i holds the binding of counter buffer i, the index that
        // GL_ATOMIC_COUNTER_BUFFER_INDEX reports for a counter uniform.
        for (int32_t i = 0; i < counterBuffers; ++i)
            counterBufferBindings.push_back(
                QueryResource(api, program, GL_ATOMIC_COUNTER_BUFFER, static_cast<uint32_t>(i), GL_BUFFER_BINDING));
    }
    dynamic_array<PendingCounter> counters(kMemTempAlloc);
    UniformContext context{api, program, params, names, (GetGraphicsCaps().m_ShaderCaps & kShaderCapsInstancing) != 0};
    dynamic_array<SeenUniform> seen(kMemTempAlloc);
    int32_t samplerCounter = 0;
    int32_t uniformCount = 0;
    api.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    // Must be settled before the walk, because ReflectSampler reads it for the first sampler it
    // meets.
    context.samplerUnitsAreLocations = SamplerLocationsAreUnits(api, program, uniformCount);
    char buffer[kNameCapacity];
    for (int32_t i = 0; i < uniformCount; ++i)
    {
        const uint32_t uniformIndex = static_cast<uint32_t>(i);
        int32_t length = 0;
        int32_t size = 0;
        uint32_t type = 0;
        api.glGetActiveUniform(program, uniformIndex, kNameCapacity, &length, &size, &type, buffer);
        core::string name(buffer, static_cast<size_t>(length), kMemTempAlloc);
        // Names starting with "gl_" are reserved for GLSL built-ins, which GL supplies itself.
        if (StartsWith(name, "gl_"))
            continue;
        int32_t location = api.glGetUniformLocation(program, name.c_str());
        int32_t block = -1;
        // Block members and atomic counters have no GL location. Their byte offset takes its
        // place, and the block tells which buffer the offset belongs to.
        if (location == -1 && caps.hasUniformBuffers)
        {
            location = QueryUniform(api, program, uniformIndex, GL_UNIFORM_OFFSET);
            block = QueryUniform(api, program, uniformIndex, GL_UNIFORM_BLOCK_INDEX);
            // Turns the GL block index into its binding, the number under which the constant
            // buffers were added.
            if (block >= 0 && static_cast<size_t>(block) < blockBindings.size())
                block = blockBindings[block];
            // Still negative means the uniform is in no uniform block. For an atomic counter,
            // block then holds a position in counterBufferBindings.
            if (compute && block < 0)
                block = QueryResource(api, program, GL_UNIFORM, uniformIndex, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }
        // Recorded before struct handling, which makes the location relative to the struct. The
        // lookups at the end need the original key.
        if (table != nullptr && location != -1)
            seen.push_back({block, location, i});

        int32_t structIndex = -1;
        if (name.find("].") != core::string::npos || name.find("Array.") != core::string::npos)
        {
            // Also false for elements after the first, which have already done their part by
            // raising the element count.
            if (!ResolveStructMember(context, block, name, location, structIndex))
                continue;
        }

        uint8_t matrixFlags = kMatrixFlags;
        // A matrix passed as an array of vec4 carries its dimensions in the name. In
        // "hlslcc_mtx4x4World[0]" position 10 holds the rows and position 12 the columns, and the
        // 13 leading characters are removed to leave "World[0]".
        if (StartsWith(name, "hlslcc_mtx"))
        {
            if (type != GL_FLOAT_VEC4)
            {
                ErrorString("GLSL: Invalid type in hlslcc vectorized matrix");
                continue;
            }
            // A name too short to hold both digits gives 0, which the range test below rejects.
            const int32_t rows = name.size() > 12 ? name[10] - '0' : 0;
            const int32_t columns = name.size() > 12 ? name[12] - '0' : 0;
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4)
            {
                ErrorString("GLSL: Invalid matrix dimensions in shader!");
                continue;
            }
            type = MatrixType(columns, rows);
            // GL counts the vectors, one per column: 4 vectors of a four-column matrix are one
            // matrix, 8 are an array of two.
            size /= columns;
            const size_t longName = name.size();
            name.erase(0, 13);
            // A single matrix loses its "[0]" here. An array of matrices keeps it for the array
            // test below, which strips it there.
            if (size == 1 && longName >= 17 && name.size() >= 3 && name[name.size() - 3] == '[')
                name.erase(name.size() - 3);
            matrixFlags = kVectorizedMatrixFlags;
        }

        bool endsWithZero = false;
        // Zero marks a uniform that is not an array. For an array it is the element count, after
        // the division above in the case of vectorized matrices.
        int32_t arraySize = 0;
        if (IsArrayUniformName(name.c_str(), name.size(), size, &endsWithZero))
        {
            if (!endsWithZero)
            {
                ErrorString(Format("GLSL: unsupported array parameter '%s'", name.c_str()).c_str());
                continue;
            }
            name.erase(name.size() - 3);
            arraySize = size;
        }
        else if (StartsWith(name, "hlslcc_zcmp"))
        {
            // Drops the 11 characters of the prefix, so "hlslcc_zcmpShadow" is recorded as
            // "Shadow".
            name.erase(0, 11);
        }

        const UniformShape shape = ShapeOf(type);
        switch (shape.kind)
        {
        case UniformKind::Value:
            params.AddValueParam(name.c_str(), location, arraySize, shape.baseType, shape.columns, block, structIndex,
                                 names);
            break;
        case UniformKind::Matrix:
            params.AddMatrixParam(name.c_str(), location, arraySize, shape.baseType, shape.rows, shape.columns, block,
                                  structIndex, matrixFlags, names);
            break;
        case UniformKind::AtomicCounter:
            // The ending has 8 characters, so a length of at least 9 leaves a name that is not
            // empty: "Particles_counter" becomes "Particles". Counters named otherwise are not
            // recorded.
            if (compute && name.size() >= 9 && EndsWith(name, "_counter"))
            {
                name.erase(name.size() - 8);
                const int32_t binding = block >= 0 && static_cast<size_t>(block) < counterBufferBindings.size()
                                            ? counterBufferBindings[block]
                                            : -1;
                counters.push_back({name, binding, location});
            }
            break;
        case UniformKind::None:
            ReflectSampler(context, type, name, location, uniformIndex, samplerCounter, table);
            break;
        }
    }

    // Runs after the walk because a storage block can claim its counter only once all counters
    // have been collected.
    if (compute)
        ReflectStorageBlocks(api, program, params, names, counters);
    params.Finalize();
    // The parameters are complete at this point; the rest serves only callers that asked for the
    // index table.
    if (table == nullptr)
        return;
    const GpuProgramParams::ValueList& plain = params.GetDefaultValues();
    table->valueUniformIndices.resize_uninitialized(plain.values.size());
    // Runs parallel to the plain values: entry i is the GL uniform index of value i, or -1 if its
    // location was not seen.
    for (size_t i = 0; i < plain.values.size(); ++i)
        table->valueUniformIndices[i] = FindSeen(seen, -1, plain.values[i].index);
    for (int32_t slot = 0; slot < GpuProgramParams::kBuiltinMatrixSlotCount; ++slot)
    {
        const GpuProgramParams::BuiltinMatrixSlot& builtin = params.GetBuiltinMatrixSlot(slot);
        // An unused slot is skipped, so its table entries keep what the caller put there.
        if (builtin.index < 0)
            continue;
        if (builtin.constantBuffer >= 0)
        {
            const GpuProgramParams::ConstantBuffer& buffer = params.GetConstantBuffers()[builtin.constantBuffer];
            table->builtinLocationOrIndex[slot] = builtin.index;
            // Packs the buffer size into the high half and the name ID into the low half: size 256
            // with ID 5 gives 0x0000010000000005. Going through uint32_t stops a negative ID from
            // spreading its sign into the size.
            table->builtinBlockKeys[slot] = (static_cast<uint64_t>(static_cast<uint32_t>(buffer.size)) << 32) |
                                            static_cast<uint32_t>(buffer.nameID);
            table->builtinUniformIndices[slot] = FindSeen(seen, builtin.constantBuffer, builtin.index);
        }
        else
        {
            // Outside a block the first field receives the uniform index rather than the location,
            // whereas a block member stores its index within the buffer. A key of 0 goes with the
            // plain case.
            const int32_t index = FindSeen(seen, -1, builtin.index);
            table->builtinLocationOrIndex[slot] = index;
            table->builtinUniformIndices[slot] = index;
            table->builtinBlockKeys[slot] = 0;
        }
    }
}
