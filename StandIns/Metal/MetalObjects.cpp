/*
 * Keeps descriptors, textures, buffers, heaps and shader functions as counted objects whose
 * contents sit in plain memory. Descriptor classes are looked up by name in a fixed table that
 * pairs each name with a factory. Texture writes, clears and copies take their strides from one
 * pixel-format layout function and work on one byte image per level and slice; a view has no
 * images of its own and reaches those of its root texture. A heap resource holds a reference to
 * its heap and gives its bytes back when destroyed. A library finds its functions by scanning the
 * source text while it is constructed.
 */
#include "StandIns/Metal/MetalObjects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace MetalObjectsCpp
{
// Raised by MTLObject's constructor and lowered by its destructor, so descriptors and texture
// views count as well as resources. Relaxed ordering is enough because the count guards no other
// data.
std::atomic<size_t> s_LiveObjects{0};

// The object starts with one reference, which passes to the caller of alloc_init. Each
// instantiation has the same signature, so all of them fit the one function pointer type in
// kClasses.
template <class T> MTLDescriptor* Make()
{
    return new T();
}
// The descriptor classes without fields of their own here: plain named descriptors.
template <const char* Name> MTLDescriptor* MakeNamed()
{
    // The descriptor stores this pointer and not a copy of the text, which works because Name
    // refers to an array with static storage.
    return new MTLDescriptor(Name);
}
// These are named arrays because a string literal cannot be a template argument. The same array
// then serves as the table key and as the class name that the made descriptor reports.
constexpr char kStencil[] = "MTLStencilDescriptor";
constexpr char kPassAttachment[] = "MTLRenderPassAttachmentDescriptor";
constexpr char kPassColor[] = "MTLRenderPassColorAttachmentDescriptor";
constexpr char kPassDepth[] = "MTLRenderPassDepthAttachmentDescriptor";
constexpr char kPassStencil[] = "MTLRenderPassStencilAttachmentDescriptor";
constexpr char kCompileOptions[] = "MTLCompileOptions";
constexpr char kCaptureManager[] = "MTLCaptureManager";

// A class can be found by classNamed once it has a row here. In the Make rows the string has to
// match the name the class passes to MTLDescriptor, since nothing else ties the two together.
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
    // The cast is needed because std::isalnum is undefined for negative values, and a plain char
    // can be negative for bytes above 127.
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
        // The comparison is anchored at the first character, so "uint2" does not match "int" and
        // the order of the table does not matter.
        if (name.compare(0, length, scalar) != 0)
            continue;
        if (name.size() == length)
            return first;
        // The numbering puts the 2, 3 and 4 component vectors straight after their scalar, so
        // "half4" gives 16 + ('4' - '1') = 19. A longer name such as "float2x2" fails both length
        // tests and ends as 0.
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
    // A plain text search, so the name is taken exactly as written between the brackets, spaces
    // included. Duplicates are kept; the constructor of MTLLibrary merely asks whether a name is
    // in the list.
    for (size_t at = source.find(kTemplate); at != std::string::npos; at = source.find(kTemplate, at + 1))
    {
        const size_t start = at + kTemplate.size(), end = source.find('>', start);
        // A use with no closing bracket adds no name.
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
    // Relaxed ordering is enough here: the caller already holds a reference, so the count cannot
    // reach zero while this runs.
    m_References.fetch_add(1, std::memory_order_relaxed);
    return this;
}

void MTLObject::release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    // The acquire-release order lets the deleting thread see what other threads wrote before they
    // released theirs.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

size_t MTLLiveObjectCount()
{
    // This is a snapshot. While other threads make or release objects it may be out of date on
    // return, so compare counts when they are idle.
    return MetalObjectsCpp::s_LiveObjects.load(std::memory_order_relaxed);
}

// Matches the exact, case-sensitive name. The result points into the static table, so it stays
// valid for the whole run and the caller has nothing to release.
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
    // The local static is built on the first call, and the language makes that safe when several
    // threads call at once.
    static const MTLBundle bundle;
    return bundle;
}

MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor) : m_Descriptor(descriptor) {}

