#pragma once
// RecordXmlWriter: the level records as an XML document, for the capture's diagnostic export. Each record
// is an element named after its class holding one element per registered field in declaration order
// (numbers in the invariant form that reads back to the same value, flags as "true"/"false", byte data
// in Base64, lists as an element per item, sub-records nested); absent values are left out. Elements are
// indented two spaces a level, up to 32 levels (deeper ones keep that indentation). Text is
// escaped, and characters XML 1.0 cannot carry are written as U+FFFD. Any thread, one call at a time per
// record.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>

namespace Brenvik::RecordXmlWriter
{
// The document with its declaration; a value of no record class gives an empty root element of its class.
std::string Write(const ScriptRuntime::Ref<System::Object>& value);
// Text escaped for element content.
std::string Escaped(const std::string& text);
} // namespace Brenvik::RecordXmlWriter
