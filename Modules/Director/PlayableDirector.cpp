/*
 * Plays an asset by building a playable graph from it, binding the graph's outputs to scene
 * objects and raising script events when play starts or stops. The graph is temporary: it is built
 * on enabling and destroyed on stopping or deactivation. The time and play state that must outlive
 * it are kept in m_CurrentTime and m_CurrentPlayState, so they are saved before a graph goes and
 * given back when the next one is built. The graph and its root are held as handles and resolved
 * on each use, because either may be gone.
 */
#include "Modules/Director/PlayableDirector.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/Motion.h"
#include "Modules/Director/Generated/DirectorScriptingClasses.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableAssetUtility.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(PlayableDirector, 320, "", TypeFlags::None)

namespace PlayableDirectorCpp
{
// What data of version 2 and older kept in place of generic bindings: an asset's scene objects.
struct DirectorSceneReferences
{
    PPtr<Object> asset;
    dynamic_array<PPtr<GameObject>> sceneReferences{kMemTempAlloc};

    static const char* GetTypeString() { return "DirectorSceneReferences"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(asset, "asset");
        transfer.Transfer(sceneReferences, "sceneReferences");
    }
};

enum class ScriptEvent
{
    kPlay,
    kStop,
};

// The entry points run only while there is a scripting manager; a handler's exception is logged.
void SendScriptEvent(PlayableDirector& director, ScriptEvent event)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    // The wrapper can be null, in which case there is no script object to raise the event on.
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(&director);
    if (self == nullptr)
        return;
    using Proxy = Scripting::QuarnEngine::Playables::PlayableDirectorProxy;
    if (event == ScriptEvent::kPlay)
        Proxy::SendOnPlayableDirectorPlay(self);
    else
        Proxy::SendOnPlayableDirectorStop(self);
}

void OnDidDeleteMotion(Object* receiver, int32_t, MessageData*)
{
    // The cast holds because the callback is registered for this type. The graph is dropped
    // because it may still play the deleted motion. No stop event is sent on this path.
    static_cast<PlayableDirector*>(receiver)->DestroyDirectorGraph();
}
} // namespace PlayableDirectorCpp

template <class TransferFunction> void ExposedReferenceTable::Transfer(TransferFunction& transfer)
{
    // Sorted before writing so that the stored order follows the ids, and again after reading
    // because the data may come in any order.
    if constexpr (!TransferFunction::IsReadingAny())
        Sort();
    transfer.Transfer(m_References, "m_References");
    if constexpr (TransferFunction::IsReadingAny())
        Sort();
}
QUARN_INSTANTIATE_TRANSFER(ExposedReferenceTable)

void ExposedReferenceTable::Sort()
{
    // The sort is stable: entries with the same id keep their order, so the lookups go on finding
    // the same one first.
    std::stable_sort(m_References.begin(), m_References.end(),
                     [](const Entry& a, const Entry& b) { return a.first.id < b.first.id; });
}

// Replaces the object of a known id in place, which leaves the order intact. Only a new id needs
// the sort. A null object is stored like any other and does not remove the entry.
void ExposedReferenceTable::SetReference(int32_t id, Object* object)
{
    for (Entry& entry : m_References)
    {
        if (entry.first.id == id)
        {
            entry.second = object;
            return;
        }
    }
    Entry entry{};
    entry.first.id = id;
    entry.second = object;
    m_References.push_back(entry);
    Sort();
}

// Returns null both for an unknown id and for an entry whose object is null or no longer resolves,
// so a caller cannot tell these apart.
Object* ExposedReferenceTable::GetReference(int32_t id) const
{
    for (const Entry& entry : m_References)
    {
        if (entry.first.id == id)
            return entry.second;
    }
    return nullptr;
}

PlayableDirector::PlayableDirector(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::InitializeClass()
{
    // The message reaches directors that made themselves users of a motion, which WatchMotion does
    // for the clips of a graph.
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kOnDidDeleteMotion, &PlayableDirectorCpp::OnDidDeleteMotion,
                                                nullptr);
}

