/*
 * Keeps laid-out texts in a cache, draws them, and answers questions about carets, selections and
 * links. GetTextMeshGenerator normalises a request, looks it up by hash, and on a miss fills a new
 * entry through Generate. Entries live in a list that owns them and in an index by hash, two
 * shared statics without a lock that have to change together. The first draw of an entry copies
 * its vertices into the dynamic buffer, and later draws use static buffers made on demand. Purging
 * and flushing destroy entries, so a returned pointer must not be kept past either.
 */
#include "Modules/TextRendering/TextMeshGenerator.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMarkup.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/TextUtil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace TextRendering
{
namespace TextMeshGeneratorCpp
{
using EntryList = dynamic_array<TextMeshGenerator*>;

EntryList& Entries()
{
    static EntryList s_Entries(kMemFont);
    return s_Entries;
}

// The entries by the hash of what a request matches on besides its anchor and alignment, each bucket
// in the list's order: a request looks at the entries of its hash only, and the first match in a
// bucket is the first in the list.
using EntryIndex = std::unordered_map<uint64_t, std::vector<TextMeshGenerator*>>;
EntryIndex& Index()
{
    static EntryIndex s_Index;
    return s_Index;
}

// The vertices are copied byte for byte into GPU buffers, so this size has to agree with the
// offsets in TextVertexFormat: 12 + 4 + 8.
constexpr uint32_t kVertexStride = sizeof(TextLayoutVertex);
static_assert(kVertexStride == 24, "text vertices are 24 bytes: position, colour, one texture coordinate");
constexpr int32_t kIndicesPerQuad = 6;

// Releases the buffers through the device that made them. It does not touch the list or the index,
// so the caller has to take the entry out of both.
void DestroyEntry(TextMeshGenerator* entry)
{
    if (entry->bufferDevice != nullptr)
    {
        if (entry->staticVertexBuffer != nullptr)
            entry->bufferDevice->ReleaseBuffer(entry->staticVertexBuffer);
        if (entry->staticIndexBuffer != nullptr)
            entry->bufferDevice->ReleaseBuffer(entry->staticIndexBuffer);
    }
    QUARN_DELETE(entry, kMemFont);
}

// A plain loop: GUI texts are short, and most candidates differ in their first units.
bool SameText(const TextMeshGenerator& entry, const uint16_t* text, int32_t length)
{
    if (static_cast<int32_t>(entry.text.size()) != length)
        return false;
    const uint16_t* stored = entry.text.data();
    for (int32_t i = 0; i < length; ++i)
        if (stored[i] != text[i])
            return false;
    return true;
}

// What a request is matched on, besides its text.
struct RequestKey
{
    int32_t font = 0;
    int32_t anchor = 0;
    int32_t alignment = 0;
    float wrapWidth = 0.0f;
    float tabSize = 0.0f;
    float lineSpacing = 0.0f;
    int32_t fontSize = 0;
    float pixelScale = 0.0f;
    int32_t style = 0;
    bool richText = false;
    bool pixelCorrect = false;
    ColorRGBA32 color;
};

// The index's hash of the fields a request matches on besides its anchor and alignment, then its text:
// FNV-1a's step over whole words (the fields' 32 bits, the text four units at a time) rather than bytes,
// a chain of 15 multiplies for a GUI label where bytes made 76, then the high half folded into the low;
// floats by their bits, zero's two forms as one (they compare equal).
uint64_t RequestHash(const RequestKey& key, const uint16_t* text, int32_t length)
{
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](uint64_t value) {
        hash ^= value;
        hash *= kPrime;
    };
    const auto floatBits = [](float value) {
        uint32_t bits = 0;
        if (value != 0.0f)
            std::memcpy(&bits, &value, sizeof(bits));
        return uint64_t{bits};
    };
    mix(uint64_t{static_cast<uint32_t>(key.font)} | floatBits(key.wrapWidth) << 32);
    mix(floatBits(key.tabSize) | floatBits(key.lineSpacing) << 32);
    mix(uint64_t{static_cast<uint32_t>(key.fontSize)} | floatBits(key.pixelScale) << 32);
    mix(uint64_t{static_cast<uint32_t>(key.style)} | uint64_t{(key.richText ? 1u : 0u) | (key.pixelCorrect ? 2u : 0u)} << 32);
    // The length is mixed in because the tail is padded with zeros: a one-unit text and the same
    // text followed by a zero unit have the same tail.
    mix(key.color.GetUInt32() | uint64_t{static_cast<uint32_t>(length)} << 32);
    int32_t i = 0;
    for (; i + 4 <= length; i += 4)
    {
        uint64_t units = 0;
        // Copied rather than read through a cast, since the text need only be aligned for 16-bit
        // units.
        std::memcpy(&units, text + i, sizeof(units));
        mix(units);
    }
    uint64_t tail = 0;
    // The remaining zero to three units are packed from the low end: a text of six units has one
    // full word, then its fifth unit at shift 0 and its sixth at shift 16.
    for (int shift = 0; i < length; ++i, shift += 16)
        tail |= uint64_t{text[i]} << shift;
    mix(tail);
    return hash ^ (hash >> 32);
}

// Finds the bucket by the hash stored in the entry, so it has to run while the entry is still
// alive.
void Unindex(const TextMeshGenerator* entry)
{
    EntryIndex& index = Index();
    const auto bucket = index.find(entry->requestHash);
    if (bucket == index.end())
        return;
    std::vector<TextMeshGenerator*>& entries = bucket->second;
    // The entry must be in its bucket, as the result of the search is erased unchecked. Erasing
    // keeps the order of the others, on which the first match depends.
    entries.erase(std::find(entries.begin(), entries.end(), entry));
    if (entries.empty())
        index.erase(bucket);
}

// The cheap fields first, the text last.
bool Matches(const TextMeshGenerator& entry, const RequestKey& key, const uint16_t* text, int32_t length,
             bool anyAnchor)
{
    return entry.font == key.font && (anyAnchor || (entry.anchor == key.anchor && entry.alignment == key.alignment)) &&
           entry.wrapWidth == key.wrapWidth && entry.tabSize == key.tabSize && entry.lineSpacing == key.lineSpacing &&
           entry.fontSize == key.fontSize && entry.pixelScale == key.pixelScale && entry.style == key.style &&
           entry.richText == key.richText && entry.pixelCorrect == key.pixelCorrect &&
           entry.color.GetUInt32() == key.color.GetUInt32() && SameText(entry, text, length);
}

// Stored and scripted sizes may be anything: a size that is not a number, or one outside the spaces
// a line could hold, is cut before it becomes an integer.
int32_t TruncateTabSize(float tabSize)
{
    constexpr float kLargest = 1.0e6f;
    // The test comes first because clamp lets a NaN through, and converting one to an integer is
    // undefined. Other values lose their fraction: 3.9 gives 3, and 1e9 gives 1000000.
    if (std::isnan(tabSize))
        return 0;
    return static_cast<int32_t>(std::clamp(tabSize, -kLargest, kLargest));
}

// Reads the settings back from the entry, so its request fields and text have to be set before the
// call. The layout writes its vertices straight into the entry.
void Generate(TextMeshGenerator& entry, Font& font)
{
    TextLayoutSettings settings;
    settings.color = entry.color;
    settings.size = entry.fontSize;
    settings.widthLimit = entry.wrapWidth;
    settings.heightLimit = FLT_MAX;
    settings.richText = entry.richText;
    settings.style = entry.style;
    settings.sizeScale = 1.0f;
    settings.lineSpacing = entry.lineSpacing;
    settings.pixelGrid = entry.pixelScale;
    settings.sizeRatio = 1.0f;
    settings.alignment = entry.alignment;
    settings.tabSize = TruncateTabSize(entry.tabSize);
    settings.roundToPixels = entry.pixelCorrect;
    settings.keepOverflowingLines = false;
    settings.alignByGeometry = false;

    TextLayout layout(entry.text.data(), static_cast<int32_t>(entry.text.size()), font, settings, entry.vertices,
                      kMemTempAlloc);
    layout.SetUp();
    entry.hidden.clear();
    layout.Run();
    // The quads the gathering keeps: those of a line cut for overflow are dropped.
    const size_t laidVertices = entry.vertices.size();
    entry.glyphCounts.clear();
    for (const dynamic_array<int32_t>& indices : layout.GetSubMeshes())
    {
        int32_t kept = 0;
        // Quad n needs vertices up to n * 4 + 3: with 40 vertices quad 9 is kept, as 40 <= 40, and
        // quad 10 is not, as it would need 44.
        for (const int32_t index : indices)
            if (static_cast<size_t>(index) * 4 + 4 <= laidVertices)
                ++kept;
        entry.glyphCounts.push_back(kept);
    }
    layout.GatherBySubMesh();
    const dynamic_array<Vector2f>& carets = layout.GetCaretPositions();
    entry.links = GetLinkRectangles(font, carets.data(), layout.GetAdvances().data(),
                                    static_cast<int32_t>(entry.text.size()), layout.GetLinks(), kMemFont);
    entry.bounds = layout.GetBounds();
    // The carets and hidden characters belong to the layout, which ends with this function, so the
    // entry takes copies.
    entry.carets.assign(carets.begin(), carets.end());
    const dynamic_array<int32_t>& hidden = layout.GetHiddenCharacters();
    entry.hidden.assign(hidden.begin(), hidden.end());
}

// On failure the entry is left unchanged and the caller draws from the dynamic buffer instead.
// Both buffers are stored together at the end, so a vertex buffer in the entry implies an index
// buffer.
bool CreateStaticBuffers(TextMeshGenerator& entry, GfxDevice& device)
{
    const size_t vertexCount = entry.vertices.size();
    // The indices are 16 bits wide, so a longer text cannot be drawn from one static buffer.
    if (vertexCount > kMaxTextVertices)
        return false;
    GfxBufferDesc vertexDesc;
    vertexDesc.size = static_cast<uint32_t>(vertexCount * kVertexStride);
    vertexDesc.target = kGfxBufferTargetVertex;
    vertexDesc.mode = kGfxBufferModeImmutable;
    vertexDesc.stride = kVertexStride;
    GfxBuffer* vertexBuffer = device.CreateBuffer(vertexDesc);
    if (vertexBuffer == nullptr)
        return false;
    device.SetBufferData(vertexBuffer, entry.vertices.data(), vertexDesc.size);

    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.reserve(vertexCount / 4 * kIndicesPerQuad);
    for (size_t c = 0; c + 4 <= vertexCount; c += 4)
    {
        const uint16_t q = static_cast<uint16_t>(c);
        // Two triangles share the corners q and q + 2; the quad that starts at vertex 4 gives 5,
        // 6, 4 and 6, 7, 4.
        const uint16_t quad[kIndicesPerQuad] = {static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + 2), q,
                                                static_cast<uint16_t>(q + 2), static_cast<uint16_t>(q + 3), q};
        indices.insert(indices.end(), quad, quad + kIndicesPerQuad);
    }
    GfxBufferDesc indexDesc;
    indexDesc.size = static_cast<uint32_t>(indices.size() * sizeof(uint16_t));
    indexDesc.target = kGfxBufferTargetIndex;
    indexDesc.mode = kGfxBufferModeImmutable;
    indexDesc.stride = sizeof(uint16_t);
    GfxBuffer* indexBuffer = device.CreateBuffer(indexDesc);
    if (indexBuffer == nullptr)
    {
        device.ReleaseBuffer(vertexBuffer);
        return false;
    }
    device.SetBufferData(indexBuffer, indices.data(), indexDesc.size);
    entry.staticVertexBuffer = vertexBuffer;
    entry.staticIndexBuffer = indexBuffer;
    entry.bufferDevice = &device;
    return true;
}

