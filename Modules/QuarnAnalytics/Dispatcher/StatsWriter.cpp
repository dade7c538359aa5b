/*
 * Builds a JSON object by appending straight to m_Text, with names escaped and m_First deciding
 * whether a comma is due. Nothing checks the nesting: each BeginObject needs its EndObject, and
 * Finish comes once, last.
 */
#include "Modules/QuarnAnalytics/Dispatcher/StatsWriter.h"

#include "Runtime/LogSink/Format.h"

namespace QuarnEngine::Analytics
{
void StatsWriter::Name(const char* name)
{
    if (!m_First)
        m_Text += ',';
    m_First = false;
    m_Text += '"';
    for (const char* c = name; *c != '\0'; ++c)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte == '"' || byte == '\\')
            m_Text += '\\';
        if (byte < 0x20)
            m_Text += Format("\\u%04x", byte);
        else
            m_Text += *c;
    }
    m_Text += "\":";
}

void StatsWriter::Number(const char* name, uint64_t value)
{
    Name(name);
    m_Text += Format("%llu", static_cast<unsigned long long>(value));
}

void StatsWriter::BeginObject(const char* name)
{
    Name(name);
    m_Text += '{';
    m_First = true;
}

void StatsWriter::EndObject()
{
    m_Text += '}';
    // The closed object is itself a member, so the next name needs a comma.
    m_First = false;
}

const core::string& StatsWriter::Finish()
{
    m_Text += '}';
    return m_Text;
}
} // namespace QuarnEngine::Analytics
