#pragma once
// A holder of an object in the editor scene. Main thread.
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
// A recompute keeps the value it was given.
class EditorValueHolder final : public Ostrevan::ValueNode<QuarnEngine::GameObject>
{
    SCRIPT_CLASS(EditorValueHolder, Ostrevan::ValueNode<QuarnEngine::GameObject>)

public:
    Ref<QuarnEngine::GameObject> Compute() override { return currentValue; }
};
} // namespace Brenvik
