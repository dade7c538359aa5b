#pragma once
// LinkModeToggle: while building, a tap on a beam or road link switches it between drivable and
// structural: the link is replaced by one of the same type between the same points with the other mode,
// as one undo step, with a sound for each direction. Ropes never switch. It also prepares the per-type
// link counters of the cost count. Main thread only.
#include "Game/Input/InputDevice.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeController;
class BridgeElement;
class BuildingSettings;
class EditorInteractionState;
class GestureSource;
class InputModeController;
class LinkTypeCounter;
class TutorialPermissions;
namespace Session
{
class SelectionManager;
}

class LinkModeToggle final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LinkModeToggle, Ostrevan::ExtendedBehaviour)

public:
    // The input mode in which building input is ignored: one no device reports, set by other code.
    static constexpr InputDevice kIgnoredInputMode = static_cast<InputDevice>(3);
    SCRIPT_HIDDEN static constexpr const char* kToDrivableSound = "link_to_road";
    SCRIPT_HIDDEN static constexpr const char* kToStructuralSound = "link_to_beam";

    // Takes the scene's controller, gestures, gate, selection, input mode and settings where the fields are still empty.
    void Start();
    void OnEnable();
    void OnDisable();

    // Every link type counted 0, stale entries gone.
    static void ResetTypeCounters(Ref<LinkTypeCounter> counter);
    static void AddAllTypes(Ref<LinkTypeCounter> counter);

    void OnTap(bool handled, QuarnEngine::Vector3 screenPoint);
    // Switches the selected link's mode; false when nothing switched.
    bool ToggleLinkMode(QuarnEngine::Vector3 screenPoint);
    // The building pointer's click: the highlighted link switches only while tutorial permission 19 is set.
    bool ToggleHighlightedLink(QuarnEngine::Vector2 screenPoint);

    Ref<BridgeController> controller;
    Ref<GestureSource> gestures;
    Ref<BuildingSettings> buildSettings;
    // Building input waits while the interaction has not settled.
    Ref<EditorInteractionState> inputGate;
    // The scene's selection: a tap's pick becomes it, and the toggle switches what it holds.
    Ref<Session::SelectionManager> selection;
    Ref<InputModeController> inputMode;
    Ref<TutorialPermissions> permissions;
    SCRIPT_EVENT(ModeToggled, System::Action<>)

private:
    void Subscribe();
    bool IsGateOpen();
    Ref<System::Action<bool, QuarnEngine::Vector3>> m_OnTap;
    bool m_Subscribed = false;
};
} // namespace Brenvik
