#pragma once
// LinkCheckService: answers whether a switch route (a LinkRoute) can be followed from its switch to its
// object; while the level editor paints paths it logs an error and answers false. LinkRoute: the route component of a
// buried switch-linked object, with whether its route is complete. Main thread.
#include "Game/Camera/LinkChecks/LinkRoute.h"
#include "Game/EditorModes/EditorToolMode.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LinkCheckService final : public Ostrevan::Singleton<LinkCheckService>
{
    SCRIPT_CLASS(LinkCheckService, Ostrevan::Singleton<LinkCheckService>)

public:
    // The editor's mode is given by the caller: the level editor lives above this service.
    bool Check(Ref<LinkRoute> route, EditorToolMode editorMode);
};
} // namespace Brenvik
