#include "Libraries/Diagnostics/Components/ReportOverlay.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/SceneManager.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;

void ReportOverlay::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    attachments = New<System::Collections::Generic::List<ReportAttachment>>();
    serverPort = String::FromUtf8(kDefaultServerPort);
    serverHost = String::FromUtf8(kDefaultServerHost);
    defaultUserText = String::Empty();
    userText = String::Empty();
    status = String::FromUtf8(kIdleStatus);
    sender = New<ReportSender>();
}

void ReportOverlay::Awake()
{
    SingletonMonoBehaviour<ReportOverlay>::Awake();
    const Ref<String> path = QuarnEngine::Application::get_persistentDataPath();
    LogFiles::Init(path);
    LogFiles::PrepareFiles();
    recorder = New<LogRecorder>(path);
    // The scene's list, read after the fields were loaded.
    sender->attachments = attachments;
    userText = QuarnEngine::PlayerPrefs::GetString(String::FromUtf8(kUserTextKey));
    if (requireTargets)
        QuarnEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void ReportOverlay::OnDestroy()
{
    if (!recorder.IsNull())
        recorder->Unsubscribe();
    SingletonMonoBehaviour<ReportOverlay>::OnDestroy();
}
void ReportOverlay::Toggle()
{
    if (DoesInstanceExist())
        get_Instance()->ToggleForce();
    else
        QuarnEngine::Debug::LogWarning(String::FromUtf8(kNoOverlayWarning));
}

void ReportOverlay::ToggleForce()
{
    forceEnabled = !forceEnabled;
}

void ReportOverlay::SendWithoutUi()
{
    sender->Send(serverHost, serverPort, defaultUserText, reportTag);
    UpdateStatus();
}

void ReportOverlay::OnSendPressed()
{
    QuarnEngine::PlayerPrefs::SetString(String::FromUtf8(kUserTextKey), userText);
    sender->Send(serverHost, serverPort, userText, reportTag);
    UpdateStatus();
}

void ReportOverlay::UpdateStatus()
{
    const Ref<String> reply = sender->get_Status();
    if (!reply.IsNull() && reply->ToUtf8() == kSuccessReply)
        status = String::FromUtf8(kSuccessStatus);
    else
        status = String::Concat(String::FromUtf8(kFailurePrefix).Get(), reply.Get());
}

Ref<String> ReportOverlay::ActiveSceneName()
{
    return QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
}
} // namespace OstrevanDiagnostics
