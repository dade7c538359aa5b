#pragma once
// The shared-content menus' records: an item of the shared list, the state of one request (telling its
// listeners when it changes) and the request for one item's preview. Main thread.
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"

#include <cstdint>

namespace OstrevanDiagnostics
{
// One item of the shared list: its identifier and the text of whoever shared it.
class SharedContentItem final : public System::Object
{
    SCRIPT_CLASS(SharedContentItem, System::Object)

public:
    ScriptRuntime::Ref<System::String> itemId;
    ScriptRuntime::Ref<System::String> ownerText;
};

// A request's state: requested, nothing to request (an empty identifier) or not available; a backend
// may set others.
enum class ContentRequestState : int32_t
{
    Requested = 0,
    NothingToRequest = 1,
    NotAvailable = 3,
};

class ContentRequestStatus final : public Ostrevan::ChangeNotifier
{
    SCRIPT_CLASS(ContentRequestStatus, Ostrevan::ChangeNotifier)

public:
    int32_t state = static_cast<int32_t>(ContentRequestState::Requested);
};

// The preview of one listed item: reports not available at once while the shared-content service is
// off, else asks the service and tells the status's listeners when the backend has updated it.
class ContentPreviewRequest final : public Ostrevan::ChangeNotifier
{
    SCRIPT_CLASS(ContentPreviewRequest, Ostrevan::ChangeNotifier)

public:
    void Ctor();
    void Request();
    void OnLoaded();

    ScriptRuntime::Ref<System::String> itemId;
    ScriptRuntime::Ref<ContentRequestStatus> status;
};
} // namespace OstrevanDiagnostics
