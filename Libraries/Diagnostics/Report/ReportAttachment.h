#pragma once
// ReportAttachment: a file the report overlay sends with every report, with whether the device header goes
// in front of its bytes and the label its record carries.
#include "ScriptAPI/Core/Attributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class SCRIPT_ATTR(Serializable) ReportAttachment final : public System::Object
{
    SCRIPT_CLASS(ReportAttachment, System::Object)

public:
    void Ctor() { System::Object::Ctor(); }
    // Without the header and with an empty label.
    void Ctor(ScriptRuntime::Ref<System::String> path_)
    {
        System::Object::Ctor();
        path = path_;
        label = System::String::Empty();
    }

    ScriptRuntime::Ref<System::String> path;
    bool withHeader = false;
    ScriptRuntime::Ref<System::String> label;
};
} // namespace OstrevanDiagnostics
