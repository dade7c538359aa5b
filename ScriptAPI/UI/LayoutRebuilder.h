#pragma once
// Layout rebuilds of the canvas UI. A changed rectangle finds its layout root (the outermost ancestor
// reached through parents that each carry a live layout group, else itself when it carries a live
// layout controller) and queues one pooled rebuilder for it with the canvas update registry; at most
// one per root is queued, since rebuilders of one root are equal. The rebuild runs four passes over the
// root's subtree: horizontal sizes bottom-up, horizontal placement top-down, then the same vertically.
// Main thread.
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UI/Utility/InstancePool.h"

#include <cstdint>

namespace QuarnEngine::UI
{
struct LayoutNode;

class LayoutRebuilder : public System::Object, public ICanvasElement
{
    SCRIPT_CLASS(LayoutRebuilder, System::Object)

public:
    // The entry point of every layout change; a missing rectangle queues nothing.
    static void MarkLayoutForRebuild(ScriptRuntime::Ref<RectTransform> rect);
    // The four passes over the root's subtree at once, outside the registry.
    static void ForceRebuildLayoutImmediate(ScriptRuntime::Ref<RectTransform> layoutRoot);

    // The passes at the layout stage only.
    void Rebuild(CanvasUpdate executing) override;
    // Gives the rebuilder back to its pool.
    void LayoutComplete() override;
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override;
    ScriptRuntime::Ref<Transform> get_transform() override;

    bool Equals(System::Object* other) override;
    int32_t GetHashCode() override { return m_CachedHashCode; }
    ScriptRuntime::Ref<System::String> ToString() override;

    SCRIPT_HIDDEN static InstancePool<LayoutRebuilder>& Pool();

private:
    SCRIPT_HIDDEN void Initialize(const ScriptRuntime::Ref<RectTransform>& root);
    SCRIPT_HIDDEN void Clear();
    SCRIPT_HIDDEN static void MarkLayoutRootForRebuild(const ScriptRuntime::Ref<RectTransform>& root);
    SCRIPT_HIDDEN static void ReapplyDrivenProperties(ScriptRuntime::Ref<RectTransform> driven);
    SCRIPT_HIDDEN static void RunPasses(const ScriptRuntime::Ref<RectTransform>& root);
    SCRIPT_HIDDEN static void PerformLayoutCalculation(LayoutNode* node, void (ILayoutElement::*calculate)());
    SCRIPT_HIDDEN static void PerformLayoutControl(LayoutNode* node, void (ILayoutController::*control)());

    ScriptRuntime::Ref<RectTransform> m_ToRebuild;
    int32_t m_CachedHashCode = 0;
};
} // namespace QuarnEngine::UI
