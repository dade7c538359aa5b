#include "ScriptAPI/Physics2D/Physics2D.h"

#include "Runtime/ScriptingBackend/Types/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace Physics2DNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

#define QUARN_PHYSICS2D_NATIVE(variable, method, signature)                                                           \
    InternalCall<QuarnEngine_Physics2D__##method> variable("QuarnEngine.Physics2D::" #method signature)

QUARN_PHYSICS2D_NATIVE(s_GetGravity, get_gravity_Injected, "(QuarnEngine.Vector2&)");
QUARN_PHYSICS2D_NATIVE(s_SetGravity, set_gravity_Injected, "(QuarnEngine.Vector2&)");
QUARN_PHYSICS2D_NATIVE(s_GetQueriesHitTriggers, get_queriesHitTriggers, "()");
QUARN_PHYSICS2D_NATIVE(s_GetIgnoreLayerCollision, GetIgnoreLayerCollision_Internal, "(System.Int32,System.Int32)");

#undef QUARN_PHYSICS2D_NATIVE

constexpr uint32_t kLayerCount = 32;

// Layers are checked as unsigned, so a negative layer is out of range too.
void CheckLayer(int32_t layer, const char* paramName)
{
    if (static_cast<uint32_t>(layer) < kLayerCount)
        return;
    ScriptRuntime::Ref<System::ArgumentOutOfRangeException> exception =
        ScriptRuntime::New<System::ArgumentOutOfRangeException>();
    exception.Get()->Ctor(System::String::FromUtf8("Layer numbers must be between 0 and 31."),
                          System::String::FromUtf8(paramName));
    ScriptRuntime::Raise(exception.Get());
}
} // namespace Physics2DNatives

void Physics2D::EnsureClassInitialized()
{
    if (s_ClassInitialized)
        return;
    s_ClassInitialized = true;
    // The members cache nothing of their own; the cached natives resolve on their first call.
}

Vector2 Physics2D::get_gravity()
{
    EnsureClassInitialized();
    Vector2 result{};
    Physics2DNatives::s_GetGravity.Get()(reinterpret_cast<Vector2f*>(&result));
    return result;
}

void Physics2D::set_gravity(Vector2 value)
{
    EnsureClassInitialized();
    Physics2DNatives::s_SetGravity.Get()(reinterpret_cast<const Vector2f*>(&value));
}

bool Physics2D::get_queriesHitTriggers()
{
    EnsureClassInitialized();
    return Physics2DNatives::s_GetQueriesHitTriggers.Get()();
}

bool Physics2D::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2)
{
    EnsureClassInitialized();
    Physics2DNatives::CheckLayer(layer1, "layer1");
    Physics2DNatives::CheckLayer(layer2, "layer2");
    return Physics2DNatives::s_GetIgnoreLayerCollision.Get()(layer1, layer2);
}
} // namespace QuarnEngine
