/*
 * Stores the three category switches, turns the matching hub components on or off, and passes
 * listeners on to those hubs. The setters go through Write, which calls Apply while playing; Apply
 * collects the hubs into the static list that the static operations walk. OnInitialize fills that
 * list at start, and RegisterListener does so through EnsureHubs if no collection has been made
 * yet. Until Apply has run on a supported platform the list is null, which is why its users test
 * it before looping.
 */
#include "Libraries/AudioToolkit/Input/InputSettings.h"

#include "Libraries/AudioToolkit/Input/GamepadEventHub.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace OstrevanAudio
{
using Hubs = System::Collections::Generic::List<InputEventHub>;

bool InputSettings::get_PlatformSupported()
{
    return QuarnEngine::Input::get_mousePresent();
}

// The member pointer lets one routine serve all three switches. While playing, a call on any
// settings object reads the singleton's switch, not its own.
bool InputSettings::Read(bool InputSettings::*field)
{
    if (!get_PlatformSupported())
        return false;
    if (QuarnEngine::Application::get_isPlaying())
        return get_Instance().Get()->*field;
    return this->*field;
}

// The value is stored even without platform support: Apply then returns at once and Read keeps
// answering false until support is there. Outside play mode the hubs are not touched, but the
// change is still notified.
void InputSettings::Write(bool InputSettings::*field, bool value)
{
    if (QuarnEngine::Application::get_isPlaying())
    {
        Ref<InputSettings> instance = get_Instance();
        instance.Get()->*field = value;
        instance->Apply();
    }
    else
        this->*field = value;
    NotifyChanged();
}

bool InputSettings::get_GamepadInputEnabled()
{
    return Read(&InputSettings::gamepadInputEnabled);
}

void InputSettings::set_GamepadInputEnabled(bool value)
{
    Write(&InputSettings::gamepadInputEnabled, value);
}

bool InputSettings::get_KeyboardInputEnabled()
{
    return Read(&InputSettings::keyboardInputEnabled);
}

void InputSettings::set_KeyboardInputEnabled(bool value)
{
    Write(&InputSettings::keyboardInputEnabled, value);
}

bool InputSettings::get_MouseInputEnabled()
{
    return Read(&InputSettings::mouseInputEnabled);
}

void InputSettings::set_MouseInputEnabled(bool value)
{
    Write(&InputSettings::mouseInputEnabled, value);
}

void InputSettings::Apply()
{
    if (!get_PlatformSupported())
        return;
    Ref<Hubs> found = ScriptRuntime::New<Hubs>();
    GetComponents<InputEventHub>(found);
    hubs = found;
    // Indexed by category, so the order must stay game pads, keyboard, mouse. The range check
    // below keeps out the base class's -1, which would index before the array.
    const bool switches[] = {gamepadInputEnabled, keyboardInputEnabled, mouseInputEnabled};
    for (const Ref<InputEventHub>& hub : *hubs)
    {
        const int32_t category = hub->get_Category();
        if (category >= 0 && category <= 2)
            hub->set_enabled(switches[category]);
    }
}

// Each settings object collects its hubs when it starts, so a later scene's settings (or a test's)
// does not keep the hubs of one that is gone.
Ref<System::Object> InputSettings::OnInitialize()
{
    hubsCollected = true;
    Apply();
    return Ostrevan::Singleton<InputSettings>::OnInitialize();
}

void InputSettings::EnsureHubs()
{
    if (hubsCollected)
        return;
    // Set before Apply, so a RegisterListener call made while Apply enables hubs does not start a
    // second collection.
    hubsCollected = true;
    get_Instance()->Apply();
}

// Every hub is tried, so a listener implementing both IKeyboardListener and IMouseListener reaches
// the hubs of categories 1 and 2; a hub whose interface it lacks is skipped. The casts rely on the
// category number: a hub answering 0 must be a GamepadEventHub.
void InputSettings::Route(Ref<System::Object> listener, bool add)
{
    if (!hubs)
        return;
    for (const Ref<InputEventHub>& hub : *hubs)
    {
        switch (hub->get_Category())
        {
        case 0:
            if (Ref<IGamepadListener> gamepad = ScriptRuntime::As<IGamepadListener>(listener))
            {
                Ref<GamepadEventHub> typed = ScriptRuntime::Cast<GamepadEventHub>(hub);
                add ? typed->AddListener(gamepad) : typed->RemoveListener(gamepad);
            }
            break;
        case 1:
            if (Ref<IKeyboardListener> keyboard = ScriptRuntime::As<IKeyboardListener>(listener))
            {
                Ref<KeyboardEventHub> typed = ScriptRuntime::Cast<KeyboardEventHub>(hub);
                add ? typed->AddListener(keyboard) : typed->RemoveListener(keyboard);
            }
            break;
        case 2:
            if (Ref<IMouseListener> mouse = ScriptRuntime::As<IMouseListener>(listener))
            {
                Ref<MouseEventHub> typed = ScriptRuntime::Cast<MouseEventHub>(hub);
                add ? typed->AddListener(mouse) : typed->RemoveListener(mouse);
            }
            break;
        default:
            break;
        }
    }
}

void InputSettings::RegisterListener(Ref<System::Object> listener)
{
    if (!get_PlatformSupported())
        return;
    EnsureHubs();
    Route(listener, true);
}

void InputSettings::UnregisterListener(Ref<System::Object> listener)
{
    if (!get_PlatformSupported())
        return;
    // No EnsureHubs here: removing a listener does not trigger the first collection, and Route
    // returns while the list is null.
    Route(listener, false);
}

// Has no platform check, unlike saving and restoring, so it still reaches the collected hubs after
// support has gone.
void InputSettings::ClearAllListeners()
{
    if (!hubs)
        return;
    for (const Ref<InputEventHub>& hub : *hubs)
        hub->ClearListeners();
}

void InputSettings::SaveAllListeners(Ref<System::Object> key, bool overwrite)
{
    if (!get_PlatformSupported() || !hubs)
        return;
    for (const Ref<InputEventHub>& hub : *hubs)
        hub->SaveListeners(key, overwrite);
}

void InputSettings::RestoreAllListeners(Ref<System::Object> key)
{
    if (!get_PlatformSupported() || !hubs)
        return;
    for (const Ref<InputEventHub>& hub : *hubs)
        hub->RestoreListeners(key);
}

// The cursor parameter is a copy that NextRow advances, so the caller must go on from the returned
// one. A hub with two listeners takes three rows and the gap when they are shown, one row and the
// gap otherwise.
OstrevanDiagnostics::DebugGuiLayout InputSettings::DrawDebugRows(bool showListeners, OstrevanDiagnostics::DebugGuiLayout cursor)
{
    using OstrevanDiagnostics::DebugGuiLayout;
    constexpr float kGapHeight = 5.0f;
    if (!get_PlatformSupported() || !hubs)
        return cursor;
    const float rowHeight = OstrevanDiagnostics::DebugGuiScale::get_RowHeight();
    for (const Ref<InputEventHub>& hub : *hubs)
    {
        const QuarnEngine::Rect nameRow = DebugGuiLayout::NextRow(cursor, rowHeight);
        if (showListeners)
        {
            QuarnEngine::GUI::Label(nameRow, hub->get_DebugName());
            static const Ref<System::String> prefix = System::String::FromUtf8("  listener: ");
            for (const Ref<System::Object>& listener : *hub->listeners)
            {
                const QuarnEngine::Rect row = DebugGuiLayout::NextRow(cursor, rowHeight);
                QuarnEngine::GUI::Label(row, System::String::Concat(prefix.Get(), listener->ToString().Get()));
            }
        }
        DebugGuiLayout::NextRow(cursor, kGapHeight);
    }
    return cursor;
}
} // namespace OstrevanAudio
