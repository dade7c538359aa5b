#pragma once
// Writes program blob entries and blobs the way the shader compiler stores them, for the blob
// reader's tests and fuzz seeds.
#include <cstdint>
#include <string>
#include <vector>

class ShaderBlobEntryWriter
{
public:
    ShaderBlobEntryWriter& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    ShaderBlobEntryWriter& String(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    // Name, then base type, rows, columns, matrix flag, array size, index.
    ShaderBlobEntryWriter& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns,
                                     bool matrix, uint32_t arraySize, uint32_t index)
    {
        String(name).Word(type).Word(rows).Word(columns).Word(matrix ? 1 : 0).Word(arraySize).Word(index);
        return *this;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// A decompressed blob: the entry count, the table of (offset, length), then the entries.
inline std::vector<uint8_t> MakeShaderBlob(const std::vector<std::vector<uint8_t>>& entries)
{
    ShaderBlobEntryWriter header;
    header.Word(static_cast<uint32_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        header.Word(offset).Word(static_cast<uint32_t>(entry.size()));
        offset += static_cast<uint32_t>(entry.size());
    }
    std::vector<uint8_t> blob = header.Bytes();
    for (const std::vector<uint8_t>& entry : entries)
        blob.insert(blob.end(), entry.begin(), entry.end());
    return blob;
}

// The smallest entry of a stamp: program type, no keywords, the given code, no binds, buffers or
// bindings.
inline std::vector<uint8_t> MakeMinimalShaderBlobEntry(uint32_t stamp, uint32_t programType, const std::string& code)
{
    ShaderBlobEntryWriter w;
    w.Word(stamp).Word(programType).Word(0).Word(0).Word(0).Word(0).Word(0);
    if (stamp > 201806139u)
        w.Word(0);
    w.String(code).Word(0).Word(0).Word(0).Word(0);
    return w.Bytes();
}
