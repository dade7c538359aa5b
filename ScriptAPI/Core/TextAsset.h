#pragma once
// QuarnEngine.TextAsset: an asset holding a block of bytes (tables, configuration, level text) that
// game code reads as UTF-8 text or as bytes; each read makes a new string or array, so script code
// never changes the asset. Main thread.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class TextAsset : public Object
{
    SCRIPT_CLASS(TextAsset, Object)

public:
    ScriptRuntime::Ref<System::String> get_text();
    // Empty, never null, for an asset without bytes.
    ScriptRuntime::Ref<System::Array<uint8_t>> get_bytes();
    // The text.
    ScriptRuntime::Ref<System::String> ToString() override;
};
} // namespace QuarnEngine
