/*
 * Holds the rules shared by stage participants: which record applies to a state, and what
 * visibility, delay, rotation and skipping follow from it. Initialisation turns the list of
 * records into a dictionary, and the queries go through FindSettings, falling back to defaults
 * where a state has no record. Subclasses supply the state routine that AnimateToState starts and
 * StopRoutines finishes.
 */
#include "Game/StageParticipants/StageParticipant.h"

#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void StageParticipant::Ctor()
{
    ExtendedBehaviour::Ctor();
    visibleByDefault = true;
}

Ref<System::Object> StageParticipant::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StageParticipant::InitializeSteps()
{
    co_yield ExtendedBehaviour::OnInitialize();
    // A new dictionary each time, so running the initialisation again rebuilds the index instead
    // of adding to it.
    settingsByState = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, ParticipantStateSettings>>();
    if (stateSettings)
        for (int32_t i = 0; i < stateSettings->Count(); ++i)
        {
            Ref<ParticipantStateSettings> record = (*stateSettings)[i];
            // The first record of a state wins; a null entry of the list is no record.
            if (record && !settingsByState->ContainsKey(record->state))
                settingsByState->Add(record->state, record);
        }
    isDone = false;
}

void StageParticipant::AnimateToState(int32_t state)
{
    // Only the newest handle is kept, so StopRoutines does not reach a routine started earlier.
    routine = StartRoutine(CreateStateRoutine(state));
}

void StageParticipant::StopRoutines()
{
    if (routine)
        routine->Finish();
}

Ref<ParticipantStateSettings> StageParticipant::FindSettings(int32_t state)
{
    Ref<ParticipantStateSettings> record;
    if (settingsByState)
        settingsByState->TryGetValue(state, ScriptRuntime::Out(record));
    return record;
}

bool StageParticipant::IsVisibleInState(int32_t state)
{
    // Tested before the lookup, so even a record for the base state cannot hide the object in it.
    if (state == kBaseState)
        return true;
    Ref<ParticipantStateSettings> record = FindSettings(state);
    return record ? record->visible : visibleByDefault;
}

bool StageParticipant::ShouldSkipAnimation(int32_t state)
{
    Ref<ParticipantStateSettings> record = FindSettings(state);
    // A state without a record is animated even when visibleByDefault is false. The visibility
    // call is virtual, so a subclass's own rule counts here too.
    return record && (!IsVisibleInState(state) || record->instant);
}

float StageParticipant::GetDelay(int32_t state)
{
    Ref<ParticipantStateSettings> record = FindSettings(state);
    if (!record)
        return defaultDelay;
    // A visible record with delay 0.5 gives 0.5, a hidden one gives 0 whatever its delay, and no
    // record gives defaultDelay.
    return record->visible ? record->delay : 0.0f;
}

QuarnEngine::Vector3 StageParticipant::GetDirectionRotation(int32_t state)
{
    Ref<ParticipantStateSettings> record = FindSettings(state);
    return record && record->visible ? record->directionRotation : QuarnEngine::Vector3{};
}

void StageParticipant::SetRenderersVisible(bool visible)
{
    if (!renderers)
    {
        Ref<System::Array<QuarnEngine::Component>> found =
            get_gameObject()->GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::Renderer>());
        const int32_t count = found ? found->Length() : 0;
        // Even an empty result is stored as an array of length 0, so the hierarchy is not searched
        // again.
        renderers = System::Array<QuarnEngine::Renderer>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*renderers)[i] = ScriptRuntime::Cast<QuarnEngine::Renderer>((*found)[i]);
    }
    for (int32_t i = 0; i < renderers->Length(); ++i)
        if (Ref<QuarnEngine::Renderer> renderer = (*renderers)[i])
            renderer->set_enabled(visible);
}
} // namespace Brenvik
