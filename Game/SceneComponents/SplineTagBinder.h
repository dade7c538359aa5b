#pragma once
// Hands a scene's tagged spline to a spline user: at start, the object tagged splineTag is found and its
// spline computer becomes the spline of splineUser. When no object carries the tag, or it has no spline
// computer, or no user is set, one error naming this object is logged and the user keeps its spline.
// Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/Splines/SplineUser.h"

#include <string>

namespace Brenvik
{
class SplineTagBinder final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SplineTagBinder, QuarnEngine::MonoBehaviour)

public:
    void Start();

    ScriptRuntime::Ref<System::String> splineTag;
    ScriptRuntime::Ref<Splines::SplineUser> splineUser;

private:
    SCRIPT_HIDDEN void LogNotBound(const std::string& reason);
};
} // namespace Brenvik
