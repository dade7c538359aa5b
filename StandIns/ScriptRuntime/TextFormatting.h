#pragma once
// The class library's composite formatting ("{index[,alignment][:format]}") over script values, under
// the invariant culture: the device's culture is never consulted, so "1.5" reads the same everywhere.
// Placeholders are checked the way script code expects (a bad placeholder raises FormatException);
// filling them is the engine's composite formatter, with one value formatter per boxed kind (the
// kinds and their formats: at FormatValueToUtf8). Any thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <string>
#include <string_view>

namespace System
{
class Object;
class String;
} // namespace System

namespace ScriptRuntime
{
// String.Format(format, args): raises ArgumentNullException for a null format or argument array and
// FormatException for a malformed placeholder or an index outside the arguments.
Ref<System::String> FormatComposite(const System::String* format, const System::Array<System::Object>* arguments);

// The value formatters, per boxed kind:
//   null                 nothing
//   string               the text (the format is ignored)
//   integers             "", D, X, F, E, G as the engine formats them; N adds group separators
//   single, double       "" and R give the shortest text that reads back exactly (scientific from
//                        1E+15 up or below 1E-04, 1E+07 for single), F, N, E, G, P with a precision
//   bool, char           "True"/"False", the character
//   enum                 the named value, else the number
//   anything else        its ToString()
//
// One value's text as a placeholder with that format shows it (UTF-8).
std::string FormatValueToUtf8(System::Object* value, std::string_view format);
// The same for the kinds above other than "anything else": false (text untouched) for those, so a
// box's own ToString can use it without coming back to itself.
bool FormatPlainValueToUtf8(System::Object* value, std::string_view format, std::string& text);
// The same for a double or a float, without boxing it (for writers of many numbers).
std::string FormatDoubleToUtf8(double value, std::string_view format);
std::string FormatSingleToUtf8(float value, std::string_view format);
} // namespace ScriptRuntime