MTLTexture::~MTLTexture()
{
    // A view was never placed in a heap, so Leave does nothing for it. For a view, the release
    // that follows may destroy the root texture if this was its last reference.
    m_Placement.Leave();
    MTLRelease(m_Parent);
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type,
                                                      uint32_t levelCount, uint32_t sliceCount)
{
    // Starts at level 0 and slice 0 of this texture, which for a view means the view's own first
    // level and slice.
    return newTextureViewWithPixelFormat(format, type, 0, levelCount, 0, sliceCount);
}

MTLTexture* MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, uint32_t firstLevel,
                                                      uint32_t levelCount, uint32_t firstSlice, uint32_t sliceCount)
{
    const MTLPixelFormatLayout from = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const MTLPixelFormatLayout to = MTLGetPixelFormatLayout(format);
    // Both formats must divide the image into the same blocks, because the view reads the stored
    // bytes unchanged. An unknown source format has blockBytes 0 and is refused as well.
    if (from.blockBytes == 0 || from.blockBytes != to.blockBytes || from.blockWidth != to.blockWidth ||
        from.blockHeight != to.blockHeight || from.pvrtc != to.pvrtc)
        return nullptr;
    const bool isArray = m_Descriptor.textureType == MTLTextureType::Type1DArray ||
                         m_Descriptor.textureType == MTLTextureType::Type2DArray;
    // The number of slices the first slice is checked against: a cube has its six faces and an
    // array its length.
    const uint32_t slices = m_Descriptor.textureType == MTLTextureType::TypeCube ? 6u
                            : isArray                                           ? m_Descriptor.arrayLength
                                                                                : 1u;
    if (firstLevel >= m_Descriptor.mipmapLevelCount || firstSlice >= slices)
        return nullptr;
    MTLTextureDescriptor descriptor;
    // Assigns the fields part alone, since MTLObject cannot be copied. The descriptor is a local
    // object: it counts as live until this method returns and must not be released.
    static_cast<MTLTextureDescriptorFields&>(descriptor) = m_Descriptor;
    descriptor.pixelFormat = format;
    descriptor.textureType = type;
    // Cuts the level count to what is left after firstLevel. With 10 levels, firstLevel 3 and
    // levelCount 20 the view gets 7, and a width of 100 becomes 100 >> 3 = 12.
    descriptor.mipmapLevelCount = std::min(levelCount, m_Descriptor.mipmapLevelCount - firstLevel);
    descriptor.width = std::max(1u, m_Descriptor.width >> firstLevel);
    descriptor.height = std::max(1u, m_Descriptor.height >> firstLevel);
    if (m_Descriptor.textureType == MTLTextureType::Type3D)
        descriptor.depth = std::max(1u, m_Descriptor.depth >> firstLevel);
    // An array view is cut to the slices left after firstSlice: 8 slices, firstSlice 6 and
    // sliceCount 4 give 2.
    if (type == MTLTextureType::Type1DArray || type == MTLTextureType::Type2DArray)
        descriptor.arrayLength = std::min(sliceCount, slices - firstSlice);
    else if (firstSlice != 0 || firstLevel != 0)
        descriptor.arrayLength = 1;
    auto* view = new MTLTexture(descriptor);
    // A view of a view attaches to the root texture, so the chain is one step deep. Images and
    // ImageIndex depend on this, as they look at m_Parent and no further.
    MTLTexture* root = m_Parent != nullptr ? m_Parent : this;
    root->retain();
    view->m_Parent = root;
    // Offsets add up because they are counted from the root: a view starting at level 1 of a view
    // that starts at level 2 reads from root level 3.
    view->m_ViewLevel = m_ViewLevel + firstLevel;
    view->m_ViewSlice = m_ViewSlice + firstSlice;
    return view;
}

size_t MTLTexture::ImageIndex(uint32_t level, uint32_t slice) const
{
    // The stride between slices must be the root's level count, since a view's own count may be
    // smaller. In a root with 4 levels, a view starting at level 1, slice 2 finds its first image
    // at 1 + 2 * 4 = 9.
    const uint32_t levels = m_Parent != nullptr ? m_Parent->m_Descriptor.mipmapLevelCount : m_Descriptor.mipmapLevelCount;
    return level + m_ViewLevel + size_t{slice + m_ViewSlice} * levels;
}

// Takes a reference to the heap and charges it for the bytes. The caller has already checked that
// they fit, and the placement must not hold another heap, as the old one would be overwritten
// without a release.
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
    // The bytes go back before the reference does, because that release may destroy the heap.
    // MTLRelease also clears the pointer, so a second call does nothing.
    heap->TakeBack(bytes);
    MTLRelease(heap);
}

