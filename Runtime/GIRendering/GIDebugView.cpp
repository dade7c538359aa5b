/*
 * Keeps the selection of one renderer and its GI system, and draws that system's runtime texture
 * and the renderer's bounds from a hook the cameras call. Each draw first makes a timed step if
 * one is due, then finds the renderer by instance ID, refreshes the held texture and hands both to
 * the overlay drawing. Stepping rebuilds the candidate list from the current scene mapping, so
 * only an index, an ID and a hash are carried between calls.
 */
#include "Runtime/GIRendering/GIDebugView.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GIRendering/GIDebugDraw.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace GIDebugViewCpp
{
RuntimeStatic<GIDebugViewState, RuntimeStaticCreation::AtStartup> s_State(kMemGI);

struct Candidate
{
    MeshRenderer* renderer;
    Hash128 systemHash;
};

// The renderers of the current scene mapping, in its order, with their systems; a renderer destroyed
// since keeps its place with a null pointer. Only mesh renderers are listed: this engine draws no
// terrain.
void CollectCandidates(dynamic_array<Candidate>& out)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (const EnlightenRendererInformation& entry : mapping.m_Renderers)
    {
        Object* object = FindLiveObject(entry.renderer.GetInstanceID());
        MeshRenderer* renderer = DynamicObjectCast<MeshRenderer>(object);
        // A live object of another type is skipped, while a destroyed one passes with a null
        // renderer, so the indices after it don't shift.
        if (object != nullptr && renderer == nullptr)
            continue;
        // An ID outside the system list gives the default hash instead of an out-of-range read.
        const bool inMapping = entry.systemId >= 0 && static_cast<size_t>(entry.systemId) < mapping.m_Systems.size();
        // The runtime textures are made by the system's data hash.
        out.push_back({renderer, inMapping ? mapping.m_Systems[entry.systemId].radiositySystemHash : Hash128()});
    }
}

void DrawFromCamera(Camera&)
{
    // Asks only for an existing state, so a camera drawing never creates one.
    if (GIDebugViewState* state = s_State.GetIfCreated())
        DrawGIDebugView(*state);
}

// The view's texture, made again for a new key.
Texture2D* RefreshTexture(GIDebugViewState& state, EnlightenRuntimeManager& manager)
{
    const Hash128 key = manager.GetRuntimeTextureKey(state.systemHash, state.kind);
    // Looked up by ID, so a texture destroyed elsewhere counts as not held and is made again even
    // under an unchanged key.
    Texture2D* held = DynamicObjectCast<Texture2D>(FindLiveObject(state.textureID));
    if (held != nullptr && key == state.textureKey)
        return held;
    // The old texture goes before the new one is made. If making fails, the state holds neither
    // texture nor key, and the next draw tries again.
    ReleaseGIDebugViewTexture(state);
    Texture2D* made = manager.CreateRuntimeTexture(state.systemHash, state.kind);
    if (made == nullptr)
        return nullptr;
    state.textureID = made->GetInstanceID();
    state.textureKey = key;
    return made;
}
} // namespace GIDebugViewCpp

GIDebugViewState::~GIDebugViewState()
{
    // At shutdown the object registry may be gone already, and its own clean-up took the texture with it.
    if (GetTypeManagerPtr() != nullptr)
        ReleaseGIDebugViewTexture(*this);
}

void RegisterGIDebugView()
{
    GIDebugViewCpp::s_State.Register();
    SetCameraGIDebugViewHook(&GIDebugViewCpp::DrawFromCamera);
}

bool HasGIDebugView()
{
    return GIDebugViewCpp::s_State.GetIfCreated() != nullptr;
}

GIDebugViewState& GetGIDebugView()
{
    return *GIDebugViewCpp::s_State;
}

void ReleaseGIDebugViewTexture(GIDebugViewState& state)
{
    state.textureKey = Hash128();
    if (Object* texture = state.textureID != 0 ? FindLiveObject(state.textureID) : nullptr)
        DestroySingleObject(texture);
    state.textureID = 0;
}

void DrawGIDebugView(GIDebugViewState& state)
{
    DrawGIDebugView(state, GetIEnlighten());
}

void DrawGIDebugView(GIDebugViewState& state, IEnlighten* enlighten)
{
    using namespace GIDebugViewCpp;
    if (!IsPlaying() || enlighten == nullptr)
        return;
    if (state.autoAdvance && !state.paused)
    {
        const double now = GetTimeSinceStartup();
        if (now > state.nextAdvanceTime)
        {
            // Counted from now and not from the missed time, so a long stall gives one step and
            // not a burst: due at 10, reached at 17.5 with an interval of 2, the next is at 19.5.
            state.nextAdvanceTime = now + state.advanceInterval;
            AdvanceGIDebugView(state, 1);
        }
    }
    MeshRenderer* renderer = DynamicObjectCast<MeshRenderer>(FindLiveObject(state.rendererID));
    if (renderer == nullptr)
        return;
    Texture2D* texture = RefreshTexture(state, enlighten->GetRuntimeManager());
    if (texture == nullptr)
        return;
    const int32_t savedFilterMode = texture->GetFilterMode();
    texture->SetFilterMode(state.filterMode);
    DrawGIDebugBox(renderer->GetWorldAABB());
    // A scale above 0 is what brings the white border and the UV layout.
    DrawGIDebugTexture(texture, state.kind, renderer, 1.0f);
    texture->SetFilterMode(savedFilterMode);
}

void AdvanceGIDebugView(GIDebugViewState& state, int32_t step)
{
    using namespace GIDebugViewCpp;
    dynamic_array<Candidate> candidates(kMemTempAlloc);
    CollectCandidates(candidates);
    if (candidates.empty())
        return;
    const int32_t count = static_cast<int32_t>(candidates.size());
    // The remainder keeps the step's sign, so one correction wraps it. With 5 candidates, step 7
    // from index 4 gives 2 + 4 = 6, then 1; step -1 from 0 gives 4.
    int32_t index = step % count + state.selectedIndex;
    if (index >= count)
        index -= count;
    else if (index < 0)
        index += count;
    // Matters when the list has shrunk since the last step: from index 9 with 3 left, step 1 gives
    // 10, then 7, clamped to 2.
    index = std::clamp(index, 0, count - 1);
    state.selectedIndex = index;
    const Candidate& chosen = candidates[index];
    // The index has moved on already, so the next step continues past the destroyed renderer while
    // the previous one stays shown.
    if (chosen.renderer == nullptr)
        return;
    state.rendererID = chosen.renderer->GetInstanceID();
    state.systemHash = chosen.systemHash;
}
