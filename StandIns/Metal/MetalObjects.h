#pragma once
// Stands in for the Metal framework as far as the Metal device uses it (StandIns/Metal/README.md):
// counted-reference objects with a live-object count, descriptors made through the framework
// bundle's classes, and resources that keep what is put in them. Nothing is rasterised and no pixel
// is made up. Left out: autorelease pools (the caller releases what a new* call handed out),
// argument buffers, indirect command buffers, capture.
//
// Threads: objects are made and released on any thread.
#include "StandIns/Metal/MetalTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class MTLObject
{
public:
    MTLObject(const MTLObject&) = delete;
    MTLObject& operator=(const MTLObject&) = delete;
    MTLObject* retain();
    void release();
    int32_t retainCount() const { return m_References.load(std::memory_order_relaxed); }
    virtual const char* className() const = 0;
    std::string label;

protected:
    MTLObject();
    virtual ~MTLObject();

private:
    std::atomic<int32_t> m_References{1};
};

// Objects alive in the whole layer.
size_t MTLLiveObjectCount();

// Releases a reference and clears the pointer (nothing for null).
template <class T> void MTLRelease(T*& object)
{
    if (object != nullptr)
        object->release();
    object = nullptr;
}
// Retains the new object, releases the old and stores the new (the records' retained references).
template <class T> void MTLAssign(T*& slot, T* object)
{
    if (object != nullptr)
        object->retain();
    if (slot != nullptr)
        slot->release();
    slot = object;
}

// --- descriptors: plain records, made through their classes (MTLBundle) or directly ---
// Every descriptor class the framework bundle answers for; the name is its Metal class name.
class MTLDescriptor : public MTLObject
{
public:
    explicit MTLDescriptor(const char* name) : m_Name(name) {}
    const char* className() const override { return m_Name; }
    // A new descriptor of the same class and fields (one reference).
    virtual MTLDescriptor* copy() const { return new MTLDescriptor(m_Name); }

private:
    const char* m_Name;
};

#define QUARN_MTL_DESCRIPTOR(Type)                                                                                     \
    Type() : MTLDescriptor(#Type) {}                                                                                   \
    MTLDescriptor* copy() const override                                                                               \
    {                                                                                                                  \
        return new Type(*this);                                                                                        \
    }                                                                                                                  \
    Type(const Type& other) : MTLDescriptor(#Type), Type##Fields(other) {}

struct MTLTextureDescriptorFields
{
    MTLTextureType textureType = MTLTextureType::Type2D;
    MTLPixelFormat pixelFormat = MTLPixelFormatRGBA8Unorm;
    uint32_t width = 1, height = 1, depth = 1, mipmapLevelCount = 1, sampleCount = 1, arrayLength = 1;
    MTLStorageMode storageMode = MTLStorageMode::Shared;
    uint32_t cpuCacheMode = 0; // kept, not acted on: the stand-in's memory has no caching modes
    uint32_t usage = 1;        // shader read
};
class MTLTextureDescriptor : public MTLDescriptor, public MTLTextureDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLTextureDescriptor)
};

struct MTLSamplerDescriptorFields
{
    uint32_t minFilter = 0, magFilter = 0, mipFilter = 0, maxAnisotropy = 1;
    uint32_t sAddressMode = 0, tAddressMode = 0, rAddressMode = 0, compareFunction = 0;
};
class MTLSamplerDescriptor : public MTLDescriptor, public MTLSamplerDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLSamplerDescriptor)
};

struct MTLStencilState
{
    uint32_t compareFunction = 7, stencilFailure = 0, depthFailure = 0, depthStencilPass = 0;
    uint32_t readMask = 0xFF, writeMask = 0xFF;
};
struct MTLDepthStencilDescriptorFields
{
    uint32_t depthCompareFunction = 7; // always
    bool depthWriteEnabled = false;
    MTLStencilState frontFaceStencil, backFaceStencil;
};
class MTLDepthStencilDescriptor : public MTLDescriptor, public MTLDepthStencilDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLDepthStencilDescriptor)
};