// Position float3 at 0, colour as four bytes at 12, one float2 texture coordinate at 16.
MeshVertexFormat& TextVertexFormat()
{
    // The initialiser runs once, on the first call, and the format it obtained is reused
    // afterwards.
    static MeshVertexFormat* s_Format = [] {
        ChannelInfo channels[kVertexChannelCount] = {};
        channels[static_cast<int32_t>(VertexAttribute::Position)] = {0, 0, static_cast<uint8_t>(VertexFormat::Float32), 3};
        channels[static_cast<int32_t>(VertexAttribute::Color)] = {0, 12, static_cast<uint8_t>(VertexFormat::UNorm8), 4};
        channels[static_cast<int32_t>(VertexAttribute::UV0)] = {0, 16, static_cast<uint8_t>(VertexFormat::Float32), 2};
        return GetMeshVertexFormatManager().GetMeshVertexFormat(channels);
    }();
    return *s_Format;
}

// Halves go towards positive infinity: 2.5 gives 3 and -2.5 gives -2.
float RoundHalfUp(float value)
{
    return std::floor(value + 0.5f);
}

// Writes one to three bytes without a terminator and returns their count: 0xE9 becomes C3 A9, and
// 0x20AC becomes E2 82 AC.
size_t AppendUtf8(uint16_t unit, char (&out)[4])
{
    if (unit < 0x80)
    {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800)
    {
        out[0] = static_cast<char>(0xC0 | (unit >> 6));
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}
} // namespace TextMeshGeneratorCpp
using namespace TextMeshGeneratorCpp;

