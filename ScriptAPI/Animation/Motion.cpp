/*
 * Forwards the loop query to the engine through an internal call bound by its registered name,
 * passing this object along.
 */
#include "ScriptAPI/Animation/Motion.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace MotionCpp
{
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Motion__get_isLooping> s_get_isLooping(
    "QuarnEngine.Motion::get_isLooping()");
} // namespace MotionCpp

bool Motion::get_isLooping()
{
    return MotionCpp::s_get_isLooping.Get()(this);
}
} // namespace QuarnEngine