size_t MTLHeap::maxAvailableSizeWithAlignment(size_t alignment) const
{
    // Rounds the used bytes up to the next multiple of the alignment, where a new resource could
    // start: 300 used bytes with alignment 256 count as 512. An alignment of 0 skips the rounding
    // and so avoids dividing by zero.
    const size_t used = alignment != 0 ? (m_Used + alignment - 1) / alignment * alignment : m_Used;
    // The comparison comes first because the rounded value can pass the heap's size, and the
    // unsigned subtraction would then wrap to a huge number.
    return used < size() ? size() - used : 0;
}

MTLTexture* MTLHeap::newTextureWithDescriptor(const MTLTextureDescriptor& descriptor)
{
    const MTLSizeAndAlign needed = MTLHeapTextureSizeAndAlign(descriptor);
    // The room is checked before the texture is made, so a refusal leaves the heap unchanged and
    // nothing to undo.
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
    // The buffer keeps the length asked for while the heap is charged the rounded size: a 300 byte
    // buffer reports 300 and takes 512.
    auto* buffer = new MTLBuffer(length, options);
    buffer->placement().Place(this, needed.size);
    return buffer;
}

MTLSizeAndAlign MTLHeapBufferSizeAndAlign(size_t length)
{
    constexpr size_t kAlign = 256;
    // Rounds up to whole units of 256: 1 gives 256, 257 gives 512 and 0 stays 0.
    return {(length + kAlign - 1) / kAlign * kAlign, kAlign};
}

MTLSizeAndAlign MTLHeapTextureSizeAndAlign(const MTLTextureDescriptorFields& d)
{
    constexpr size_t kAlign = 65536, kBytesPerTexel = 4;
    // Starting with size_t keeps the whole product in that width, so large textures do not
    // overflow 32 bits. A 128 x 128 texture needs exactly 65536 bytes; 129 x 128 needs 66048 and
    // takes 131072.
    const size_t texels = size_t{d.width} * d.height * d.depth * d.arrayLength * d.sampleCount *
                          (d.textureType == MTLTextureType::TypeCube ? 6 : 1);
    return {(texels * kBytesPerTexel + kAlign - 1) / kAlign * kAlign, kAlign};
}

