/*
 * Keeps the drawn GUI quads in one function-local list that Add appends to, Quads exposes by
 * reference and Clear empties.
 */
#include "Runtime/Graphics/GUITextureQueue.h"

namespace GUITextureQueueCpp
{
std::vector<GUITextureQuad>& Queue()
{
    static std::vector<GUITextureQuad> quads;
    return quads;
}
} // namespace GUITextureQueueCpp

namespace GUITextureQueue
{
void Add(const Rectf& screenRect, int32_t textureInstanceID, int32_t materialInstanceID)
{
    std::vector<GUITextureQuad>& quads = GUITextureQueueCpp::Queue();
    // At 4096 quads the oldest one leaves first, so the size never passes the cap and draw order
    // holds.
    if (quads.size() >= kMaxQuads)
        quads.erase(quads.begin());
    quads.push_back(GUITextureQuad{screenRect, textureInstanceID, materialInstanceID});
}

const std::vector<GUITextureQuad>& Quads()
{
    return GUITextureQueueCpp::Queue();
}

void Clear()
{
    GUITextureQueueCpp::Queue().clear();
}
} // namespace GUITextureQueue