TextMeshGenerator::TextMeshGenerator()
    : vertices(kMemFont), glyphCounts(kMemFont), text(kMemFont), hidden(kMemFont), carets(kMemFont), links(kMemFont)
{
}

int32_t TextMeshGenerator::GetQuadCount() const
{
    int32_t quads = 0;
    for (const int32_t count : glyphCounts)
        quads += count;
    return quads;
}

// Returns an entry that the cache owns. The lifetime is not matched, so a hit keeps the one its
// entry was made with and only renews the frame of last use.
TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                        int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                        int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                        float pixelScale, int32_t style, int32_t lifetime)
{
    if (font == nullptr)
        font = GetDefaultFont();
    if (font == nullptr)
        return nullptr;
    if (length < 0 || (text == nullptr && length > 0))
        length = 0;
    // Noted before the key is normalised, since the key loses both values for a font that is not
    // dynamic.
    const bool askedSizeOrStyle = fontSize != 0 || style != 0;
    RequestKey key;
    key.font = font->GetInstanceID();
    // Sizes above the cap become one size, so such requests share an entry.
    key.fontSize = std::min(fontSize, kMaxFontSize);
    key.style = style;
    if (!font->IsDynamic())
    {
        // These fonts ignore size and style, so clearing both lets requests that differ only there
        // share an entry.
        key.fontSize = 0;
        key.style = 0;
    }
    const bool anyAnchor = anchor == kTextAnchorAny;
    if (alignment == kTextAlignFromAnchor && anchor >= 0 && anchor < kTextAnchorAny)
        alignment = anchor % 3;
    // An entry made for "any anchor" is stored with anchor 0, and later requests for anchor 0 with
    // the same alignment can match it.
    key.anchor = anyAnchor ? 0 : anchor;
    key.alignment = alignment;
    key.wrapWidth = wrapWidth;
    key.tabSize = tabSize;
    key.lineSpacing = lineSpacing;
    key.pixelScale = pixelScale;
    key.richText = richText;
    key.pixelCorrect = pixelCorrect;
    key.color = color;

    const int32_t frame = GetCurrentFrameCount();
    const uint64_t hash = RequestHash(key, text, length);
    EntryIndex& index = Index();
    const auto bucket = index.find(hash);
    if (bucket != index.end())
        for (TextMeshGenerator* entry : bucket->second)
            if (Matches(*entry, key, text, length, anyAnchor))
            {
                entry->lastUsedFrame = frame;
                return entry;
            }

    // Reached on a miss only, so a text that stays cached does not repeat the warning at each
    // request.
    if (askedSizeOrStyle && !font->IsDynamic())
        LogWithMode(kModeWarning, "Font size and style overrides are only supported for dynamic fonts.",
                    "TextMeshGeneratorImpl", __LINE__);
    TextMeshGenerator* entry = QUARN_NEW(TextMeshGenerator, kMemFont);
    entry->font = key.font;
    entry->anchor = key.anchor;
    entry->pixelCorrect = key.pixelCorrect;
    entry->wrapWidth = key.wrapWidth;
    entry->alignment = key.alignment;
    entry->lineSpacing = key.lineSpacing;
    entry->tabSize = key.tabSize;
    entry->richText = key.richText;
    entry->fontSize = key.fontSize;
    entry->pixelScale = key.pixelScale;
    entry->style = key.style;
    entry->color = key.color;
    entry->text.assign(text, text + length);
    entry->lifetime = lifetime;
    Generate(*entry, *font);
    entry->lastUsedFrame = frame;
    entry->requestHash = hash;
    // The entry joins the list and the index only after its layout is done, so nothing that walks
    // the cache during Generate can find it half filled. The bucket is looked up again because the
    // earlier lookup may have found none.
    Entries().push_back(entry);
    index[hash].push_back(entry);
    return entry;
}

