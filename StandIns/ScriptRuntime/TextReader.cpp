/*
 * Reads text one UTF-16 unit at a time or by the line, first for a general reader and then for one
 * over a string. The general line and rest-of-text loops pull units through the virtual Read and
 * Peek until a negative value. The string reader replaces both loops with searches and slices of
 * its text, sharing one position with Peek and Read, and raises once closed.
 */
#include "StandIns/ScriptRuntime/TextReader.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <string>

namespace System::IO
{
using ScriptRuntime::Ref;

Ref<String> TextReader::ReadLine()
{
    std::u16string line;
    for (;;)
    {
        const int32_t c = Read();
        // Units already collected form a last line without a terminator; "a\n" gives "a" and then
        // null, not an extra empty line.
        if (c < 0)
            return line.empty() ? Ref<String>() : String::New(line);
        if (c == u'\r' || c == u'\n')
        {
            // Peek keeps "\r\n" one line end; consuming the "\n" here stops the next call from
            // returning an empty line.
            if (c == u'\r' && Peek() == u'\n')
                Read();
            return String::New(line);
        }
        line.push_back(static_cast<char16_t>(c));
    }
}

Ref<String> TextReader::ReadToEnd()
{
    std::u16string text;
    for (int32_t c = Read(); c >= 0; c = Read())
        text.push_back(static_cast<char16_t>(c));
    return String::New(text);
}

void StringReader::Ctor(Ref<String> s)
{
    TextReader::Ctor();
    if (s.IsNull())
        ScriptRuntime::ThrowArgumentNull("s");
    m_Text = static_cast<Ref<String>&&>(s);
    m_Position = 0;
}

const String& StringReader::Text() const
{
    // Peek and both bulk reads come through here, and Read through Peek, so a closed reader raises
    // before the position is used.
    if (m_Text.IsNull())
    {
        Ref<ObjectDisposedException> exception = ScriptRuntime::New<ObjectDisposedException>();
        exception->SetMessage(String::FromUtf8("Cannot read from a closed TextReader."));
        ScriptRuntime::Raise(exception);
    }
    return *m_Text.Get();
}

int32_t StringReader::Peek()
{
    const String& text = Text();
    return m_Position < text.GetLength() ? text.View()[static_cast<size_t>(m_Position)] : -1;
}

int32_t StringReader::Read()
{
    const int32_t c = Peek();
    if (c >= 0)
        ++m_Position;
    return c;
}

Ref<String> StringReader::ReadLine()
{
    const std::u16string_view text = Text().View();
    if (static_cast<size_t>(m_Position) >= text.size())
        return Ref<String>();
    const size_t start = static_cast<size_t>(m_Position);
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos)
        end = text.size();
    size_t next = end;
    // Steps over the terminator: in "a\r\nb" end is 1 and next 3, while a lone "\r" or "\n" adds
    // 1.
    if (next < text.size())
        next += text[next] == u'\r' && next + 1 < text.size() && text[next + 1] == u'\n' ? 2 : 1;
    m_Position = static_cast<int32_t>(next);
    return String::New(text.substr(start, end - start));
}

Ref<String> StringReader::ReadToEnd()
{
    // At the end this gives an empty string, where ReadLine gives null.
    const std::u16string_view text = Text().View();
    const size_t start = static_cast<size_t>(m_Position);
    m_Position = static_cast<int32_t>(text.size());
    return String::New(text.substr(start));
}

void StringReader::Close()
{
    m_Text = Ref<String>();
}
} // namespace System::IO
