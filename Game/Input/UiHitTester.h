#pragma once
// Answers whether the canvas UI lies under a screen point, so that touches meant for the interface are not taken for
// the play field: true only when the current event system's ray casters hit at least two game objects without the
// excluded tag (a lone background is not UI). The suspending test switches the world canvas's ray caster off during the
// cast and back on after it, also when the cast fails. The event data and result list are reused, so a test allocates
// nothing after the first. Without a current event system a test raises NullReferenceException. Main thread; not
// reentrant.
#include "Game/Input/RaycastSwitch.h"
#include "Game/Input/WorldCanvasRaycaster.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class UiHitTester : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(UiHitTester, Ostrevan::ExtendedBehaviour)

public:
    bool IsOverUi(float x, float y) { return Test(x, y, false); }
    bool IsOverUiSuspending(float x, float y) { return Test(x, y, true); }
    Ref<System::Object> OnInitialize() override;

    // The tag of hits that never count.
    SCRIPT_HIDDEN static constexpr const char* kExcludedTag = "UiHitIgnored";

    Ref<QuarnEngine::UI::PointerEventData> eventData;
    Ref<QuarnEngine::UI::RaycastResults> results;
    Ref<RaycastSwitch> suspendedTarget;

private:
    SCRIPT_HIDDEN bool Test(float x, float y, bool suspend);
    SCRIPT_HIDDEN static Ref<System::String> ExcludedTag();
};
} // namespace Brenvik
