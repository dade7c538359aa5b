#pragma once
// The textures drawn at once over screen rectangles (Graphics.Internal_DrawTexture, which the
// immediate-mode GUI draws with): each quad's screen rectangle and the instance IDs of its texture and
// of the material it is drawn with (0 for none), in draw order.
// A display's repaint starts it afresh, so
// between repaints it holds the quads of the latest one; the queue keeps the latest kMaxQuads only.
// Main thread.
#include "Runtime/Math/Rectf.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct GUITextureQuad
{
    Rectf screenRect;
    int32_t textureInstanceID = 0;
    int32_t materialInstanceID = 0;
};

namespace GUITextureQueue
{
constexpr size_t kMaxQuads = 4096;

void Add(const Rectf& screenRect, int32_t textureInstanceID, int32_t materialInstanceID = 0);
const std::vector<GUITextureQuad>& Quads();
void Clear();
} // namespace GUITextureQueue
