/*
 * Start makes its lookups in order: the user, the tagged object, then its spline computer. The
 * first that fails ends the method through LogNotBound, so the assignment is reached only with
 * both sides present.
 */
#include "Game/SceneComponents/SplineTagBinder.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

void SplineTagBinder::Start()
{
    // Returning the void call logs and leaves in one statement, so a failed start gives one error
    // and touches nothing.
    if (!splineUser)
        return LogNotBound("has no spline user");
    Ref<QuarnEngine::GameObject> tagged = QuarnEngine::GameObject::FindGameObjectWithTag(splineTag);
    if (!tagged)
        return LogNotBound("finds no object tagged \"" + splineTag->ToUtf8() + "\"");
    Ref<Splines::SplineComputer> computer = tagged->GetComponent<Splines::SplineComputer>();
    if (!computer)
        return LogNotBound("finds no spline computer on " + tagged->get_name()->ToUtf8());
    splineUser->set_spline(computer);
}

void SplineTagBinder::LogNotBound(const std::string& reason)
{
    QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
                                     "The spline binder of " + get_gameObject()->get_name()->ToUtf8() + " " + reason +
                                     "; its spline user keeps its spline")),
                                 Ref<QuarnEngine::Object>(this));
}
} // namespace Brenvik
