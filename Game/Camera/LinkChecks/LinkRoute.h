#pragma once
// LinkRoute: the route component of a buried switch-linked object, with whether its route is complete, which the
// link check service follows. Main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LinkRoute final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(LinkRoute, QuarnEngine::MonoBehaviour)

public:
    bool complete = true;
};
} // namespace Brenvik
