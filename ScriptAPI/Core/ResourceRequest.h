#pragma once
// QuarnEngine.ResourceRequest: the operation of an asynchronous resource load. The engine loads the
// first asset under the path that can stand for the type when it integrates the operation; `asset`
// then finds it among the loaded objects by the path and type the request was made with (asked
// before completion, it loads the asset at once). Main thread, except the finaliser.
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class ResourceRequest : public AsyncOperation
{
    SCRIPT_CLASS(ResourceRequest, AsyncOperation)

public:
    // Null when nothing of the type is stored under the path.
    ScriptRuntime::Ref<QuarnEngine::Object> get_asset();

    ScriptRuntime::Ref<System::String> m_Path;
    ScriptRuntime::Ref<System::Type> m_Type;
};
} // namespace QuarnEngine
