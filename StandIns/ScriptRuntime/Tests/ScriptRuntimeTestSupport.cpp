/*
 * Starts the runtime for the tests and converts between script objects and C++ strings, so that
 * expectations can be written as plain text.
 */
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <cstring>

namespace ScriptRuntimeTests
{
void EnsureRuntime()
{
    // A static local is initialised once, so later calls do nothing. The order matters: the
    // runtime starts before any registration, and the core module comes before the sample scripts.
    static const bool s_Started = []
    {
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        Sample::RegisterSampleScripts();
        RegisterTestClasses();
        return true;
    }();
    (void)s_Started;
}

ScriptRuntime::Ref<System::Array<uint8_t>> BytesOf(std::string_view bytes)
{
    ScriptRuntime::Ref<System::Array<uint8_t>> array = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

std::string TextOf(const ScriptRuntime::Ref<System::Array<uint8_t>>& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(bytes->Length()));
}

std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // Other C++ exceptions are not caught here and reach the test.
        return exception.Get()->GetClass()->GetFullName();
    }
    return "";
}
ScriptRuntime::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}
} // namespace ScriptRuntimeTests
