#include "Game/BuildingInput/DebugButtonSwitch.h"

#include "Game/BuildingInput/DebugSwitch.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> DebugButtonSwitch::OnInitialize()
{
    // The behaviour to switch is the scene's choice: any behaviour would match a search by type.
    return Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveIfMissing(this, debugSwitch));
}

void DebugButtonSwitch::OnClick()
{
    if (!debugSwitch)
        return;
    if (!behaviour)
        ScriptRuntime::ThrowNullReference("DebugButtonSwitch has no behaviour to switch");
    behaviour->set_enabled(debugSwitch->get_IsActive());
}
} // namespace Brenvik
