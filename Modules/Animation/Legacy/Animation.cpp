/*
 * Plays legacy clips on a game object. Each usable clip gets an AnimationState on first need; play
 * calls set the states' enable flags, weights and fades, or queue a clone for later.
 * UpdateAnimation then advances the states, deletes marked ones, starts queued clones whose turn
 * has come and samples if a state contributes. m_AnimationStates owns the states while m_Queue
 * holds plain pointers to some of them, so both must be kept in step. In play mode the manager
 * lists a component depending on activity, enabling, visibility and states, so code changing these
 * calls AddToManager to refresh the entry.
 */
#include "Modules/Animation/Legacy/Animation.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Renderers/Renderer.h"

#include <algorithm>
#include <bit>
#include <limits>

QUARN_IMPLEMENT_OBJECT(Animation, 111, "", TypeFlags::None)

namespace AnimationCpp
{
// Fades of this length or shorter are done as an immediate cut.
constexpr float kMinFadeLength = 0.001f;
// A state must weigh more than this to cause sampling, and a synced layer must weigh more than
// this in total to be synchronized.
constexpr float kWeightEpsilon = 0.0001f;
// Awake modes after which a component plays its default clip.
constexpr int32_t kPlayOnAwakeModes = 1 | 4 | 8;
constexpr const char* kQueuedCloneSuffix = " - Queued Clone";

void ReportNotAttached(const AnimationState& state, int32_t instanceID)
{
    ErrorStringObject(Format("The animation state %s could not be played because it is not attached to the animation "
                             "component!\nYou have to provide an animation state that is attached to the same "
                             "animation component.",
                             state.GetName().c_str())
                          .c_str(),
                      instanceID);
}

int32_t ReadCullingType(int32_t stored)
{
    // Types 2 and 3 of older data culled by renderers too.
    return stored == 2 || stored == 3 ? static_cast<int32_t>(AnimationCullingType::kBasedOnRenderers) : stored;
}
} // namespace AnimationCpp