class MTLFunction;
// Blend factors and operations by Metal's published values (the ones the device uses).
enum class MTLBlendFactor : uint32_t
{
    Zero = 0,
    One = 1,
    SourceColor = 2,
    OneMinusSourceColor = 3,
    SourceAlpha = 4,
    OneMinusSourceAlpha = 5,
    DestinationColor = 6,
    OneMinusDestinationColor = 7,
    DestinationAlpha = 8,
    OneMinusDestinationAlpha = 9,
    SourceAlphaSaturated = 10,
};
enum class MTLBlendOperation : uint32_t
{
    Add = 0,
    Subtract = 1,
    ReverseSubtract = 2,
    Min = 3,
    Max = 4,
};
// A colour attachment of a render pipeline, at Metal's defaults: blending off, all channels written.
struct MTLPipelineColorAttachment
{
    MTLPixelFormat pixelFormat = MTLPixelFormatInvalid;
    bool blendingEnabled = false;
    uint32_t writeMask = 0xF; // red 8, green 4, blue 2, alpha 1
    MTLBlendOperation rgbBlendOperation = MTLBlendOperation::Add;
    MTLBlendOperation alphaBlendOperation = MTLBlendOperation::Add;
    MTLBlendFactor sourceRGBBlendFactor = MTLBlendFactor::One;
    MTLBlendFactor sourceAlphaBlendFactor = MTLBlendFactor::One;
    MTLBlendFactor destinationRGBBlendFactor = MTLBlendFactor::Zero;
    MTLBlendFactor destinationAlphaBlendFactor = MTLBlendFactor::Zero;
};
using MTLRenderPipelineColorAttachmentDescriptorFields = MTLPipelineColorAttachment;
class MTLRenderPipelineColorAttachmentDescriptor : public MTLDescriptor,
                                                   public MTLRenderPipelineColorAttachmentDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLRenderPipelineColorAttachmentDescriptor)
};

// Vertex fetch: attributes and buffer layouts at Metal's 31 buffer indices.
constexpr size_t kMTLMaxVertexAttributes = 31;
constexpr size_t kMTLMaxBufferIndices = 31;
enum class MTLVertexStepFunction : uint32_t
{
    Constant = 0,
    PerVertex = 1,
    PerInstance = 2,
    PerPatch = 3,
    PerPatchControlPoint = 4,
};
struct MTLVertexAttributeDescriptorFields
{
    uint32_t format = 0; // MTLVertexFormat; 0 invalid (the attribute is not set)
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
class MTLVertexAttributeDescriptor : public MTLDescriptor, public MTLVertexAttributeDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLVertexAttributeDescriptor)
};
struct MTLVertexBufferLayoutDescriptorFields
{
    uint32_t stride = 0; // 0: the layout is not set
    MTLVertexStepFunction stepFunction = MTLVertexStepFunction::PerVertex;
    uint32_t stepRate = 1;
};
class MTLVertexBufferLayoutDescriptor : public MTLDescriptor, public MTLVertexBufferLayoutDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLVertexBufferLayoutDescriptor)
};
struct MTLVertexDescriptorFields
{
    MTLVertexAttributeDescriptorFields attributes[kMTLMaxVertexAttributes];
    MTLVertexBufferLayoutDescriptorFields layouts[kMTLMaxBufferIndices];
    // The subscripted stores of Metal's attribute and layout arrays (copies of the fields).
    void setAttribute(const MTLVertexAttributeDescriptorFields& attribute, size_t index)
    {
        attributes[index] = attribute;
    }
    void setLayout(const MTLVertexBufferLayoutDescriptorFields& layout, size_t index) { layouts[index] = layout; }
};
class MTLVertexDescriptor : public MTLDescriptor, public MTLVertexDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLVertexDescriptor)
};

