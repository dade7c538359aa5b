#pragma once
// The input-state layer's switchboard: one switch per category (0 game pads, 1 keyboard, 2 mouse),
// the hubs it enables by category (the hub components of its own game object), and the routing of
// listeners to the hubs of the interfaces they implement. Nothing runs while PlatformSupported is
// false: it reads the engine's Input.mousePresent, true only with the device profile's desktop switch
// on, so on a device only touches reach the game. Main thread.
#include "Libraries/AudioToolkit/Input/InputEventHub.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace OstrevanAudio
{
class InputSettings final : public Ostrevan::Singleton<InputSettings>
{
    SCRIPT_CLASS(InputSettings, Ostrevan::Singleton<InputSettings>)

public:
    static bool get_PlatformSupported();

    // False while the platform is not supported; else, while playing, the singleton instance's switch,
    // outside play mode this object's. Setting stores (and, while playing, applies) and notifies.
    bool get_GamepadInputEnabled();
    void set_GamepadInputEnabled(bool value);
    bool get_KeyboardInputEnabled();
    void set_KeyboardInputEnabled(bool value);
    bool get_MouseInputEnabled();
    void set_MouseInputEnabled(bool value);

    // Collects the hubs of this object's game object and enables each by its category's switch.
    void Apply();
    Ref<System::Object> OnInitialize() override;

    static void EnsureHubs();
    // Adds (removes) the listener to every hub whose category's listener interface it implements.
    static void RegisterListener(Ref<System::Object> listener);
    static void UnregisterListener(Ref<System::Object> listener);
    static void ClearAllListeners();
    // Every hub's listener set parked under (reinstalled from) the key, in hub order; nothing while the
    // platform is not supported.
    static void SaveAllListeners(Ref<System::Object> key, bool overwrite);
    static void RestoreAllListeners(Ref<System::Object> key);
    // Per hub, in order: a row (its name, and a row per listener when asked), then a gap; the cursor
    // advanced by what was taken.
    static OstrevanDiagnostics::DebugGuiLayout DrawDebugRows(bool showListeners, OstrevanDiagnostics::DebugGuiLayout cursor);

    bool gamepadInputEnabled = false;
    bool keyboardInputEnabled = false;
    bool mouseInputEnabled = false;

    static inline Ref<System::Collections::Generic::List<InputEventHub>> hubs;
    static inline bool hubsCollected = false;

private:
    SCRIPT_HIDDEN bool Read(bool InputSettings::*field);
    SCRIPT_HIDDEN void Write(bool InputSettings::*field, bool value);
    SCRIPT_HIDDEN static void Route(Ref<System::Object> listener, bool add);
};
} // namespace OstrevanAudio
