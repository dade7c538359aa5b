/*
 * Relays events, ends of timed events and errors from static calls to the implementation held by
 * the singleton component, which also opens the service session. Each static post looks up the
 * existing instance and does nothing without one, so callers need no check of their own. The
 * console echo does not depend on an implementation, and errors are not echoed. Once StartSession
 * has subscribed OnEngineLog, the engine's errors and exceptions reach the service through
 * PostError as well.
 */
#include "Libraries/Tracking/Flurry/Flurry.h"

#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Libraries/Tracking/Flurry/FlurryTexts.h"
#include "Libraries/Tracking/Tracker/BackendTexts.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan::Tracker::Flurry
{
namespace FlurryCpp
{
// The engine's platform codes of the two platforms the service has keys for.
constexpr int32_t kIPhonePlatform = 8;
constexpr int32_t kAndroidPlatform = 11;

void Echo(const char* prefix, const Ref<System::String>& name)
{
    QuarnEngine::Debug::Log(
        Ref<System::Object>(System::String::Concat(System::String::FromUtf8(prefix).Get(), name.Get()).Get()));
}
} // namespace FlurryCpp

void NullFlurryImplementation::CloseSession()
{
    ScriptRuntime::RaiseNew<System::NotImplementedException>("The placeholder Flurry implementation has no session.");
}

void Flurry::Awake()
{
    SingletonMonoBehaviour<Flurry>::Awake();
    if (keepAcrossScenes)
        QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(get_gameObject().Get()));
    implementation = nullptr;
    StartSession();
}

void Flurry::StartSession()
{
    if (sessionStarted || implementation.IsNull())
        return;
    // Set only after the check above, so a call without an implementation leaves it clear and a
    // later call can still open the session. It is also set on platforms without a key, where no
    // session is opened but the log may still be forwarded.
    sessionStarted = true;
    const int32_t platform = static_cast<int32_t>(QuarnEngine::Application::get_platform());
    if (platform == FlurryCpp::kAndroidPlatform)
        implementation->OpenSession(androidApiKey, sessionOption);
    else if (platform == FlurryCpp::kIPhonePlatform)
        implementation->OpenSession(iosApiKey, sessionOption);
    if (forwardEngineErrors)
        LogMessageHook::add_MessageReceived(LogMessageHook::LogCallback::Static<&Flurry::OnEngineLog>());
}

void Flurry::PostEvent(Ref<System::String> eventName, Ref<ParameterMap> parameters, bool timed)
{
    Ref<Flurry> instance = get_ExistingInstance();
    if (!instance)
        return;
    if (!instance->implementation.IsNull())
        instance->implementation->PostEvent(eventName, parameters, timed);
    if (instance->echoToConsole)
        FlurryCpp::Echo(FlurryTexts::kEventEcho, eventName);
}

void Flurry::FinishTimedEvent(Ref<System::String> eventName)
{
    Ref<Flurry> instance = get_ExistingInstance();
    if (!instance)
        return;
    if (!instance->implementation.IsNull())
        instance->implementation->FinishTimedEvent(eventName);
    if (instance->echoToConsole)
        FlurryCpp::Echo(FlurryTexts::kTimedEventEcho, eventName);
}

void Flurry::PostError(Ref<System::String> errorId, Ref<System::String> message)
{
    Ref<Flurry> instance = get_ExistingInstance();
    if (instance && !instance->implementation.IsNull())
        instance->implementation->PostError(errorId, message);
}

void Flurry::OnEngineLog(Ref<System::String> message, Ref<System::String> stackTrace, QuarnEngine::LogType type)
{
    const char* errorId = nullptr;
    if (type == QuarnEngine::LogType::Error)
        errorId = FlurryTexts::kErrorId;
    else if (type == QuarnEngine::LogType::Exception)
        errorId = FlurryTexts::kCriticalErrorId;
    else
        return;
    // An Error with message "m" and trace "t" goes out under the id "error" as m, the line
    // separator, then t.
    Ref<System::String> text =
        System::String::Concat(message.Get(), System::String::FromUtf8(BackendTexts::kLineSeparator).Get());
    PostError(System::String::FromUtf8(errorId), System::String::Concat(text.Get(), stackTrace.Get()));
}
} // namespace Ostrevan::Tracker::Flurry