struct MTLRenderPipelineDescriptorFields
{
    // Not retained: descriptors are copied freely; the caller keeps the functions while it builds.
    const MTLFunction* vertexFunction = nullptr;
    const MTLFunction* fragmentFunction = nullptr;
    MTLPipelineColorAttachment colorAttachments[kMTLMaxColorAttachments];
    MTLPixelFormat depthAttachmentPixelFormat = MTLPixelFormatInvalid;
    MTLPixelFormat stencilAttachmentPixelFormat = MTLPixelFormatInvalid;
    uint32_t sampleCount = 1;
    bool alphaToCoverageEnabled = false;
    std::string pipelineLabel;
    MTLVertexDescriptorFields vertexDescriptor;
    // Tessellation, by Metal's values (partition mode 0 pow2, winding 0 clockwise).
    uint32_t tessellationPartitionMode = 0;
    uint32_t maxTessellationFactor = 16;
    bool tessellationFactorScaleEnabled = false;
    uint32_t tessellationFactorFormat = 0;          // half
    uint32_t tessellationControlPointIndexType = 0; // none
    uint64_t tessellationFactorStepFunction = 0;    // constant
    uint32_t tessellationOutputWindingOrder = 0;
    // The subscripted store of Metal's colorAttachments array (a copy of the fields).
    void setColorAttachment(const MTLPipelineColorAttachment& attachment, size_t index)
    {
        colorAttachments[index] = attachment;
    }
};
class MTLRenderPipelineDescriptor : public MTLDescriptor, public MTLRenderPipelineDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLRenderPipelineDescriptor)
};

// A compute kernel's stage-input layout (Metal's MTLStageInputOutputDescriptor): attributes and
// buffer layouts at the 31 buffer indices, and the index buffer of indexed thread positions.
enum class MTLStepFunction : uint32_t
{
    Constant = 0,
    ThreadPositionInGridX = 5,
    ThreadPositionInGridY = 6,
    ThreadPositionInGridXIndexed = 7,
};
struct MTLAttributeDescriptorFields
{
    uint32_t format = 0; // MTLAttributeFormat; 0 invalid
    uint32_t offset = 0;
    uint32_t bufferIndex = 0;
};
class MTLAttributeDescriptor : public MTLDescriptor, public MTLAttributeDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLAttributeDescriptor)
};
struct MTLBufferLayoutDescriptorFields
{
    uint32_t stride = 0; // 0: not set
    MTLStepFunction stepFunction = MTLStepFunction::Constant;
    uint32_t stepRate = 1;
};
class MTLBufferLayoutDescriptor : public MTLDescriptor, public MTLBufferLayoutDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLBufferLayoutDescriptor)
};
struct MTLStageInputOutputDescriptorFields
{
    MTLAttributeDescriptorFields attributes[kMTLMaxVertexAttributes];
    MTLBufferLayoutDescriptorFields layouts[kMTLMaxBufferIndices];
    uint32_t indexType = 0; // 0 16-bit, 1 32-bit
    uint32_t indexBufferIndex = 0;
    void setAttribute(const MTLAttributeDescriptorFields& attribute, size_t index) { attributes[index] = attribute; }
    void setLayout(const MTLBufferLayoutDescriptorFields& layout, size_t index) { layouts[index] = layout; }
};
class MTLStageInputOutputDescriptor : public MTLDescriptor, public MTLStageInputOutputDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLStageInputOutputDescriptor)
};
struct MTLComputePipelineDescriptorFields
{
    const MTLFunction* computeFunction = nullptr; // not retained, as for render pipelines
    std::string pipelineLabel;
    bool hasStageInput = false;
    MTLStageInputOutputDescriptorFields stageInputDescriptor;
    void setStageInputDescriptor(const MTLStageInputOutputDescriptorFields& stageInput)
    {
        stageInputDescriptor = stageInput;
        hasStageInput = true;
    }
};
class MTLComputePipelineDescriptor : public MTLDescriptor, public MTLComputePipelineDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLComputePipelineDescriptor)
};

class MTLTexture;
struct MTLPassAttachment
{
    MTLTexture* texture = nullptr; // not retained: a render encoder's command buffer retains its pass's
    MTLTexture* resolveTexture = nullptr;
    uint32_t level = 0, slice = 0, depthPlane = 0;
    MTLLoadAction loadAction = MTLLoadAction::DontCare;
    MTLStoreAction storeAction = MTLStoreAction::DontCare;
    double clearValue[4] = {0, 0, 0, 1}; // colour, or depth in [0] and stencil in [1]
};
struct MTLRenderPassDescriptorFields
{
    MTLPassAttachment colorAttachments[kMTLMaxColorAttachments];
    MTLPassAttachment depthAttachment, stencilAttachment;
};
class MTLRenderPassDescriptor : public MTLDescriptor, public MTLRenderPassDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLRenderPassDescriptor)
};