namespace MetalObjectsCpp
{
uint8_t Unorm8(double value)
{
    // The clamp comes before the conversion so that values outside 0 to 1 end at 0 or 255 and do
    // not wrap. 0.5 gives 127.5, which rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

double EncodeSRGB(double linear)
{
    const double v = std::clamp(linear, 0.0, 1.0);
    // The sRGB transfer curve: a straight line near black and a power curve above it. Linear 0.5
    // becomes about 0.735, stored as 188 in eight bits.
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// IEEE half precision, rounded to nearest; out of range saturates to infinity.
uint16_t Half(double value)
{
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    memcpy(&bits, &f, sizeof(bits));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Moves the exponent from the float bias of 127 to the half bias of 15. It is signed because
    // small values go to zero or below, which selects the subnormal path.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity stays infinity. A NaN stays a NaN through the 0x200 bit, since an empty mantissa
    // would turn it into infinity; its other mantissa bits are dropped.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Too small for a normal half. Below exponent -10 the value is less than half of the smallest
    // subnormal, so a signed zero remains.
    if (exponent <= 0)
    {
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        // Subnormals have no implied leading one, so it is made explicit before the shift. For
        // 2^-24 the exponent is -9 and the shift 23, and (0x800000 + 0x400000) >> 23 gives 1, the
        // smallest half above zero.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        const uint32_t rounded = (mantissa + (1u << (shift - 1))) >> shift;
        return static_cast<uint16_t>(sign | rounded);
    }
    // Adding, and not or-ing, lets a mantissa that rounds up carry into the exponent. 65520 rounds
    // to a mantissa of 0x400, which carries 30 << 10 to 0x7C00, infinity. 1.0 gives 15 << 10 =
    // 0x3C00.
    const uint32_t rounded = (static_cast<uint32_t>(exponent) << 10) + ((mantissa + 0x1000u) >> 13);
    return static_cast<uint16_t>(sign | std::min(rounded, 0x7C00u));
}
} // namespace MetalObjectsCpp

// For a format outside the switch it returns false with texel and bytes untouched, so bytes may be
// read after a true result. Sizes reach 16 bytes, the whole of texel, for four 32-bit floats.
bool MTLEncodeClearTexel(MTLPixelFormat format, const double value[4], uint8_t texel[16], size_t& bytes)
{
    using namespace MetalObjectsCpp;
    const bool srgb = format == MTLPixelFormatRGBA8Unorm_sRGB || format == MTLPixelFormatBGRA8Unorm_sRGB ||
                      format == MTLPixelFormatR8Unorm_sRGB || format == MTLPixelFormatRG8Unorm_sRGB;
    // Colour channels are sRGB-encoded; alpha stays linear.
    auto channel = [&](int32_t c) { return srgb && c < 3 ? EncodeSRGB(value[c]) : value[c]; };
    // Float formats take the values unclamped, so clear values below 0 or above 1 survive. memcpy
    // is used because texel need not be aligned for a float.
    auto floats = [&](int32_t count)
    {
        for (int32_t c = 0; c < count; ++c)
        {
            const float f = static_cast<float>(value[c]);
            memcpy(texel + c * 4, &f, 4);
        }
        bytes = size_t(count) * 4;
    };
    auto halves = [&](int32_t count)
    {
        for (int32_t c = 0; c < count; ++c)
        {
            const uint16_t h = Half(value[c]);
            memcpy(texel + c * 2, &h, 2);
        }
        bytes = size_t(count) * 2;
    };
    switch (format)
    {
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatRG8Unorm:
    case MTLPixelFormatRG8Unorm_sRGB:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    {
        // Depends on the numeric order of the formats, R8 below RG8 below RGBA8, each next to its
        // sRGB form. The result is both the byte count and the number of channels written.
        bytes = format >= MTLPixelFormatRGBA8Unorm ? 4 : (format >= MTLPixelFormatRG8Unorm ? 2 : 1);
        for (size_t c = 0; c < bytes; ++c)
            texel[c] = Unorm8(channel(static_cast<int32_t>(c)));
        return true;
    }
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
        // Memory order is blue, green, red, alpha, so value[2] goes first. channel still gets the
        // colour index and leaves alpha, index 3, linear.
        texel[0] = Unorm8(channel(2));
        texel[1] = Unorm8(channel(1));
        texel[2] = Unorm8(channel(0));
        texel[3] = Unorm8(channel(3));
        bytes = 4;
        return true;
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatBGR10A2Unorm:
    {
        auto ten = [&](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 1023.0)); };
        const bool bgr = format == MTLPixelFormatBGR10A2Unorm;
        // Three 10-bit fields from the lowest bit up, then two bits of alpha, with red and blue
        // swapped for the BGR form. Opaque red in RGB10A2 packs to 1023 | 3 << 30 = 0xC00003FF.
        const uint32_t packed = ten(value[bgr ? 2 : 0]) | (ten(value[1]) << 10) | (ten(value[bgr ? 0 : 2]) << 20) |
                                (static_cast<uint32_t>(std::lround(std::clamp(value[3], 0.0, 1.0) * 3.0)) << 30);
        memcpy(texel, &packed, 4);
        bytes = 4;
        return true;
    }
    case MTLPixelFormatR16Float:
        halves(1);
        return true;
    case MTLPixelFormatRG16Float:
        halves(2);
        return true;
    case MTLPixelFormatRGBA16Float:
        halves(4);
        return true;
    case MTLPixelFormatR32Float:
    case MTLPixelFormatDepth32Float:
        floats(1);
        return true;
    case MTLPixelFormatRG32Float:
        floats(2);
        return true;
    case MTLPixelFormatRGBA32Float:
        floats(4);
        return true;
    default:
        return false;
    }
}

