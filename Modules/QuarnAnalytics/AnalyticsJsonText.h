#pragma once
// What the analytics records' JSON forms share: optional text members and a record's compact text.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"

namespace QuarnEngine::Analytics
{
inline void WriteStringIfSet(JSONWrite& writer, const core::string& value, const char* name)
{
    if (!value.empty())
        writer.TransferString(value, name);
}

// Record::Write(JSONWrite&) into a new root object, as compact text.
template <class Record> core::string RecordToJson(const Record& record)
{
    JSONWrite writer;
    record.Write(writer);
    core::string text;
    writer.OutputToString(text, false);
    return text;
}
} // namespace QuarnEngine::Analytics
