#pragma once
// OfflineContentBackend: the shared-content backend of this platform, which has no sharing service. Every
// query answers an empty or neutral value (a new empty list, false, status 0, its fixed text, an empty
// owner) and every command is ignored; it never changes, so its change handlers and listeners are kept
// but never called. Main thread.
#include "Libraries/Diagnostics/Services/ISharedContentBackend.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"

namespace OstrevanDiagnostics
{
class OfflineContentBackend final : public Ostrevan::ChangeNotifier,
                                    public ISharedContentBackend,
                                    public Ostrevan::IChangeSource
{
    SCRIPT_CLASS(OfflineContentBackend, Ostrevan::ChangeNotifier)

public:
    void Ctor();

    // The interface's event, over Changed.
    SCRIPT_EVENT_ACCESSOR void add_Changed(ScriptRuntime::Ref<Ostrevan::SimpleCallback> handler) override;
    SCRIPT_EVENT_ACCESSOR void remove_Changed(ScriptRuntime::Ref<Ostrevan::SimpleCallback> handler) override;
    ScriptRuntime::Ref<ContentItemList> GetItems() override;
    bool Query3() override { return false; }
    bool Query4() override { return false; }
    void Command5(ScriptRuntime::Ref<System::Object>) override {}
    int32_t GetStatus() override { return 0; }
    void SetStatus(int32_t) override {}
    ScriptRuntime::Ref<System::String> Query8() override;
    bool Query9() override { return false; }
    ScriptRuntime::Ref<System::String> GetOwnerText() override;
    void Command11(ScriptRuntime::Ref<System::Object>) override {}
    void RequestPreview(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<ContentRequestStatus>,
                        ScriptRuntime::Ref<Ostrevan::SimpleCallback>) override
    {
    }
    void Upload(int32_t, int32_t, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<UploadProgressCallback>,
                ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>,
                ScriptRuntime::Ref<UploadCompletedCallback>) override
    {
    }

    // IChangeSource.
    int32_t get_Level() override { return 0; }
    void AddChangeListener(ScriptRuntime::Ref<Ostrevan::ChangeCallback> listener) override;
    void RemoveChangeListener(ScriptRuntime::Ref<Ostrevan::ChangeCallback> listener) override;

    // Whether a sharing service is there: never on this platform.
    static bool IsAvailable() { return false; }

    // What the offline backend's text query and the content component's text answer.
    SCRIPT_HIDDEN static constexpr const char* kOfflineText = "Sharing is not available";

    ScriptRuntime::Ref<Ostrevan::SimpleCallback> Changed;
    ScriptRuntime::Ref<System::Collections::Generic::List<Ostrevan::ChangeCallback>> changeListeners;
};
} // namespace OstrevanDiagnostics