Animation::Animation(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Animation::~Animation() = default;

// The clip hook is a static function pointer shared by the whole class, so CleanupClass has to
// take it off again.
void Animation::InitializeClass()
{
    AnimationClip::SetLegacyHook(&AnimationState::OnClipChanged);
    if (TransferNameConversions* renames = TransferNameConversions::Get())
        RegisterNameConversions(*renames);
}

void Animation::CleanupClass()
{
    AnimationClip::SetLegacyHook(nullptr);
    AnimationBinder::Destroy();
}

// Maps stored field names to the ones Transfer asks for. The second target is read only by the
// version 2 branch there.
void Animation::RegisterNameConversions(TransferNameConversions& table)
{
    table.Add("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    table.Add("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

// The order of the calls and the alignment steps are the stored layout, so moving one changes how
// existing data is read. The culling type travels as a local integer, seeded with the current
// value, and is assigned back only when reading.
template <class TransferFunction> void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    int32_t culling = static_cast<int32_t>(m_CullingType);
    transfer.Transfer(m_Animation, "m_Animation");
    transfer.Transfer(m_Animations, "m_Animations");
    transfer.Align();
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Version 2 data held a bool in place of the culling type. It must be read before
        // m_CullingType: if that field is absent, the 0 or 1 derived here is what remains in the
        // local.
        if (transfer.IsVersion(2))
        {
            bool onlyIfVisible = culling != 0;
            transfer.Transfer(onlyIfVisible, "m_AnimateOnlyIfVisible");
            if (transfer.DidReadLastField())
                culling = onlyIfVisible ? 1 : 0;
        }
    }
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically");
    transfer.Transfer(m_AnimatePhysics, "m_AnimatePhysics");
    transfer.Align();
    transfer.Transfer(culling, "m_CullingType");
    if constexpr (TransferFunction::IsReadingAny())
        m_CullingType = static_cast<AnimationCullingType>(AnimationCpp::ReadCullingType(culling));
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(Animation)

void Animation::Reset()
{
    Super::Reset();
    StopAll();
    m_Animation = PPtr<AnimationClip>();
    m_Animations.clear();
    m_WrapMode = 0;
    m_PlayAutomatically = true;
    m_AnimatePhysics = false;
    m_CullingType = AnimationCullingType::kAlwaysAnimate;
}

double Animation::CurrentTime() const
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

AnimationClip* Animation::GetClip() const
{
    return m_Animation;
}

// Old states must go first, since EnsureStates does nothing while any exist and the new clips
// would never get theirs. State pointers handed out earlier are invalid after this call.
void Animation::SetClips(const dynamic_array<PPtr<AnimationClip>>& clips)
{
    DestroyStates();
    m_Animations = clips;
    m_DirtyMask |= AnimationState::kDirtyRebind;
}

void Animation::SetAnimatePhysics(bool animatePhysics)
{
    m_AnimatePhysics = animatePhysics;
    AddToManager();
}

// Renderers are watched only for kBasedOnRenderers and only once states exist; otherwise
// EnsureStates registers them later. The list entry is refreshed last because ShouldBeListed reads
// the new type.
void Animation::SetCullingType(AnimationCullingType type)
{
    m_CullingType = type;
    UnregisterRendererCallbacks();
    if (m_CullingType == AnimationCullingType::kBasedOnRenderers && !m_AnimationStates.empty())
        RegisterRendererCallbacks();
    AddToManager();
}

void Animation::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UnregisterRendererCallbacks();
    if (m_CullingType == AnimationCullingType::kBasedOnRenderers && !m_AnimationStates.empty())
        RegisterRendererCallbacks();
    GameObject* gameObject = GetGameObjectPtr();
    // The mask is 13, so mode 4 gives 4 and may start the default clip, while mode 2 gives 0 and
    // does not. The global IsPlaying asks for play mode; unqualified, the name would mean the
    // member that looks for enabled states.
    if ((static_cast<int32_t>(mode) & AnimationCpp::kPlayOnAwakeModes) != 0 && m_PlayAutomatically &&
        gameObject != nullptr && gameObject->IsActive() && ::IsPlaying())
        PlayDefaultClip(LegacyPlayMode::kStopAll);
}

// The states survive deactivation but their bound curves do not. The dirty bit records that curves
// must be bound again before they can be used.
void Animation::Deactivate(DeactivateOperation operation)
{
    StopAll();
    if (!m_BoundCurves.empty())
    {
        FreeBoundCurves();
        m_DirtyMask |= AnimationState::kDirtyRebind;
    }
    Super::Deactivate(operation);
}

// Leaves nothing behind that could still reach this component: states and queue go first, then the
// manager entry, the owned objects and the renderer callbacks.
void Animation::PreDestroyCleanup()
{
    DestroyStates();
    RemoveFromManager();
    // The reference is resolved for each entry, so an owned object that is already gone gives null
    // and is skipped.
    for (PPtr<Object> owned : m_OwnedObjects)
        if (Object* object = owned)
            DestroyObjectHighLevel(object);
    m_OwnedObjects.clear();
    // The renderers hold this component's raw address as callback data, so the callbacks must be
    // removed before the memory goes away.
    UnregisterRendererCallbacks();
    if (!m_BoundCurves.empty())
    {
        FreeBoundCurves();
        m_DirtyMask |= AnimationState::kDirtyRebind;
    }
    Super::PreDestroyCleanup();
}

void Animation::DestroyStates()
{
    for (AnimationState* state : m_AnimationStates)
        QUARN_DELETE(state, kMemAnimation);
    m_AnimationStates.clear();
    // The queue's entries point at the states just deleted, so it has to be emptied in the same
    // step.
    m_Queue.clear();
    m_ActiveStateCount = 0;
}

// The caller must also raise kDirtyRebind, as Deactivate and PreDestroyCleanup do, because nothing
// here records that the curves are gone.
void Animation::FreeBoundCurves()
{
    m_BoundCurves.clear_dealloc();
    m_AffectedRootTransforms.clear();
    m_AnimatedTransforms.clear();
    m_ActiveStateCount = 0;
}

// --- manager lists ---

bool Animation::ShouldBeListed() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // Outside play mode an active game object is enough; enabling, visibility and states count
    // only while playing.
    if (!::IsPlaying())
        return true;
    return GetEnabled() && (m_IsVisible || m_CullingType == AnimationCullingType::kAlwaysAnimate) &&
           !m_AnimationStates.empty();
}

// Works as a refresh: the old entry is removed first, so a component that no longer qualifies ends
// up unlisted, and one whose m_AnimatePhysics changed moves to the right list. The fixed list is
// used only in play mode.
void Animation::AddToManager()
{
    RemoveFromManager();
    AnimationManager* manager = AnimationManager::Get();
    if (manager == nullptr || !ShouldBeListed())
        return;
    m_ListedFixed = ::IsPlaying() && m_AnimatePhysics;
    manager->Add(*this, m_ListedFixed);
    m_InManagerList = true;
}

