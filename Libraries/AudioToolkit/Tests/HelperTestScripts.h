#pragma once
// A script record for the tests of the plug-in module's generic helpers that the toolkit's libraries use:
// its dictionary is its name, and converting it may call a hook (to change the collection meanwhile).
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace AudioToolkitTests
{
class HelperRecord : public System::Object
{
    SCRIPT_CLASS(HelperRecord, System::Object)

public:
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> ToDictionary()
    {
        if (!onConvert.IsNull())
            onConvert->Invoke();
        auto content = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::Object>>();
        content->Add(System::String::FromUtf8("name"), name);
        return content;
    }

    ScriptRuntime::Ref<System::String> name;
    ScriptRuntime::Ref<System::Action<>> onConvert;
};
} // namespace AudioToolkitTests
