/*
 * Turns a highlight's state into renderer draws for a glow camera's command buffer. FillBufferAll
 * asks each listed highlight for its mode, sorts the highlights into passes, then collects their
 * draws and hands them over in one call. A highlight finds the renderers beneath it, puts a
 * GlowRendererCache on each owner object and keeps a flat copy of their draws until the cache list
 * or a cache's entries change. Each cache remembers the glow camera that last announced its
 * renderer, so that renderers outside the current view are left out unless forced. UpdateMode must
 * run before CollectChosenPass, because it rebuilds the materials and cache list that the latter
 * reads.
 */
#include "Libraries/Plugins/Highlight/GlowHighlight.h"

#include "Libraries/Plugins/Highlight/GlowCameraEffect.h"
#include "Libraries/Plugins/Highlight/GlowShaderNames.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/Rendering/CommandBuffer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/TrailRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace OstrevanPlugins
{
using QuarnEngine::Color;
using QuarnEngine::Material;
using QuarnEngine::Renderer;
using ScriptRuntime::Ref;
using RendererList = System::Collections::Generic::List<Renderer>;
namespace Names = GlowShaderNames;

namespace GlowHighlightCpp
{
// Hidden in the inspector, saved neither in the editor nor in builds, not editable.
constexpr int32_t kCacheHideFlags = 30;
// A starting capacity; the list still grows when an object carries more components.
constexpr int32_t kComponentBufferCapacity = 4;
constexpr float kNoCulling = 0.0f;

// Tested as the reference's own type: a conversion to Ref<Object> would count a temporary reference.
template <class T> bool Alive(const Ref<T>& object)
{
    return static_cast<bool>(object);
}

// The renderer kinds a highlight draws; the sprite renderer's quads face one way only, so their
// transparent materials draw both faces.
Ref<System::Type> RendererType(int32_t index)
{
    switch (index)
    {
    case 0:
        return ScriptRuntime::TypeOf<QuarnEngine::MeshRenderer>();
    case 1:
        return ScriptRuntime::TypeOf<QuarnEngine::SpriteRenderer>();
    case 2:
        return ScriptRuntime::TypeOf<QuarnEngine::LineRenderer>();
    default:
        return ScriptRuntime::TypeOf<QuarnEngine::TrailRenderer>();
    }
}
// Must match the cases in RendererType: a larger count would reach its default again and collect
// trail renderers twice.
constexpr int32_t kRendererTypeCount = 4;

// Compared in registers: a colour read back from memory just after one of its fields was stored waits.
bool SameBits(const Color& a, const Color& b)
{
    using Bits = std::array<uint32_t, 4>;
    static_assert(sizeof(Color) == sizeof(Bits));
    return std::bit_cast<Bits>(a) == std::bit_cast<Bits>(b);
}

// A mode's place in the order the passes draw.
size_t PassIndex(int32_t mode)
{
    // A mode that is not in kPassOrder falls back to the first pass instead of giving an index
    // outside the pass array.
    for (size_t i = 0; i < GlowHighlight::kPassCount; ++i)
        if (GlowHighlight::kPassOrder[i] == mode)
            return i;
    return 0;
}

// The highlights each pass draws, kept between frames for their storage.
std::array<std::vector<GlowHighlight*>, GlowHighlight::kPassCount>& PassMembers()
{
    static std::array<std::vector<GlowHighlight*>, GlowHighlight::kPassCount> s_Members;
    return s_Members;
}

// The draws of one FillBufferAll, handed to the buffer at once; kept between frames for their storage.
std::vector<ScriptBindingRecords::RendererDraw>& FrameDraws()
{
    static std::vector<ScriptBindingRecords::RendererDraw> s_Draws;
    return s_Draws;
}

// As the buffer records a material: a gone one as 0.
int32_t MaterialInstanceID(const Material* material, int32_t keptID)
{
    // Kept draws hold a plain material pointer and an ID read earlier, so the material is checked
    // again each time its draw is reused.
    return material != nullptr && !material->IsNativeObjectGone() ? keptID : 0;
}

// Found on first use, and again only once the found shader went away.
Ref<QuarnEngine::Shader> FindOnce(Ref<QuarnEngine::Shader>& slot, const char* name)
{
    // If the search finds nothing the slot stays empty, and the next call searches again.
    if (!Alive(slot))
        slot = QuarnEngine::Shader::Find(GlowShaderIds::Text(name));
    return slot;
}
} // namespace GlowHighlightCpp
using namespace GlowHighlightCpp;

// --- GlowRendererCache ---

void GlowRendererCache::Initialize(Ref<Material> opaqueMaterial, Ref<QuarnEngine::Shader> transparentShader,
                                   bool seeThrough)
{
    // Tells a highlight that its kept draws for this cache are out of date, even when the cache
    // list itself has not changed.
    ++m_DrawsGeneration;
    drawEntries = ScriptRuntime::New<System::Collections::Generic::List<GlowDrawEntry>>();
    targetRenderer = GetComponent<Renderer>();
    set_hideFlags(static_cast<QuarnEngine::HideFlags>(kCacheHideFlags));
    const Ref<GlowShaderIds> ids = GlowShaderIds::get_Instance();
    const Ref<System::Array<Material>> materials = targetRenderer->get_sharedMaterials();
    const Ref<System::String> tagName = GlowShaderIds::Text(kTagName);
    const Ref<System::String> tagDefault = GlowShaderIds::Text(kTagDefault);
    const Ref<System::String> mainTexture = GlowShaderIds::Text(Names::kMainTexture);
    for (int32_t i = 0; i < materials->Length(); ++i)
    {
        // An empty slot is skipped, but the later ones keep their own index as submesh index:
        // slots {opaque, empty, cutout} give entries for submeshes 0 and 2.
        const Ref<Material> source = materials->Data()[i];
        if (!Alive(source))
            continue;
        const Ref<System::String> tag = source->GetTag(tagName, false, tagDefault);
        const std::string tagText = tag ? tag->ToUtf8() : std::string();
        // A material with no tag, or with any tag other than these two, is treated as opaque.
        if (tagText != kTransparentTag && tagText != kCutoutTag)
        {
            // Opaque entries share the highlight's one material. The false flag keeps SetColor,
            // SetSeeThrough and OnDestroy of this cache away from it.
            drawEntries->Add(GlowDrawEntry{opaqueMaterial, i, false});
            continue;
        }
        // Transparent and cutout sources need a material of their own, since texture, offset,
        // scale and cutoff differ from one source to the next. This cache owns it and destroys it
        // in OnDestroy.
        const Ref<Material> made = ScriptRuntime::New<Material>(transparentShader);
        if (targetRenderer->GetType() == ScriptRuntime::TypeOf<QuarnEngine::SpriteRenderer>())
            made->SetFloat(ids->cull, kNoCulling);
        GlowCameraEffect::SetKeyword(made, GlowShaderIds::Text(Names::kSeeThroughKeyword), seeThrough);
        if (source->HasProperty(mainTexture))
        {
            made->SetTexture(ids->mainTexture, source->GetTexture(ids->mainTexture));
            made->SetTextureOffset(mainTexture, source->GetTextureOffset(mainTexture));
            made->SetTextureScale(mainTexture, source->GetTextureScale(mainTexture));
        }
        const bool hasCutoff = source->HasProperty(GlowShaderIds::Text(Names::kCutoff));
        made->SetFloat(ids->cutoff, hasCutoff ? source->GetFloat(ids->cutoff) : kDefaultCutoff);
        drawEntries->Add(GlowDrawEntry{made, i, true});
    }
}

// Returns false only when the renderer is gone. A renderer skipped because the current camera has
// not announced it still gives true, so true does not mean that something was drawn.
bool GlowRendererCache::FillBuffer(const Ref<QuarnEngine::Rendering::CommandBuffer>& buffer, bool force)
{
    if (!Alive(targetRenderer))
        return false;
    if (!force && lastCamera.Get() != QuarnEngine::Camera::get_current().Get())
        return true;
    for (const GlowDrawEntry& entry : *drawEntries)
        buffer->DrawRenderer(targetRenderer, entry.material, entry.submeshIndex, -1);
    return true;
}

// Colours this cache's own transparent materials; the shared opaque one is coloured once by the
// highlight in ChooseColor.
void GlowRendererCache::SetColor(Color color)
{
    const int32_t colorId = GlowShaderIds::get_Instance()->color;
    for (const GlowDrawEntry& entry : *drawEntries)
        if (entry.transparent)
            entry.material->SetColor(colorId, color);
}

void GlowRendererCache::SetSeeThrough(bool on)
{
    for (const GlowDrawEntry& entry : *drawEntries)
        if (entry.transparent)
            GlowCameraEffect::SetKeyword(entry.material, GlowShaderIds::Text(Names::kSeeThroughKeyword), on);
}

// The routine must run while the cache is enabled: it forgets the camera each frame and removes
// the component once it is marked not alive.
void GlowRendererCache::OnEnable()
{
    endOfFrameRoutine = StartCoroutine(EndOfFrameRoutine());
}

void GlowRendererCache::OnDisable()
{
    lastCamera = nullptr;
    if (endOfFrameRoutine)
        StopCoroutine(endOfFrameRoutine);
    endOfFrameRoutine = nullptr;
}

// Other cameras are ignored, so one that renders the object in between does not overwrite the glow
// camera recorded here.
void GlowRendererCache::OnWillRenderObject()
{
    const Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_current();
    if (GlowCameraEffect::IsGlowCamera(camera))
        lastCamera = camera;
}

void GlowRendererCache::OnDestroy()
{
    // There are no entries, and so no materials to destroy, if the cache goes away before
    // Initialize ran.
    if (!drawEntries)
        return;
    for (const GlowDrawEntry& entry : *drawEntries)
        if (entry.transparent)
            QuarnEngine::Object::Destroy(entry.material);
}

Ref<System::Collections::IEnumerator> GlowRendererCache::EndOfFrameRoutine()
{
    // One wait instruction serves every cache, which avoids making a new one each frame.
    if (!s_EndOfFrame)
        s_EndOfFrame = ScriptRuntime::New<QuarnEngine::WaitForEndOfFrame>();
    for (;;)
    {
        co_yield s_EndOfFrame;
        // Without this, a renderer that left the view would still match its old camera in the next
        // frame and be drawn.
        lastCamera = nullptr;
        // Removal waits until the end of the frame, so a cache that ClearRenderers marked and
        // PrepareMaterials took up again in the same frame survives.
        if (!isAlive)
            QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(this));
    }
}

