#pragma once
// A component that follows the building cursor of mouse and pad play: each enable once the cursor is resolved, the
// cursor updates at once. Main thread.
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/Input/IControllerCursor.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class CursorFollower final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CursorFollower, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // Each enable once the cursor is resolved: the cursor updates at once.
    void OnActivate() override;
    void OnRefresh() override;

    Ref<ControllerCursor> cursor;
};
} // namespace Brenvik