struct MTLHeapDescriptorFields
{
    size_t size = 0;
    MTLStorageMode storageMode = MTLStorageMode::Private;
    uint32_t cpuCacheMode = 0;
};
class MTLHeapDescriptor : public MTLDescriptor, public MTLHeapDescriptorFields
{
public:
    QUARN_MTL_DESCRIPTOR(MTLHeapDescriptor)
};
#undef QUARN_MTL_DESCRIPTOR

// A descriptor class: its name and how to make an instance (Metal's alloc/init).
struct MTLClass
{
    const char* name;
    MTLDescriptor* (*make)();
    MTLDescriptor* alloc_init() const { return make(); }
};
// The framework bundle; classNamed answers null for a name it does not know.
class MTLBundle
{
public:
    const MTLClass* classNamed(const char* name) const;
};
const MTLBundle& MTLFrameworkBundle();

// --- resources ---
// A heap resource's bytes and alignment: buffers rounded to 256 bytes, textures four bytes a texel
// (every slice, face and sample, the first level) rounded to 64 KiB.
struct MTLSizeAndAlign
{
    size_t size = 0;
    size_t align = 0;
};
struct MTLTextureDescriptorFields;
MTLSizeAndAlign MTLHeapBufferSizeAndAlign(size_t length);
MTLSizeAndAlign MTLHeapTextureSizeAndAlign(const MTLTextureDescriptorFields& descriptor);
class MTLHeap;
// Where a resource made from a heap sits: the heap (retained) and the bytes it takes there, given
// back when the resource goes or is made aliasable.
struct MTLHeapPlacement
{
    MTLHeap* heap = nullptr;
    size_t bytes = 0;
    bool aliasable = false;
    void Place(MTLHeap* from, size_t size);
    void Leave();
};

class MTLBuffer : public MTLObject
{
public:
    MTLBuffer(size_t length, uint32_t options) : m_Bytes(length), m_Options(options) {}
    ~MTLBuffer() override { m_Placement.Leave(); }
    const char* className() const override { return "MTLBuffer"; }
    void* contents() { return m_Bytes.data(); }
    size_t length() const { return m_Bytes.size(); }
    uint32_t resourceOptions() const { return m_Options; }
    MTLHeap* heap() const { return m_Placement.heap; }
    // Its heap may give its bytes to later resources from now on.
    void makeAliasable() { m_Placement.aliasable = true; }
    bool isAliasable() const { return m_Placement.aliasable; }
    MTLHeapPlacement& placement() { return m_Placement; }

private:
    std::vector<uint8_t> m_Bytes;
    uint32_t m_Options;
    MTLHeapPlacement m_Placement;
};

// How a pixel format's bytes are laid out: blockBytes bytes for each blockWidth x blockHeight
// block; PVRTC formats are stored whole, by bits per pixel over at least 16 x 8 (2 bpp) or 8 x 8
// (4 bpp) pixels. Zero bytes: a format whose layout the layer does not know.
struct MTLPixelFormatLayout
{
    uint32_t blockBytes = 0, blockWidth = 1, blockHeight = 1;
    bool pvrtc = false;
};
MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format);
// Bytes of one row of blocks and of one depth plane of a width x height image (PVRTC: the row is
// the whole image).
size_t MTLPixelFormatRowBytes(MTLPixelFormat format, uint32_t width);
size_t MTLPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height);

// The bytes of one texel of a colour or depth format holding a pass's clear value (colour
// channels, or depth in value[0]): normalised 8-bit (sRGB-encoded for the sRGB forms), 16 and
// 32-bit float and 10-bit formats; false for a format the layer does not encode.
bool MTLEncodeClearTexel(MTLPixelFormat format, const double value[4], uint8_t texel[16], size_t& bytes);

// One replaceRegion call as the texture kept it.
struct MTLTextureWrite
{
    MTLRegion region;
    uint32_t level, slice;
    std::vector<uint8_t> bytes;
    size_t bytesPerRow, bytesPerImage;
};

