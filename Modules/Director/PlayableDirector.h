#pragma once
// PlayableDirector (class ID 320): the component that instantiates a playable asset (a script object
// whose class derives from PlayableAsset) into the graph "<object>.PlayableDirector" when it becomes
// active and enabled while the game runs, binds the graph's outputs to scene objects through its
// generic bindings (reference object -> bound object), plays it, stops it at the root's end under
// wrap mode 2 (checked in the late behaviour update), and tears it down when stopped, deactivated,
// destroyed or when an animation clip it plays is deleted ("OnDidDeleteMotion"). Scripts hear of play
// and stop through "SendOnPlayableDirectorPlay" and "SendOnPlayableDirectorStop" of the script class
// PlayableDirector. Main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/MonoSerialization/StoredValueForms.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class Motion;
class PlayableGraph;
class PlayableOutput;

// The director's wrap modes are the root playable's.
enum class DirectorWrapMode : int32_t
{
    kHold = 0,
    kLoop = 1,
    kNone = 2,
};

// A track's reference object and the scene object it is bound to (none allowed).
struct DirectorGenericBinding
{
    PPtr<Object> key;
    PPtr<Object> value;

    static const char* GetTypeString() { return "DirectorGenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "key");
        transfer.Transfer(value, "value");
    }
};

// Named object references by name id, kept sorted by id after every read and write.
struct ExposedReferenceTable
{
    using Entry = std::pair<StoredPropertyName, PPtr<Object>>;
    dynamic_array<Entry> m_References{kMemDirector};

    static const char* GetTypeString() { return "ExposedReferenceTable"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    void Sort();
    // Replaces the entry of the id or adds one.
    void SetReference(int32_t id, Object* object);
    // None when the id has no entry.
    Object* GetReference(int32_t id) const;
};

class PlayableDirector final : public Behaviour
{
    QUARN_DECLARE_OBJECT(PlayableDirector, Behaviour)
    // Version 3: "m_PlayableAsset", "m_InitialState", "m_WrapMode", "m_DirectorUpdateMode",
    // "m_InitialTime", "m_SceneBindings", "m_ExposedReferences". The converting reader takes
    // "m_ExtrapolationMode" of version 1 and older as the wrap mode, and "m_SceneReferences" of version
    // 2 and older as bindings for assets that have none.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 3;
    static constexpr int32_t kPlayStateStopped = 0;
    static constexpr int32_t kPlayStatePlaying = 1;

    PlayableDirector(MemLabelId label, ObjectCreationMode mode);

    // The "OnDidDeleteMotion" handler.
    static void InitializeClass();
    static void CleanupClass() {}

    // --- Object, Component, Behaviour ---
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Clears an asset that is not a playable asset.
    void CheckConsistency() override;
    void PreDestroyCleanup() override;
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void LateUpdate() override { CheckEnd(); }

    // --- stored data ---
    Object* GetAssetObject() const;
    void SetPlayableAsset(Object* asset) { m_PlayableAsset = asset; }
    // The asset when it is a script asset (a MonoBehaviour), else none.
    Object* GetPlayableAsset() const;
    int32_t GetInitialState() const { return m_InitialState; }
    void SetInitialState(int32_t state) { m_InitialState = state; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    int32_t GetUpdateMode() const { return m_DirectorUpdateMode; }
    void SetUpdateMode(int32_t mode) { m_DirectorUpdateMode = mode; }
    double GetInitialTime() const { return m_InitialTime; }
    void SetInitialTime(double time) { m_InitialTime = time; }
    // Nothing without a key; otherwise the key's binding takes the value (0 for none) or one is
    // appended, and the graph's outputs that name the key are bound again.
    void SetGenericBinding(Object* key, Object* value);
    // The value of the key's binding, or none.
    Object* GetGenericBinding(Object* key) const;
    const dynamic_array<DirectorGenericBinding>& GetGenericBindings() const { return m_SceneBindings; }
    ExposedReferenceTable& GetExposedReferences() { return m_ExposedReferences; }

    // --- playback ---
    // CheckEnd; a graph made when there is none and the game object is active; PlayDirector.
    void PlayOnEnable();
    // A new graph from the asset, its outputs bound; the error "PlayableAsset returned a null Playable
    // on Instantiate" and no graph when the asset gives no playable.
    void RebuildGraph();
    void PlayDirector();
    // Back to the initial state and time, the graph destroyed; the stop entry point when there was one.
    void StopDirector();
    // Under wrap mode 2: stops a playing director whose root is done.
    void CheckEnd();
    // Targets cleared by output kind, the graph destroyed, the watched clips forgotten.
    void DestroyDirectorGraph();
    // Binds the output's target and receivers from the binding of its reference object.
    void BindOutput(PlayableOutput& output);
    // The root's time while there is a graph, else the kept time.
    double GetTime() const;
    int32_t GetCurrentPlayState() const { return m_CurrentPlayState; }
    PlayableGraphHandle GetGraphHandle() const { return m_Graph; }
    PlayableHandle GetRootPlayable() const { return m_RootPlayable; }
    // The clip's deletion destroys the graph from now until the graph goes.
    void WatchMotion(Motion& motion);
    size_t GetWatchedMotionCount() const { return m_WatchedMotions.size(); }

protected:
    ~PlayableDirector() override;

private:
    PPtr<Object> m_PlayableAsset;
    int32_t m_InitialState = kPlayStatePlaying;
    int32_t m_WrapMode = static_cast<int32_t>(DirectorWrapMode::kNone);
    int32_t m_DirectorUpdateMode = 1;
    dynamic_array<DirectorGenericBinding> m_SceneBindings{kMemDirector};
    double m_InitialTime = 0.0;
    double m_CurrentTime = 0.0;
    int32_t m_CurrentPlayState = kPlayStatePlaying;
    PlayableGraphHandle m_Graph;
    PlayableHandle m_RootPlayable;
    ExposedReferenceTable m_ExposedReferences;
    dynamic_array<PPtr<Motion>> m_WatchedMotions{kMemDirector};
    BehaviourListNode m_LateUpdateNode{this};

    PlayableGraph* ResolveGraph() const;
    void ForgetWatchedMotions();
    // The graph's time and playing flag kept while it goes away.
    void RememberPlayback();
    void BindAllOutputs(Object* onlyKey);
};