// The single source of block sizes for this code. The ranges are tested in order and the first
// match wins. An unknown format yields blockBytes 0 with 1 x 1 blocks, so callers can divide by
// the block size and test the bytes.
MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat f)
{
    auto in = [f](uint32_t low, uint32_t high) { return f >= low && f <= high; };
    if (f == MTLPixelFormatA8Unorm || in(10, 14) || f == MTLPixelFormatStencil8)
        return {1};
    if (in(20, 25) || in(30, 34) || in(40, 43))
        return {2};
    if (in(53, 55) || in(60, 65) || in(70, 74) || in(80, 81) || in(90, 94) || in(554, 555) ||
        f == MTLPixelFormatDepth32Float)
        return {4};
    if (in(103, 105) || in(110, 115) || in(552, 553) || f == MTLPixelFormatDepth32Float_Stencil8 ||
        f == MTLPixelFormatX32_Stencil8)
        return {8};
    if (in(123, 125))
        return {16};
    // The block width also records the bits per pixel: MTLPixelFormatImageBytes reads 8 as 2 bits
    // and 4 as 4 bits.
    if (in(160, 167))
        return {8, f <= MTLPixelFormatPVRTC_RGB_2BPP_sRGB || in(164, 165) ? 8u : 4u, 4, true};
    if (f == MTLPixelFormatEAC_R11Unorm || f == MTLPixelFormatEAC_R11Snorm || in(180, 183))
        return {8, 4, 4};
    if (in(174, 179))
        return {16, 4, 4};
    if (f == MTLPixelFormatGBGR422)
        return {4, 2, 1};
    // ASTC: 16 bytes a block; the block's side by the format (sRGB and LDR rows alike).
    static const std::pair<uint32_t, uint32_t> kASTC[] = {{186, 4},  {188, 5},  {190, 6},  {194, 8},
                                                           {198, 10}, {200, 12}, {204, 4},  {206, 5},
                                                           {208, 6},  {212, 8},  {216, 10}, {218, 12}};
    // Formats are matched exactly, not as ranges, so a number between two entries falls through to
    // the unknown layout.
    for (const auto& [format, side] : kASTC)
        if (f == format)
            return {16, side, side};
    return {};
}

size_t MTLPixelFormatRowBytes(MTLPixelFormat format, uint32_t width)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
    // The two size functions call each other, but for opposite cases: PVRTC goes from here to
    // MTLPixelFormatImageBytes, other formats come from there to here, so it ends after one step.
    if (layout.pvrtc)
        return MTLPixelFormatImageBytes(format, width, 1);
    // Rounds up to whole blocks: a width of 10 with 4-wide blocks of 8 bytes takes 3 blocks, 24
    // bytes.
    return size_t{(width + layout.blockWidth - 1) / layout.blockWidth} * layout.blockBytes;
}

size_t MTLPixelFormatImageBytes(MTLPixelFormat format, uint32_t width, uint32_t height)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(format);
    if (layout.pvrtc)
    {
        const uint32_t bitsPerPixel = layout.blockWidth == 8 ? 2 : 4;
        // Small levels still take the minimum size. A 4 x 4 level counts as 16 x 8 at 2 bits or 8
        // x 8 at 4 bits, 32 bytes either way.
        const size_t w = std::max(width, bitsPerPixel == 2 ? 16u : 8u), h = std::max(height, 8u);
        return w * h * bitsPerPixel / 8;
    }
    return MTLPixelFormatRowBytes(format, width) * ((height + layout.blockHeight - 1) / layout.blockHeight);
}

MTLSize MTLTexture::LevelSize(uint32_t level) const
{
    const bool is3D = m_Descriptor.textureType == MTLTextureType::Type3D;
    // Each side halves per level but stops at 1, so level 3 of a 16 x 4 texture is 2 x 1. Depth
    // shrinks for 3D textures alone; others report 1.
    return {std::max(1u, m_Descriptor.width >> level), std::max(1u, m_Descriptor.height >> level),
            is3D ? std::max(1u, m_Descriptor.depth >> level) : 1u};
}

