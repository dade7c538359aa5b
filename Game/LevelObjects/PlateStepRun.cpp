#include "Game/LevelObjects/PlateStepRun.h"

#include "Game/LevelObjects/PressureSwitch.h"
#include "Game/LevelRuntime/GameEventRun.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <cstdint>

namespace Brenvik
{
using Plates = System::Collections::Generic::List<PressureSwitch>;

void PlateStepRun::Ctor()
{
    System::Object::Ctor();
    plates = ScriptRuntime::New<Plates>();
    m_Step = System::Action<>::Bind<&PlateStepRun::Step>(this);
}

Plates& PlateStepRun::Members()
{
    return *plates;
}

Ref<PlateStepRun> PlateStepRun::Join(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate)
{
    return GameEventRun::Join<PlateStepRun>(stepEvent, plate);
}

void PlateStepRun::Leave(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate)
{
    GameEventRun::Leave(*this, stepEvent, plate);
}

void PlateStepRun::Step()
{
    // The plates are borrowed from the list: nothing dies before the walk is over, also when a release
    // disables a plate (it leaves the list) or drops the list itself.
    ScriptRuntime::SafePointScope noDestruction;
    Plates& list = *plates;
    // Compared as the indexer compares, so its range test folds into the loop's.
    for (uint32_t index = 0; index < static_cast<uint32_t>(list.Count()); ++index)
        list[static_cast<int32_t>(index)]->DropLostContacts();
}
} // namespace Brenvik
