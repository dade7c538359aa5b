/*
 * Turns pipeline keys into Metal descriptors and asks the device for the finished states. The
 * render half checks the key, then fills in attachment formats and blending, the two functions,
 * and one of three vertex layouts: tessellated, declared or none. The state it makes belongs to
 * the caller and nothing is remembered here. The compute half keeps its own map, so a key is built
 * once and its result, null included, is returned until an erase removes it. Both halves walk a
 * program's channel mask through the same helper, so attribute indices are filtered alike.
 */
#include "Runtime/GfxDeviceMetal/MetalPipelineStates.h"

#include "Runtime/GfxDevice/ChannelVertexDeclaration.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceMetal/FormatTablesMetal.h"
#include "Runtime/GfxDeviceMetal/GpuProgramsMetal.h"
#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalFormatSets.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace MetalPipelineStatesCpp
{
// The device's blend factors by index.
constexpr MTLBlendFactor kBlendFactors[] = {
    MTLBlendFactor::Zero,
    MTLBlendFactor::One,
    MTLBlendFactor::DestinationColor,
    MTLBlendFactor::SourceColor,
    MTLBlendFactor::OneMinusDestinationColor,
    MTLBlendFactor::SourceAlpha,
    MTLBlendFactor::OneMinusSourceColor,
    MTLBlendFactor::DestinationAlpha,
    MTLBlendFactor::OneMinusDestinationAlpha,
    MTLBlendFactor::SourceAlphaSaturated,
    MTLBlendFactor::OneMinusSourceAlpha,
};
// Operations 0 to 4; the device's other operations (5 to 35) have no Metal counterpart and add.
constexpr MTLBlendOperation kBlendOperations[] = {MTLBlendOperation::Add, MTLBlendOperation::Subtract,
                                                  MTLBlendOperation::ReverseSubtract, MTLBlendOperation::Min,
                                                  MTLBlendOperation::Max};
constexpr uint32_t kAllChannels = 0xF;
// Sixteen bytes hold four 32-bit components, so the widest vertex attribute fits into the one
// shared element.
constexpr uint32_t kNoLayoutStride = 16;
// A ceiling, not a default: a program asking for 64 gets 16, while one asking for 8 keeps 8.
constexpr uint32_t kMaxTessellationFactor = 16;

MTLBlendFactor Factor(uint8_t value)
{
    // The bound check keeps an out-of-range byte from reading past the table: 10 is the last valid
    // index and gives OneMinusSourceAlpha, while 11 and above give Zero.
    return value < std::size(kBlendFactors) ? kBlendFactors[value] : MTLBlendFactor::Zero;
}

MTLBlendOperation Operation(uint8_t value)
{
    return value < std::size(kBlendOperations) ? kBlendOperations[value] : MTLBlendOperation::Add;
}

// True when source times one plus destination times zero is written to all four channels, which is
// what an attachment does with blending off. Both the colour and the alpha halves have to match; a
// record that only narrows the write mask is therefore not a default one.
bool IsDefaultBlend(const RenderTargetBlendDesc& record)
{
    return record.srcBlend == 1 && record.dstBlend == 0 && record.srcBlendAlpha == 1 && record.dstBlendAlpha == 0 &&
           record.blendOp == 0 && record.blendOpAlpha == 0 && record.writeMask == kAllChannels;
}

// Calls visit(attribute index, channel record) for each channel the program reads at an attribute
// index, lowest channel first.
template <class Visit> void ForEachProgramInput(const GpuProgram& program, const ChannelInfo* channels, Visit visit)
{
    for (int32_t c = 0; c < kShaderChannelCount; ++c)
    {
        const int32_t attribute = program.m_AttributeIndices[c];
        // Tests the channel's mask bit and the index range, so visitors can use the index without
        // checking it again. A mask of binary 101 visits channels 0 and 2, provided both have an
        // index from 0 up to Metal's limit.
        if ((program.m_ChannelMask & (1u << c)) != 0 && attribute >= 0 &&
            attribute < static_cast<int32_t>(kMTLMaxVertexAttributes))
            visit(static_cast<size_t>(attribute), channels[c]);
    }
}

// Goes through the runtime class when the lookup finds one and falls back to plain construction
// otherwise. Either way the caller holds one reference and has to release it once the descriptor
// has been handed on.
template <class T> T* NewDescriptor(MetalClass which)
{
    const MTLClass* type = GetMetalClass(which);
    return type != nullptr ? static_cast<T*>(type->alloc_init()) : new T();
}

// Integer division makes this work for multiples that are not powers of two: 13 rounded to 4 is
// (13 + 3) / 4 * 4 = 16. A multiple of 0 returns the value unchanged instead of dividing by zero,
// which AddPatchInputs relies on when no input matched.
uint32_t RoundUp(uint32_t value, uint32_t multiple)
{
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

void AddColorAttachments(MTLRenderPipelineDescriptor& descriptor, const metal::PipeKey& key,
                         const MetalFormatSet& formats)
{
    const BlendStateDesc* blend = key.blendState != nullptr ? &key.blendState->sourceState : nullptr;
    // The count is capped at the array size of the format set, which bounds the reads of
    // colorFormats below.
    const uint32_t count = std::min<uint32_t>(formats.colorCount, MetalFormatSet::kMaxColors);
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* attachment = NewDescriptor<MTLRenderPipelineColorAttachmentDescriptor>(
            MetalClass::RenderPipelineColorAttachmentDescriptor);
        // A slot with format 0 still gets an attachment, so that the index here stays equal to the
        // colour target's index; it just takes no blend settings.
        const uint32_t format = formats.colorFormats[i];
        attachment->pixelFormat = static_cast<MTLPixelFormat>(format);
        if (format != 0 && blend != nullptr)
        {
            // Without separate blending, record 0 applies to every target: with three colour
            // formats, targets 1 and 2 blend as target 0 does.
            const RenderTargetBlendDesc& record = blend->renderTargets[blend->separateMRTBlend ? i : 0];
            // A default record changes nothing; any other asks for blending where the format can.
            const bool asked = !IsDefaultBlend(record);
            if (asked && IsMetalBlendableFormat(format))
            {
                attachment->blendingEnabled = true;
                attachment->rgbBlendOperation = Operation(record.blendOp);
                attachment->alphaBlendOperation = Operation(record.blendOpAlpha);
                attachment->sourceRGBBlendFactor = Factor(record.srcBlend);
                attachment->sourceAlphaBlendFactor = Factor(record.srcBlendAlpha);
                attachment->destinationRGBBlendFactor = Factor(record.dstBlend);
                attachment->destinationAlphaBlendFactor = Factor(record.dstBlendAlpha);
                attachment->writeMask = record.writeMask;
            }
            else if (asked)
            {
                PrintConsoleMessage("Metal: Blending not supported for format %d\n", static_cast<int>(format));
            }
        }
        // Handed over only after its fields are filled; the local reference is then given up.
        descriptor.setColorAttachment(*attachment, i);
        attachment->release();
    }
}

// Inputs from the declaration's channel records, at the program's attribute indices.
void AddDeclaredLayout(MTLVertexDescriptor& vertex, const metal::PipeKey& key)
{
    // Collects a byte stride per stream while the inputs are visited; the layouts are written in a
    // second loop because several inputs can share a stream.
    uint8_t strides[metal::kPipeStreamCount] = {};
    ForEachProgramInput(
        *key.vertexProgram, key.vertexDeclaration->GetChannels(),
        [&](size_t attribute, const ChannelInfo& channel)
        {
            // The remainder keeps the index inside the eight-entry stride arrays.
            const uint32_t stream = channel.stream % metal::kPipeStreamCount;
            auto* input = NewDescriptor<MTLVertexAttributeDescriptor>(MetalClass::VertexAttributeDescriptor);
            // Only the low four bits of the dimension are the component count, so the rest is
            // masked off here and in the size below.
            input->format = GetMetalVertexFormat(channel.format, channel.dimension & 0xF);
            input->offset = channel.offset;
            input->bufferIndex = key.firstVertexBuffer + stream;
            vertex.setAttribute(*input, attribute);
            input->release();
            // 8-bit arithmetic, as the channel records keep their sizes.
            const auto end =
                static_cast<uint8_t>(channel.offset + GetVertexFormatSize(channel.format) * (channel.dimension & 0xF));
            // A stride given by the key wins. For a key stride of 0 the farthest end of the
            // stream's inputs is used: a 4-byte format with 3 components at offset 12 ends at 12 +
            // 4 * 3 = 24, and a second input ending at 12 leaves it at 24.
            strides[stream] = key.strides[stream] != 0 ? key.strides[stream] : std::max<uint8_t>(strides[stream], end);
        });
    for (uint32_t s = 0; s < metal::kPipeStreamCount; ++s)
    {
        const size_t index = key.firstVertexBuffer + s;
        // No layout is written for a stream marked unbound, for one whose collected stride stayed
        // 0 because no input reads it, or for a buffer index beyond Metal's limit.
        if (key.strides[s] == metal::kPipeStreamUnbound || strides[s] == 0 || index >= kMTLMaxBufferIndices)
            continue;
        auto* layout = NewDescriptor<MTLVertexBufferLayoutDescriptor>(MetalClass::VertexBufferLayoutDescriptor);
        // The test uses the key's stride, not the collected one, since the collected one is
        // non-zero for constant streams too. Metal wants a step rate of 0 with the constant step
        // function.
        const bool perVertex = key.strides[s] != 0;
        layout->stride = strides[s];
        layout->stepFunction = perVertex ? MTLVertexStepFunction::PerVertex : MTLVertexStepFunction::Constant;
        layout->stepRate = perVertex ? 1 : 0;
        vertex.setLayout(*layout, index);
        layout->release();
    }
}

// Without a declaration every input the function declares reads the same 16 bytes of buffer 0.
void AddInputsWithoutLayout(MTLVertexDescriptor& vertex, const MTLFunction* function)
{
    // A function that reads no vertex attributes needs no layout, so the descriptor stays empty.
    if (function == nullptr || function->vertexAttributes().empty())
        return;
    for (const MTLVertexAttribute& declared : function->vertexAttributes())
    {
        if (declared.attributeIndex >= kMTLMaxVertexAttributes)
            continue;
        auto* input = NewDescriptor<MTLVertexAttributeDescriptor>(MetalClass::VertexAttributeDescriptor);
        // Only the format is set; offset and buffer index keep the descriptor's initial values,
        // which is how the inputs come to share one element.
        input->format = GetMetalAttributeFormat(declared.attributeType);
        vertex.setAttribute(*input, declared.attributeIndex);
        input->release();
    }
    auto* layout = NewDescriptor<MTLVertexBufferLayoutDescriptor>(MetalClass::VertexBufferLayoutDescriptor);
    layout->stride = kNoLayoutStride;
    layout->stepRate = 0;
    layout->stepFunction = MTLVertexStepFunction::Constant;
    vertex.setLayout(*layout, 0);
    layout->release();
}

// One pass of the tessellated layout over the inputs of one kind; the stride it gives.
uint32_t AddPatchInputs(MTLVertexDescriptor& vertex, const MTLFunction& function, bool controlPoints,
                        uint32_t bufferIndex, MTLVertexStepFunction step)
{
    uint32_t running = 0, largest = 0;
    for (const MTLVertexAttribute& declared : function.stageInputAttributes())
    {
        // Inputs of the other kind are left to the other pass and take no space in this one.
        if ((controlPoints ? declared.isPatchControlPointData : declared.isPatchData) == false ||
            declared.attributeIndex >= kMTLMaxVertexAttributes)
            continue;
        uint32_t format = 0;
        // The one value serves as both the alignment and the size of the input.
        const uint32_t size = GetMetalDataTypeAlignment(declared.attributeType, format);
        auto* input = NewDescriptor<MTLVertexAttributeDescriptor>(MetalClass::VertexAttributeDescriptor);
        input->format = format;
        input->offset = RoundUp(running, size);
        input->bufferIndex = bufferIndex;
        running = input->offset + size;
        largest = std::max(largest, size);
        vertex.setAttribute(*input, declared.attributeIndex);
        input->release();
    }
    // With no matching input both values are 0, so the stride is 0, no layout is written and the
    // caller stores 0.
    const uint32_t stride = RoundUp(running, largest);
    if (stride != 0 && bufferIndex < kMTLMaxBufferIndices)
    {
        auto* layout = NewDescriptor<MTLVertexBufferLayoutDescriptor>(MetalClass::VertexBufferLayoutDescriptor);
        layout->stride = stride;
        layout->stepFunction = step;
        layout->stepRate = 1;
        vertex.setLayout(*layout, bufferIndex);
        layout->release();
    }
    return stride;
}

// Copies the fixed tessellation settings from the vertex program's header; used only for keys with
// the tessellated flag.
void SetTessellation(MTLRenderPipelineDescriptor& descriptor, const GpuProgramMetal& program)
{
    const MetalProgramHeader& header = program.GetHeader();
    descriptor.tessellationPartitionMode = header.partitionMode;
    descriptor.maxTessellationFactor = std::min(header.maxTessellationFactor, kMaxTessellationFactor);
    descriptor.tessellationFactorScaleEnabled = false;
    descriptor.tessellationFactorFormat = 0;
    descriptor.tessellationControlPointIndexType = 0;
    descriptor.tessellationFactorStepFunction = program.GetTessellationFactorStepFunction();
    descriptor.tessellationOutputWindingOrder = header.winding;
}
} // namespace MetalPipelineStatesCpp