void Animation::RemoveFromManager()
{
    if (!m_InManagerList)
        return;
    if (AnimationManager* manager = AnimationManager::Get())
        manager->Remove(*this);
    m_InManagerList = false;
}

// --- states ---

void Animation::EnsureStates()
{
    if (!m_AnimationStates.empty() || m_Animations.empty())
        return;
    DestroyStates();
    m_AnimationStates.reserve(m_Animations.size());
    const double now = CurrentTime();
    for (PPtr<AnimationClip> reference : m_Animations)
    {
        AnimationClip* clip = reference;
        if (clip == nullptr)
            continue;
        if (!clip->IsLegacy())
        {
            WarningStringObject(Format("The AnimationClip '%s' used by the Animation component '%s' must be marked as "
                                       "Legacy.",
                                       clip->GetName(), GetName())
                                    .c_str(),
                                clip->GetInstanceID());
            continue;
        }
        AnimationState* state = QUARN_NEW(AnimationState, kMemAnimation);
        // A wrap mode of 0 on the clip means it has none of its own: with 0 on the clip and 2 on
        // the component the state gets 2, while a clip with 1 keeps 1.
        const int32_t wrapMode = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
        state->Init(clip->GetName(), clip, wrapMode, false, now);
        m_AnimationStates.push_back(state);
    }
    // SetCullingType and AwakeFromLoad skip this registration while there are no states, so it is
    // made up for here.
    if (m_CullingType == AnimationCullingType::kBasedOnRenderers)
        RegisterRendererCallbacks();
    m_DirtyMask |= AnimationState::kDirtyRebind;
    AddToManager();
}

AnimationState* Animation::GetStateAtIndex(size_t index)
{
    EnsureStates();
    return index < m_AnimationStates.size() ? m_AnimationStates[index] : nullptr;
}

