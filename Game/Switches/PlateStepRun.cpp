#include "Game/Switches/PlateStepRun.h"

#include "Game/Events/GameEventRun.h"
#include "Game/Switches/PressureSwitch.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <cstddef>
#include <cstdint>

namespace Brenvik
{
void PlateStepRun::Ctor()
{
    System::Object::Ctor();
    m_Plates = ScriptRuntime::New<System::Collections::Generic::List<PressureSwitch>>();
    m_Step = System::Action<>::Bind<&PlateStepRun::Step>(this);
}

Ref<PlateStepRun> PlateStepRun::Join(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate)
{
    return GameEventRun::Join<PlateStepRun>(stepEvent, plate);
}

void PlateStepRun::Leave(const Ref<GameEvent>& stepEvent, Ref<PressureSwitch> plate)
{
    GameEventRun::Leave(*this, stepEvent, plate);
}

void PlateStepRun::Add(const Ref<PressureSwitch>& plate)
{
    GameEventRun::AddMember(*m_Plates, m_Walked, plate);
}

void PlateStepRun::Remove(const Ref<PressureSwitch>& plate)
{
    GameEventRun::RemoveMember(*m_Plates, m_Walked, plate);
}

void PlateStepRun::Step()
{
    // Borrowed: nothing dies on this thread during the walk, also when a release makes a plate leave.
    ScriptRuntime::SafePointScope noDestruction;
    // The empty plates make no call; after a plate's drop (a release may make plates join or leave) the
    // array is read afresh.
    PressureSwitch* const* items = m_Walked.data();
    size_t count = m_Walked.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (items[i]->touching->Count() == 0)
            continue;
        items[i]->DropLostContacts();
        items = m_Walked.data();
        count = m_Walked.size();
    }
}
} // namespace Brenvik
