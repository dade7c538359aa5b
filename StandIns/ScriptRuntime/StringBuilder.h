#pragma once
// System.Text.StringBuilder: growable UTF-16 text kept as a chain of chunks, as the class library keeps
// it. The builder object holds the last chunk; each chunk links to the one before it
// (m_ChunkPrevious), so appending never copies what was written. Code that reads the chunks (the
// script API's copy into an existing string) walks the chain from the last chunk back.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <string_view>

namespace System
{
class String;
}

namespace System::Text
{
class StringBuilder final : public Object
{
    SCRIPT_CLASS(StringBuilder, Object)

public:
    static constexpr int32_t kDefaultCapacity = 16;
    static constexpr int32_t kMaxChunkSize = 8000;

    void Ctor();
    void Ctor(int32_t capacity); // raises ArgumentOutOfRangeException below 0

    ScriptRuntime::Ref<StringBuilder> Append(ScriptRuntime::Ref<String> text); // null appends nothing
    ScriptRuntime::Ref<StringBuilder> Append(char16_t unit);
    ScriptRuntime::Ref<StringBuilder> AppendUtf16(std::u16string_view text);
    ScriptRuntime::Ref<StringBuilder> Clear();
    int32_t get_Length() const { return m_ChunkOffset + m_ChunkLength; }
    ScriptRuntime::Ref<String> ToString() override;

    // The chunk chain, for readers that copy without allocating.
    StringBuilder* GetChunkPrevious() const { return m_ChunkPrevious.Get(); }
    Array<char16_t>* GetChunkChars() const { return m_ChunkChars.Get(); }
    int32_t GetChunkLength() const { return m_ChunkLength; }

    // The chunk fields (registered, so the collector traces the chain).
    ScriptRuntime::Ref<Array<char16_t>> m_ChunkChars;
    ScriptRuntime::Ref<StringBuilder> m_ChunkPrevious;
    int32_t m_ChunkLength = 0;
    int32_t m_ChunkOffset = 0;
    int32_t m_Capacity = kDefaultCapacity;

private:
    void EnsureChunk();
    void StartNewChunk(int32_t minimum);
};
} // namespace System::Text
