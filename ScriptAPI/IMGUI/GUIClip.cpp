/*
 * Forwards clip stack and GUI matrix operations to the engine through internal calls. Structs
 * cross that border by address, with script types such as Rect reinterpreted as native ones such
 * as Rectf, so each pair must keep the same memory layout. The clip state itself lives on the
 * engine's side, and each PushClip needs a matching PopClip.
 */
#include "ScriptAPI/IMGUI/GUIClip.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace GUIClipCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Each string names an engine function with its parameter types and has to agree with the
// signature type in the template argument.
constinit InternalCall<QuarnEngine_GUIClip__get_visibleRect_Injected>
    s_get_visibleRect_Injected("QuarnEngine.GUIClip::get_visibleRect_Injected(QuarnEngine.Rect&)");
constinit InternalCall<QuarnEngine_GUIClip__Internal_Push_Injected> s_Internal_Push_Injected(
    "QuarnEngine.GUIClip::Internal_Push_Injected(QuarnEngine.Rect&,QuarnEngine.Vector2&,QuarnEngine.Vector2&,"
    "System.Boolean)");
// Takes no structs, so it is bound directly without an Injected form.
constinit InternalCall<QuarnEngine_GUIClip__Internal_Pop> s_Internal_Pop("QuarnEngine.GUIClip::Internal_Pop()");
constinit InternalCall<QuarnEngine_GUIClip__GetMatrix_Injected>
    s_GetMatrix_Injected("QuarnEngine.GUIClip::GetMatrix_Injected(QuarnEngine.Matrix4x4&)");
constinit InternalCall<QuarnEngine_GUIClip__SetMatrix_Injected>
    s_SetMatrix_Injected("QuarnEngine.GUIClip::SetMatrix_Injected(QuarnEngine.Matrix4x4&)");
} // namespace GUIClipCpp

Rect GUIClip::get_visibleRect()
{
    // The engine writes its result into this local, which is then returned by value.
    Rect rect{};
    GUIClipCpp::s_get_visibleRect_Injected(reinterpret_cast<Rectf*>(&rect));
    return rect;
}

void GUIClip::PushClip(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    Internal_Push(screenRect, scrollOffset, renderOffset, resetOffset);
}

void GUIClip::PopClip()
{
    Internal_Pop();
}

Matrix4x4 GUIClip::GetMatrix()
{
    Matrix4x4 matrix{};
    GUIClipCpp::s_GetMatrix_Injected(reinterpret_cast<Matrix4x4f*>(&matrix));
    return matrix;
}

void GUIClip::SetMatrix(Matrix4x4 matrix)
{
    // Passes the address of this method's own copy, so the caller's matrix is not touched.
    GUIClipCpp::s_SetMatrix_Injected(reinterpret_cast<const Matrix4x4f*>(&matrix));
}

void GUIClip::Internal_Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset)
{
    // The three addresses point at by-value parameters and are valid only until this call returns.
    GUIClipCpp::s_Internal_Push_Injected(reinterpret_cast<const Rectf*>(&screenRect),
                                         reinterpret_cast<const Vector2f*>(&scrollOffset),
                                         reinterpret_cast<const Vector2f*>(&renderOffset), resetOffset);
}

void GUIClip::Internal_Pop()
{
    GUIClipCpp::s_Internal_Pop();
}
} // namespace QuarnEngine
