/*
 * Sets a behaviour's enabled flag from the level state, and refreshes a collider's shape when its
 * path changes. Each of the two classes finishes its setup in a coroutine, applies the current
 * situation once at the end, and from then on reacts to events.
 */
#include "Game/EditorControls/EditorStateFollowers.h"

#include "Game/LevelData/PolylinePath.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
Ref<System::Object> EditorStateBehaviourSwitch::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> EditorStateBehaviourSwitch::InitializeSteps()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    if (!target)
    {
        Ref<System::Array<QuarnEngine::Behaviour>> behaviours = get_gameObject()->GetComponents<QuarnEngine::Behaviour>();
        // The loop ends at the first behaviour other than this one; if there is none, target stays
        // null and Apply does nothing.
        for (int32_t i = 0; i < behaviours->Length() && !target; ++i)
            if ((*behaviours)[i].Get() != this)
                target = (*behaviours)[i];
    }
    if (broadcaster)
        Apply(broadcaster->get_State());
}

void EditorStateBehaviourSwitch::OnStateEvent2(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent2(previous, state);
    Apply(state);
}

bool EditorStateBehaviourSwitch::IsEditorState(LevelState state)
{
    return state == LevelState::kStopped || state == LevelState::kAltBuilding;
}

void EditorStateBehaviourSwitch::Apply(LevelState state)
{
    if (target)
        target->set_enabled(IsEditorState(state));
}

Ref<System::Object> ColliderRebuildOnChange::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ColliderRebuildOnChange::InitializeSteps()
{
    // The path only has to be there: the reference is taken from the object below.
    Ref<PolylinePath> path;
    // The base initialisation and the path lookup run before the components are read.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<PolylinePath>(this, path, nullptr, false, true, false));
    collider = GetComponent<FarseerCollider>();
    shape = GetComponent<PolylinePath>();
    if (shape)
    {
        // The handler is kept in a member so that OnDestroy can remove the same one it added.
        m_OnChanged = System::Action<>::Bind<&ColliderRebuildOnChange::Rebuild>(this);
        shape->add_Changed(m_OnChanged);
    }
    // Path changes made before the subscription did not reach this object, so the shape is
    // refreshed once here.
    Rebuild();
}

void ColliderRebuildOnChange::OnDestroy()
{
    // The handler is still null when the object is destroyed before its initialisation got as far
    // as subscribing.
    if (shape && m_OnChanged)
        shape->remove_Changed(m_OnChanged);
    Ostrevan::ExtendedBehaviour::OnDestroy();
}

void ColliderRebuildOnChange::Rebuild()
{
    // A change that comes before the collider has a fixture does nothing here.
    if (collider && collider->get_hasFixture())
        collider->RefreshShape();
}
} // namespace Brenvik
