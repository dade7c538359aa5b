/*
 * Creates and frees the engine values behind the script classes AnimationCurve, Gradient and
 * RectOffset, and forwards RectOffset's side accessors to the engine. Construction and finalising
 * call engine code directly, while the accessors go through the bindings at the top, each looked
 * up by its signature string. Creation and release have to stay matched: the curve uses its own
 * create and destroy functions, the other two the allocation macros with one shared memory label.
 * A RectOffset may also be built around a value it doesn't own, and its finaliser then leaves that
 * value alone.
 */
#include "ScriptAPI/Core/NativeValueClasses.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace NativeValueClassesCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Being constinit, these bindings are initialised at compile time, so they are usable whatever
// order the program's other static objects are constructed in.
constinit InternalCall<QuarnEngine_RectOffset__get_left> s_RectOffset_get_left(
    "QuarnEngine.RectOffset::get_left()");
constinit InternalCall<QuarnEngine_RectOffset__set_left> s_RectOffset_set_left(
    "QuarnEngine.RectOffset::set_left(System.Int32)");
constinit InternalCall<QuarnEngine_RectOffset__get_right> s_RectOffset_get_right(
    "QuarnEngine.RectOffset::get_right()");
constinit InternalCall<QuarnEngine_RectOffset__set_right> s_RectOffset_set_right(
    "QuarnEngine.RectOffset::set_right(System.Int32)");
constinit InternalCall<QuarnEngine_RectOffset__get_top> s_RectOffset_get_top(
    "QuarnEngine.RectOffset::get_top()");
constinit InternalCall<QuarnEngine_RectOffset__set_top> s_RectOffset_set_top(
    "QuarnEngine.RectOffset::set_top(System.Int32)");
constinit InternalCall<QuarnEngine_RectOffset__get_bottom> s_RectOffset_get_bottom(
    "QuarnEngine.RectOffset::get_bottom()");
constinit InternalCall<QuarnEngine_RectOffset__set_bottom> s_RectOffset_set_bottom(
    "QuarnEngine.RectOffset::set_bottom(System.Int32)");
constinit InternalCall<QuarnEngine_RectOffset__get_horizontal> s_RectOffset_get_horizontal(
    "QuarnEngine.RectOffset::get_horizontal()");
constinit InternalCall<QuarnEngine_RectOffset__get_vertical> s_RectOffset_get_vertical(
    "QuarnEngine.RectOffset::get_vertical()");
} // namespace NativeValueClassesCpp

namespace QuarnEngine
{
void AnimationCurve::Ctor()
{
    System::Object::Ctor();
    // The null test keeps a native value that is already in place, so running the constructor
    // again doesn't replace and leak it. The leading :: selects the engine's class; inside this
    // namespace the bare name means the script class.
    if (m_Ptr == nullptr)
        m_Ptr = ::AnimationCurve::CreateFromKeys(nullptr, 0);
}

// What the curve's destroy native does, without the binding table.
AnimationCurve::~AnimationCurve()
{
    if (GetNative() != nullptr)
        ::AnimationCurve::DestroyCreatedCurve(GetNative());
}

void Gradient::Ctor()
{
    System::Object::Ctor();
    if (m_Ptr == nullptr)
        m_Ptr = QUARN_NEW(::Gradient, kMemScriptingNativeRuntime);
}

Gradient::~Gradient()
{
    // The label has to be the one Ctor allocated with.
    QUARN_DELETE(GetNative(), kMemScriptingNativeRuntime);
}

void RectOffset::Ctor()
{
    System::Object::Ctor();
    if (m_Ptr == nullptr)
        m_Ptr = QUARN_NEW(::RectOffset, kMemScriptingNativeRuntime);
}

void RectOffset::Ctor(ScriptRuntime::Ref<System::Object> source, void* borrowed)
{
    System::Object::Ctor();
    // No allocation here: the pointer belongs to the source object, and holding that source in
    // m_SourceStyle keeps the pointer usable.
    m_Ptr = borrowed;
    m_SourceStyle = source;
    m_Borrowed = true;
}

RectOffset::~RectOffset()
{
    if (!m_Borrowed)
        QUARN_DELETE(GetNative(), kMemScriptingNativeRuntime);
}

int32_t RectOffset::get_left()
{
    // The binding receives this wrapper, not m_Ptr.
    return NativeValueClassesCpp::s_RectOffset_get_left(this);
}

void RectOffset::set_left(int32_t value)
{
    NativeValueClassesCpp::s_RectOffset_set_left(this, value);
}

int32_t RectOffset::get_right()
{
    return NativeValueClassesCpp::s_RectOffset_get_right(this);
}

void RectOffset::set_right(int32_t value)
{
    NativeValueClassesCpp::s_RectOffset_set_right(this, value);
}

int32_t RectOffset::get_top()
{
    return NativeValueClassesCpp::s_RectOffset_get_top(this);
}

void RectOffset::set_top(int32_t value)
{
    NativeValueClassesCpp::s_RectOffset_set_top(this, value);
}

int32_t RectOffset::get_bottom()
{
    return NativeValueClassesCpp::s_RectOffset_get_bottom(this);
}

void RectOffset::set_bottom(int32_t value)
{
    NativeValueClassesCpp::s_RectOffset_set_bottom(this, value);
}

int32_t RectOffset::get_horizontal()
{
    // The sum is the engine's, not computed here: left 3 and right 5 give 8.
    return NativeValueClassesCpp::s_RectOffset_get_horizontal(this);
}

int32_t RectOffset::get_vertical()
{
    return NativeValueClassesCpp::s_RectOffset_get_vertical(this);
}
} // namespace QuarnEngine