void RenderTextMeshGenerator(TextMeshGenerator& entry, GfxDevice& device, uint32_t channelMask, int32_t subMesh)
{
    if (subMesh < 0 || subMesh >= static_cast<int32_t>(entry.glyphCounts.size()))
        return;
    const int32_t quads = entry.glyphCounts[subMesh];
    if (quads == 0)
        return;
    // The vertices are grouped by sub-mesh, so the quads of the earlier ones give the start of
    // this one.
    int32_t first = 0;
    for (int32_t k = 0; k < subMesh; ++k)
        first += entry.glyphCounts[k];
    VertexDeclaration* declaration = TextVertexFormat().GetVertexDeclaration(device, channelMask);

    // A text drawn a single time never pays for static buffers. The flag belongs to the entry, so
    // when a text has two sub-meshes the second may already use them in the first frame.
    if (entry.drawnOnce && (entry.staticVertexBuffer != nullptr || CreateStaticBuffers(entry, device)))
    {
        DrawBuffersRange range;
        range.topology = GfxPrimitiveType::Triangles;
        // With first 3 and quads 2 the range starts at byte 36, has 12 indices, and covers 8
        // vertices from vertex 12. The stored indices count from the start of the whole buffer.
        range.firstIndexByte = static_cast<uint32_t>(first * kIndicesPerQuad * sizeof(uint16_t));
        range.indexCount = static_cast<uint32_t>(quads * kIndicesPerQuad);
        range.firstVertex = static_cast<uint32_t>(first * 4);
        range.vertexCount = static_cast<uint32_t>(quads * 4);
        GfxBuffer* vertexBuffer = entry.staticVertexBuffer;
        const uint32_t stride = kVertexStride;
        device.DrawBuffers(entry.staticIndexBuffer, GfxPrimitiveType::Triangles, &vertexBuffer, &stride, 1, &range, 1,
                           declaration);
        return;
    }

    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr)
        return;
    const uint32_t vertexCount = static_cast<uint32_t>(quads * 4);
    DynamicVBOChunkMemory memory;
    // The chunk is drawn as quads and needs no indices. When it cannot be had nothing is drawn and
    // drawnOnce stays as it was.
    if (!vbo->AcquireChunk(kVertexStride, vertexCount, 0, 0, GfxPrimitiveType::Quads, memory) ||
        memory.vertices == nullptr)
        return;
    std::memcpy(memory.vertices, entry.vertices.data() + static_cast<size_t>(first) * 4,
                static_cast<size_t>(vertexCount) * kVertexStride);
    vbo->ReleaseChunk(vertexCount, 0);
    vbo->DrawChunk(declaration);
    entry.drawnOnce = true;
}