// --- GlowHighlight ---

void GlowHighlight::Ctor()
{
    MonoBehaviour::Ctor();
    occluderColor = Color{0.0f, 0.0f, 0.0f, 0.0f};
    rendererCaches = ScriptRuntime::New<System::Collections::Generic::List<GlowRendererCache>>();
    onceFrame = -1;
}

Ref<System::Collections::Generic::HashSet<GlowHighlight>> GlowHighlight::ActiveHighlights()
{
    if (!s_ActiveHighlights)
        s_ActiveHighlights = ScriptRuntime::New<System::Collections::Generic::HashSet<GlowHighlight>>();
    return s_ActiveHighlights;
}

Ref<QuarnEngine::Shader> GlowHighlight::get_opaqueShader()
{
    return FindOnce(s_OpaqueShader, Names::kOpaqueShader);
}

Ref<QuarnEngine::Shader> GlowHighlight::get_transparentShader()
{
    return FindOnce(s_TransparentShader, Names::kTransparentShader);
}

// Lights the highlight for the current frame only; a caller that wants it to stay lit this way
// must call again every frame.
void GlowHighlight::On()
{
    onceFrame = QuarnEngine::Time::get_frameCount();
}

void GlowHighlight::On(Color color)
{
    onceColor = color;
    On();
}

