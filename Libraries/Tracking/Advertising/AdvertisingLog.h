#pragma once
// The advertising classes' texts and log lines: each line starts with the advertising prefix, so one
// filter finds them.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace OstrevanTracking::Advertising
{
// Null or empty.
bool IsEmptyText(const ScriptRuntime::Ref<System::String>& text);
std::string AdUtf8(const ScriptRuntime::Ref<System::String>& text);
ScriptRuntime::Ref<System::String> AdText(const std::string& text);
// The object's class name, or "null".
std::string AdTypeName(System::Object* object);
void AdLog(const std::string& text);
void AdWarning(const std::string& text);
void AdError(const std::string& text);
} // namespace OstrevanTracking::Advertising