class MTLHeap;
class MTLTexture : public MTLObject
{
public:
    explicit MTLTexture(const MTLTextureDescriptor& descriptor);
    ~MTLTexture() override;
    // A texture over the same bytes read as another pixel format of the same block size (one
    // reference; null for another block size). The layer's views start at level 0 and slice 0.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, uint32_t levelCount,
                                              uint32_t sliceCount);
    // Metal's ranged form: the view's level 0 and slice 0 are the texture's first level and slice
    // (a view of a view counts from its parent's). Past the texture's levels or slices: null.
    MTLTexture* newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, uint32_t firstLevel,
                                              uint32_t levelCount, uint32_t firstSlice, uint32_t sliceCount);
    // Where a view starts in the texture it reads (0 for a texture with storage of its own).
    uint32_t parentRelativeLevel() const { return m_ViewLevel; }
    uint32_t parentRelativeSlice() const { return m_ViewSlice; }
    // The texture a view reads (null for a texture with storage of its own).
    const MTLTexture* parentTexture() const { return m_Parent; }
    // The heap the texture was made from (retained), or null.
    MTLHeap* heap() const { return m_Placement.heap; }
    void makeAliasable() { m_Placement.aliasable = true; }
    bool isAliasable() const { return m_Placement.aliasable; }
    MTLHeapPlacement& placement() { return m_Placement; }
    const char* className() const override { return "MTLTexture"; }
    const MTLTextureDescriptorFields& descriptor() const { return m_Descriptor; }
    MTLPixelFormat pixelFormat() const { return m_Descriptor.pixelFormat; }
    MTLTextureType textureType() const { return m_Descriptor.textureType; }
    MTLStorageMode storageMode() const { return m_Descriptor.storageMode; }
    uint32_t width() const { return m_Descriptor.width; }
    uint32_t height() const { return m_Descriptor.height; }
    uint32_t depth() const { return m_Descriptor.depth; }
    uint32_t mipmapLevelCount() const { return m_Descriptor.mipmapLevelCount; }
    uint32_t arrayLength() const { return m_Descriptor.arrayLength; }
    // Keeps the bytes of one region of one mip level and slice, as given, in the level's image (a
    // region of a 3D level covers its depth planes, bytesPerImage apart; 0: rows times height).
    // Bytes never given read as zero (the layer never makes up pixels); PVRTC levels take 0 for
    // both strides and are written whole.
    void replaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes, size_t bytesPerRow,
                       size_t bytesPerImage = 0);
    // The bytes last written by one replaceRegion call into that level and slice, or empty.
    std::vector<uint8_t> writtenBytes(uint32_t level, uint32_t slice) const;
    // The level's whole image of that slice (rows of blocks, depth planes after each other), or
    // empty when nothing was ever written or copied into it.
    std::vector<uint8_t> levelBytes(uint32_t level, uint32_t slice) const;
    size_t writeCount() const { return m_Writes.size(); }
    const std::vector<MTLTextureWrite>& writes() const { return m_Writes; }
    // The strides the last replaceRegion call passed.
    size_t lastBytesPerRow() const { return m_Writes.empty() ? 0 : m_Writes.back().bytesPerRow; }
    size_t lastBytesPerImage() const { return m_Writes.empty() ? 0 : m_Writes.back().bytesPerImage; }
    // The blit encoder's copy: the region's blocks of one level and slice into another texture's.
    void CopyRegionTo(MTLTexture& destination, uint32_t sourceSlice, uint32_t sourceLevel, const MTLOrigin& origin,
                      const MTLSize& size, uint32_t destinationSlice, uint32_t destinationLevel,
                      const MTLOrigin& destinationOrigin) const;
    // The blit encoder's copy into memory: the region's blocks of one level and slice as rows
    // bytesPerRow apart and depth planes bytesPerImage apart (0: rows times height). Bytes never
    // written read as zero; a region outside the level or an unknown layout copies nothing.
    bool CopyRegionToBytes(uint8_t* bytes, size_t bytesPerRow, size_t bytesPerImage, const MTLRegion& region,
                           uint32_t level, uint32_t slice) const;
    // The CPU's read (Metal's getBytes): as CopyRegionToBytes, but nothing is read from a private or
    // framebuffer-only texture, which the CPU cannot reach.
    void getBytes(void* bytes, size_t bytesPerRow, const MTLRegion& region, uint32_t level) const;
    void getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const MTLRegion& region, uint32_t level,
                  uint32_t slice) const;
    // A display layer's drawable texture may be framebuffer-only: passes render into it, nothing reads it.
    bool isFramebufferOnly() const { return m_FramebufferOnly; }
    void setFramebufferOnly(bool framebufferOnly) { m_FramebufferOnly = framebufferOnly; }
    // A render pass's clear: every texel of one level and slice (a 3D level's one depth plane) takes
    // the texel's bytes, which must be the pixel format's block size.
    void FillLevel(uint32_t level, uint32_t slice, uint32_t depthPlane, const uint8_t* texel, size_t texelBytes);

