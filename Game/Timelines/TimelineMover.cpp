/*
 * Turns the bodies below a mover's direct children into a flat list of entries and calls the
 * virtual Evaluate, where a subclass poses them. Initialisation waits for the state broadcaster
 * and the timeline, builds the list, runs the subclass hook and only then subscribes to time
 * changes. From then on the timeline supplies the time, while a state entry goes back to 0.
 */
#include "Game/Timelines/TimelineMover.h"

#include "Game/Timelines/AnimationTimeline.h"
#include "Game/Timelines/MoverEntry.h"
#include "Game/Timelines/MoverPhase.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using MoverEntries = System::Collections::Generic::List<MoverEntry>;

void TimelineMover::Ctor()
{
    entries = ScriptRuntime::New<MoverEntries>();
    NamedStateListener::Ctor();
}

Ref<System::Object> TimelineMover::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> TimelineMover::Initialize()
{
    // A mover without a timeline stays where its state entries pose it.
    co_yield Ostrevan::RoutineSet::Of(Ref<System::Object>(WaitForStateBroadcaster()),
                                       ResolveComponent<AnimationTimeline>(this, timeline, {},
                                                                           {.logError = false}));
    // Comes before the subscription, so that an Evaluate caused by a time change finds the entries
    // filled.
    Rebuild();
    OnEntriesBuilt();
    if (timeline)
        timeline->add_TimeChanged(TimeChanged::Bind<&TimelineMover::OnTimeChanged>(this));
}

void TimelineMover::OnStateEvent1(LevelState previous, LevelState state)
{
    NamedStateListener::OnStateEvent1(previous, state);
    // Rebuilding before the pose lets Evaluate work on the current children. The flag is not
    // cleared here, so after one removal each later state entry rebuilds.
    if (needsRebuild)
        Rebuild();
    Evaluate(0.0f);
}

void TimelineMover::Rebuild()
{
    if (!entries)
        entries = ScriptRuntime::New<MoverEntries>();
    entries->Clear();
    Ref<QuarnEngine::Transform> own = get_transform();
    const int32_t children = own->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<QuarnEngine::GameObject> child = own->GetChild(i)->get_gameObject();
        Ref<System::Array<FarseerRigidbody>> bodies = child->GetComponentsInChildren<FarseerRigidbody>(true);
        if (bodies->Length() == 0)
            continue;
        // The phase is looked up on the direct child alone, while bodies may sit deeper: a child
        // with offset 0.5 and three bodies gives three entries of 0.5.
        Ref<MoverPhase> phase = child->GetComponent<MoverPhase>();
        const float offset = phase ? phase->offset : 0.0f;
        for (int32_t j = 0; j < bodies->Length(); ++j)
        {
            Ref<MoverEntry> entry = ScriptRuntime::New<MoverEntry>();
            entry->body = (*bodies)[j];
            entry->offset = offset;
            entries->Add(entry);
        }
    }
}

void TimelineMover::RemoveBody(Ref<FarseerRigidbody> body)
{
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        if ((*entries)[i]->body == body)
        {
            // Removing while counting up works because the loop ends right after; a second entry
            // of the same body would stay.
            entries->RemoveAt(i);
            needsRebuild = true;
            return;
        }
    }
}
} // namespace Brenvik
