#pragma once
// Scene data of the size panels without defaults.
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Libraries/Diagnostics/Console/InspectorAttributes.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Models/ModelView.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SCRIPT_ATTR(Serializable) SizeValuesNote final : public System::Object
{
    SCRIPT_CLASS(SizeValuesNote, System::Object)

public:
    Ref<System::String> label;
    float value = 0.0f;
};
} // namespace Brenvik