metal::PipeKey::PipeKey()
{
    // Keys are compared as raw bytes, so leftover bytes in the padding would make two equal keys
    // differ and build the same pipeline twice. The remap key has to be set after this, or the
    // fill would overwrite it.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    remapKey = kMetalNoRemapKey;
}

metal::ComputePipelineKey::ComputePipelineKey()
{
    // The padding takes part in the word comparison of the cache, so it has to be zero for equal
    // keys to find each other.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
}

void metal::ReleasePipelineState(MTLRenderPipelineState* const& state)
{
    // A key whose creation failed is kept with a null state, so null has to be accepted here.
    if (state != nullptr)
        state->release();
}

MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, const MetalFormatSets& formatSets)
{
    using namespace MetalPipelineStatesCpp;
    MTLDevice* device = GetMetalGlobals().device;
    // Checked before anything is allocated, so this return has nothing to release. The format-set
    // test also guards the lookup that follows.
    if (key.vertexProgram == nullptr || key.fragmentProgram == nullptr || device == nullptr ||
        key.formatSet >= formatSets.GetCount())
        return nullptr;
    const MetalFormatSet& formats = formatSets.GetFormatSet(key.formatSet);
    auto* descriptor = NewDescriptor<MTLRenderPipelineDescriptor>(MetalClass::RenderPipelineDescriptor);
    const auto depth = static_cast<MTLPixelFormat>(formats.depthFormat);
    descriptor->depthAttachmentPixelFormat = depth;
    // The depth texture doubles as the stencil texture, so the stencil format is the depth format
    // when that one carries stencil, and invalid otherwise.
    descriptor->stencilAttachmentPixelFormat = IsMetalStencilFormat(depth) ? depth : MTLPixelFormatInvalid;
    descriptor->sampleCount = formats.sampleCount;
    // Coverage needs several samples per pixel, so alpha-to-mask is ignored below two.
    descriptor->alphaToCoverageEnabled =
        formats.sampleCount >= 2 && key.blendState != nullptr && key.blendState->sourceState.alphaToMask;
    AddColorAttachments(*descriptor, key, formats);

    // The vertex function is always the one without a remap key; only the fragment function varies
    // with the key's.
    MTLFunction* vertexFunction = key.vertexProgram->GetFunction(kMetalNoRemapKey);
    descriptor->vertexFunction = vertexFunction;
    descriptor->fragmentFunction = key.fragmentProgram->GetFunction(key.remapKey);
    if (!key.fragmentProgram->GetLabel().empty())
        descriptor->pipelineLabel = key.fragmentProgram->GetLabel();

    auto* vertex = NewDescriptor<MTLVertexDescriptor>(MetalClass::VertexDescriptor);
    // The tessellated flag is tested first, so such a key takes its layout from the function's own
    // inputs even when it carries a declaration.
    if ((key.flags & metal::kPipeTessellated) != 0)
    {
        uint32_t controlPointStride = 0, patchStride = 0;
        if (vertexFunction != nullptr)
        {
            // Control points come from the first vertex buffer and per-patch data from the one
            // after it: with a first buffer of 4 these are 4 and 5.
            controlPointStride = AddPatchInputs(*vertex, *vertexFunction, true, key.firstVertexBuffer,
                                                MTLVertexStepFunction::PerPatchControlPoint);
            patchStride = AddPatchInputs(*vertex, *vertexFunction, false, key.firstVertexBuffer + 1u,
                                         MTLVertexStepFunction::PerPatch);
        }
        // Also runs without a vertex function, storing zeros in place of strides left by an
        // earlier key.
        key.vertexProgram->SetPatchStrides(controlPointStride, patchStride);
    }
    else if (key.vertexDeclaration != nullptr)
        AddDeclaredLayout(*vertex, key);
    else
        AddInputsWithoutLayout(*vertex, vertexFunction);
    // Assigned only after the layout is complete and before the device sees the descriptor.
    descriptor->vertexDescriptor = *vertex;
    if ((key.flags & metal::kPipeTessellated) != 0)
        SetTessellation(*descriptor, *key.vertexProgram);

    MTLCompileError error;
    MTLRenderPipelineState* state = device->newRenderPipelineStateWithDescriptor(*descriptor, error);
    if (error.present)
    {
        // A state that arrives together with an error is dropped rather than returned.
        MTLRelease(state);
        const std::string text = "Metal: Error creating pipeline state (" + key.vertexProgram->GetLabel() +
                                 "): " + error.localizedDescription + "\n" + error.localizedFailureReason;
        // Passed as an argument, not as the format, because labels and compiler text may contain
        // percent signs.
        PrintConsoleMessage("%s", text.c_str());
    }
    // Reached on success and failure alike, so both descriptors are given back in either case.
    vertex->release();
    descriptor->release();
    return state;
}

