/*
 * Compares a boxed physics scene by its handle alone and prints that handle.
 */
#include "ScriptAPI/Core/FeatureValueTypes/PhysicsValueTypes.h"

#include "ScriptAPI/Core/ValueTypeSupport.h"

namespace QuarnEngine
{
bool PhysicsScene::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    const PhysicsScene* scene = AsBoxed<PhysicsScene>(other);
    return scene != nullptr && scene->m_Handle == m_Handle;
}

ScriptRuntime::Ref<System::String> PhysicsScene::ToString() const
{
    // The formatter takes its arguments as objects, so the handle is boxed first; handle 7 prints
    // as "(7)".
    ScriptRuntime::Ref<System::Array<System::Object>> args = System::Array<System::Object>::New(1);
    (*args)[0] = ScriptRuntime::Box(m_Handle);
    return ScriptRuntime::FormatComposite(SCRIPT_STR("({0})").Get(), args.Get());
}
} // namespace QuarnEngine
