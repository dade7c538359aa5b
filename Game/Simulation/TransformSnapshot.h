#pragma once
// TransformSnapshot: remembers where the movable level objects (those marked ResettableObject) stand
// before a run and puts them back after it: the local position, rotation and scale of every active
// marked object, taken when the level state enters a run from building or stopped, and whenever the
// level's bridge controller reports its bridge replaced (BridgeChanged(false)) at the next Update;
// restored when a run is restarted, left or stopped (see OnStateChanged). A destroyed object is skipped
// on restore and dropped at the next save. Main thread.
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

struct TransformRecord
{
    SCRIPT_STRUCT(TransformRecord)
    Ref<QuarnEngine::Transform> transform;
    QuarnEngine::Vector3 localPosition;
    QuarnEngine::Quaternion localRotation;
    QuarnEngine::Vector3 localScale;
};

class TransformSnapshot final : public Ostrevan::Singleton<TransformSnapshot>
{
    SCRIPT_CLASS(TransformSnapshot, Ostrevan::Singleton<TransformSnapshot>)

public:
    // The level's controller lives above this area; the game module installs how the snapshot finds it
    // (a resolution step that sets requester.levelController) and how it follows or stops following its
    // bool change event.
    using LevelControllerLookup = Ref<System::Object> (*)(TransformSnapshot& requester);
    using LevelChangeSubscription = void (*)(QuarnEngine::Component& controller, const Ref<System::Action<bool>>& handler,
                                             bool subscribe);
    SCRIPT_HIDDEN static void SetLevelControllerAccess(LevelControllerLookup lookup, LevelChangeSubscription subscription);

    void Ctor();
    // The base routine with the broadcaster's and the level controller's resolutions, one step; then the
    // subscriptions.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void Update();

    void OnLevelChanged(bool value);
    void OnStateChanged(LevelState previous, LevelState state);
    // Records every active marked object, in the order the engine's find returns them.
    void Save();
    // Puts each recorded object that still exists back: local position, rotation, then scale.
    void Restore();

    Ref<System::Collections::Generic::List<TransformRecord>> snapshots;
    Ref<StateBroadcaster> broadcaster;
    Ref<QuarnEngine::Component> levelController;
    bool snapshotStale = true;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();

    Ref<StateChange> m_OnStateChanged;
    Ref<System::Action<bool>> m_OnLevelChanged;
};
} // namespace Brenvik