bool MetalComputePipelineCache::LastWordFirst::operator()(const metal::ComputePipelineKey& a,
                                                          const metal::ComputePipelineKey& b) const
{
    // The last word holds strides 2 to 7 and the padding, so keys are told apart by layout before
    // the function pointer is looked at. The order includes pointer values and has no meaning
    // beyond the map's lookup.
    return IsLessByWordsLastFirst<uint64_t>(a, b);
}

MetalComputePipelineCache::~MetalComputePipelineCache()
{
    for (auto& entry : m_States)
        MTLRelease(entry.second);
}

void MetalComputePipelineCache::EraseState(const MTLComputePipelineState* state)
{
    // The scan does not stop at the first match, as several keys may hold the state. A null
    // argument matches the entries of failed creations.
    for (auto entry = m_States.begin(); entry != m_States.end();)
    {
        if (entry->second != state)
        {
            ++entry;
            continue;
        }
        // Both values are read before the erase, which destroys the key they come from.
        MTLFunction* function = entry->first.function;
        const bool ownsFunction = entry->first.programInputs == nullptr;
        MTLRelease(entry->second);
        entry = m_States.erase(entry);
        // Given back after the entry is gone, so the map does not hold a key whose function may
        // already have been destroyed.
        if (ownsFunction)
            MTLRelease(function);
    }
}

