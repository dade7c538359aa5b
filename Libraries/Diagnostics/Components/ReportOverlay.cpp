#include "Libraries/Diagnostics/Components/ReportOverlay.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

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
    if (requireTargets)
        QuarnEngine::Object::DontDestroyOnLoad(get_gameObject());
}

void ReportOverlay::OnDestroy()
{
    if (!recorder.IsNull())
        recorder->Unsubscribe();
    SingletonMonoBehaviour<ReportOverlay>::OnDestroy();
}
} // namespace OstrevanDiagnostics
