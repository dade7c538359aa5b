/*
 * Forwards each shared-content call to a backend that a start-up routine creates, and passes the
 * backend's change notices on to the service's own listeners. Until that routine has gone past its
 * first step there is no backend, and a forwarded call raises instead of returning a default. The
 * preview requests at the end reach the backend through the singleton, but stop early with their
 * own answer while available is false. Their listeners hang on the status object, which the
 * request and the backend share.
 */
#include "Libraries/Diagnostics/Services/SharedContentService.h"

#include "Libraries/Diagnostics/Services/OfflineContentBackend.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Utilities/ActionExtensions.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::String;

Ref<System::Object> SharedContentService::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> SharedContentService::Initialize()
{
    // The first MoveNext stops here with backend still null; the second runs the rest in one go,
    // so the backend and its listeners appear together.
    co_yield Ref<System::Object>(Ostrevan::Routine::get_Completed());
    backend = CreateBackend();
    backend->add_Changed(Ostrevan::SimpleCallback::Bind<&SharedContentService::OnBackendChanged>(this));
    if (const Ref<Ostrevan::IChangeSource> source = ScriptRuntime::As<Ostrevan::IChangeSource>(backend))
        source->AddChangeListener(dependencyChangedHandler);
    QuarnEngine::Debug::Log(String::FromUtf8(std::string(kReadyText) + (available ? "True" : "False")));
}

void SharedContentService::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    // Destroyed before the routine passed its yield, the service has no backend to detach from.
    if (backend.IsNull())
        return;
    if (const Ref<Ostrevan::IChangeSource> source = ScriptRuntime::As<Ostrevan::IChangeSource>(backend))
        source->RemoveChangeListener(dependencyChangedHandler);
}

Ref<ISharedContentBackend> SharedContentService::CreateBackend()
{
    return New<OfflineContentBackend>();
}

void SharedContentService::OnBackendChanged()
{
    NotifyChanged();
}

void SharedContentService::RaiseChanged()
{
    Ostrevan::ActionExtensions::SafeInvoke(Changed);
}

ISharedContentBackend& SharedContentService::Backend()
{
    // The forwarding methods all come through here, so a call made too early fails in one uniform
    // way.
    if (backend.IsNull())
        ScriptRuntime::ThrowNullReference();
    return *backend;
}

Ref<ContentItemList> SharedContentService::GetItems()
{
    return Backend().GetItems();
}

bool SharedContentService::Query3()
{
    return Backend().Query3();
}

bool SharedContentService::Query4()
{
    return Backend().Query4();
}

void SharedContentService::Command5(Ref<System::Object> value)
{
    Backend().Command5(value);
}

int32_t SharedContentService::GetStatus()
{
    return Backend().GetStatus();
}

void SharedContentService::SetStatus(int32_t value)
{
    Backend().SetStatus(value);
}

Ref<String> SharedContentService::Query8()
{
    return Backend().Query8();
}

bool SharedContentService::Query9()
{
    return Backend().Query9();
}

Ref<String> SharedContentService::GetOwnerText()
{
    return Backend().GetOwnerText();
}

void SharedContentService::Command11(Ref<System::Object> value)
{
    Backend().Command11(value);
}

void SharedContentService::RequestPreview(Ref<String> itemId, Ref<ContentRequestStatus> status,
                                          Ref<Ostrevan::SimpleCallback> loaded)
{
    // The backend gets a status object even when the caller passed none; such a caller holds no
    // reference to it and so cannot read the outcome.
    Backend().RequestPreview(itemId, status.IsNull() ? New<ContentRequestStatus>() : status, loaded);
}

void SharedContentService::Upload(int32_t first, int32_t second, Ref<String> name, Ref<UploadProgressCallback> progress,
                                  Ref<String> data, Ref<String> preview, Ref<UploadCompletedCallback> completed)
{
    Backend().Upload(first, second, name, progress, data, preview, completed);
}

Ref<SharedContentService> SharedContentService::GetOrAddComponent(Ref<QuarnEngine::Component> component)
{
    Ref<SharedContentService> found = component->GetComponent<SharedContentService>();
    if (!found)
        found = component->get_gameObject()->AddComponent<SharedContentService>();
    return found;
}

void ContentPreviewRequest::Ctor()
{
    Ostrevan::ChangeNotifier::Ctor();
    itemId = String::Empty();
    status = New<ContentRequestStatus>();
}

void ContentPreviewRequest::Request()
{
    if (!SharedContentService::get_Instance()->available)
    {
        status->state = static_cast<int32_t>(ContentRequestState::NotAvailable);
        status->NotifyListeners();
        return;
    }
    // Set and announced before the backend is asked: a NotAvailable left by an earlier attempt is
    // cleared, and whatever state the backend sets comes afterwards. If the backend is still
    // missing, listeners have already heard Requested when the call below raises.
    status->state = static_cast<int32_t>(ContentRequestState::Requested);
    status->NotifyListeners();
    SharedContentService::get_Instance()->RequestPreview(
        itemId, status, Ostrevan::SimpleCallback::Bind<&ContentPreviewRequest::OnLoaded>(this));
}

void ContentPreviewRequest::OnLoaded()
{
    // The state stays as the backend left it. A request that loads thus notifies twice, once from
    // Request and once here.
    status->NotifyListeners();
}
} // namespace OstrevanDiagnostics
