#pragma once
// NamedPayloadEntry: the named bridge entry's shape with any payload; kept for the stored level data that
// builds it. Plain record, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class NamedPayloadEntry final : public System::Object
{
    SCRIPT_CLASS(NamedPayloadEntry, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> key, Ref<System::Object> payload);

    Ref<System::String> key;
    Ref<System::Object> payload;
};
} // namespace Brenvik
