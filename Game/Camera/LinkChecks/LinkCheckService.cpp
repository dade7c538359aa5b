/*
 * Reads the completeness flag of a route. The editor mode is tested first, so painting paths
 * answers false even for a complete route; a null route also answers false.
 */
#include "Game/Camera/LinkChecks/LinkCheckService.h"

#include "Game/Camera/LinkChecks/LinkRoute.h"
#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
bool LinkCheckService::Check(Ref<LinkRoute> route, EditorToolMode editorMode)
{
    if (editorMode == EditorToolMode::Paths)
    {
        QuarnEngine::Debug::LogError(
            Ref<System::Object>(System::String::FromUtf8("LinkCheckService: no link check in this editor mode")));
        return false;
    }
    return route && route->complete;
}
} // namespace Brenvik