// Sets colours and frequency without starting the flashing; the FlashingOn overloads start it.
void GlowHighlight::FlashingParams(Color color1, Color color2, float frequency)
{
    flashingColorMin = color1;
    flashingColorMax = color2;
    flashingFrequency = frequency;
}

void GlowHighlight::FlashingOn(Color color1, Color color2)
{
    flashingColorMin = color1;
    flashingColorMax = color2;
    flashing = true;
}

void GlowHighlight::FlashingOn(Color color1, Color color2, float frequency)
{
    FlashingParams(color1, color2, frequency);
    flashing = true;
}

// Keeps the flashing colours set earlier, or those from Awake.
void GlowHighlight::FlashingOn(float frequency)
{
    flashingFrequency = frequency;
    flashing = true;
}

// Sets only the goal and the duration; Update moves transitionValue there over the following
// frames.
void GlowHighlight::ConstantOn(float time)
{
    transitionTarget = 1.0f;
    transitionTime = StoredTime(time);
}

void GlowHighlight::ConstantOn(Color color, float time)
{
    constantColor = color;
    ConstantOn(time);
}

void GlowHighlight::ConstantOff(float time)
{
    transitionTarget = 0.0f;
    transitionTime = StoredTime(time);
}

// Goes by the target, not the current value, so a switch in mid-fade reverses it: at 0.4 on the
// way to 1 the target becomes 0 and the value falls from 0.4.
void GlowHighlight::ConstantSwitch(float time)
{
    transitionTarget = transitionTarget > 0.0f ? 0.0f : 1.0f;
    transitionTime = StoredTime(time);
}

