#pragma once
// What the bridge tests compare JSON values by: one text that shows a read tree's kinds and values.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace DiagnosticsTests
{
// null; i<n> for a 64-bit integer, d<shortest> for a double, true/false, s'<utf-8>' for a text, {k:v,...}
// and [v,...] for dictionaries and lists; <Class> for anything else.
std::string DescribeJsonValue(System::Object* value);
inline ScriptRuntime::Ref<System::String> TextOf(const std::string& utf8)
{
    return System::String::FromUtf8(utf8);
}
} // namespace DiagnosticsTests
