#pragma once
// ISharedContentBackend: what answers the shared-content service's operations (the item list, the status
// the menus show, previews and uploads). Backends also take change listeners (IChangeSource). Main thread.
#include "Libraries/Diagnostics/Services/SharedContentRecords.h"
#include "Libraries/StandardScripts/Utilities/Callbacks.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
using ContentItemList = System::Collections::Generic::List<SharedContentItem>;
using UploadProgressCallback = System::Action<float>;
using UploadCompletedCallback = System::Action<bool>;

class ISharedContentBackend
{
    SCRIPT_INTERFACE(ISharedContentBackend)

public:
    SCRIPT_EVENT_ACCESSOR virtual void add_Changed(ScriptRuntime::Ref<Ostrevan::SimpleCallback> handler) = 0;
    SCRIPT_EVENT_ACCESSOR virtual void remove_Changed(ScriptRuntime::Ref<Ostrevan::SimpleCallback> handler) = 0;
    virtual ScriptRuntime::Ref<ContentItemList> GetItems() = 0;
    virtual bool Query3() = 0;
    virtual bool Query4() = 0;
    virtual void Command5(ScriptRuntime::Ref<System::Object> value) = 0;
    // Callers map it to the UI elements they show.
    virtual int32_t GetStatus() = 0;
    // Callers set 0 (reset), 1 (before an upload) and 5 (upload refused).
    virtual void SetStatus(int32_t value) = 0;
    virtual ScriptRuntime::Ref<System::String> Query8() = 0;
    virtual bool Query9() = 0;
    // Compared with an item's owner text.
    virtual ScriptRuntime::Ref<System::String> GetOwnerText() = 0;
    virtual void Command11(ScriptRuntime::Ref<System::Object> value) = 0;
    virtual void RequestPreview(ScriptRuntime::Ref<System::String> itemId, ScriptRuntime::Ref<ContentRequestStatus> status,
                                ScriptRuntime::Ref<Ostrevan::SimpleCallback> loaded) = 0;
    virtual void Upload(int32_t first, int32_t second, ScriptRuntime::Ref<System::String> name,
                        ScriptRuntime::Ref<UploadProgressCallback> progress, ScriptRuntime::Ref<System::String> data,
                        ScriptRuntime::Ref<System::String> preview,
                        ScriptRuntime::Ref<UploadCompletedCallback> completed) = 0;
};
} // namespace OstrevanDiagnostics
