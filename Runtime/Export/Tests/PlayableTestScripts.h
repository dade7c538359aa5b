#pragma once
// Script classes the playable handle tests hand to playables and outputs: a notification, a receiver
// of notifications and a plain object used as a playable's script instance. The module
// "PlayableTests.dll" is generated from this header (Tests/Generated/PlayableTestScripts.cpp).
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace PlayableTestScripts
{
class Marker : public System::Object, public QuarnEngine::Playables::INotification
{
    SCRIPT_CLASS(Marker, System::Object)
};

class MarkerListener : public System::Object, public QuarnEngine::Playables::INotificationReceiver
{
    SCRIPT_CLASS(MarkerListener, System::Object)

public:
    void OnNotify(QuarnEngine::Playables::PlayableHandle, ScriptRuntime::Ref<QuarnEngine::Playables::INotification>,
                  ScriptRuntime::Ref<System::Object>) override
    {
        ++m_Notified;
    }
    int32_t m_Notified = 0;
};

class Behaviour : public System::Object
{
    SCRIPT_CLASS(Behaviour, System::Object)

public:
    int32_t m_Frames = 0;
};

void RegisterPlayableTestScripts();
} // namespace PlayableTestScripts