// The first state with the name wins. A queued clone carries a suffix, so looking up the plain
// name finds its source instead.
AnimationState* Animation::FindState(const char* name)
{
    EnsureStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

// --- playing ---

void Animation::PlayState(AnimationState& state, int32_t playMode)
{
    if (playMode == LegacyPlayMode::kQueue)
        QueueState(state, 0, LegacyQueueMode::kCompleteOthers, LegacyPlayMode::kStopSameLayer);
    else
        CrossFadeState(state, 0, playMode, true);
}

// Brings one state to full weight and takes the others down, either on all layers or only on its
// own. For example, a same-layer play on layer 0 leaves a state on layer 1 running.
void Animation::CrossFadeState(AnimationState& state, float fadeLength, int32_t playMode, bool clearQueue)
{
    using namespace AnimationCpp;
    const bool allLayers = (playMode & LegacyPlayMode::kAllLayersBit) != 0;
    const bool fade = fadeLength > kMinFadeLength;
    bool found = false;
    const double now = CurrentTime();
    for (AnimationState* other : m_AnimationStates)
    {
        if (other == &state)
        {
            found = true;
            other->SetEnabled(true, now);
            if (fade)
                other->FadeTo(1, fadeLength, false);
            else
            {
                other->SetWeight(1);
                // Clears what an earlier fade may have left, which could otherwise still change
                // the weight or stop the state after the cut.
                other->SetFlag(AnimationState::kFading | AnimationState::kStopWhenFadedOut |
                                   AnimationState::kAutoFadeOutStarted,
                               false);
            }
            other->SetFadeOutLength(fadeLength);
        }
        else if (allLayers || other->GetLayer() == state.GetLayer())
        {
            if (fade)
                other->FadeTo(0, fadeLength, true);
            else
            {
                other->Stop();
                other->SetWeight(0);
            }
        }
    }
    if (clearQueue)
        for (size_t i = 0; i < m_Queue.size();)
        {
            AnimationState* queued = m_Queue[i].state;
            if (!allLayers && queued->GetLayer() != state.GetLayer())
            {
                ++i;
                continue;
            }
            // Only the queue entry goes now. The clone stays in m_AnimationStates, marked, until
            // the next UpdateAnimation deletes it; the index stays put because erasing moves the
            // next entry into this slot.
            queued->Stop();
            queued->SetFlag(AnimationState::kQueuedClone | AnimationState::kMarkedForDeletion, true);
            m_Queue.erase(m_Queue.begin() + i);
        }
    if (!found)
        ReportNotAttached(state, GetInstanceID());
}

// Leaves the other states alone. A disabled state starts from weight 0 so that it fades in, while
// an enabled one continues from its current weight.
void Animation::BlendState(AnimationState& state, float targetWeight, float fadeLength)
{
    if (!state.IsEnabled())
    {
        state.SetEnabled(true, CurrentTime());
        state.SetWeight(0);
    }
    state.FadeTo(targetWeight, fadeLength, false);
}

// Works on a clone, so a state can be playing and waiting at the same time. With kCompleteOthers
// the clone waits for UpdateQueue; otherwise it fades in at once and waiting entries it covers are
// dropped. Returns null for a state of another component.
AnimationState* Animation::QueueState(AnimationState& state, float fadeLength, int32_t queueMode, int32_t playMode)
{
    AnimationState* clone = CloneQueuedState(state);
    if (clone == nullptr)
    {
        AnimationCpp::ReportNotAttached(state, GetInstanceID());
        return nullptr;
    }
    clone->SetFlag(AnimationState::kQueuedClone, true);
    if (queueMode != LegacyQueueMode::kCompleteOthers)
        CrossFadeState(*clone, fadeLength, playMode, true);
    else
        m_Queue.push_back({playMode, fadeLength, clone});
    return clone;
}

AnimationState* Animation::CloneQueuedState(AnimationState& state)
{
    EnsureStates();
    if (std::find(m_AnimationStates.begin(), m_AnimationStates.end(), &state) == m_AnimationStates.end())
        return nullptr;
    AnimationState* clone = QUARN_NEW(AnimationState, kMemAnimation);
    core::string name = state.GetName();
    name += AnimationCpp::kQueuedCloneSuffix;
    clone->Init(name.c_str(), state.GetClip(), state.GetWrapMode(), true, CurrentTime());
    clone->SetParentName(state.GetName());
    clone->SetLayer(state.GetLayer());
    // The clone uses its source's curves, so the dirty bits it has gathered so far are cleared and
    // only a new sort is requested, not a rebind.
    clone->ShareCurves(state.GetCurvesWritable());
    clone->SetDirtyMask(0);
    m_AnimationStates.push_back(clone);
    m_DirtyMask |= AnimationState::kDirtySort;
    return clone;
}

void Animation::StopAll()
{
    for (AnimationState* state : m_AnimationStates)
        state->Stop();
    // Without this a waiting entry would find no time left on the stopped layers and start at the
    // next update.
    m_Queue.clear();
}

void Animation::RewindAll()
{
    for (AnimationState* state : m_AnimationStates)
        state->SetTime(0);
}

// Fails silently without a default clip, and with a message when no state uses it, which also
// happens if the clip is not marked as legacy, since EnsureStates makes no state for it.
bool Animation::PlayDefaultClip(int32_t playMode)
{
    AnimationClip* clip = m_Animation;
    if (clip == nullptr)
        return false;
    EnsureStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->GetClip() == clip)
        {
            PlayState(*state, playMode);
            return true;
        }
    LogWithMode(kLogMessage, "Default clip could not be found in attached animations list.", __FILE__, __LINE__,
                GetInstanceID());
    return false;
}

bool Animation::IsPlaying()
{
    EnsureStates();
    for (AnimationState* state : m_AnimationStates)
        if (state->IsEnabled())
            return true;
    return false;
}

void Animation::SyncLayer(int32_t layer)
{
    // A layer is listed once, so that UpdateAnimation synchronizes it only once per call.
    if (std::find(m_SyncedLayers.begin(), m_SyncedLayers.end(), layer) == m_SyncedLayers.end())
        m_SyncedLayers.push_back(layer);
}

void Animation::SyncLayerTime(int32_t layer)
{
    double totalWeight = 0, time = 0, speed = 0;
    for (AnimationState* state : m_AnimationStates)
        if (state->IsEnabled() && state->GetLayer() == layer)
        {
            // A negative weight counts as 0, so it cannot pull the average out of range.
            const double w = std::max(state->GetWeight(), 0.0f);
            totalWeight += w;
            time += w * (state->GetTime() / state->GetClipStop());
            speed += w * (state->GetSpeed() / state->GetClipStop());
        }
    // Nearly weightless layers keep their times, as the averages below divide by this sum.
    if (totalWeight <= AnimationCpp::kWeightEpsilon)
        return;
    for (AnimationState* state : m_AnimationStates)
        if (state->IsEnabled() && state->GetLayer() == layer)
        {
            state->SetSyncedSpeed(static_cast<float>(speed / totalWeight * state->GetClipStop()));
            const double synced = time / totalWeight * state->GetClipStop();
            state->SetTimeDouble(synced);
            state->SetWrappedTime(WrapTime(state->GetClipStart(), state->GetClipStop(), state->GetWrapMode(),
                                           static_cast<float>(synced)));
            // The time has just been moved directly, so the event position is set to be searched
            // again.
            state->SetEventPosition(AnimationState::EventPosition::kSearch);
        }
}

