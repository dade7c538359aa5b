// A dynamic font's glyph cache: the glyphs a text needs are rendered (FontGlyphs.cpp), packed into
// square blocks of the font's single-channel atlas and recorded in its table. When the atlas is full
// it grows (by an estimate of the area the text needs, at the first failure of a request) and is
// rendered again from empty; text users and script code are then told.
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextFormat.h"
#include "Modules/TextRendering/TextRenderingNotifications.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>

namespace DynamicFontCacheCpp
{
using namespace TextRendering;

constexpr uint32_t kAtlasSizeLimit = 4096;
constexpr int32_t kTextureFormatAlpha8 = 1;
constexpr size_t kStackClearBytes = 1999;

// The smallest power of two not below n, in 32-bit unsigned arithmetic (0 for 0).
uint32_t NextPowerOfTwo(uint32_t n)
{
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

uint32_t GetAtlasLimit()
{
    // A device that states no maximum (0) is held to the atlas limit alone.
    const int32_t deviceMax = GetGraphicsCaps().m_MaxTextureSize;
    return deviceMax > 0 ? std::min(static_cast<uint32_t>(deviceMax), kAtlasSizeLimit) : kAtlasSizeLimit;
}

bool UpdatesThroughImage()
{
    return GetGraphicsCaps().m_UpdatesTexturesThroughImage;
}

Texture2D* GetFontTexture2D(const Font& font)
{
    return DynamicObjectCast<Texture2D>(InstanceIDToObject(font.GetTexture()));
}

// Keys sorted like the character lookup, without duplicates; true when the key was new.
bool InsertKey(dynamic_array<CharacterInfo>& keys, const CharacterInfo& key)
{
    const auto it = std::lower_bound(keys.begin(), keys.end(), key, CharacterInfoKeyLess);
    if (it != keys.end() && !CharacterInfoKeyLess(key, *it))
        return false;
    keys.insert(it, key);
    return true;
}

bool HasKey(const dynamic_array<CharacterInfo>& keys, const CharacterInfo& key)
{
    const auto it = std::lower_bound(keys.begin(), keys.end(), key, CharacterInfoKeyLess);
    return it != keys.end() && !CharacterInfoKeyLess(key, *it);
}

CharacterInfo KeyOf(const CharacterInfo& info)
{
    CharacterInfo key;
    key.index = info.index;
    key.size = info.size;
    key.style = info.style;
    key.scale = info.scale;
    return key;
}

int32_t GlyphSizeInPixels(int32_t largestSize, float pixelScale)
{
    const double pixels = std::floor(static_cast<double>(largestSize) * pixelScale + 0.5);
    return static_cast<int32_t>(std::clamp(pixels, 0.0, 1073741823.0));
}
} // namespace DynamicFontCacheCpp

namespace TextRendering
{
using namespace DynamicFontCacheCpp;

// The texture a caching pass writes its glyphs into, with its pixels and the device's way of taking
// them looked up at the first write: nothing else writes the atlas during a pass, and a reset looks
// them up again.
struct AtlasWrite
{
    explicit AtlasWrite(Texture2D* atlas) : texture(atlas) {}