// Gives the offset that takes layout positions into rect. Anchors 0 to 8 run row by row, and
// others count as 0. For a rect at (10, 20) of 100 by 40 and bounds 10 high from y 0, anchor 4
// gives x 10 + 50 = 60 and y 20 + 15 = 35.
Vector2f GetTextAnchorPoint(const TextMeshGenerator& entry, const Rectf& rect)
{
    const int32_t anchor = entry.anchor >= 0 && entry.anchor < kTextAnchorAny ? entry.anchor : 0;
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    Vector2f point(rect.x + rect.width * 0.5f * static_cast<float>(column), rect.y);
    // The top of the bounds is taken off so that the text itself, not the layout's origin, meets
    // the edge of the rect.
    if (row == 0)
        point.y = rect.y - entry.bounds.y;
    else if (row == 1)
        point.y = rect.y + (rect.height - entry.bounds.height) * 0.5f - entry.bounds.y;
    else
        point.y = rect.y + rect.height - (entry.bounds.y + entry.bounds.height);
    if (entry.pixelCorrect)
        point = Vector2f(RoundHalfUp(point.x), RoundHalfUp(point.y));
    return point;
}

Vector2f GetCursorPosition(const TextMeshGenerator& entry, const Rectf& rect, int32_t index)
{
    if (entry.carets.empty())
        return GetTextAnchorPoint(entry, rect);
    const int32_t last = static_cast<int32_t>(entry.carets.size()) - 1;
    if (index < 0)
        index = 0;
    else
        index = std::min({index, static_cast<int32_t>(entry.text.size()), kMaxCaretIndex, last});
    const Vector2f origin = GetTextAnchorPoint(entry, rect);
    return Vector2f(entry.carets[index].x + origin.x, entry.carets[index].y + origin.y);
}

