#include "StandIns/Metal/MetalObjects.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace MetalObjectsCpp
{
std::atomic<size_t> s_LiveObjects{0};

template <class T> MTLDescriptor* Make()
{
    return new T();
}
// The descriptor classes without fields of their own here: plain named descriptors.
template <const char* Name> MTLDescriptor* MakeNamed()
{
    return new MTLDescriptor(Name);
}
constexpr char kStencil[] = "MTLStencilDescriptor";
constexpr char kPassAttachment[] = "MTLRenderPassAttachmentDescriptor";
constexpr char kPassColor[] = "MTLRenderPassColorAttachmentDescriptor";
constexpr char kPassDepth[] = "MTLRenderPassDepthAttachmentDescriptor";
constexpr char kPassStencil[] = "MTLRenderPassStencilAttachmentDescriptor";
constexpr char kCompileOptions[] = "MTLCompileOptions";
constexpr char kCaptureManager[] = "MTLCaptureManager";

const MTLClass kClasses[] = {
    {"MTLDepthStencilDescriptor", &Make<MTLDepthStencilDescriptor>},
    {kStencil, &MakeNamed<kStencil>},
    {"MTLRenderPipelineDescriptor", &Make<MTLRenderPipelineDescriptor>},
    {"MTLComputePipelineDescriptor", &Make<MTLComputePipelineDescriptor>},
    {"MTLRenderPipelineColorAttachmentDescriptor", &Make<MTLRenderPipelineColorAttachmentDescriptor>},
    {"MTLRenderPassDescriptor", &Make<MTLRenderPassDescriptor>},
    {kPassAttachment, &MakeNamed<kPassAttachment>},
    {kPassColor, &MakeNamed<kPassColor>},
    {kPassDepth, &MakeNamed<kPassDepth>},
    {kPassStencil, &MakeNamed<kPassStencil>},
    {"MTLSamplerDescriptor", &Make<MTLSamplerDescriptor>},
    {"MTLVertexDescriptor", &Make<MTLVertexDescriptor>},
    {"MTLVertexAttributeDescriptor", &Make<MTLVertexAttributeDescriptor>},
    {"MTLVertexBufferLayoutDescriptor", &Make<MTLVertexBufferLayoutDescriptor>},
    {"MTLTextureDescriptor", &Make<MTLTextureDescriptor>},
    {kCompileOptions, &MakeNamed<kCompileOptions>},
    {"MTLStageInputOutputDescriptor", &Make<MTLStageInputOutputDescriptor>},
    {"MTLHeapDescriptor", &Make<MTLHeapDescriptor>},
    {"MTLBufferLayoutDescriptor", &Make<MTLBufferLayoutDescriptor>},
    {"MTLAttributeDescriptor", &Make<MTLAttributeDescriptor>},
    {kCaptureManager, &MakeNamed<kCaptureManager>},
};

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// MTLDataType of a scalar or vector type name ("float3" gives Float3, 5); 0 for any other name.
uint32_t DataTypeOfName(const std::string& name)
{
    static const std::pair<const char*, uint32_t> kScalars[] = {{"float", 3}, {"half", 16},  {"int", 29},
                                                                {"uint", 33}, {"short", 37}, {"ushort", 41},
                                                                {"char", 45}, {"uchar", 49}, {"bool", 53}};
    for (const auto& [scalar, first] : kScalars)
    {
        const size_t length = std::strlen(scalar);
        if (name.compare(0, length, scalar) != 0)
            continue;
        if (name.size() == length)
            return first;
        if (name.size() == length + 1 && name[length] >= '2' && name[length] <= '4')
            return first + static_cast<uint32_t>(name[length] - '1');
    }
    return 0;
}

// The struct names "patch_control_point<Name>" uses in the source.
std::vector<std::string> ControlPointStructs(const std::string& source)
{
    static const std::string kTemplate = "patch_control_point<";
    std::vector<std::string> names;
    for (size_t at = source.find(kTemplate); at != std::string::npos; at = source.find(kTemplate, at + 1))
    {
        const size_t start = at + kTemplate.size(), end = source.find('>', start);
        if (end != std::string::npos)
            names.push_back(source.substr(start, end - start));
    }
    return names;
}
} // namespace MetalObjectsCpp

MTLObject::MTLObject()
{
    MetalObjectsCpp::s_LiveObjects.fetch_add(1, std::memory_order_relaxed);
}

MTLObject::~MTLObject()
{
    MetalObjectsCpp::s_LiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

MTLObject* MTLObject::retain()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void MTLObject::release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

size_t MTLLiveObjectCount()
{
    return MetalObjectsCpp::s_LiveObjects.load(std::memory_order_relaxed);
}

const MTLClass* MTLBundle::classNamed(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const MTLClass& entry : MetalObjectsCpp::kClasses)
        if (strcmp(entry.name, name) == 0)
            return &entry;
    return nullptr;
}

const MTLBundle& MTLFrameworkBundle()
{
    static const MTLBundle bundle;
    return bundle;
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor) : m_Descriptor(descriptor) {}

void MTLHeapPlacement::Place(MTLHeap* from, size_t size)
{
    heap = from;
    bytes = size;
    heap->retain();
    heap->Give(bytes);
}

void MTLHeapPlacement::Leave()
{
    if (heap == nullptr)
        return;
    heap->TakeBack(bytes);
    MTLRelease(heap);
}

size_t MTLHeap::maxAvailableSizeWithAlignment(size_t alignment) const
{
    const size_t used = alignment != 0 ? (m_Used + alignment - 1) / alignment * alignment : m_Used;
    return used < size() ? size() - used : 0;
}

