/*
 * Forwards the script-side setters of 2D colliders to engine natives. Each native is held in an
 * InternalCall built from its full signature string, and a setter fetches the function with Get()
 * and passes its own object as the first argument. Point arrays go through one shared cast to the
 * engine's array handle. Only a negative path index is checked here; null arrays and other bad
 * input travel on to the native.
 */
#include "ScriptAPI/Physics2D/Collider2D.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace QuarnEngine
{
namespace Collider2DNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

InternalCall<QuarnEngine_Collider2D__set_isTrigger>
    s_SetIsTrigger("QuarnEngine.Collider2D::set_isTrigger(System.Boolean)");
InternalCall<QuarnEngine_EdgeCollider2D__set_points>
    s_EdgeSetPoints("QuarnEngine.EdgeCollider2D::set_points(QuarnEngine.Vector2[])");
InternalCall<QuarnEngine_PolygonCollider2D__set_points>
    s_PolygonSetPoints("QuarnEngine.PolygonCollider2D::set_points(QuarnEngine.Vector2[])");
InternalCall<QuarnEngine_PolygonCollider2D__set_pathCount>
    s_PolygonSetPathCount("QuarnEngine.PolygonCollider2D::set_pathCount(System.Int32)");
InternalCall<QuarnEngine_PolygonCollider2D__SetPath_Internal>
    s_PolygonSetPath("QuarnEngine.PolygonCollider2D::SetPath_Internal(System.Int32,QuarnEngine.Vector2[])");

// Reinterprets the reference's object pointer without copying a point, so the native works on the
// script's own array.
ScriptingArrayPtr ArrayOf(const ScriptRuntime::Ref<System::Array<Vector2>>& points)
{
    return reinterpret_cast<ScriptingArrayPtr>(points.GetObject());
}
} // namespace Collider2DNatives

void Collider2D::set_isTrigger(bool value)
{
    Collider2DNatives::s_SetIsTrigger.Get()(this, value);
}

void EdgeCollider2D::set_points(ScriptRuntime::Ref<System::Array<Vector2>> value)
{
    Collider2DNatives::s_EdgeSetPoints.Get()(this, Collider2DNatives::ArrayOf(value));
}

void PolygonCollider2D::set_points(ScriptRuntime::Ref<System::Array<Vector2>> value)
{
    Collider2DNatives::s_PolygonSetPoints.Get()(this, Collider2DNatives::ArrayOf(value));
}

void PolygonCollider2D::set_pathCount(int32_t value)
{
    Collider2DNatives::s_PolygonSetPathCount.Get()(this, value);
}

void PolygonCollider2D::SetPath(int32_t index, ScriptRuntime::Ref<System::Array<Vector2>> points)
{
    // This check comes before the native is reached, so a negative index raises even when the
    // array is null too.
    if (index < 0)
    {
        // The message formatter takes its arguments as an object array, so the index is boxed into
        // a single slot: -1 gives "Path index -1 is negative."
        ScriptRuntime::Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(1);
        (*args)[0] = ScriptRuntime::Box(index);
        ScriptRuntime::Ref<System::ArgumentOutOfRangeException> exception =
            ScriptRuntime::New<System::ArgumentOutOfRangeException>();
        exception.Get()->Ctor(
            ScriptRuntime::FormatComposite(SCRIPT_STR("Path index {0} is negative.").Get(), args.Get()),
            System::String::FromUtf8("index"));
        ScriptRuntime::Raise(exception.Get());
    }
    Collider2DNatives::s_PolygonSetPath.Get()(this, index, Collider2DNatives::ArrayOf(points));
}
} // namespace QuarnEngine
