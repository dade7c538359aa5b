#pragma once
// NamedBridgeEntry: one bridge of the named bridge store: its text key and its bridge-file bytes. Plain
// record, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class NamedBridgeEntry final : public System::Object
{
    SCRIPT_CLASS(NamedBridgeEntry, System::Object)

public:
    void Ctor();
    void Ctor(Ref<System::String> key, Ref<System::Array<uint8_t>> bridgeData);

    Ref<System::String> key;
    Ref<System::Array<uint8_t>> bridgeData;
};
} // namespace Brenvik