template <class TransferFunction> void PlayableDirector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_PlayableAsset, "m_PlayableAsset");
    transfer.Transfer(m_InitialState, "m_InitialState");
    transfer.Transfer(m_WrapMode, "m_WrapMode");
    transfer.Transfer(m_DirectorUpdateMode, "m_DirectorUpdateMode");
    transfer.Transfer(m_InitialTime, "m_InitialTime");
    // Stopping starts the director again from this time: one that is not a finite number would
    // stay the director's time for good, so it reads as Reset's.
    if constexpr (TransferFunction::IsReadingAny())
        if (!std::isfinite(m_InitialTime))
            m_InitialTime = 0.0;
    transfer.Transfer(m_SceneBindings, "m_SceneBindings");
    transfer.Transfer(m_ExposedReferences, "m_ExposedReferences");
    transfer.Align();
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Both upgrades below test for "at most", so data of version 1 goes through the two of
        // them in turn.
        if (transfer.IsVersionAtMost(1))
        {
            int32_t extrapolation = m_WrapMode;
            transfer.Transfer(extrapolation, "m_ExtrapolationMode");
            // The old value is taken only if the field was really in the data. Otherwise the
            // m_WrapMode read above stays.
            if (transfer.DidReadLastField())
                m_WrapMode = extrapolation;
        }
        if (transfer.IsVersionAtMost(2))
        {
            dynamic_array<PlayableDirectorCpp::DirectorSceneReferences> references(kMemTempAlloc);
            transfer.Transfer(references, "m_SceneReferences");
            for (const PlayableDirectorCpp::DirectorSceneReferences& entry : references)
            {
                Object* asset = entry.asset;
                if (entry.sceneReferences.empty() || asset == nullptr)
                    continue;
                // A binding that already exists for the asset wins over the old reference.
                const bool bound = std::any_of(m_SceneBindings.begin(), m_SceneBindings.end(),
                                               [&](const DirectorGenericBinding& b) { return b.key == entry.asset; });
                // Only the first scene object is carried over: an asset listed with three objects
                // becomes one binding, to the first.
                if (!bound)
                    m_SceneBindings.push_back(DirectorGenericBinding{entry.asset, entry.sceneReferences[0]});
            }
        }
    }
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(PlayableDirector)

void PlayableDirector::Reset()
{
    Super::Reset();
    // StopDirector copies the initial time into the current one, so it runs before the defaults
    // are set and m_CurrentTime is cleared after it. With a live graph it also raises the stop
    // event.
    StopDirector();
    m_InitialState = kPlayStatePlaying;
    m_WrapMode = static_cast<int32_t>(DirectorWrapMode::kNone);
    m_DirectorUpdateMode = kDirectorUpdateGameTime;
    m_InitialTime = 0.0;
    m_CurrentTime = 0.0;
}

void PlayableDirector::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (mode == AwakeFromLoadMode::Default)
    {
        // A graph that is already running took its wrap mode when it was built, so a changed
        // setting has to be passed on to its root.
        if (Playable* root = ResolvePlayable(m_RootPlayable); root != nullptr && ResolveGraph() != nullptr)
            root->SetTimeWrapMode(m_WrapMode);
    }
    // A reactivation keeps the time and play state its deactivation remembered.
    if (mode != AwakeFromLoadMode::Activate)
    {
        // AddToManager decides by m_CurrentPlayState whether to play, so both values are set
        // before the base class goes on with the awakening.
        m_CurrentTime = m_InitialTime;
        m_CurrentPlayState = m_InitialState;
    }
    Super::AwakeFromLoad(mode);
}

void PlayableDirector::CheckConsistency()
{
    Super::CheckConsistency();
    // Only a loaded script runtime can tell a playable asset; without one the reference stays.
    const int32_t asset = m_PlayableAsset.GetInstanceID();
    // The reference is cleared only if its object resolves and is not a playable asset. An id that
    // does not resolve is kept.
    if (GetLoadedCoreScriptingClasses() != nullptr && asset != 0 && InstanceIDToObject(asset) != nullptr &&
        !IsPlayableAsset(asset))
        m_PlayableAsset = nullptr;
}

void PlayableDirector::PreDestroyCleanup()
{
    // Takes this director off the user lists of its motions, so that none of them goes on
    // referring to a destroyed object.
    ForgetWatchedMotions();
    DestroyDirectorGraph();
    Super::PreDestroyCleanup();
}

Object* PlayableDirector::GetAssetObject() const
{
    return m_PlayableAsset;
}

// Narrower than GetAssetObject: the result is null if the asset is not a MonoBehaviour.
Object* PlayableDirector::GetPlayableAsset() const
{
    Object* asset = m_PlayableAsset;
    return DynamicObjectCast<MonoBehaviour>(asset);
}

