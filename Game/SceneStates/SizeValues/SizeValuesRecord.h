#pragma once
// Scene data of the size panels: a size that defaults to (1, 1).
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SizeValuesRecord final : public System::Object
{
    SCRIPT_CLASS(SizeValuesRecord, System::Object)

public:
    void Ctor();

    QuarnEngine::Vector2 size{1.0f, 1.0f};
};
} // namespace Brenvik