MTLTexture* MTLHeap::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    const MTLSizeAndAlign needed = MTLHeapTextureSizeAndAlign(descriptor);
    if (needed.size > maxAvailableSizeWithAlignment(needed.align))
        return nullptr;
    auto* texture = new MTLTexture(descriptor);
    texture->placement().Place(this, needed.size);
    return texture;
}

MTLBuffer* MTLHeap::newBufferWithLength(size_t length, uint32_t options)
{
    const MTLSizeAndAlign needed = MTLHeapBufferSizeAndAlign(length);
    if (needed.size > maxAvailableSizeWithAlignment(needed.align))
        return nullptr;
    auto* buffer = new MTLBuffer(length, options);
    buffer->placement().Place(this, needed.size);
    return buffer;
}

MTLSizeAndAlign MTLHeapBufferSizeAndAlign(size_t length)
{
    constexpr size_t kAlign = 256;
    return {(length + kAlign - 1) / kAlign * kAlign, kAlign};
}

MTLSizeAndAlign MTLHeapTextureSizeAndAlign(const MTLTextureDescriptorFields& d)
{
    constexpr size_t kAlign = 65536, kBytesPerTexel = 4;
    const size_t texels = size_t{d.width} * d.height * d.depth * d.arrayLength * d.sampleCount *
                          (d.textureType == MTLTextureType::TypeCube ? 6 : 1);
    return {(texels * kBytesPerTexel + kAlign - 1) / kAlign * kAlign, kAlign};
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                               size_t bytesPerRow)
{
    const size_t size = bytesPerRow * region.size.height * region.size.depth;
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    m_Writes.push_back(
        {region, level, slice, bytes != nullptr ? std::vector<uint8_t>(begin, begin + size) : std::vector<uint8_t>()});
}

std::vector<uint8_t> MTLTexture::writtenBytes(uint32_t level, uint32_t slice) const
{
    for (auto it = m_Writes.rbegin(); it != m_Writes.rend(); ++it)
        if (it->level == level && it->slice == slice)
            return it->bytes;
    return {};
}

MTLLibrary::MTLLibrary(const std::string& source, MTLCompileOptions options) : m_Source(source), m_Options(options)
{
    using MetalObjectsCpp::IsIdentifierChar;
    static const std::pair<const char*, MTLFunctionType> kQualifiers[] = {{"vertex", MTLFunctionType::Vertex},
                                                                          {"fragment", MTLFunctionType::Fragment},
                                                                          {"kernel", MTLFunctionType::Kernel}};
    // Reads identifiers in order; after a qualifier, the last identifier before "(" names the function.
    // "[[attribute(N)]]" after "type name" declares an input of the next vertex function.
    size_t i = 0;
    MTLFunctionDeclaration pending;
    bool inDeclaration = false, structNameNext = false;
    std::string last, previous, beforePrevious, structName;
    std::vector<std::pair<MTLVertexAttribute, std::string>> attributes; // with the struct declaring it
    const std::vector<std::string> controlPointStructs = MetalObjectsCpp::ControlPointStructs(source);
    while (i < source.size())
    {
        const char c = source[i];
        if (IsIdentifierChar(c))
        {
            const size_t start = i;
            while (i < source.size() && IsIdentifierChar(source[i]))
                ++i;
            beforePrevious = previous;
            previous = last;
            last = source.substr(start, i - start);
            if (structNameNext)
                structName = last, structNameNext = false;
            structNameNext = last == "struct";
            if (last == "attribute" && i < source.size() && source[i] == '(')
            {
                MTLVertexAttribute attribute;
                attribute.name = previous;
                attribute.attributeType = MetalObjectsCpp::DataTypeOfName(beforePrevious);
                attribute.attributeIndex = static_cast<uint32_t>(std::strtoul(source.c_str() + i + 1, nullptr, 10));
                attributes.push_back({attribute, structName});
            }
            if (last == "patch" && i < source.size() && source[i] == '(')
            {
                const size_t close = source.find(')', i);
                const std::string arguments = source.substr(i + 1, close == std::string::npos ? 0 : close - i - 1);
                pending.patchType = arguments.find("quad") != std::string::npos ? 2 : 1;
                const size_t comma = arguments.find(',');
                pending.patchControlPointCount =
                    comma == std::string::npos ? 0 : std::strtoll(arguments.c_str() + comma + 1, nullptr, 10);
            }
            for (const auto& [word, type] : kQualifiers)
                if (last == word)
                {
                    pending.type = type;
                    inDeclaration = true;
                    last.clear();
                }
            continue;
        }
        if (c == '(' && inDeclaration)
        {
            if (!last.empty())
            {
                pending.name = last;
                if (pending.type != MTLFunctionType::Vertex)
                    pending.patchType = 0, pending.patchControlPointCount = 0;
                else
                    for (auto& [attribute, owner] : attributes)
                    {
                        const bool controlPoint = std::find(controlPointStructs.begin(), controlPointStructs.end(),
                                                            owner) != controlPointStructs.end();
                        attribute.isPatchControlPointData = pending.patchType != 0 && controlPoint;
                        attribute.isPatchData = pending.patchType != 0 && !controlPoint;
                        pending.vertexAttributes.push_back(attribute);
                    }
                attributes.clear();
                m_Functions.push_back(pending);
            }
            pending = {};
            inDeclaration = false;
        }
        else if (c == ';' || c == '{')
            inDeclaration = false;
        ++i;
    }
}

MTLFunction* MTLLibrary::newFunctionWithName(const std::string& name) const
{
    for (const MTLFunctionDeclaration& declaration : m_Functions)
        if (declaration.name == name)
            return new MTLFunction(declaration);
    return nullptr;
}