// Returns the image, making it zero-filled on first use; that is why bytes not yet written read as
// zero. A later call may grow the outer vector, so do not keep the reference across calls. For a
// view, the image is made in the root.
std::vector<uint8_t>& MTLTexture::LevelImage(uint32_t level, uint32_t slice)
{
    const size_t index = ImageIndex(level, slice);
    std::vector<std::vector<uint8_t>>& images = Images();
    if (images.size() <= index)
        images.resize(index + 1);
    std::vector<uint8_t>& image = images[index];
    if (image.empty())
    {
        const MTLSize size = LevelSize(level);
        image.resize(MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, size.width, size.height) * size.depth);
    }
    return image;
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes,
                               size_t bytesPerRow, size_t bytesPerImage)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const MTLSize levelSize = LevelSize(level);
    const size_t blockRows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    // A stride of 0 means tightly stacked planes: bytesPerRow times the rows of blocks, not of
    // pixels. A region 8 high with 4-high blocks has 2 rows.
    size_t imageBytes = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * blockRows;
    if (layout.pvrtc)
        imageBytes = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, levelSize.width, levelSize.height);
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    // The record copies full strides, so the source must be readable to the end of the last row's
    // stride and not just to its last pixel.
    const size_t size = imageBytes * region.size.depth;
    // The write is kept even when WriteImage then ignores it, for instance for null bytes. It is
    // kept in the object that was called, so a write through a view shows in the view's writes
    // while the pixels land in the root.
    m_Writes.push_back({region, level, slice,
                        bytes != nullptr ? std::vector<uint8_t>(begin, begin + size) : std::vector<uint8_t>(),
                        bytesPerRow, bytesPerImage});
    WriteImage(region, level, slice, begin, bytesPerRow, imageBytes);
}

void MTLTexture::WriteImage(const MTLRegion& region, uint32_t level, uint32_t slice, const uint8_t* bytes,
                            size_t bytesPerRow, size_t bytesPerImage)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    if (bytes == nullptr || layout.blockBytes == 0 || level >= m_Descriptor.mipmapLevelCount)
        return;
    const MTLSize levelSize = LevelSize(level);
    std::vector<uint8_t>& image = LevelImage(level, slice);
    const size_t levelRow = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, levelSize.width);
    const size_t levelPlane = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, levelSize.width, levelSize.height);
    const size_t blockRows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    const size_t copied = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, region.size.width);
    // Origins are turned into whole blocks: with 4-wide blocks of 8 bytes, x = 8 gives block 2,
    // byte 16.
    const size_t x = size_t{region.origin.x / layout.blockWidth} * layout.blockBytes;
    for (uint32_t z = 0; z < region.size.depth; ++z)
    {
        const size_t plane = size_t{region.origin.z + z} * levelPlane;
        // PVRTC data cannot be addressed by rows here, so each plane is replaced whole and the
        // region's x, y, width and height have no effect.
        if (layout.pvrtc)
        {
            if (plane + levelPlane <= image.size())
                memcpy(image.data() + plane, bytes + z * bytesPerImage, levelPlane);
            continue;
        }
        for (size_t row = 0; row < blockRows; ++row)
        {
            const size_t at = plane + (region.origin.y / layout.blockHeight + row) * levelRow + x;
            // A row that would pass the end of the image is skipped, and so is each row when the
            // source stride is shorter than the bytes to copy.
            if (at + copied <= image.size() && copied <= bytesPerRow)
                memcpy(image.data() + at, bytes + z * bytesPerImage + row * bytesPerRow, copied);
        }
    }
}

bool MTLTexture::CopyRegionToBytes(uint8_t* bytes, size_t bytesPerRow, size_t bytesPerImage, const MTLRegion& region,
                                   uint32_t level, uint32_t slice) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    if (bytes == nullptr || layout.blockBytes == 0 || layout.pvrtc || level >= m_Descriptor.mipmapLevelCount)
        return false;
    const uint32_t slices =
        m_Descriptor.arrayLength * (m_Descriptor.textureType == MTLTextureType::TypeCube ||
                                            m_Descriptor.textureType == MTLTextureType::TypeCubeArray
                                        ? 6u
                                        : 1u);
    const MTLSize levelSize = LevelSize(level);
    const MTLOrigin& o = region.origin;
    const MTLSize& s = region.size;
    // Unlike WriteImage, which skips single rows, this refuses the whole copy when the region is
    // empty or reaches outside the level, and leaves the caller's memory untouched.
    if (slice >= slices || s.width == 0 || s.height == 0 || s.depth == 0 || o.x + s.width > levelSize.width ||
        o.y + s.height > levelSize.height || o.z + s.depth > levelSize.depth)
        return false;
    // levelBytes returns an empty vector for a level without an image. The bounds test below then
    // fails for each row and the destination is filled with zeros.
    const std::vector<uint8_t> image = levelBytes(level, slice);
    const size_t levelRow = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, levelSize.width);
    const size_t levelPlane = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, levelSize.width, levelSize.height);
    const size_t blockRows = (s.height + layout.blockHeight - 1) / layout.blockHeight;
    const size_t copied = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, s.width);
    const size_t plane = bytesPerImage != 0 ? bytesPerImage : bytesPerRow * blockRows;
    const size_t x = size_t{o.x / layout.blockWidth} * layout.blockBytes;
    for (uint32_t z = 0; z < s.depth; ++z)
        for (size_t row = 0; row < blockRows; ++row)
        {
            uint8_t* to = bytes + z * plane + row * bytesPerRow;
            const size_t at = size_t{o.z + z} * levelPlane + (o.y / layout.blockHeight + row) * levelRow + x;
            if (at + copied <= image.size())
                memcpy(to, image.data() + at, copied);
            else
                memset(to, 0, copied);
        }
    return true;
}

