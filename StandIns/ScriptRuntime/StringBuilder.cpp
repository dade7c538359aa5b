/*
 * Builds text by copying UTF-16 units into the builder's own chunk and starting another chunk when
 * that one is full. Both Append overloads pass through AppendUtf16, which makes the first array on
 * demand and fills the free room piece by piece. ToString then walks the chain backwards and puts
 * each chunk at its recorded offset. Throughout, m_ChunkOffset counts the units held in earlier
 * chunks, so offset plus length is the whole text length.
 */
#include "StandIns/ScriptRuntime/StringBuilder.h"

#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <cstring>

namespace System::Text
{
using ScriptRuntime::Ref;

void StringBuilder::Ctor()
{
    Object::Ctor();
    m_Capacity = kDefaultCapacity;
}

void StringBuilder::Ctor(int32_t capacity)
{
    if (capacity < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("capacity");
    Object::Ctor();
    // Keeps the first chunk between 1 and 8000 units: 0 becomes 1 and 20000 becomes 8000.
    m_Capacity = std::max(1, std::min(capacity, kMaxChunkSize));
}

void StringBuilder::EnsureChunk()
{
    if (m_ChunkChars.IsNull())
        m_ChunkChars = Array<char16_t>::New(m_Capacity > 0 ? m_Capacity : kDefaultCapacity);
}

// The full chunk moves into a new node behind this one; this builder goes on in a fresh chunk.
void StringBuilder::StartNewChunk(int32_t minimum)
{
    Ref<StringBuilder> previous = ScriptRuntime::New<StringBuilder>();
    previous->m_ChunkChars = m_ChunkChars;
    previous->m_ChunkPrevious = m_ChunkPrevious;
    previous->m_ChunkLength = m_ChunkLength;
    previous->m_ChunkOffset = m_ChunkOffset;
    m_ChunkPrevious = previous;
    // Must run before the length is reset: offset 0 and length 16 become 16 and 0, so get_Length()
    // still answers 16.
    m_ChunkOffset += m_ChunkLength;
    m_ChunkLength = 0;
    // Chunks grow with the text up to the cap: after 16 units, a request for 3 gives max(3,
    // min(16, 8000)) = 16.
    const int32_t size = std::max(minimum, std::min(get_Length(), kMaxChunkSize));
    m_ChunkChars = Array<char16_t>::New(std::max(size, 1));
}

Ref<StringBuilder> StringBuilder::AppendUtf16(std::u16string_view text)
{
    EnsureChunk();
    size_t done = 0;
    while (done < text.size())
    {
        int32_t room = m_ChunkChars->Length() - m_ChunkLength;
        if (room == 0)
        {
            StartNewChunk(static_cast<int32_t>(std::min<size_t>(text.size() - done, kMaxChunkSize)));
            room = m_ChunkChars->Length();
        }
        const size_t count = std::min(text.size() - done, static_cast<size_t>(room));
        std::memcpy(m_ChunkChars->Data() + m_ChunkLength, text.data() + done, count * sizeof(char16_t));
        m_ChunkLength += static_cast<int32_t>(count);
        done += count;
    }
    return Ref<StringBuilder>(this);
}

Ref<StringBuilder> StringBuilder::Append(Ref<String> text)
{
    if (text.IsNull())
        return Ref<StringBuilder>(this);
    return AppendUtf16(text->View());
}

Ref<StringBuilder> StringBuilder::Append(char16_t unit)
{
    return AppendUtf16(std::u16string_view(&unit, 1));
}

Ref<StringBuilder> StringBuilder::Clear()
{
    // Drops the earlier chunks but keeps the current array, which the next append overwrites from
    // index 0.
    m_ChunkPrevious = nullptr;
    m_ChunkOffset = 0;
    m_ChunkLength = 0;
    return Ref<StringBuilder>(this);
}

Ref<String> StringBuilder::ToString()
{
    std::u16string text(static_cast<size_t>(get_Length()), u'\0');
    for (const StringBuilder* chunk = this; chunk != nullptr; chunk = chunk->m_ChunkPrevious.Get())
    {
        // A builder that was never appended to has no array yet; its zero length keeps the null
        // reference from being read.
        if (chunk->m_ChunkLength > 0)
            std::memcpy(text.data() + chunk->m_ChunkOffset, chunk->m_ChunkChars->Data(),
                        static_cast<size_t>(chunk->m_ChunkLength) * sizeof(char16_t));
    }
    return String::New(text);
}
} // namespace System::Text
