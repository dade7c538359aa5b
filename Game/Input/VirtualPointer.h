#pragma once
// VirtualPointer: the screen position, in pixels, of the pointer that mouse and pad input move when the
// player points at the bridge with a cursor rather than a finger; kept inside the screen, and a change
// notifies its change listeners. It recentres when the input mode becomes the pad mode. One per level
// scene. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class VirtualPointer final : public Ostrevan::Singleton<VirtualPointer>
{
    SCRIPT_CLASS(VirtualPointer, Ostrevan::Singleton<VirtualPointer>)

public:
    // The base routine, then the screen's centre (unannounced) and the input mode's change handler.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    QuarnEngine::Vector2 get_Point() const { return point; }
    void set_Point(QuarnEngine::Vector2 value);
    // Clamps into the screen and stores; whether the stored point changed.
    bool SetPoint(float x, float y);
    void OnInputModeChanged();

    QuarnEngine::Vector2 point{};

private:
    SCRIPT_HIDDEN bool subscribed = false;
};
} // namespace Brenvik