// Binary search over the carets, which run line by line and from left to right within a line. It
// returns the caret nearest to the point on the line that holds it, the first caret when the point
// lies above the text, and 0 when there are no carets.
int32_t GetCursorIndex(const TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point)
{
    const int32_t last = static_cast<int32_t>(entry.carets.size()) - 1;
    if (last < 0)
        return 0;
    const Vector2f origin = GetTextAnchorPoint(entry, rect);
    float lineHeight = 0.0f;
    // The entry keeps the font's ID, not a pointer, so the font is resolved again and may be gone.
    if (const Font* font = DynamicObjectCast<Font>(InstanceIDToObject(entry.font)))
    {
        lineHeight = font->m_LineSpacing;
        const int32_t size = std::min(entry.fontSize, kMaxFontSize);
        if (size != 0 && font->m_FontSize != 0)
            lineHeight *= static_cast<float>(size) / static_cast<float>(font->m_FontSize);
    }
    if (entry.pixelCorrect)
        lineHeight = RoundHalfUp(lineHeight);
    const float px = point.x - origin.x;
    const float py = point.y - origin.y;
    const dynamic_array<Vector2f>& carets = entry.carets;
    int32_t low = 0, high = last;
    while (low <= high)
    {
        const int32_t mid = (low + high) / 2;
        const float y = carets[mid].y;
        // This caret's line ends at or above the point, so the answer lies further on.
        if (y <= py - lineHeight)
            low = mid + 1;
        else if (y <= py)
        {
            const int32_t next = std::min(mid + 1, last);
            // At the end of a line a far value stands in for the next caret, so a point to the
            // right of the text stays with the line's last caret instead of moving to the next
            // line. The value on the left does the same at a line's start.
            const float right = carets[next].y == y ? carets[next].x : 10000.0f;
            if ((carets[mid].x + right) / 2.0f < px)
                low = mid + 1;
            else
            {
                high = mid - 1;
                const int32_t previous = std::max(mid - 1, 0);
                const float left = carets[previous].y == y ? carets[previous].x : -10000.0f;
                // Past the midpoint to the left and not past the one to the right, so this caret
                // is nearest. With carets at 0, 10 and 20 and a point at 12, the midpoints 5 and
                // 15 enclose it and index 1 is returned.
                if ((carets[mid].x + left) / 2.0f <= px)
                    return mid;
            }
        }
        else
            high = mid - 1;
    }
    return high < 0 ? 0 : high;
}

