#include "ScriptAPI/Core/NativeValueClasses.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"

namespace QuarnEngine
{
void AnimationCurve::Ctor()
{
    System::Object::Ctor();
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
    QUARN_DELETE(GetNative(), kMemScriptingNativeRuntime);
}

void RectOffset::Ctor()
{
    System::Object::Ctor();
    if (m_Ptr == nullptr)
        m_Ptr = QUARN_NEW(::RectOffset, kMemScriptingNativeRuntime);
}

RectOffset::~RectOffset()
{
    QUARN_DELETE(GetNative(), kMemScriptingNativeRuntime);
}
} // namespace QuarnEngine
