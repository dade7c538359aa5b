/*
 * Turns arrivals into a debt that a coroutine pays off. The zone's CandidateArrived event raises
 * remaining by the vehicle's empty cargo places, and SpawnRoutine lowers it by one per prefab
 * instance. Awake has to find the zone before OnEnable can subscribe to it, and OnDisable undoes
 * both the subscription and the routine.
 */
#include "Game/Vehicles/ArrivalSpawner.h"

#include "Game/LevelData/LevelNames.h"
#include "Game/Vehicles/ArrivalCandidate.h"
#include "Game/Vehicles/ArrivalZone.h"
#include "Game/Vehicles/CargoHold.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/YieldInstruction.h"

namespace Brenvik
{
using QuarnEngine::Object;

namespace ArrivalSpawnerDetail
{
constexpr float kIdleWait = 0.1f;
constexpr float kShortestGap = 0.5f;
constexpr float kLongestGap = 1.0f;

Ref<System::Object> Wait(float seconds)
{
    return Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(seconds));
}
} // namespace ArrivalSpawnerDetail
using namespace ArrivalSpawnerDetail;

void ArrivalSpawner::Awake()
{
    zone = GetComponentInParent<ArrivalZone>();
    Ref<QuarnEngine::GameObject> child =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(LevelNames::kSpawnHolder));
    holder = child->get_transform();
    holder->SetParent(get_transform(), false);
    holder->set_localPosition(QuarnEngine::Vector3{});
}

void ArrivalSpawner::OnEnable()
{
    if (zone)
    {
        m_OnArrived = System::Action<Ref<ArrivalCandidate>>::Bind<&ArrivalSpawner::OnArrived>(this);
        zone->add_CandidateArrived(m_OnArrived);
    }
    routine = StartCoroutine(SpawnRoutine());
}

void ArrivalSpawner::OnDisable()
{
    if (zone && m_OnArrived)
        zone->remove_CandidateArrived(m_OnArrived);
    if (routine)
        StopCoroutine(routine);
    routine = nullptr;
    // Spawns still owed are dropped, so enabling again starts with none.
    remaining = 0;
}

void ArrivalSpawner::OnArrived(Ref<ArrivalCandidate> candidate)
{
    if (!prefab || !candidate)
        return;
    Ref<CargoHold> cargo = candidate->GetComponent<CargoHold>();
    // Debts of several vehicles add up: 5 slots with 2 filled add 3 to whatever is still owed.
    if (cargo && cargo->get_SlotCount() > 0)
        remaining += cargo->CountUnfilled();
}

Ref<System::Collections::IEnumerator> ArrivalSpawner::SpawnRoutine()
{
    for (;;)
    {
        if (remaining <= 0)
        {
            co_yield Wait(kIdleWait);
            continue;
        }
        --remaining;
        Ostrevan::ObjectPoolController::Instantiate(prefab, holder);
        // Both waits follow a spawn, so the next one comes roughly 0.6 to 1.1 seconds later when
        // more are owed.
        co_yield Wait(QuarnEngine::Random::Range(kShortestGap, kLongestGap));
        co_yield Wait(kIdleWait);
    }
}
} // namespace Brenvik
