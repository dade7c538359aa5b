#pragma once
// The object side of the glow highlighting. A GlowHighlight makes its object and children glow: once for
// this frame, flashing between two colours, constantly with a fade on unscaled time, or as an occluder
// that masks the glow behind it. It collects its subtree's renderers lazily (skipping children with a
// highlight of their own or a GlowHighlightBlocker) and puts a hidden GlowRendererCache on each, which
// holds the flat materials that renderer is drawn with into a glow camera's highlight buffer.
// ShowHighlight and HideHighlight are the game's selection tint: the constant glow on at once in a colour,
// and everything off. Main thread.
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>
#include <vector>

namespace OstrevanPlugins
{
// One draw of a renderer: the material, its slot, and whether the cache made the material.
struct GlowDrawEntry
{
    SCRIPT_STRUCT(GlowDrawEntry)
    ScriptRuntime::Ref<QuarnEngine::Material> material;
    int32_t submeshIndex;
    bool transparent;
};

// Hidden, one per highlighted renderer's game object. Lives while a highlight owns it (`isAlive`); at
// the first end of frame after it lost its owner it destroys itself.
class GlowRendererCache final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GlowRendererCache, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kDefaultCutoff = 0.5f;
    SCRIPT_HIDDEN static constexpr const char* kTagName = "RenderType";
    SCRIPT_HIDDEN static constexpr const char* kTagDefault = "";
    SCRIPT_HIDDEN static constexpr const char* kTransparentTag = "Transparent";
    SCRIPT_HIDDEN static constexpr const char* kCutoutTag = "TransparentCutout";

    void Initialize(ScriptRuntime::Ref<QuarnEngine::Material> opaqueMaterial,
                    ScriptRuntime::Ref<QuarnEngine::Shader> transparentShader, bool seeThrough);
    // False when the renderer is gone; draws only for the glow camera that rendered it this frame,
    // unless forced.
    bool FillBuffer(const ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer>& buffer, bool force);
    void SetColor(QuarnEngine::Color color);
    void SetSeeThrough(bool on);
    // Changes whenever Initialize sets the draws again: a copy of the draws is current while it is.
    SCRIPT_HIDDEN uint32_t GetDrawsGeneration() const { return m_DrawsGeneration; }
    void set_isAlive(bool value) { isAlive = value; }
    bool get_isAlive() { return isAlive; }

    void OnEnable();
    void OnDisable();
    void OnWillRenderObject();
    void OnDestroy();
    ScriptRuntime::Ref<System::Collections::IEnumerator> EndOfFrameRoutine();

    ScriptRuntime::Ref<QuarnEngine::Renderer> targetRenderer;
    ScriptRuntime::Ref<System::Collections::Generic::List<GlowDrawEntry>> drawEntries;
    ScriptRuntime::Ref<QuarnEngine::Camera> lastCamera;
    bool isAlive = false;
    ScriptRuntime::Ref<QuarnEngine::Coroutine> endOfFrameRoutine;

private:
    SCRIPT_HIDDEN uint32_t m_DrawsGeneration = 0;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Object> s_EndOfFrame;
};

// Marks a child subtree that no ancestor's highlight collects.
class GlowHighlightBlocker final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GlowHighlightBlocker, QuarnEngine::MonoBehaviour)
};

class GlowHighlight final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(GlowHighlight, QuarnEngine::MonoBehaviour)

