#pragma once
// InspectedObject: a game object with the records of those of its script components that carry
// inspector markers, in component order; never empty (Create gives none instead). Main thread.
#include "Libraries/Diagnostics/Console/InspectedComponent.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanDiagnostics
{
class InspectedObject final : public System::Object
{
    SCRIPT_CLASS(InspectedObject, System::Object)

public:
    // A record per live component with marked members; null when none has any. A missing (null or
    // destroyed) game object raises ArgumentNullException.
    static ScriptRuntime::Ref<InspectedObject> Create(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);

    ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject;
    ScriptRuntime::Ref<System::Collections::Generic::List<InspectedComponent>> components;
};
} // namespace OstrevanDiagnostics