void PlayableDirector::SetGenericBinding(Object* key, Object* value)
{
    // A null key is ignored, but a null value is stored, which leaves the key bound to nothing.
    if (key == nullptr)
        return;
    const PPtr<Object> keyReference(key);
    // Looking for the key first keeps one entry per key, so setting it twice replaces the value.
    auto found = std::find_if(m_SceneBindings.begin(), m_SceneBindings.end(),
                              [&](const DirectorGenericBinding& binding) { return binding.key == keyReference; });
    if (found != m_SceneBindings.end())
        found->value = value;
    else
        m_SceneBindings.push_back(DirectorGenericBinding{keyReference, PPtr<Object>(value)});
    // Applies the change to the outputs at once, so a running graph need not be rebuilt.
    BindAllOutputs(key);
}

Object* PlayableDirector::GetGenericBinding(Object* key) const
{
    if (key == nullptr)
        return nullptr;
    // Compares instance IDs, so the stored keys do not have to be resolved for the search.
    const int32_t id = key->GetInstanceID();
    for (const DirectorGenericBinding& binding : m_SceneBindings)
    {
        if (binding.key.GetInstanceID() == id)
            return binding.value;
    }
    return nullptr;
}

void PlayableDirector::AddToManager()
{
    if (IsPlaying())
        GetLateBehaviourManager()->LinkNode(m_LateUpdateNode, -1);
    // The remembered state decides here. After a deactivation during play it is still playing, so
    // the director resumes.
    if (m_CurrentPlayState == kPlayStatePlaying)
        PlayOnEnable();
}

void PlayableDirector::RemoveFromManager()
{
    m_LateUpdateNode.RemoveFromList();
    PlayableGraph* graph = ResolveGraph();
    // Applies only to a disabled component. Deactivation has its own path in Deactivate, which
    // destroys the graph and does not just stop it.
    if (graph != nullptr && !GetEnabled())
    {
        // Must come before Stop, or the remembered state would always be stopped.
        RememberPlayback();
        graph->Stop();
    }
}

void PlayableDirector::Deactivate(DeactivateOperation operation)
{
    const int32_t bits = static_cast<int32_t>(operation);
    // With either of the two lowest bits set the director stops fully and goes back to its initial
    // time. Otherwise only the graph goes: a director playing at 2.5 remembers 2.5 and the playing
    // state, and the next graph starts from there.
    if ((bits & 3) != 0)
    {
        StopDirector();
    }
    else if (ResolveGraph() != nullptr)
    {
        RememberPlayback();
        DestroyDirectorGraph();
    }
    Super::Deactivate(operation);
}

void PlayableDirector::RememberPlayback()
{
    PlayableGraph* graph = ResolveGraph();
    if (graph == nullptr)
        return;
    // If the root no longer resolves, the time remembered before is kept.
    if (const Playable* root = ResolvePlayable(m_RootPlayable))
        m_CurrentTime = root->GetTime();
    m_CurrentPlayState = graph->GraphIsPlaying() ? kPlayStatePlaying : kPlayStateStopped;
}

PlayableGraph* PlayableDirector::ResolveGraph() const
{
    return ResolvePlayableGraph(m_Graph);
}

// The root's time counts while there is a graph. Without one the answer is the remembered time,
// which is also where the next graph will start.
double PlayableDirector::GetTime() const
{
    const Playable* root = ResolvePlayable(m_RootPlayable);
    return root != nullptr && ResolveGraph() != nullptr ? root->GetTime() : m_CurrentTime;
}

