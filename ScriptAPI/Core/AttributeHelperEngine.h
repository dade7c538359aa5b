#pragma once
// QuarnEngine.AttributeHelperEngine: the questions about a behaviour class that its attributes answer
// (its required components, the class that forbids a second instance, whether it runs in edit mode,
// its default execution order), answered from the script side by reflection. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class AttributeHelperEngine final : public System::Object
{
    SCRIPT_CLASS(AttributeHelperEngine, System::Object)

public:
    // The class nearest to MonoBehaviour, from `type` up to (not including) MonoBehaviour, that carries
    // DisallowMultipleComponent itself; null when none does.
    static ScriptRuntime::Ref<System::Type>
    GetParentTypeDisallowingMultipleInclusion(ScriptRuntime::Ref<System::Type> type);
    // The component types RequireComponent names on `type` and its bases (most derived first); null when
    // none. A class directly below MonoBehaviour with exactly one attribute gets its three slots as they
    // are, nulls included.
    static ScriptRuntime::Ref<System::Array<System::Type>> GetRequiredComponents(ScriptRuntime::Ref<System::Type> type);
    // 2 for ExecuteAlways, 1 for ExecuteInEditMode on the nearest class that carries either; else 0.
    static int32_t CheckIsEditorScript(ScriptRuntime::Ref<System::Type> type);
    // The order of the class's own DefaultExecutionOrder; 0 without one.
    static int32_t GetDefaultExecutionOrderFor(ScriptRuntime::Ref<System::Type> type);

    // Made by the class's static initialisation: one-element arrays of the attribute types the engine
    // asks about.
    static inline ScriptRuntime::Ref<System::Array<System::Type>> _disallowMultipleComponentArray;
    static inline ScriptRuntime::Ref<System::Array<System::Type>> _executeInEditModeArray;
    static inline ScriptRuntime::Ref<System::Array<System::Type>> _requireComponentArray;
    SCRIPT_HIDDEN static void InitializeStatics();
};
} // namespace QuarnEngine