// --- the frame ---

void Animation::UpdateAnimation(double globalTime)
{
    for (size_t i = 0; i < m_SyncedLayers.size(); ++i)
        SyncLayerTime(m_SyncedLayers[i]);
    bool samplingNeeded = false;
    dynamic_array<AnimationState*> stopped(kMemTempAlloc);
    for (size_t i = 0; i < m_AnimationStates.size();)
    {
        // The index advances only when the state is kept, since erasing a deleted one moves the
        // next state into its place.
        AnimationState* state = m_AnimationStates[i];
        if (state->IsEnabled() && state->UpdateAnimationState(globalTime, *this) &&
            !state->HasFlag(AnimationState::kMarkedForDeletion))
            stopped.push_back(state);
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > AnimationCpp::kWeightEpsilon)
            samplingNeeded = true;
        m_DirtyMask |= state->TakeDirtyMask();
        if (state->HasFlag(AnimationState::kMarkedForDeletion))
        {
            stopped.erase(std::remove(stopped.begin(), stopped.end(), state), stopped.end());
            QUARN_DELETE(state, kMemAnimation);
            m_AnimationStates.erase(m_AnimationStates.begin() + i);
            m_DirtyMask |= AnimationState::kDirtySort;
            m_ActiveStateCount = 0;
            continue;
        }
        ++i;
    }
    // Must run before the ended states are enabled again below, or ComputeTimeLeft would count
    // them as still playing.
    UpdateQueue(samplingNeeded);
    struct Saved
    {
        float weight;
        float wrappedTime;
    };
    dynamic_array<Saved> saved(kMemTempAlloc);
    // A state that ended this frame is sampled once more at its final time, with a weight just above
    // the blend's threshold: alone it blends to full weight, beside others it adds almost nothing.
    const float finalPoseWeight = std::bit_cast<float>(0x38D1ECC8u);
    for (AnimationState* state : stopped)
    {
        // Weight and wrapped time are kept at the same index as the state, so the loop after
        // sampling can undo the changes made only for the final pose.
        saved.push_back({state->GetWeight(), state->GetWrappedTime()});
        state->SetWeight(finalPoseWeight);
        state->SetWrappedTime(state->GetLastWrappedTime());
        state->SetFlag(AnimationState::kEnabled, true);
        samplingNeeded = true;
    }
    if (samplingNeeded)
        Sample();
    for (size_t i = 0; i < stopped.size(); ++i)
    {
        stopped[i]->SetWeight(saved[i].weight);
        stopped[i]->SetWrappedTime(saved[i].wrappedTime);
        // The flag was raised only for the sample; left on, the ended state would be advanced
        // again at the next update.
        stopped[i]->SetFlag(AnimationState::kEnabled, false);
    }
}

// Gives the longest remaining time over all enabled states and over one layer. A state at 1.75 of
// a clip stopping at 2 has 0.25 left. Wrap modes from kLoop upwards count as endless, so entries
// behind them wait until those states stop. Neither result drops below 0.
void Animation::ComputeTimeLeft(int32_t layer, float& all, float& oneLayer) const
{
    all = oneLayer = 0;
    const float infinity = std::numeric_limits<float>::infinity();
    for (const AnimationState* state : m_AnimationStates)
    {
        if (!state->IsEnabled())
            continue;
        if (state->GetWrapMode() >= LegacyWrapMode::kLoop)
        {
            all = infinity;
            if (state->GetLayer() == layer)
                oneLayer = infinity;
            continue;
        }
        const float left = state->GetClipStop() - static_cast<float>(state->GetTime());
        all = std::max(all, left);
        if (state->GetLayer() == layer)
            oneLayer = std::max(oneLayer, left);
    }
}

