#pragma once
// The culling tests' renderer kind: no game object, its handlers and counters in place of the
// messages, and an optional transform for the renderer update manager. As the renderer kinds without
// callbacks do, it makes its node on the main thread (AddAsRenderNode), from its material slots.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/LogSink/LogCapture.h"

#include <cstring>
#include <functional>
#include <vector>

// Entries whose message contains the text.
inline size_t CountLogEntries(const LogCapture& log, const char* text)
{
    size_t count = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        count += std::strstr(entry.message.c_str(), text) != nullptr ? 1 : 0;
    return count;
}

class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(RendererType type = RendererType::MeshRenderer) : BaseRenderer(type) {}
    ~TestRenderer() override { RemoveFromScene(); }

    Transform* GetRendererTransform() const override { return m_Transform; }
    bool WantsWillRenderObject() const override { return m_WantsWillRenderObject; }
    void RendererBecameVisible() override
    {
        BaseRenderer::RendererBecameVisible();
        ++m_BecameVisible;
        if (m_OnBecameVisible)
            m_OnBecameVisible();
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        ++m_BecameInvisible;
    }
    void SendWillRenderObject() override
    {
        ++m_WillRenderObject;
        if (m_OnWillRenderObject)
            m_OnWillRenderObject();
    }

    int32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeRequest& request) override
    {
        ++m_AddAsRenderNode;
        if (m_RefuseNode)
            return -1;
        RenderNode& node = queue.GetNode(request.outputIndex);
        FillRenderNodeTransform(*this, request.lodFade, node);
        ShaderPropertySheet* sheet = GetCustomProperties();
        FillRenderNodeCustomProperties(&sheet, 1, queue.GetDataCursor(), node);
        ClearRenderNodeProbes(node);
        FlattenSharedMaterials(*this, queue.GetDataCursor(), node);
        return static_cast<int32_t>(request.outputIndex);
    }
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(m_Materials.size()); }
    int32_t GetMaterialInstanceID(int32_t slot) const override { return m_Materials[slot]; }

    std::vector<int32_t> m_Materials;
    // Per-material property sheets (the "several" form) for the kinds that use them.
    std::vector<ShaderPropertySheet*> m_Sheets;
    uint32_t m_MeshWord = 0;
    // The registered test kinds send the renderer to the main thread.
    bool m_DeferPreparation = false;
    bool m_RefuseNode = false;
    int m_AddAsRenderNode = 0;
    Transform* m_Transform = nullptr;
    bool m_WantsWillRenderObject = false;
    int m_BecameVisible = 0;
    int m_BecameInvisible = 0;
    int m_WillRenderObject = 0;
    std::function<void()> m_OnBecameVisible;
    std::function<void()> m_OnWillRenderObject;
};
