#pragma once
// SharedContentService: the one way the menus reach shared content (the item list, previews, uploads, the
// status they show). Each operation goes to the backend the initialisation made, the offline one here;
// before that, calls raise NullReferenceException. While available is false (unless the scene sets it)
// preview requests report not available without asking the backend. Main thread.
#include "Libraries/Diagnostics/Services/ISharedContentBackend.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace OstrevanDiagnostics
{
class SharedContentService final : public Ostrevan::Singleton<SharedContentService>
{
    SCRIPT_CLASS(SharedContentService, Ostrevan::Singleton<SharedContentService>)

public:
    ScriptRuntime::Ref<System::Object> OnInitialize() override;
    // An empty step, then the backend made and listened to, and a line logged with available.
    ScriptRuntime::Ref<System::Collections::IEnumerator> Initialize();
    void OnDestroy();
    static ScriptRuntime::Ref<ISharedContentBackend> CreateBackend();
    // The backend changed: the service's change listeners hear it.
    void OnBackendChanged();
    void RaiseChanged();

    ScriptRuntime::Ref<ContentItemList> GetItems();
    bool Query3();
    bool Query4();
    void Command5(ScriptRuntime::Ref<System::Object> value);
    int32_t GetStatus();
    void SetStatus(int32_t value);
    ScriptRuntime::Ref<System::String> Query8();
    bool Query9();
    ScriptRuntime::Ref<System::String> GetOwnerText();
    void Command11(ScriptRuntime::Ref<System::Object> value);
    // A missing status is replaced by a new one.
    void RequestPreview(ScriptRuntime::Ref<System::String> itemId, ScriptRuntime::Ref<ContentRequestStatus> status,
                        ScriptRuntime::Ref<Ostrevan::SimpleCallback> loaded);
    void Upload(int32_t first, int32_t second, ScriptRuntime::Ref<System::String> name,
                ScriptRuntime::Ref<UploadProgressCallback> progress, ScriptRuntime::Ref<System::String> data,
                ScriptRuntime::Ref<System::String> preview, ScriptRuntime::Ref<UploadCompletedCallback> completed);

    // The component of the service's fixed type on the component's game object, added when missing.
    static ScriptRuntime::Ref<SharedContentService> GetOrAddComponent(ScriptRuntime::Ref<QuarnEngine::Component> component);

    // What precedes available in the line the initialisation logs.
    SCRIPT_HIDDEN static constexpr const char* kReadyText = "Shared content ready; available: ";

    ScriptRuntime::Ref<Ostrevan::SimpleCallback> Changed;
    bool available = false;
    ScriptRuntime::Ref<ISharedContentBackend> backend;

private:
    SCRIPT_HIDDEN ISharedContentBackend& Backend();
};
} // namespace OstrevanDiagnostics