// Removes each layout variant made for the function. However many entries go, the function itself
// is released once, and not at all when none matched.
void MetalComputePipelineCache::EraseFunction(MTLFunction* function)
{
    bool erased = false;
    for (auto entry = m_States.begin(); entry != m_States.end();)
    {
        if (entry->first.function != function)
        {
            ++entry;
            continue;
        }
        MTLRelease(entry->second);
        entry = m_States.erase(entry);
        erased = true;
    }
    if (erased)
        MTLRelease(function);
}

namespace MetalPipelineStatesCpp
{
// Stride 0 means one element for all threads. Otherwise the element follows the thread's x
// position, directly or, when there are indices, through the index buffer.
MTLStepFunction ComputeStep(uint8_t stride, uint32_t indexType)
{
    if (stride == 0)
        return MTLStepFunction::Constant;
    return indexType != 0 ? MTLStepFunction::ThreadPositionInGridXIndexed : MTLStepFunction::ThreadPositionInGridX;
}

// The compute counterpart of AddDeclaredLayout, for kernels that read vertex data through stage
// input. It needs the key's programInputs whenever there is a declaration, as the channel walk
// dereferences it.
void FillStageInput(MTLComputePipelineDescriptor& descriptor, const metal::ComputePipelineKey& key)
{
    constexpr uint32_t kIndex32 = 4, kConstantStride = 16;
    auto* stageInput = NewDescriptor<MTLStageInputOutputDescriptor>(MetalClass::StageInputOutputDescriptor);
    // Marks the streams that some attribute reads; without a declaration none is marked, and the
    // loop below writes no layout.
    bool used[metal::kPipeStreamCount] = {};
    if (key.vertexDeclaration != nullptr)
        ForEachProgramInput(*key.programInputs, key.vertexDeclaration->GetChannels(),
                            [&](size_t index, const ChannelInfo& channel)
                            {
                                const uint32_t stream = channel.stream % metal::kPipeStreamCount;
                                auto* attribute =
                                    NewDescriptor<MTLAttributeDescriptor>(MetalClass::AttributeDescriptor);
                                attribute->format = GetMetalVertexFormat(channel.format, channel.dimension & 0xF);
                                attribute->offset = channel.offset;
                                attribute->bufferIndex = key.firstBuffer + stream;
                                stageInput->setAttribute(*attribute, index);
                                attribute->release();
                                used[stream] = true;
                            });
    for (uint32_t s = 0; s < metal::kPipeStreamCount; ++s)
    {
        const size_t index = key.firstBuffer + s;
        if (key.strides[s] == metal::kPipeStreamUnbound || !used[s] || index >= kMTLMaxBufferIndices)
            continue;
        auto* layout = NewDescriptor<MTLBufferLayoutDescriptor>(MetalClass::BufferLayoutDescriptor);
        // A stream with stride 0 gets a 16-byte element with step rate 0, so each thread reads the
        // same one.
        layout->stride = key.strides[s] != 0 ? key.strides[s] : kConstantStride;
        layout->stepFunction = ComputeStep(key.strides[s], key.indexType);
        layout->stepRate = key.strides[s] != 0 ? 1 : 0;
        stageInput->setLayout(*layout, index);
        layout->release();
    }
    if (key.indexType != 0)
    {
        // Metal's index type is 0 for 16-bit and 1 for 32-bit indices, so a key value of 2 becomes
        // 0 and 4 becomes 1.
        stageInput->indexType = key.indexType == kIndex32 ? 1 : 0;
        // The index buffer sits directly below stream 0: with a first buffer of 5 it is 4. An
        // indexed key therefore needs a first buffer of at least 1.
        stageInput->indexBufferIndex = key.firstBuffer - 1u;
    }
    descriptor.setStageInputDescriptor(*stageInput);
    stageInput->release();
}
} // namespace MetalPipelineStatesCpp

