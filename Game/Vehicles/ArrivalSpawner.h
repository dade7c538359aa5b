#pragma once
// ArrivalSpawner: placed under an arrival zone, it spawns one prefab instance for every empty cargo place
// of each vehicle arriving in the zone's goal mode, one at a time, half a second to a second apart (scaled
// game time). Main thread only.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class ArrivalCandidate;
class ArrivalZone;

class ArrivalSpawner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ArrivalSpawner, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void OnEnable();
    void OnDisable();

    // Owes one spawn per empty cargo place of the arriving candidate.
    void OnArrived(Ref<ArrivalCandidate> candidate);
    // Endless: spawns what is owed, one at a time.
    Ref<System::Collections::IEnumerator> SpawnRoutine();

    Ref<QuarnEngine::GameObject> prefab;
    Ref<ArrivalZone> zone;
    int32_t remaining = 0;
    Ref<QuarnEngine::Coroutine> routine;
    Ref<QuarnEngine::Transform> holder;

private:
    Ref<System::Action<Ref<ArrivalCandidate>>> m_OnArrived;
};
} // namespace Brenvik
