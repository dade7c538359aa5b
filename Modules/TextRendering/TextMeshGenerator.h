#pragma once
// The process-wide cache of generated texts. Immediate-mode GUI text and text meshes keep no layout
// of their own: they ask for the entry keyed by all their inputs; a hit returns the earlier result
// (matching compares the cheap fields before the text), a miss lays the text out once and appends it.
// Entries unused for longer than their lifetime (in frames) go at the end of a frame; a rebuilt font
// atlas flushes them all. An entry draws itself, first through the device's dynamic vertex buffer,
// from its second draw through static buffers of its own (one indexed draw a sub-mesh), and answers
// caret, hit, substring and link queries.
// Threads: main thread only (the list is unsynchronised).
#include "Modules/TextRendering/TextLayout.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxBuffer;
class GfxDevice;

namespace TextRendering
{
class Font;

// Anchor of a request that matches an entry of any anchor and alignment.
constexpr int32_t kTextAnchorAny = 9;
// Alignment of a request that takes its anchor's column.
constexpr int32_t kTextAlignFromAnchor = 3;
// Every size that reaches a font is capped here.
constexpr int32_t kMaxFontSize = 500;
// The caret query's largest index.
constexpr int32_t kMaxCaretIndex = 16382;
// 16-bit indices: the vertices one text may draw through its own buffers or put into a mesh.
constexpr size_t kMaxTextVertices = 65536;

struct TextMeshGenerator
{
    TextMeshGenerator();
    TextMeshGenerator(const TextMeshGenerator&) = delete;
    TextMeshGenerator& operator=(const TextMeshGenerator&) = delete;

    TextLayoutVertexList vertices;       // visible quads grouped by sub-mesh
    dynamic_array<int32_t> glyphCounts;  // quads of each sub-mesh
    int32_t font = 0;                    // instance ID
    Rectf bounds;
    int32_t anchor = 0;
    bool pixelCorrect = false;
    bool drawnOnce = false;
    GfxBuffer* staticVertexBuffer = nullptr;
    GfxBuffer* staticIndexBuffer = nullptr;
    float wrapWidth = 0.0f;
    int32_t alignment = kTextAlignLeft;
    float lineSpacing = 1.0f;
    float tabSize = 4.0f;
    bool richText = false;
    int32_t fontSize = 0;
    float pixelScale = 1.0f;
    int32_t style = 0;
    ColorRGBA32 color{255, 255, 255, 255};
    dynamic_array<uint16_t> text;
    dynamic_array<int32_t> hidden;       // markup characters, ascending
    dynamic_array<Vector2f> carets;      // one a character plus the line end
    dynamic_array<Rectf> links;
    int32_t lastUsedFrame = 0;
    int32_t lifetime = 0;
    uint64_t requestHash = 0; // what the cache finds the entry by
    // The device that made the static buffers, which releases them.
    GfxDevice* bufferDevice = nullptr;

    int32_t GetQuadCount() const;
};

// The cached entry for the inputs, laid out and appended on a miss (see ITextRendering.h). Null only
// without a font and without a built-in one.
TextMeshGenerator* GetTextMeshGenerator(const uint16_t* text, int32_t length, Font* font, int32_t anchor,
                                        int32_t alignment, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                        int32_t fontSize, float wrapWidth, float tabSize, float lineSpacing,
                                        float pixelScale, int32_t style, int32_t lifetime);

// Draws sub-mesh k with the declaration of the channel mask; nothing for an empty or unknown one.
void RenderTextMeshGenerator(TextMeshGenerator& entry, GfxDevice& device, uint32_t channelMask, int32_t subMesh);

// The entry's layout origin inside the rectangle: its anchor's column point across, and down the
// row that puts its bounds at the top, the middle or the bottom; rounded when pixel correct.
Vector2f GetTextAnchorPoint(const TextMeshGenerator& entry, const Rectf& rect);
Vector2f GetCursorPosition(const TextMeshGenerator& entry, const Rectf& rect, int32_t index);
int32_t GetCursorIndex(const TextMeshGenerator& entry, const Rectf& rect, const Vector2f& point);
core::string GetSelectedText(const TextMeshGenerator& entry, int32_t a, int32_t b);
dynamic_array<Rectf> GetLinkRects(const TextMeshGenerator& entry, const Rectf& rect);

// End of frame: destroys the entries whose lifetime is less than the frames since their last use,
// keeping the order of the others. Reads the time manager's frame count.
void PurgeExpiredTextMeshGenerators();
void FlushTextMeshGenerators();
size_t GetTextMeshGeneratorCount();

// Appends six 16-bit indices a quad (c + 1, c + 2, c, c + 2, c + 3, c for the quad at vertex c) for
// the entry's quads, c counted from the mesh's first vertex, to a mesh's index list; false (with an
// error) when they would pass 65536 vertices.
bool FillQuadIndices(const TextMeshGenerator& entry, dynamic_array<uint16_t>& meshIndices, int32_t firstVertex);
} // namespace TextRendering