// Value and target are set together, so Update finds them equal and no fade follows.
void GlowHighlight::ConstantOnImmediate()
{
    transitionValue = transitionTarget = 1.0f;
}

void GlowHighlight::ConstantOnImmediate(Color color)
{
    constantColor = color;
    ConstantOnImmediate();
}

void GlowHighlight::ConstantOffImmediate()
{
    transitionValue = transitionTarget = 0.0f;
}

void GlowHighlight::ConstantSwitchImmediate()
{
    transitionValue = transitionTarget = transitionTarget > 0.0f ? 0.0f : 1.0f;
}

// Ends the one-frame, flashing and constant highlights at once. The occluder and seeThrough
// settings stay, so an occluder still draws afterwards.
void GlowHighlight::Off()
{
    onceFrame = -1;
    flashing = false;
    transitionValue = transitionTarget = 0.0f;
}

void GlowHighlight::Die()
{
    QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(this));
}

bool GlowHighlight::get_highlighted()
{
    return onceFrame == QuarnEngine::Time::get_frameCount();
}

void GlowHighlight::set_highlighted(bool value)
{
    onceFrame = value ? QuarnEngine::Time::get_frameCount() : -1;
}

// Sets the starting state, overwriting values set before it runs. materialsDirty makes the first
// UpdateMode collect the renderers, starting from the transform stored here.
void GlowHighlight::Awake()
{
    cachedTransform = get_transform();
    seeThrough = true;
    occluder = false;
    materialsDirty = true;
    mode = kModeNone;
    materialsSeeThrough = true;
    onceFrame = -1;
    flashing = false;
    transitionValue = 0.0f;
    transitionTarget = 0.0f;
    onceColor = Color{1.0f, 0.0f, 0.0f, 1.0f};
    flashingFrequency = 2.0f;
    flashingColorMin = Color{0.0f, 1.0f, 1.0f, 0.0f};
    flashingColorMax = Color{0.0f, 1.0f, 1.0f, 1.0f};
    constantColor = Color{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
}

void GlowHighlight::OnEnable()
{
    ActiveHighlights()->Add(Ref<GlowHighlight>(this));
}

// Leaves the set first, so FillBufferAll no longer visits it. The dirty flag makes the next enable
// collect the renderers afresh, since the caches dropped here may be gone by then.
void GlowHighlight::OnDisable()
{
    ActiveHighlights()->Remove(Ref<GlowHighlight>(this));
    ClearRenderers();
    materialsDirty = true;
    Off();
}

void GlowHighlight::Update()
{
    if (transitionValue == transitionTarget)
        return;
    // Handled before the step below, which divides by transitionTime.
    if (transitionTime <= 0.0f)
    {
        transitionValue = transitionTarget;
        return;
    }
    // The time is that of a full fade from 0 to 1: with 0.25 s and frames of 0.05 s the value
    // moves by 0.2 a frame and arrives after five. The clamp makes it land on exactly 0 or 1,
    // which lets the equality test above end the fade.
    const float direction = transitionTarget > 0.0f ? 1.0f : -1.0f;
    transitionValue = QuarnEngine::Mathf::Clamp01(
        transitionValue + direction * QuarnEngine::Time::get_unscaledDeltaTime() / transitionTime);
}

// Destroys just the shared opaque material; the transparent ones belong to the caches, which
// destroy them themselves.
void GlowHighlight::OnDestroy()
{
    if (Alive(highlightMaterial))
        QuarnEngine::Object::Destroy(highlightMaterial);
}

// Made on first use with the keyword state of materialsSeeThrough, so it agrees with the caches'
// materials, which are initialised from the same field.
Ref<Material> GlowHighlight::HighlightMaterial()
{
    if (!highlightMaterial)
    {
        highlightMaterial = ScriptRuntime::New<Material>(get_opaqueShader());
        GlowCameraEffect::SetKeyword(highlightMaterial, GlowShaderIds::Text(Names::kSeeThroughKeyword), materialsSeeThrough);
    }
    return highlightMaterial;
}

// Marks the caches instead of destroying them, which leaves PrepareMaterials free to revive them
// before the frame ends.
void GlowHighlight::ClearRenderers()
{
    for (int32_t i = rendererCaches->Count() - 1; i >= 0; --i)
        if (const Ref<GlowRendererCache> cache = (*rendererCaches)[i]; Alive(cache))
            cache->set_isAlive(false);
    rendererCaches->Clear();
}

void GlowHighlight::CollectRenderers(const Ref<QuarnEngine::Transform>& from, const Ref<RendererList>& into)
{
    if (!s_ComponentBuffer)
        s_ComponentBuffer =
            ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Component>>(kComponentBufferCapacity);
    for (int32_t type = 0; type < kRendererTypeCount; ++type)
    {
        // The buffer is shared by all highlights and by the recursion below. That works because it
        // is emptied after each type and no longer in use when a child is entered.
        from->GetComponents(RendererType(type), s_ComponentBuffer);
        for (const Ref<QuarnEngine::Component>& component : *s_ComponentBuffer)
            into->Add(ScriptRuntime::Cast<Renderer>(component.Get()));
        s_ComponentBuffer->Clear();
    }
    for (int32_t i = 0; i < from->get_childCount(); ++i)
    {
        // A child with its own highlight or a blocker is left out with everything beneath it. The
        // starting transform is not tested, so a blocker there has no effect.
        const Ref<QuarnEngine::Transform> child = from->GetChild(i);
        if (Alive(child->GetComponent<GlowHighlight>()) || Alive(child->GetComponent<GlowHighlightBlocker>()))
            continue;
        CollectRenderers(child, into);
    }
}

void GlowHighlight::PrepareMaterials()
{
    if (!materialsDirty)
        return;
    ClearRenderers();
    const Ref<RendererList> renderers = ScriptRuntime::New<RendererList>();
    CollectRenderers(cachedTransform, renderers);
    const Ref<Material> material = HighlightMaterial();
    for (const Ref<Renderer>& renderer : *renderers)
    {
        const Ref<QuarnEngine::GameObject> owner = renderer->get_gameObject();
        Ref<GlowRendererCache> cache = owner->GetComponent<GlowRendererCache>();
        if (!Alive(cache))
            cache = owner->AddComponent<GlowRendererCache>();
        // Undoes the mark that ClearRenderers set above on a cache that is still wanted.
        cache->set_isAlive(true);
        cache->Initialize(material, get_transparentShader(), materialsSeeThrough);
        rendererCaches->Add(cache);
    }
    materialsDirty = false;
    // The transparent materials are new and have no highlight colour yet, so the next ChooseColor
    // must set it even if the colour is unchanged.
    m_ColorApplied = false;
}

// The first state that applies wins: one-frame, flashing, constant, then occluder. With none of
// them the current colour and the materials stay as they were.
void GlowHighlight::ChooseColor(bool once)
{
    // Chosen whole into a local and stored once: the comparison below reads no half-written colour.
    Color chosen;
    if (once)
        chosen = onceColor;
    else if (flashing)
    {
        // Runs on real time and swings the factor between 0 and 1, flashingFrequency times a
        // second. At frequency 2, t = 0.125 gives sin(pi/2) and factor 1, the max colour; t =
        // 0.375 gives factor 0, the min colour.
        const float t = QuarnEngine::Time::get_realtimeSinceStartup();
        const float factor = 0.5f * std::sin(t * flashingFrequency * 2.0f * QuarnEngine::Mathf::PI) + 0.5f;
        chosen = Color::Lerp(flashingColorMin, flashingColorMax, factor);
    }
    else if (transitionValue > 0.0f)
        chosen = Color{constantColor.r, constantColor.g, constantColor.b, constantColor.a * transitionValue};
    else if (occluder)
        chosen = occluderColor;
    else
        return;
    currentColor = chosen;
    // The materials keep the colour they were given: a frame of the same colour sets nothing (the same
    // bits, the usual case, need no approximate comparison).
    if (m_ColorApplied && (SameBits(chosen, m_AppliedColor) || chosen == m_AppliedColor))
        return;
    m_ColorApplied = true;
    m_AppliedColor = chosen;
    HighlightMaterial()->SetColor(GlowShaderIds::get_Instance()->color, currentColor);
    for (const Ref<GlowRendererCache>& cache : *rendererCaches)
        if (Alive(cache))
            cache->SetColor(currentColor);
}

// Brings the renderers up to date, then picks the mode. An occluder counts only when nothing is
// lit and seeThrough is on; otherwise it gives kModeNone and draws nothing.
int32_t GlowHighlight::UpdateMode()
{
    PrepareMaterials();
    mode = kModeNone;
    // No one-frame highlight set (-1) needs no frame number.
    const bool once = onceFrame >= 0 && onceFrame == QuarnEngine::Time::get_frameCount();
    if (once || flashing || transitionValue > 0.0f)
        mode = seeThrough ? kModeSeeThrough : kModeNormal;
    else if (occluder && seeThrough)
        mode = kModeOccluder;
    return mode;
}

void GlowHighlight::DrawChosenPass(const Ref<QuarnEngine::Rendering::CommandBuffer>& buffer)
{
    std::vector<ScriptBindingRecords::RendererDraw> draws;
    CollectChosenPass(draws);
    if (!draws.empty())
        buffer->DrawRenderers(draws.data(), static_cast<int32_t>(draws.size()));
}

// The list's version changes when caches are added or removed, while a cache initialised again in
// place is caught by its generation in CollectChosenPass.
bool GlowHighlight::DrawsKept() const
{
    return m_KeptList == rendererCaches.Get() && m_KeptListVersion == rendererCaches->Version();
}

// Flattens the caches' draws into one array, from the last cache to the first. With 1, 3 and 2
// draws in caches 0, 1 and 2, cache 2 starts at 0, cache 1 at 2 and cache 0 at 5. The pointers are
// plain ones and rely on the list and the caches' entries to hold the objects.
void GlowHighlight::KeepDraws()
{
    m_KeptCaches.clear();
    m_KeptDraws.clear();
    m_KeptList = rendererCaches.Get();
    m_KeptListVersion = rendererCaches->Version();
    for (int32_t i = rendererCaches->Count() - 1; i >= 0; --i)
    {
        const Ref<GlowRendererCache>& cache = (*rendererCaches)[i];
        KeptCache kept{cache.Get(), 0, i, static_cast<uint32_t>(m_KeptDraws.size()), 0};
        if (Alive(cache) && cache->drawEntries)
        {
            kept.generation = cache->GetDrawsGeneration();
            const int32_t rendererID = Alive(cache->targetRenderer) ? cache->targetRenderer->GetInstanceID() : 0;
            for (const GlowDrawEntry& entry : *cache->drawEntries)
            {
                const int32_t materialID = Alive(entry.material) ? entry.material->GetInstanceID() : 0;
                m_KeptDraws.push_back(KeptDraw{entry.material.Get(), {rendererID, materialID, entry.submeshIndex, -1}});
            }
            kept.drawCount = static_cast<uint32_t>(m_KeptDraws.size()) - kept.firstDraw;
        }
        m_KeptCaches.push_back(kept);
    }
}

void GlowHighlight::CollectChosenPass(std::vector<ScriptBindingRecords::RendererDraw>& into)
{
    // A changed seeThrough only switches the keyword on the existing materials; nothing is
    // collected again.
    if (materialsSeeThrough != seeThrough)
    {
        materialsSeeThrough = seeThrough;
        GlowCameraEffect::SetKeyword(HighlightMaterial(), GlowShaderIds::Text(Names::kSeeThroughKeyword), materialsSeeThrough);
        for (const Ref<GlowRendererCache>& cache : *rendererCaches)
            if (Alive(cache))
                cache->SetSeeThrough(materialsSeeThrough);
    }
    ChooseColor(onceFrame >= 0 && onceFrame == QuarnEngine::Time::get_frameCount());
    if (!DrawsKept())
        KeepDraws();
    // From the last cache to the first, as the list stood when kept: a cache removed on the way moves
    // none of the ones still to come.
    for (const KeptCache& kept : m_KeptCaches)
    {
        GlowRendererCache* cache = kept.cache;
        if (cache == nullptr || cache->IsNativeObjectGone())
        {
            rendererCaches->RemoveAt(kept.listIndex);
            continue;
        }
        if (!Alive(cache->targetRenderer))
        {
            // Holds the cache across its removal from the list, so that it can still be marked for
            // destruction afterwards.
            const Ref<GlowRendererCache> gone((*rendererCaches)[kept.listIndex]);
            rendererCaches->RemoveAt(kept.listIndex);
            gone->set_isAlive(false);
            continue;
        }
        // Only renderers that the current camera announced are drawn, unless forceRender is set.
        if (!forceRender && cache->lastCamera.Get() != QuarnEngine::Camera::get_current().Get())
            continue;
        // Must come before the kept draws are read: their material pointers belong to entries that
        // Initialize has since replaced.
        if (cache->GetDrawsGeneration() != kept.generation)
        {
            // Set again since kept: drawn from the cache, and kept again at the next pass.
            m_KeptList = nullptr;
            const int32_t rendererID = cache->targetRenderer->GetInstanceID();
            for (const GlowDrawEntry& entry : *cache->drawEntries)
                into.push_back({rendererID, Alive(entry.material) ? entry.material->GetInstanceID() : 0,
                                entry.submeshIndex, -1});
            continue;
        }
        const KeptDraw* draws = m_KeptDraws.data() + kept.firstDraw;
        for (uint32_t i = 0; i < kept.drawCount; ++i)
        {
            ScriptBindingRecords::RendererDraw& draw = into.emplace_back(draws[i].draw);
            draw.materialInstanceID = MaterialInstanceID(draws[i].material, draws[i].draw.materialInstanceID);
        }
    }
}

// Chooses the mode anew on each call. The test against kModeNone keeps an idle highlight from
// drawing even if that mode is passed in.
void GlowHighlight::DrawPass(Ref<QuarnEngine::Rendering::CommandBuffer> buffer, int32_t passMode)
{
    if (UpdateMode() != kModeNone && mode == passMode)
        DrawChosenPass(buffer);
}

void GlowHighlight::FillBufferAll(Ref<QuarnEngine::Rendering::CommandBuffer> buffer)
{
    // One walk chooses every highlight's mode, then each pass draws its own in the set's order. The set
    // holds every highlight listed while the passes run: nothing a pass does enables or disables one.
    std::array<std::vector<GlowHighlight*>, kPassCount>& passes = PassMembers();
    // Clearing drops last call's pointers, which may name highlights that are gone by now, but
    // keeps the storage.
    for (std::vector<GlowHighlight*>& members : passes)
        members.clear();
    for (const Ref<GlowHighlight>& highlight : *ActiveHighlights())
        if (const int32_t chosen = highlight->UpdateMode(); chosen != kModeNone)
            passes[PassIndex(chosen)].push_back(highlight.Get());
    // Their draws are handed to the buffer in one call.
    std::vector<ScriptBindingRecords::RendererDraw>& draws = FrameDraws();
    draws.clear();
    // The passes follow kPassOrder, so the draws of an earlier pass reach the buffer before those
    // of a later one.
    for (const std::vector<GlowHighlight*>& members : passes)
        for (GlowHighlight* highlight : members)
            highlight->CollectChosenPass(draws);
    if (!draws.empty())
        buffer->DrawRenderers(draws.data(), static_cast<int32_t>(draws.size()));
}
} // namespace OstrevanPlugins
