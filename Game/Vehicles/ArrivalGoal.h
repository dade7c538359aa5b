#pragma once
// ArrivalGoal: whether a level's arrival requirement is met by a zone's count, and a watcher of the scene's
// arrival zones that announces a change whenever one of them changes. Main thread only.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Vehicles/ArrivalZone.h"

#include <cstdint>

namespace Brenvik
{
class ArrivalRequirement;

class ArrivalGoal final : public StateListenerBehaviour
{
    SCRIPT_CLASS(ArrivalGoal, StateListenerBehaviour)

public:
    void Ctor();

    // Waits for the state broadcaster, finds the requirement and watches the zones.
    Ref<System::Object> OnInitialize() override;
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    // True when the requirement lists at least one entry and the zone counted at least its required number.
    bool IsReached(Ref<ArrivalZone> zone);
    // Watches the live arrival zones of the scene afresh, then announces a change.
    void Rebind();
    Ref<System::Collections::Generic::List<ArrivalZone>> get_Watched() { return watched; }
    int32_t get_WatchedCount() { return watched->Count(); }

    Ref<System::Collections::Generic::List<ArrivalZone>> watched;
    Ref<ArrivalRequirement> requirement;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Unwatch();
    void OnWatchedChanged(Ostrevan::IChangeSource* source);

    Ref<Ostrevan::ChangeCallback> m_OnWatchedChanged;
};
} // namespace Brenvik
