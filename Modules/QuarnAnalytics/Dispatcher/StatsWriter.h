#pragma once
// A small writer of the statistics' JSON object text: unsigned number members and nested objects,
// in the order they are written. Names are our own, so they are not escaped; event names are.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace QuarnEngine::Analytics
{
class StatsWriter
{
public:
    StatsWriter() { m_Text = "{"; }
    void Number(const char* name, uint64_t value);
    void BeginObject(const char* name);
    void EndObject();
    // The object text; closes it.
    const core::string& Finish();

private:
    void Name(const char* name);

    core::string m_Text;
    bool m_First = true;
};
} // namespace QuarnEngine::Analytics
