/*
 * Passes a screen point to the native hit test and returns the element found.
 */
#include "ScriptAPI/Core/GUILayer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace GUILayerNatives
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_GUILayer__HitTest_Injected>
    s_HitTest("QuarnEngine.GUILayer::HitTest_Injected(QuarnEngine.Vector3&)");
} // namespace GUILayerNatives

ScriptRuntime::Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition)
{
    // The point goes by address, so Vector3 and Vector3f must share one layout.
    return ScriptRuntime::As<GUIElement>(
        GUILayerNatives::s_HitTest.Get()(this, reinterpret_cast<const Vector3f*>(&screenPosition)));
}
} // namespace QuarnEngine