private:
    std::vector<uint8_t>& LevelImage(uint32_t level, uint32_t slice);
    void WriteImage(const MTLRegion& region, uint32_t level, uint32_t slice, const uint8_t* bytes, size_t bytesPerRow,
                    size_t bytesPerImage);
    MTLSize LevelSize(uint32_t level) const;
    // A view's storage is its parent's.
    std::vector<std::vector<uint8_t>>& Images() { return m_Parent != nullptr ? m_Parent->m_Images : m_Images; }
    const std::vector<std::vector<uint8_t>>& Images() const
    {
        return m_Parent != nullptr ? m_Parent->m_Images : m_Images;
    }
    size_t ImageIndex(uint32_t level, uint32_t slice) const;
    MTLTextureDescriptorFields m_Descriptor;
    bool m_FramebufferOnly = false;
    std::vector<MTLTextureWrite> m_Writes;
    std::vector<std::vector<uint8_t>> m_Images; // level + slice * levels
    MTLHeapPlacement m_Placement;
    MTLTexture* m_Parent = nullptr; // retained
    uint32_t m_ViewLevel = 0, m_ViewSlice = 0;
};

class MTLSamplerState : public MTLObject
{
public:
    explicit MTLSamplerState(const MTLSamplerDescriptorFields& d) : m_Descriptor(d) {}
    const char* className() const override { return "MTLSamplerState"; }
    const MTLSamplerDescriptorFields& descriptor() const { return m_Descriptor; }

private:
    MTLSamplerDescriptorFields m_Descriptor;
};

// One "[[attribute(N)]]" input of a vertex function: its data type (Metal's MTLDataType numbers,
// from the member's type name) and, for patch functions, whether it is control-point data (a member
// of the struct that "patch_control_point<...>" names) or per-patch data.
struct MTLVertexAttribute
{
    std::string name;
    uint32_t attributeIndex = 0;
    uint32_t attributeType = 0;
    bool isPatchData = false;
    bool isPatchControlPointData = false;
};

// What a function declares beyond its name and kind: a "[[patch(triangle|quad, N)]]" attribute
// before a vertex function gives patch type 1 or 2 and N control points; the "[[attribute(N)]]"
// members declared since the previous function are a vertex function's inputs.
struct MTLFunctionDeclaration
{
    std::string name;
    MTLFunctionType type{};
    uint64_t patchType = 0;
    int64_t patchControlPointCount = 0;
    std::vector<MTLVertexAttribute> vertexAttributes;
};

class MTLFunction : public MTLObject
{
public:
    MTLFunction(std::string name, MTLFunctionType type) : m_Declaration{std::move(name), type, 0, 0, {}} {}
    explicit MTLFunction(MTLFunctionDeclaration declaration) : m_Declaration(std::move(declaration)) {}
    const char* className() const override { return "MTLFunction"; }
    const std::string& name() const { return m_Declaration.name; }
    MTLFunctionType functionType() const { return m_Declaration.type; }
    uint64_t patchType() const { return m_Declaration.patchType; }
    int64_t patchControlPointCount() const { return m_Declaration.patchControlPointCount; }
    // The inputs (Metal's vertexAttributes; for patch functions also its stageInputAttributes).
    const std::vector<MTLVertexAttribute>& vertexAttributes() const { return m_Declaration.vertexAttributes; }
    const std::vector<MTLVertexAttribute>& stageInputAttributes() const { return m_Declaration.vertexAttributes; }

private:
    MTLFunctionDeclaration m_Declaration;
};

struct MTLCompileOptions
{
    bool fastMathEnabled = true;
};