public:
    // The frame's modes.
    SCRIPT_HIDDEN static constexpr int32_t kModeNone = 0;
    SCRIPT_HIDDEN static constexpr int32_t kModeNormal = 1;
    SCRIPT_HIDDEN static constexpr int32_t kModeSeeThrough = 2;
    SCRIPT_HIDDEN static constexpr int32_t kModeOccluder = 3;
    SCRIPT_HIDDEN static constexpr int32_t kPassCount = 3;
    // Occluders first, so their depth masks the glow drawn after them.
    SCRIPT_HIDDEN static constexpr int32_t kPassOrder[kPassCount] = {kModeOccluder, kModeNormal, kModeSeeThrough};

    void Ctor();

    void ReinitMaterials() { materialsDirty = true; }
    void OnParams(QuarnEngine::Color color) { onceColor = color; }
    void On();
    void On(QuarnEngine::Color color);
    void FlashingParams(QuarnEngine::Color color1, QuarnEngine::Color color2, float frequency);
    void FlashingOn() { flashing = true; }
    void FlashingOn(QuarnEngine::Color color1, QuarnEngine::Color color2);
    void FlashingOn(QuarnEngine::Color color1, QuarnEngine::Color color2, float frequency);
    void FlashingOn(float frequency);
    void FlashingOff() { flashing = false; }
    void FlashingSwitch() { flashing = !flashing; }
    void ConstantParams(QuarnEngine::Color color) { constantColor = color; }
    void ConstantOn(float time);
    void ConstantOn(QuarnEngine::Color color, float time);
    void ConstantOff(float time);
    void ConstantSwitch(float time);
    void ConstantOnImmediate();
    void ConstantOnImmediate(QuarnEngine::Color color);
    void ConstantOffImmediate();
    void ConstantSwitchImmediate();
    void Off();
    void Die();
    void SeeThrough(bool on) { seeThrough = on; }
    void SeeThroughOn() { seeThrough = true; }
    void SeeThroughOff() { seeThrough = false; }
    void SeeThroughSwitch() { seeThrough = !seeThrough; }
    void OccluderOn() { occluder = true; }
    void OccluderOff() { occluder = false; }
    void OccluderSwitch() { occluder = !occluder; }
    bool get_highlighted();
    void set_highlighted(bool value);
    // The game's selection tint.
    void ShowHighlight(QuarnEngine::Color colour) { ConstantOnImmediate(colour); }
    void HideHighlight() { Off(); }

    static void FillBufferAll(ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer> buffer);
    static ScriptRuntime::Ref<QuarnEngine::Shader> get_opaqueShader();
    static ScriptRuntime::Ref<QuarnEngine::Shader> get_transparentShader();

    void Awake();
    void OnEnable();
    void OnDisable();
    void Update();
    void OnDestroy();
    // Adds this highlight's draws for the pass of that mode.
    void DrawPass(ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer> buffer, int32_t passMode);
    // This frame's mode (kModeNone when it draws in no pass), its renderers collected first.
    SCRIPT_HIDDEN int32_t UpdateMode();
    // Adds this highlight's draws for the mode UpdateMode chose.
    SCRIPT_HIDDEN void DrawChosenPass(const ScriptRuntime::Ref<QuarnEngine::Rendering::CommandBuffer>& buffer);
    // As DrawChosenPass, the draws appended to `into` for one hand-over to the buffer.
    SCRIPT_HIDDEN void CollectChosenPass(std::vector<ScriptBindingRecords::RendererDraw>& into);

    QuarnEngine::Color occluderColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool seeThrough = true;
    bool occluder = false;
    bool forceRender = false;
    ScriptRuntime::Ref<QuarnEngine::Transform> cachedTransform;
    ScriptRuntime::Ref<System::Collections::Generic::List<GlowRendererCache>> rendererCaches;
    bool materialsDirty = true;
    int32_t mode = kModeNone;
    bool materialsSeeThrough = true;
    int32_t onceFrame = -1;
    bool flashing = false;
    QuarnEngine::Color currentColor{};
    float transitionValue = 0.0f;
    float transitionTarget = 0.0f;
    float transitionTime = 0.0f;
    QuarnEngine::Color onceColor{1.0f, 0.0f, 0.0f, 1.0f};
    float flashingFrequency = 2.0f;
    QuarnEngine::Color flashingColorMin{0.0f, 1.0f, 1.0f, 0.0f};
    QuarnEngine::Color flashingColorMax{0.0f, 1.0f, 1.0f, 1.0f};
    QuarnEngine::Color constantColor{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
    ScriptRuntime::Ref<QuarnEngine::Material> highlightMaterial;

    SCRIPT_HIDDEN static ScriptRuntime::Ref<System::Collections::Generic::HashSet<GlowHighlight>> ActiveHighlights();

private:
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> HighlightMaterial();
    SCRIPT_HIDDEN void ClearRenderers();
    SCRIPT_HIDDEN void CollectRenderers(const ScriptRuntime::Ref<QuarnEngine::Transform>& from,
                                        const ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::Renderer>>& into);
    SCRIPT_HIDDEN void PrepareMaterials();
    SCRIPT_HIDDEN void ChooseColor(bool once);
    SCRIPT_HIDDEN static float StoredTime(float time) { return time < 0.0f ? 0.0f : time; }

    SCRIPT_HIDDEN QuarnEngine::Color m_AppliedColor{};
    SCRIPT_HIDDEN bool m_ColorApplied = false;

    // The draws kept flat between frames: each cache's range in the order the pass draws them (the last
    // cache first), made again when the cache list or a cache's draws change. The pointers are held by
    // rendererCaches and the caches' entries while the kept versions are current.
    struct KeptCache
    {
        GlowRendererCache* cache;
        uint32_t generation;
        int32_t listIndex;
        uint32_t firstDraw;
        uint32_t drawCount;
    };
    struct KeptDraw
    {
        const QuarnEngine::Material* material;
        ScriptBindingRecords::RendererDraw draw;
    };
    SCRIPT_HIDDEN void KeepDraws();
    SCRIPT_HIDDEN bool DrawsKept() const;

    SCRIPT_HIDDEN std::vector<KeptCache> m_KeptCaches;
    SCRIPT_HIDDEN std::vector<KeptDraw> m_KeptDraws;
    SCRIPT_HIDDEN const void* m_KeptList = nullptr;
    SCRIPT_HIDDEN int32_t m_KeptListVersion = 0;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Collections::Generic::HashSet<GlowHighlight>> s_ActiveHighlights;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::Component>> s_ComponentBuffer;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<QuarnEngine::Shader> s_OpaqueShader;
    SCRIPT_HIDDEN static inline ScriptRuntime::Ref<QuarnEngine::Shader> s_TransparentShader;
};
} // namespace OstrevanPlugins