void PlayableDirector::PlayOnEnable()
{
    // This may stop a finished director and destroy its graph, so it comes before the test for a
    // missing graph. A finished director then starts again from its initial time.
    CheckEnd();
    if (ResolveGraph() == nullptr && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
        RebuildGraph();
    PlayDirector();
}

void PlayableDirector::RebuildGraph()
{
    const int32_t asset = m_PlayableAsset.GetInstanceID();
    // Returns before the old graph is touched, so a director whose asset cannot be found keeps the
    // graph it has.
    if (asset == 0 || InstanceIDToObject(asset) == nullptr)
        return;
    DestroyDirectorGraph();
    DirectorManager& manager = GetDirectorManager();
    const PlayableGraphHandle handle = manager.CreateGraph(Format("%s.PlayableDirector", GetName()).c_str());
    PlayableGraph& graph = *ResolvePlayableGraph(handle);
    graph.SetTimeUpdateMode(m_DirectorUpdateMode);
    graph.SetOwnerObject(GetOrCreateScriptingWrapper(this));
    const PlayableHandle root = CreatePlayableFromAsset(asset, handle, GetGameObjectPtr());
    Playable* rootPlayable = ResolvePlayable(root);
    // The new handle is not in m_Graph yet, so nothing else would destroy this graph once the
    // check below returns.
    if (rootPlayable == nullptr)
        manager.DestroyGraph(handle);
    QUARN_FAIL_RETURN_VOID_IF(rootPlayable == nullptr, "PlayableAsset returned a null Playable on Instantiate",
                              GetInstanceID());
    double duration = 0.0;
    // An asset that gives no duration leaves the root's own in place.
    if (GetPlayableAssetDuration(asset, duration))
        rootPlayable->SetDuration(duration);
    // The members are set only once the root is known to exist, so a failed build never leaves
    // them pointing at a half-built graph.
    m_Graph = handle;
    m_RootPlayable = root;
    // Hands the remembered or initial time to the new root. This is how playback continues after a
    // reactivation.
    rootPlayable->SetTime(m_CurrentTime);
    rootPlayable->SetTimeWrapMode(m_WrapMode);
    // An asset may create no output of its own. It then gets one script output fed by the root,
    // with the asset as its reference object.
    if (graph.GetOutputCount() == 0)
    {
        PlayableOutput* output = graph.CreateScriptOutput("PlayableDirector");
        output->SetReferenceObject(asset);
        output->SetSourcePlayable(rootPlayable);
    }
    else
    {
        BindAllOutputs(nullptr);
    }
    // Watching the clips makes their deletion reach OnDidDeleteMotion. Playables without an
    // animation clip are passed over.
    for (Playable* playable : graph.GetPlayables())
    {
        if (AnimationClip* clip = DynamicObjectCast<AnimationClip>(playable->GetReferencedMotion()))
            WatchMotion(*clip);
    }
}

void PlayableDirector::PlayDirector()
{
    PlayableGraph* graph = ResolveGraph();
    if (graph == nullptr || GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !GetEnabled())
        return;
    m_CurrentPlayState = kPlayStatePlaying;
    // Read before Play, so that the event marks only the change from stopped to playing. A second
    // call during play raises nothing.
    const bool was = graph->GraphIsPlaying();
    graph->Play();
    if (!was)
        PlayableDirectorCpp::SendScriptEvent(*this, PlayableDirectorCpp::ScriptEvent::kPlay);
}

void PlayableDirector::StopDirector()
{
    // Read before the graph goes, because the event is sent only if there was something to stop.
    const bool hadGraph = ResolveGraph() != nullptr;
    m_CurrentPlayState = m_InitialState;
    m_CurrentTime = m_InitialTime;
    DestroyDirectorGraph();
    // Sent last: a handler that calls back into the director finds it already without a graph and
    // at its initial time.
    if (hadGraph)
        PlayableDirectorCpp::SendScriptEvent(*this, PlayableDirectorCpp::ScriptEvent::kStop);
}

void PlayableDirector::CheckEnd()
{
    // Only this wrap mode lets a director end by itself. With any other it runs until something
    // stops it.
    if (m_WrapMode != static_cast<int32_t>(DirectorWrapMode::kNone))
        return;
    const PlayableGraph* graph = ResolveGraph();
    const Playable* root = ResolvePlayable(m_RootPlayable);
    if (graph != nullptr && graph->IsPlaying() && root != nullptr && root->IsDone())
        StopDirector();
}

void PlayableDirector::WatchMotion(Motion& motion)
{
    const PPtr<Motion> reference(&motion);
    // A clip may be used by several playables and is met again at each rebuild, so the list keeps
    // it to one AddUser call per director.
    if (std::find(m_WatchedMotions.begin(), m_WatchedMotions.end(), reference) != m_WatchedMotions.end())
        return;
    m_WatchedMotions.push_back(reference);
    motion.AddUser(*this);
}

void PlayableDirector::ForgetWatchedMotions()
{
    for (const PPtr<Motion>& reference : m_WatchedMotions)
    {
        // A motion deleted in the meantime resolves to null and is skipped.
        if (Motion* motion = reference)
            motion->RemoveUser(*this);
    }
    m_WatchedMotions.clear();
}
