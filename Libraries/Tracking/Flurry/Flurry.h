#pragma once
// Flurry: the singleton component that keeps the Flurry service's keys per platform, opens the
// service session once through its implementation, can forward the engine's errors and exceptions to
// the service, and offers static posting operations to any code. It clears its implementation when it
// wakes and nothing assigns one in this build, so it opens no session and posts nothing; with
// echoToConsole the statically posted and finished events are still echoed to the console. Main thread.
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "Libraries/Tracking/Flurry/IFlurryImplementation.h"
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan::Tracker::Flurry
{
class SCRIPT_ATTR(ComponentMenu("Ostrevan/Flurry")) Flurry final : public Ostrevan::SingletonMonoBehaviour<Flurry>
{
    SCRIPT_CLASS(Flurry, Ostrevan::SingletonMonoBehaviour<Flurry>)

public:
    // Registers the singleton, keeps the object across scenes when asked, clears the implementation and
    // starts the session (which therefore opens nothing).
    void Awake() override;
    // Once, and only with an implementation: opens the session with the platform's key on iOS and
    // Android (no call elsewhere) and subscribes OnEngineLog to the engine's log when forwardEngineErrors.
    void StartSession();
    void BeginSession() { StartSession(); }
    void ClearImplementation() { implementation = nullptr; }

    // Through the existing instance's implementation; the event names are echoed with echoToConsole.
    static void PostEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters, bool timed);
    static void FinishTimedEvent(Ref<System::String> eventName);
    static void PostError(Ref<System::String> errorId, Ref<System::String> message);
    // Errors go out with the error id, exceptions with the critical one, the message followed by the
    // stack trace; every other log type is ignored.
    static void OnEngineLog(Ref<System::String> message, Ref<System::String> stackTrace, QuarnEngine::LogType type);

    Ref<System::String> iosApiKey;
    Ref<System::String> androidApiKey;
    bool forwardEngineErrors = true;
    bool sessionOption = true;
    bool keepAcrossScenes = true;
    bool echoToConsole = true;
    Ref<IFlurryImplementation> implementation;

    bool get_SessionStarted() { return sessionStarted; }

private:
    bool sessionStarted = false;
};
} // namespace Ostrevan::Tracker::Flurry