void MTLTexture::getBytes(void* bytes, size_t bytesPerRow, const MTLRegion& region, uint32_t level) const
{
    getBytes(bytes, bytesPerRow, 0, region, level, 0);
}

void MTLTexture::getBytes(void* bytes, size_t bytesPerRow, size_t bytesPerImage, const MTLRegion& region,
                          uint32_t level, uint32_t slice) const
{
    // On refusal the caller's memory stays as it was and nothing is reported, as the method
    // returns void. The blit copy, CopyRegionToBytes, has no such test and can read private
    // textures.
    if (m_FramebufferOnly || m_Descriptor.storageMode == MTLStorageMode::Private ||
        m_Descriptor.storageMode == MTLStorageMode::Memoryless)
        return;
    CopyRegionToBytes(static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, region, level, slice);
}

void MTLTexture::FillLevel(uint32_t level, uint32_t slice, uint32_t depthPlane, const uint8_t* texel,
                           size_t texelBytes)
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    // One texel has to be one block, so compressed formats are not filled, and the texel must have
    // the format's exact size.
    if (texel == nullptr || layout.blockBytes != texelBytes || layout.blockWidth != 1 || layout.blockHeight != 1 ||
        level >= m_Descriptor.mipmapLevelCount)
        return;
    const MTLSize levelSize = LevelSize(level);
    if (depthPlane >= levelSize.depth)
        return;
    std::vector<uint8_t>& image = LevelImage(level, slice);
    const size_t plane = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, levelSize.width, levelSize.height);
    const bool is3D = m_Descriptor.textureType == MTLTextureType::Type3D;
    // For a 3D texture one plane is filled: with planes of 1024 bytes, depthPlane 2 covers bytes
    // 2048 to 3071. For other types the level's depth is 1, so depthPlane must be 0 and the whole
    // image is filled.
    const size_t begin = is3D ? depthPlane * plane : 0;
    const size_t end = is3D ? begin + plane : image.size();
    for (size_t at = begin; at + texelBytes <= end && at + texelBytes <= image.size(); at += texelBytes)
        memcpy(image.data() + at, texel, texelBytes);
}

std::vector<uint8_t> MTLTexture::writtenBytes(uint32_t level, uint32_t slice) const
{
    // Searches from the newest write back, so a later write to the same level and slice hides
    // earlier ones. Clears and blit copies are not in this list.
    for (auto it = m_Writes.rbegin(); it != m_Writes.rend(); ++it)
        if (it->level == level && it->slice == slice)
            return it->bytes;
    return {};
}

std::vector<uint8_t> MTLTexture::levelBytes(uint32_t level, uint32_t slice) const
{
    // Unlike LevelImage this does not create the image, so reading leaves the texture unchanged.
    // The result is a copy that later writes do not affect.
    const size_t index = ImageIndex(level, slice);
    const std::vector<std::vector<uint8_t>>& images = Images();
    return index < images.size() ? images[index] : std::vector<uint8_t>();
}