    Texture2D* texture = nullptr;
    bool lookedUp = false;
    bool hasImage = false;
    bool throughImage = false;
    ImageReference image;
};

bool FontImpl::CacheFontForText(const uint16_t* characters, int32_t count, int32_t size, int32_t style,
                                const dynamic_array<FormatChange>* formats, float pixelScale)
{
    if (!m_Owner.IsDynamic())
        return true;
    if (InstanceIDToObject(m_Owner.GetTexture()) == nullptr && !ResetCachedTexture())
        return false;

    dynamic_array<CharacterInfo> needed(kMemTempAlloc);
    int64_t neededArea = 0;
    int32_t largestSize = 0;
    FormatStack stack(kMemTempAlloc);
    TextFormat base;
    base.size = size;
    base.style = style;
    stack.push_back(base);
    size_t nextFormat = 0;
    // Every key made under one format shares its size, style and scale, so an index seen once is
    // skipped before the sorted insert (texts repeat their characters many times). The first 256
    // indices (most texts' all) in a set of 32 bytes; the set of every index, 8 KB to clear, only
    // once a text holds a later one.
    constexpr uint32_t kIndexCount = 65536;
    std::bitset<256> seenLow;
    dynamic_array<uint64_t> seenAll(kMemTempAlloc); // a bit an index, empty until needed
    const auto clearSeen = [&seenLow, &seenAll] {
        seenLow.reset();
        std::fill(seenAll.begin(), seenAll.end(), 0u);
    };
    const auto seenBefore = [&seenLow, &seenAll](uint32_t index) {
        if (index < seenLow.size())
        {
            const bool seen = seenLow.test(index);
            seenLow.set(index);
            return seen;
        }
        if (index >= kIndexCount)
            return false;
        if (seenAll.empty())
        {
            seenAll.resize_uninitialized(kIndexCount / 64);
            std::fill(seenAll.begin(), seenAll.end(), 0u);
        }
        uint64_t& word = seenAll[index / 64];
        const uint64_t bit = uint64_t(1) << (index % 64);
        const bool seen = (word & bit) != 0;
        word |= bit;
        return seen;
    };
    // The key's size and style change only with a format; the case conversion is read once (the build
    // lets any store alias, so the loop would read the font's settings again for every character).
    int32_t keySize = 0;
    int32_t keyStyle = 0;
    const auto takeFormat = [&] {
        const int32_t topSize = stack.back().size;
        keySize = std::min(topSize != 0 ? topSize : m_Owner.m_FontSize, kFontMaxSize);
        keyStyle = stack.back().style;
    };
    takeFormat();
    const bool convertsCase = m_ConvertCase == kFontConvertCaseLower || m_ConvertCase == kFontConvertCaseUpper;
    const uint32_t asciiStart = static_cast<uint32_t>(m_AsciiStartOffset);
    const size_t formatCount = formats != nullptr ? formats->size() : 0;
    for (int32_t e = 0; e < count; ++e)
    {
        bool formatChanged = false;
        while (nextFormat < formatCount && (*formats)[nextFormat].startIndex <= e)
        {
            const FormatChange& change = (*formats)[nextFormat++];
            ApplyFormatChange(stack, change);
            e += std::max(change.length, 0);
            formatChanged = true;
        }
        if (e >= count)
            break;
        if (formatChanged)
        {
            clearSeen();
            takeFormat();
        }
        const uint32_t index =
            convertsCase ? ConvertCharacter(characters[e]) : static_cast<uint32_t>(characters[e]) - asciiStart;
        if (seenBefore(index))
            continue;
        CharacterInfo key;
        key.index = index;
        key.size = keySize;
        key.style = keyStyle;
        key.scale = pixelScale;
        if (InsertKey(needed, key))
        {
            neededArea += int64_t(keySize) * keySize;
            largestSize = std::max(largestSize, keySize);
        }
    }

    bool added = false;
    bool rebuilt = false;
    bool failedBefore = false;
    // Looked up once for every glyph written, and again after a reset.
    AtlasWrite atlas(GetFontTexture2D(m_Owner));
    for (size_t k = 0; k < needed.size(); ++k)
    {
        const CharacterInfo key = needed[k];
        const int32_t code = static_cast<int32_t>((key.index + static_cast<uint32_t>(m_AsciiStartOffset)) % 65536u);
        if (code < 32 || HasCharacterInTexture(code, key.size, key.style, nullptr, key.scale))
            continue;
        if (AddCharacterToTexture(code, key.size, key.style, key.scale, atlas))
        {
            added = true;
            continue;
        }
        const uint32_t limit = GetAtlasLimit();
        if (!failedBefore)
        {
            failedBefore = true;
            const int32_t frame = GetCurrentFrameCount();
            int64_t cachedArea = 0;
            for (const CharacterInfo& glyph : m_CharacterLookup)
            {
                const CharacterInfo glyphKey = KeyOf(glyph);
                if (glyph.lastUsedInFrame == frame && !HasKey(needed, glyphKey))
                {
                    InsertKey(needed, glyphKey);
                    neededArea += int64_t(glyph.size) * glyph.size;
                    largestSize = std::max(largestSize, glyph.size);
                }
                cachedArea += int64_t(glyph.size) * glyph.size;
            }
            const double density = cachedArea > 0 ? static_cast<double>(cachedArea) /
                                                        (static_cast<double>(m_AtlasWidth) * m_AtlasHeight)
                                                  : 2.0;
            const double target = static_cast<double>(neededArea) / density * 1.1 + 0.5;
            const uint64_t targetArea = target > 0.0 ? static_cast<uint64_t>(std::min(target, 1.8e19)) : 0;
            // Growth past the limit is refused by the reset below, so it stops there.
            while (uint64_t(m_AtlasWidth) * m_AtlasHeight < targetArea && m_AtlasWidth <= limit &&
                   m_AtlasHeight <= limit)
                GrowTexture(GlyphSizeInPixels(largestSize, pixelScale));
        }
        else
            GrowTexture(GlyphSizeInPixels(largestSize, pixelScale));
        if (!ResetCachedTexture())
            return false;
        atlas = AtlasWrite(GetFontTexture2D(m_Owner));
        rebuilt = true;
        k = static_cast<size_t>(-1); // the pass starts again from the first key
    }

    if (added && UpdatesThroughImage())
        if (Texture2D* texture = DynamicObjectCast<Texture2D>(InstanceIDToObject(m_Owner.GetTexturePPtr().GetInstanceID())))
            texture->UpdateImageData();
    if (rebuilt)
    {
        ++m_RebuildDepth;
        NotifyFontTextureRebuilt();
        --m_RebuildDepth;
        if (m_RebuildDepth == 0)
            m_Owner.InvokeTextureRebuilt();
    }
    return true;
}

bool FontImpl::AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float pixelScale)
{
    AtlasWrite atlas(GetFontTexture2D(m_Owner));
    return AddCharacterToTexture(code, size, style, pixelScale, atlas);
}

bool FontImpl::AddCharacterToTexture(int32_t code, int32_t size, int32_t style, float pixelScale, AtlasWrite& atlas)
{
    uint32_t width = 0, rows = 0;
    int32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    const uint8_t* bitmap = GetCharacterBitmap(width, rows, pitch, vert, advance, static_cast<uint32_t>(code), size,
                                               pixelScale, style | static_cast<int32_t>(m_DefaultStyle));
    if (m_ShouldRoundAdvanceValue)
        advance = std::floor(advance + 0.5f);

    bool flipped = false;
    dynamic_array<uint8_t> tight(kMemTempAlloc);
    if (bitmap != nullptr && width > rows)
    {
        tight.resize_uninitialized(size_t(width) * rows);
        for (uint32_t i = 0; i < width; ++i)
            for (uint32_t j = 0; j < rows; ++j)
                tight[size_t(width - 1 - i) * rows + (rows - 1 - j)] = bitmap[size_t(j) * pitch + i];
        std::swap(width, rows);
        pitch = static_cast<int32_t>(width);
        bitmap = tight.data();
        flipped = true;
    }
    // A padded row (pitch past the width) is written as it is: the texture writes take the pitch.

    const float f = static_cast<float>(m_CharacterPadding) / pixelScale;
    vert.x -= f;
    vert.y += f;
    vert.width += 2.0f * f;
    vert.height -= 2.0f * f;

    const int64_t rectWidth64 = int64_t(width) + m_CharacterSpacing + 2 * int64_t(m_CharacterPadding);
    const int64_t rectHeight64 = int64_t(rows) + m_CharacterSpacing + 2 * int64_t(m_CharacterPadding);
    // Negative padding or spacing from a file can make a rectangle of no size: it is refused.
    if (rectWidth64 < 0 || rectHeight64 < 0)
        return false;
    const int32_t rectWidth = static_cast<int32_t>(std::min<int64_t>(rectWidth64, 1 << 30));
    const int32_t rectHeight = static_cast<int32_t>(std::min<int64_t>(rectHeight64, 1 << 30));
    int32_t x = 0, y = 0;
    if (!PlaceRectangle(rectWidth, rectHeight, x, y))
        return false;

    const uint64_t blockStart = uint64_t(m_BlockSize) * m_BlockIndex;
    const int32_t X = x + static_cast<int32_t>(blockStart % m_AtlasWidth);
    const int32_t Y = y + static_cast<int32_t>((blockStart / m_AtlasWidth) * m_BlockSize);
    if (bitmap != nullptr)
        WriteToTexture(atlas, bitmap, pitch, X + m_CharacterPadding, Y + m_CharacterPadding, static_cast<int32_t>(width),
                       static_cast<int32_t>(rows));

    const float aw = static_cast<float>(m_AtlasWidth), ah = static_cast<float>(m_AtlasHeight);
    const float pad2 = 2.0f * static_cast<float>(m_CharacterPadding);
    const Rectf uv(static_cast<float>(X) / aw, (static_cast<float>(rows) + static_cast<float>(Y) + pad2) / ah,
                   (static_cast<float>(width) + pad2) / aw, -(static_cast<float>(rows) + pad2) / ah);
    AddCharacterInfo(code, uv, vert, flipped, size, style, advance, pixelScale);
    return true;
}

bool FontImpl::PlaceRectangle(int32_t rectWidth, int32_t rectHeight, int32_t& placedX, int32_t& placedY)
{
    int32_t x = 0; // where the free corner's rectangle stops sliding left: its place's x
    auto search = [&](size_t from)
    {
        for (size_t i = from; i < m_Candidates.size(); ++i)
            if (IsRectFree(m_Candidates[i].x, m_Candidates[i].y, rectWidth, rectHeight, x))
                return i;
        return m_Candidates.size();
    };
    size_t found = search(m_Cursor);
    if (found == m_Candidates.size() && m_Cursor != 0)
    {
        m_Cursor = 0;
        found = search(m_Cursor);
    }
    while (found == m_Candidates.size())
    {
        const uint64_t blocks = uint64_t(m_AtlasWidth / m_BlockSize) * (m_AtlasHeight / m_BlockSize);
        if (uint64_t(m_BlockIndex) + 1 >= blocks)
            return false;
        ++m_BlockIndex;
        ResetPacker();
        found = search(m_Cursor);
    }

    const AtlasPosition corner = m_Candidates[found];
    const int32_t y = SlideUp(x, corner.y, rectWidth, rectHeight);
    m_PlacedRects.push_back(AtlasRect{x, y, rectWidth, rectHeight});
    m_Candidates.erase(m_Candidates.begin() + found);
    m_Cursor = found;
    if (int64_t(x) + rectWidth < int64_t(m_BlockSize))
        InsertCandidate(AtlasPosition{x + rectWidth, y});
    if (int64_t(y) + rectHeight < int64_t(m_BlockSize))
        InsertCandidate(AtlasPosition{x, y + rectHeight});
    placedX = x;
    placedY = y;
    return true;
}

void FontImpl::WriteToTexture(AtlasWrite& atlas, const uint8_t* bitmap, int32_t pitch, int32_t x, int32_t y,
                              int32_t width, int32_t rows)
{
    Texture2D* texture = atlas.texture;
    if (texture == nullptr || width <= 0 || rows <= 0)
        return;
    // Writes are clipped to the texture: after a refused growth the packer may place glyphs past it.
    const int32_t x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int32_t x1 = std::min<int64_t>(int64_t(x) + width, texture->GetDataWidth());
    const int32_t y1 = std::min<int64_t>(int64_t(y) + rows, texture->GetDataHeight());
    if (x0 >= x1 || y0 >= y1)
        return;
    if (!atlas.lookedUp)
    {
        texture->UnshareTextureData();
        atlas.hasImage = texture->GetImageReference(0, 0, atlas.image) && atlas.image.data != nullptr;
        atlas.throughImage = UpdatesThroughImage();
        atlas.lookedUp = true;
    }
    if (atlas.hasImage)
    {
        const ImageReference& image = atlas.image;
        for (int32_t row = y0; row < y1; ++row)
            std::memcpy(image.data + size_t(row) * image.rowPitch + x0,
                        bitmap + size_t(row - y) * pitch + (x0 - x), static_cast<size_t>(x1 - x0));
    }
    if (atlas.throughImage)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const uint64_t format = static_cast<uint64_t>(GetGraphicsFormatOfTextureFormat(kTextureFormatAlpha8, false));
    // The device takes tight rows: a padded or clipped bitmap is copied tight first.
    if (x0 == x && y0 == y && x1 - x0 == width && y1 - y0 == rows && pitch == width)
    {
        device->UploadTextureSubData2D(texture->GetTextureID(), bitmap, static_cast<uint32_t>(pitch * rows), 0, x, y,
                                       pitch, rows, format, 0);
        return;
    }
    dynamic_array<uint8_t> clipped(kMemTempAlloc);
    clipped.resize_uninitialized(size_t(x1 - x0) * (y1 - y0));
    for (int32_t row = y0; row < y1; ++row)
        std::memcpy(clipped.data() + size_t(row - y0) * (x1 - x0), bitmap + size_t(row - y) * pitch + (x0 - x),
                    static_cast<size_t>(x1 - x0));
    device->UploadTextureSubData2D(texture->GetTextureID(), clipped.data(), static_cast<uint32_t>(clipped.size()), 0,
                                   x0, y0, x1 - x0, y1 - y0, format, 0);
}

void FontImpl::AddCharacterInfo(int32_t code, const Rectf& uv, const Rectf& vert, bool flipped, int32_t size,
                                int32_t style, float advance, float pixelScale)
{
    CharacterInfo info;
    info.index = static_cast<uint32_t>(code) - static_cast<uint32_t>(m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.advance = advance;
    info.flipped = flipped;
    info.size = size != 0 ? size : m_Owner.m_FontSize;
    info.style = style;
    info.scale = pixelScale;
    info.lastUsedInFrame = GetCurrentFrameCount();
    m_CharacterRects.push_back(info);
    InsertIntoLookup(info);
}

bool FontImpl::ResetCachedTexture()
{
    if (!m_Owner.IsDynamic())
        return true;
    const uint32_t limit = GetAtlasLimit();
    if (m_AtlasWidth > limit || m_AtlasHeight > limit)
    {
        ErrorStringObject(Format("Failed to update dynamic font (%s) texture; all the needed characters do not fit "
                                 "onto a single texture (max size %i). Try using less text or a smaller font size.",
                                 m_Owner.GetName(), static_cast<int>(limit))
                              .c_str(),
                          m_Owner.GetInstanceID());
        m_AtlasWidth = limit;
        m_AtlasHeight = limit;
        return false;
    }
    m_CharacterRects.clear();
    m_CharacterLookup.clear();
    LookupChanged();
    Texture2D* texture = GetFontTexture2D(m_Owner);
    if (texture == nullptr)
        return false;
    const bool throughImage = UpdatesThroughImage();
    // The atlas keeps its pixels in memory on every device (the sub-image path mirrors its writes
    // there), so the player can save it.
    texture->SetIsReadable(true);
    if (!throughImage)
        texture->SetRuntimeUpdate(true);
    const int32_t renderer = GetGraphicsCaps().m_RendererType;
    const bool alwaysRecreate = renderer == kGfxRendererOpenGLES2 || renderer == kGfxRendererOpenGLES3 ||
                                renderer == kGfxRendererMetal || renderer == kGfxRendererOpenGLCore;
    const int32_t width = static_cast<int32_t>(m_AtlasWidth), height = static_cast<int32_t>(m_AtlasHeight);
    if (alwaysRecreate || texture->GetDataWidth() != width || texture->GetDataHeight() != height ||
        !texture->IsUploadedToGfxDevice())
    {
        if (!texture->InitTexture(width, height, kTextureFormatAlpha8, 0, 1, -1, nullptr))
            return false;
        texture->UpdateImageData();
    }
    const size_t bytes = size_t(m_AtlasWidth) * m_AtlasHeight;
    uint8_t onStack[kStackClearBytes];
    dynamic_array<uint8_t> onHeap(kMemTempAlloc);
    uint8_t* zeros = onStack;
    if (bytes > kStackClearBytes)
    {
        onHeap.resize_initialized(bytes, 0);
        zeros = onHeap.data();
    }
    else
        std::memset(onStack, 0, bytes);
    AtlasWrite cleared(texture);
    WriteToTexture(cleared, zeros, width, 0, 0, width, height);
    if (throughImage)
        texture->UpdateImageData();
    ResetPacker();
    m_BlockIndex = 0;
    m_BlockSize = std::min(m_AtlasWidth, std::max(m_BlockSize, NextPowerOfTwo(8u * static_cast<uint32_t>(m_Owner.m_FontSize))));
    return true;
}

void FontImpl::ResetPacker()
{
    m_Candidates.clear();
    m_PlacedRects.clear();
    m_Candidates.push_back(AtlasPosition{});
    m_Cursor = 0;
}

void FontImpl::InsertCandidate(const AtlasPosition& corner)
{
    const auto at = std::lower_bound(m_Candidates.begin(), m_Candidates.end(), corner);
    if (at != m_Candidates.end() && *at == corner)
        return;
    const size_t index = static_cast<size_t>(at - m_Candidates.begin());
    m_Candidates.insert(at, corner);
    if (index <= m_Cursor)
        ++m_Cursor;
}

// A placed rectangle beside the path stops a slide where its far edge is, when the two can overlap
// at all (open intervals of integers: their two extents together at least 2); the block's edge stops
// it at 0.
bool FontImpl::IsRectFree(int32_t x, int32_t y, int32_t width, int32_t height, int32_t& leftStop) const
{
    if (x < 0 || y < 0 || int64_t(x) + width > int64_t(m_BlockSize) || int64_t(y) + height > int64_t(m_BlockSize))
        return false;
    int64_t stop = 0;
    // Newest first: a corner next to the last placements is most often refused by one of them.
    for (size_t i = m_PlacedRects.size(); i-- > 0;)
    {
        const AtlasRect& p = m_PlacedRects[i];
        if (p.y >= int64_t(y) + height || int64_t(p.y) + p.height <= y)
            continue; // not beside the rectangle's rows
        const int64_t right = int64_t(p.x) + p.width;
        if (right > x && p.x < int64_t(x) + width)
            return false;
        if (right <= x && int64_t(p.width) + width >= 2)
            stop = std::max(stop, right);
    }
    leftStop = static_cast<int32_t>(stop);
    return true;
}

int32_t FontImpl::SlideUp(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    int64_t stop = 0;
    for (const AtlasRect& p : m_PlacedRects)
    {
        const int64_t bottom = int64_t(p.y) + p.height;
        if (p.x < int64_t(x) + width && int64_t(p.x) + p.width > x && bottom <= y && int64_t(p.height) + height >= 2)
        {
            stop = std::max(stop, bottom);
            if (stop == y)
                break; // a stop at the start is the farthest there can be
        }
    }
    return static_cast<int32_t>(stop);
}

void FontImpl::GrowTexture(int32_t glyphSize)
{
    if (m_AtlasWidth < m_AtlasHeight)
        m_AtlasWidth *= 2;
    else
        m_AtlasHeight *= 2;
    m_BlockSize = std::min(m_AtlasWidth, std::max(m_BlockSize, NextPowerOfTwo(4u * static_cast<uint32_t>(glyphSize))));
}
} // namespace TextRendering
