/*
 * Holds the parts of event delivery that do not depend on the handler kind, so the templates in
 * the header share one copy: listing ancestors, testing whether a component is live, and reporting
 * mismatched data or handlers.
 */
#include "ScriptAPI/UI/EventSystems/EventExecution.h"

#include "ScriptAPI/Core/Behaviour.h"
#include "StandIns/ScriptRuntime/Class.h"

#include <string>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void EventExecution::CollectAncestors(const Ref<GameObject>& object, const Ref<TransformList>& chain)
{
    // Emptied first, so a dead object leaves an empty chain, not the contents of an earlier walk.
    chain->Clear();
    if (!object)
        return;
    for (Ref<Transform> at = object->get_transform(); at; at = at->get_parent())
        chain->Add(at);
}

bool EventExecution::IsLiveComponent(const Ref<Component>& component)
{
    // Only behaviours can be disabled; for other components being alive is enough.
    if (Ref<Behaviour> behaviour = ScriptRuntime::As<Behaviour>(component))
        return behaviour->get_isActiveAndEnabled();
    return static_cast<bool>(component);
}

void EventExecution::ThrowWrongData(const Ref<BaseEventData>& data, ScriptRuntime::Class* expected)
{
    // RequireEventData has already ruled out null data, so its class can be read here.
    ScriptRuntime::ThrowArgument(std::string("Invalid type: ") + data.GetObject()->GetClass()->GetFullName() +
                                 " passed to event expecting " + expected->GetFullName());
}

void EventExecution::LogWrongHandler(const Ref<Component>& handler, ScriptRuntime::Class* kind)
{
    const std::string message = std::string("Type ") + kind->GetFullName() + " expected " +
                                handler.GetObject()->GetClass()->GetFullName() + " received.";
    Debug::LogException(Ref<System::Exception>(ScriptRuntime::CreateException(ScriptRuntime::ClassOf<System::Exception>(), message)),
                        Ref<QuarnEngine::Object>(handler));
}
} // namespace QuarnEngine::UI