// The two ends may come in either order, and the later one is not included. Hidden characters are
// left out of the result.
core::string GetSelectedText(const TextMeshGenerator& entry, int32_t a, int32_t b)
{
    const int32_t from = std::min(a, b), to = std::max(a, b);
    core::string out(kMemFont);
    size_t hidden = 0;
    char bytes[4];
    for (int32_t i = 0; i < static_cast<int32_t>(entry.text.size()); ++i)
    {
        // One cursor moves through the hidden list along with the text, which relies on that list
        // being in ascending order.
        while (hidden < entry.hidden.size() && entry.hidden[hidden] < i)
            ++hidden;
        if (hidden < entry.hidden.size() && entry.hidden[hidden] == i)
            continue;
        if (i >= from && i < to)
            out.append(bytes, AppendUtf8(entry.text[i], bytes));
    }
    return out;
}

dynamic_array<Rectf> GetLinkRects(const TextMeshGenerator& entry, const Rectf& rect)
{
    const Vector2f origin = GetTextAnchorPoint(entry, rect);
    dynamic_array<Rectf> out(kMemFont);
    out.reserve(entry.links.size());
    for (const Rectf& link : entry.links)
        out.push_back(Rectf(link.x + origin.x, link.y + origin.y, link.width, link.height));
    return out;
}

void PurgeExpiredTextMeshGenerators()
{
    const int32_t frame = GetCurrentFrameCount();
    EntryList& entries = Entries();
    // Walking backwards keeps the indices still to be visited valid when an entry is erased.
    for (size_t i = entries.size(); i-- > 0;)
    {
        TextMeshGenerator* entry = entries[i];
        // With lifetime 5 and last use in frame 100, the entry stays in frame 105 and goes in
        // frame 106.
        if (entry->lifetime < frame - entry->lastUsedFrame)
        {
            entries.erase(entries.begin() + static_cast<ptrdiff_t>(i));
            // Has to come before DestroyEntry, because it reads the hash from the entry.
            Unindex(entry);
            DestroyEntry(entry);
        }
    }
}

void FlushTextMeshGenerators()
{
    EntryList& entries = Entries();
    // Until the index is replaced below it still points at destroyed entries, so nothing may look
    // up a text during this loop.
    while (!entries.empty())
    {
        TextMeshGenerator* entry = entries.back();
        entries.pop_back();
        DestroyEntry(entry);
    }
    Index() = EntryIndex();
    // The list's own buffer goes too: the module's unload flushes it after the last pass, and the static
    // outlives the allocators.
    entries.clear_dealloc();
}

size_t GetTextMeshGeneratorCount()
{
    return Entries().size();
}

// Appends six indices per quad behind those already in the list, so several texts can share one
// vertex buffer through firstVertex. When the limit is passed it returns false and leaves the list
// unchanged. An entry without quads succeeds and adds nothing.
bool FillQuadIndices(const TextMeshGenerator& entry, dynamic_array<uint16_t>& meshIndices, int32_t firstVertex)
{
    const int32_t quads = entry.GetQuadCount();
    if (quads == 0)
        return true;
    // Summed in 64 bits so that large counts cannot overflow before the comparison.
    QUARN_FAIL_RETURN_IF(static_cast<int64_t>(firstVertex) + 4 * static_cast<int64_t>(quads) >
                             static_cast<int64_t>(kMaxTextVertices),
                         false, "Text mesh generation is limited to 64K vertices!");
    const size_t start = meshIndices.size();
    meshIndices.resize_uninitialized(start + static_cast<size_t>(quads) * kIndicesPerQuad);
    // Taken after the resize, which may move the list to new memory.
    uint16_t* out = meshIndices.data() + start;
    for (int32_t q = 0; q < quads; ++q)
    {
        // With firstVertex 8 the second quad starts at vertex 12 and gives 13, 14, 12, 14, 15, 12.
        const uint16_t c = static_cast<uint16_t>(firstVertex + q * 4);
        out[0] = static_cast<uint16_t>(c + 1);
        out[1] = static_cast<uint16_t>(c + 2);
        out[2] = c;
        out[3] = static_cast<uint16_t>(c + 2);
        out[4] = static_cast<uint16_t>(c + 3);
        out[5] = c;
        out += kIndicesPerQuad;
    }
    return true;
}
} // namespace TextRendering