// A failed compile's (or a compile warning's) description and reason.
struct MTLCompileError
{
    bool present = false;
    std::string localizedDescription, localizedFailureReason;
};

// Made from source text: each "vertex", "fragment" or "kernel" qualifier followed by a return type
// and a name before "(" declares a function of that name.
class MTLLibrary : public MTLObject
{
public:
    explicit MTLLibrary(const std::string& source, MTLCompileOptions options = {});
    const char* className() const override { return "MTLLibrary"; }
    // One reference, or null when the library has no function of that name.
    MTLFunction* newFunctionWithName(const std::string& name) const;
    const std::vector<MTLFunctionDeclaration>& functions() const { return m_Functions; }
    const std::string& source() const { return m_Source; }
    const MTLCompileOptions& options() const { return m_Options; }

private:
    std::vector<MTLFunctionDeclaration> m_Functions;
    std::string m_Source;
    MTLCompileOptions m_Options;
};

class MTLRenderPipelineState : public MTLObject
{
public:
    explicit MTLRenderPipelineState(const MTLRenderPipelineDescriptorFields& d) : m_Descriptor(d) {}
    const char* className() const override { return "MTLRenderPipelineState"; }
    const MTLRenderPipelineDescriptorFields& descriptor() const { return m_Descriptor; }

private:
    MTLRenderPipelineDescriptorFields m_Descriptor;
};

class MTLComputePipelineState : public MTLObject
{
public:
    explicit MTLComputePipelineState(std::string functionName) : m_FunctionName(std::move(functionName)) {}
    MTLComputePipelineState(std::string functionName, const MTLComputePipelineDescriptorFields& descriptor,
                            uint32_t maxThreads = kDefaultMaxThreads)
        : m_FunctionName(std::move(functionName)), m_Descriptor(descriptor), m_MaxThreads(maxThreads)
    {
        m_Descriptor.computeFunction = nullptr; // the function may go before the state
    }
    static constexpr uint32_t kDefaultMaxThreads = 512;
    const char* className() const override { return "MTLComputePipelineState"; }
    const std::string& functionName() const { return m_FunctionName; }
    // The device profile's limit.
    uint32_t maxTotalThreadsPerThreadgroup() const { return m_MaxThreads; }
    // What it was made from (empty when made from a function alone).
    const MTLComputePipelineDescriptorFields& descriptor() const { return m_Descriptor; }

private:
    std::string m_FunctionName;
    MTLComputePipelineDescriptorFields m_Descriptor;
    uint32_t m_MaxThreads = kDefaultMaxThreads;
};

class MTLDepthStencilState : public MTLObject
{
public:
    explicit MTLDepthStencilState(const MTLDepthStencilDescriptorFields& d) : m_Descriptor(d) {}
    const char* className() const override { return "MTLDepthStencilState"; }
    const MTLDepthStencilDescriptorFields& descriptor() const { return m_Descriptor; }

private:
    MTLDepthStencilDescriptorFields m_Descriptor;
};

class MTLHeap : public MTLObject
{
public:
    explicit MTLHeap(const MTLHeapDescriptorFields& d) : m_Descriptor(d) {}
    const char* className() const override { return "MTLHeap"; }
    size_t size() const { return m_Descriptor.size; }
    MTLStorageMode storageMode() const { return m_Descriptor.storageMode; }
    uint32_t cpuCacheMode() const { return m_Descriptor.cpuCacheMode; }
    // Bytes its live resources take (aliasable ones included until they go).
    size_t usedSize() const { return m_Used; }
    size_t maxAvailableSizeWithAlignment(size_t alignment) const;
    // One reference each, or null when the heap has no room; the resource keeps the heap alive.
    MTLTexture* newTextureWithDescriptor(const MTLTextureDescriptor& descriptor);
    MTLBuffer* newBufferWithLength(size_t length, uint32_t options);
    void Give(size_t bytes) { m_Used += bytes; }
    void TakeBack(size_t bytes) { m_Used -= bytes; }

private:
    MTLHeapDescriptorFields m_Descriptor;
    size_t m_Used = 0;
};

class MTLFence : public MTLObject
{
public:
    const char* className() const override { return "MTLFence"; }
};
