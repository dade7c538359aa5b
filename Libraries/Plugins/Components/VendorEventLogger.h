#pragma once
// VendorEventLogger: a developer's view of the native plug-in's three text events (PluginEventHub's
// Event10, Event11 and Event22). While enabled, and only when listenOnEnable is set, it is subscribed
// to them (then it sets the plug-in configuration's flag) and logs each message; the last message of
// the second and third events stays in lastMessage for the inspector. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class VendorEventLogger final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(VendorEventLogger, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kNoMessage = "No message yet";
    SCRIPT_HIDDEN static constexpr const char* kFirstPrefix = "Plug-in message: ";
    SCRIPT_HIDDEN static constexpr const char* kSecondPrefix = "Plug-in status: ";
    SCRIPT_HIDDEN static constexpr const char* kThirdPrefix = "Plug-in notice: ";

    void Ctor();
    void OnEnable();
    void OnDisable();

    void OnFirstMessage(Ref<System::String> text);
    void OnSecondMessage(Ref<System::String> text);
    void OnThirdMessage(Ref<System::String> text);

    Ref<System::String> lastMessage;
    bool listenOnEnable = true;
};
} // namespace OstrevanPlugins