MTLComputePipelineState* MetalComputePipelineCache::GetComputePipelineState(const metal::ComputePipelineKey& key)
{
    using namespace MetalPipelineStatesCpp;
    auto found = m_States.find(key);
    // A null found here is an earlier failure and is returned as it is, so a failing key is
    // neither compiled nor reported again until it is erased.
    if (found != m_States.end())
        return found->second;
    MTLDevice* device = GetMetalGlobals().device;
    MTLComputePipelineState* state = nullptr;
    if (device != nullptr && key.function != nullptr)
    {
        const GraphicsCapsMetal& caps = GetGraphicsCapsMetal();
        MTLCompileError error;
        // Only the descriptor route can carry a label and stage input; the other one passes the
        // bare function.
        if (caps.createsComputePipelinesFromDescriptors)
        {
            auto* descriptor = NewDescriptor<MTLComputePipelineDescriptor>(MetalClass::ComputePipelineDescriptor);
            descriptor->computeFunction = key.function;
            if (caps.labelsFunctions && !key.function->label.empty())
                descriptor->pipelineLabel = key.function->label;
            if (key.programInputs != nullptr)
                FillStageInput(*descriptor, key);
            state = device->newComputePipelineStateWithDescriptor(*descriptor, error);
            descriptor->release();
        }
        else
            state = device->newComputePipelineStateWithFunction(*key.function, error);
        if (error.present)
        {
            MTLRelease(state);
            const std::string text = "Metal: Error creating compute pipeline state: " + error.localizedDescription +
                                     "\n" + error.localizedFailureReason + "\n";
            PrintConsoleMessage("%s", text.c_str());
        }
    }
    // Stored even when null, which is what keeps a failure from being repeated.
    m_States.emplace(key, state);
    return state;
}