void MTLTexture::CopyRegionTo(MTLTexture& destination, uint32_t sourceSlice, uint32_t sourceLevel,
                              const MTLOrigin& origin, const MTLSize& size, uint32_t destinationSlice,
                              uint32_t destinationLevel, const MTLOrigin& destinationOrigin) const
{
    // Working from a copy lets source and destination share storage: the write may grow the image
    // list or overlap the region, and the bytes read stay the old ones.
    const std::vector<uint8_t> source = levelBytes(sourceLevel, sourceSlice);
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    if (source.empty() || layout.blockBytes == 0 || destination.pixelFormat() != m_Descriptor.pixelFormat)
        return;
    const MTLSize levelSize = LevelSize(sourceLevel);
    const size_t row = MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, levelSize.width);
    const size_t plane = MTLPixelFormatImageBytes(m_Descriptor.pixelFormat, levelSize.width, levelSize.height);
    const size_t offset = size_t{origin.z} * plane + size_t{origin.y / layout.blockHeight} * row +
                          size_t{origin.x / layout.blockWidth} * layout.blockBytes;
    if (layout.pvrtc)
    {
        destination.WriteImage({destinationOrigin, size}, destinationLevel, destinationSlice, source.data() + offset,
                               plane, plane);
        return;
    }
    // Counts up to the last byte read; the last row needs its own bytes and not a full stride.
    // Copying 4 x 4 texels of 4 bytes from (4, 4) of an 8 x 8 level gives 144 + 3 * 32 + 16 = 256,
    // exactly the image size.
    const size_t needed = offset + (size.depth - 1) * plane +
                          ((size.height + layout.blockHeight - 1) / layout.blockHeight - 1) * row +
                          MTLPixelFormatRowBytes(m_Descriptor.pixelFormat, size.width);
    // The tests for zero sizes also cover needed, whose unsigned subtractions wrap when a size is
    // 0.
    if (size.width > 0 && size.height > 0 && size.depth > 0 && needed <= source.size())
        destination.WriteImage({destinationOrigin, size}, destinationLevel, destinationSlice, source.data() + offset,
                               row, plane);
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
    // inDeclaration is true from a qualifier until the "(" that ends the name. Calls inside
    // function bodies are ignored because it is false there.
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
            // Keeps the last three identifiers. At "float3 position [[attribute(0)]]" they are
            // float3, position and attribute, which gives the input its type 5, its name and its
            // index 0.
            beforePrevious = previous;
            previous = last;
            last = source.substr(start, i - start);
            if (structNameNext)
                structName = last, structNameNext = false;
            // Set after the name is taken, so the identifier following "struct" becomes structName
            // and owns the attributes found from there on.
            structNameNext = last == "struct";
            if (last == "attribute" && i < source.size() && source[i] == '(')
            {
                MTLVertexAttribute attribute;
                attribute.name = previous;
                attribute.attributeType = MetalObjectsCpp::DataTypeOfName(beforePrevious);
                attribute.attributeIndex = static_cast<uint32_t>(std::strtoul(source.c_str() + i + 1, nullptr, 10));
                attributes.push_back({attribute, structName});
            }
            // The patch attribute has to come before the qualifier, as pending collects it for the
            // next function. "patch(quad, 4)" gives type 2 and 4 control points; without a comma
            // the count is 0.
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
                    // Cleared so that a "(" directly after the qualifier finds no name and
                    // declares nothing.
                    last.clear();
                }
            continue;
        }
        if (c == '(' && inDeclaration)
        {
            if (!last.empty())
            {
                pending.name = last;
                // Patch values belong to vertex functions, so another kind of function drops what
                // was collected before it.
                if (pending.type != MTLFunctionType::Vertex)
                    pending.patchType = 0, pending.patchControlPointCount = 0;
                else
                    for (auto& [attribute, owner] : attributes)
                    {
                        // In a patch function, an input whose struct is named in a
                        // patch_control_point is control-point data and any other is per-patch
                        // data. Without a patch attribute both flags stay false.
                        const bool controlPoint = std::find(controlPointStructs.begin(), controlPointStructs.end(),
                                                            owner) != controlPointStructs.end();
                        attribute.isPatchControlPointData = pending.patchType != 0 && controlPoint;
                        attribute.isPatchData = pending.patchType != 0 && !controlPoint;
                        pending.vertexAttributes.push_back(attribute);
                    }
                // Any named function uses up the collected inputs, so those declared before a
                // fragment or kernel function do not reach a later vertex function.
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

// Each call makes a new object with its own copy of the declaration, so the function can outlive
// the library. If two functions share a name, the first in the source wins.
MTLFunction* MTLLibrary::newFunctionWithName(const std::string& name) const
{
    for (const MTLFunctionDeclaration& declaration : m_Functions)
        if (declaration.name == name)
            return new MTLFunction(declaration);
    return nullptr;
}