// Starts each entry once its fade covers the time left, so the fade overlaps the end of what is
// playing: with 0.25 left, a fade of 0.3 starts now and one of 0.2 waits. kStopAll entries look at
// all layers, the others at their own.
void Animation::UpdateQueue(bool& samplingNeeded)
{
    float allLeft = -1, layerLeft = -1;
    int32_t cachedLayer = -1;
    for (size_t i = 0; i < m_Queue.size();)
    {
        // A copy, because the entry is erased from the queue before its values are used.
        const QueuedState entry = m_Queue[i];
        const int32_t layer = entry.state->GetLayer();
        float left;
        if (entry.playMode == LegacyPlayMode::kStopAll)
        {
            if (allLeft < 0)
                ComputeTimeLeft(layer, allLeft, layerLeft);
            left = allLeft;
        }
        else
        {
            if (cachedLayer != layer || layerLeft < 0)
            {
                ComputeTimeLeft(layer, allLeft, layerLeft);
                cachedLayer = layer;
            }
            left = layerLeft;
        }
        if (entry.fadeLength >= left)
        {
            m_Queue.erase(m_Queue.begin() + i);
            // The queue must not be cleared from here: that would drop other waiting entries and
            // erase from the array this loop is walking.
            CrossFadeState(*entry.state, entry.fadeLength, entry.playMode, false);
            samplingNeeded = true;
            // The started clone now has time left of its own, so both values are marked as
            // unknown; -1 cannot be a computed result.
            allLeft = layerLeft = -1;
            continue;
        }
        ++i;
    }
}

// --- culling ---

void Animation::UnregisterRendererCallbacks()
{
    for (int32_t id : m_CullingRenderers)
        if (Object* renderer = FindLiveObject(id))
            renderer->RemoveEvent(&Animation::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

// Watches the renderers found under this game object at the time of the call; ones added later are
// missed until the next registration. Removing the old callbacks first keeps a renderer from being
// registered twice.
void Animation::RegisterRendererCallbacks()
{
    UnregisterRendererCallbacks();
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (GameObject* gameObject = GetGameObjectPtr())
        if (Transform* own = gameObject->QueryTransform())
            pending.push_back(own);
    // Depth first, each transform before its children, children in order.
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>())
        {
            m_CullingRenderers.push_back(renderer->GetInstanceID());
            renderer->AddEvent(&Animation::OnRendererEvent, this);
        }
        // Pushed in reverse because the last one in is taken first: children A, B, C go in as C,
        // B, A and come out as A, B, C.
        for (size_t i = transform->GetChildrenCount(); i > 0; --i)
            pending.push_back(&transform->GetChild(i - 1));
    }
    RecomputeVisibility();
}

void Animation::OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind)
{
    Animation& animation = *static_cast<Animation*>(userData);
    switch (kind)
    {
    case ObjectEventKind::BecameVisible: animation.SetVisible(true); break;
    // Another renderer may still be visible, so all are checked, whereas one becoming visible
    // settles the answer by itself.
    case ObjectEventKind::BecameInvisible: animation.RecomputeVisibility(); break;
    case ObjectEventKind::Destroy:
    {
        dynamic_array<int32_t>& renderers = animation.m_CullingRenderers;
        auto found = renderer != nullptr ? std::find(renderers.begin(), renderers.end(), renderer->GetInstanceID())
                                         : renderers.end();
        if (found != renderers.end())
        {
            *found = renderers.back();
            // Order does not matter in this list, so the last ID fills the gap. The removal comes
            // before the new check so that the dying renderer is no longer counted.
            renderers.pop_back();
        }
        animation.RecomputeVisibility();
        break;
    }
    default: break;
    }
}

// With no renderers the result is invisible, so in play mode a component culled by renderers stays
// unlisted.
void Animation::RecomputeVisibility()
{
    bool visible = false;
    for (int32_t id : m_CullingRenderers)
    {
        Object* object = FindLiveObject(id);
        visible = visible || (object != nullptr && object->Is<Renderer>() && static_cast<Renderer*>(object)->IsVisible());
    }
    SetVisible(visible);
}

void Animation::SetVisible(bool visible)
{
    m_IsVisible = visible;
    // Visibility plays no part in the listing outside play mode, so there is nothing to refresh.
    if (!::IsPlaying())
        return;
    // Read before the refresh, which overwrites the flag. A component that has just come back to
    // the list is updated at once, so it does not show the pose from before it was culled.
    const bool wasListed = m_InManagerList;
    AddToManager();
    if (!wasListed && m_InManagerList)
        UpdateAnimation(CurrentTime());
}
