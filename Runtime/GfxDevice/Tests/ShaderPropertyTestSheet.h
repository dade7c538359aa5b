#pragma once
// A property sheet for tests of the parameter buffer: plain values, textures, whole constant
// buffers and random-write targets by name ID, each with the source and index its finds report
// (by default the sheet's source and the order the property was set in). It counts the finds, so a
// test can tell which sheet was asked.
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

class ShaderPropertyTestSheet : public ShaderPropertyLookup
{
public:
    explicit ShaderPropertyTestSheet(ShaderPropertySource source = ShaderPropertySource::Local) : m_Source(source) {}

    // The sheet lookup (SetShaderPropertySheetLookup) of a test whose every sheet is a test sheet.
    static const ShaderPropertyLookup* LookUp(const ShaderPropertySheet& sheet)
    {
        return reinterpret_cast<const ShaderPropertyTestSheet*>(&sheet);
    }

    // count elements of 4 (Float), 16 (Vector) or 64 (Matrix) bytes.
    void SetValues(ShaderValueKind kind, int32_t nameID, const float* data, int32_t count)
    {
        const size_t floats = static_cast<size_t>(count) * (kind == ShaderValueKind::Float    ? 1
                                                            : kind == ShaderValueKind::Vector ? 4
                                                                                              : 16);
        Entry& entry = Add(Key(static_cast<int32_t>(kind), nameID));
        entry.floats.assign(data, data + floats);
        entry.count = count;
    }
    void SetFloats(int32_t nameID, std::vector<float> values)
    {
        SetValues(ShaderValueKind::Float, nameID, values.data(), static_cast<int32_t>(values.size()));
    }
    void SetTexture(int32_t nameID, uint32_t texture) { Add(Key(kTexture, nameID)).texture = texture; }
    void SetConstantBuffer(int32_t nameID, const void* buffer, uint32_t value)
    {
        Entry& entry = Add(Key(kConstantBuffer, nameID));
        entry.buffer = buffer;
        entry.value = value;
    }
    void SetRandomWrite(int32_t nameID, int32_t value)
    {
        Add(Key(kRandomWrite, nameID)).value = static_cast<uint32_t>(value);
    }
    // The source and index the last property set reports.
    void Report(ShaderPropertySource source, int32_t index)
    {
        m_Last->source = source;
        m_Last->index = index;
    }

    bool FindValues(ShaderValueKind kind, int32_t nameID, ShaderPropertyFound& found) const override
    {
        ++finds;
        const Entry* entry = Find(Key(static_cast<int32_t>(kind), nameID), found);
        if (entry == nullptr)
            return false;
        found.data = entry->floats.data();
        found.count = entry->count;
        return true;
    }
    bool FindTexture(int32_t nameID, int32_t textureIndex, int32_t samplerIndex, int32_t dimension, ShaderStage,
                     GfxTextureBinding& binding, ShaderPropertyFound& found) const override
    {
        ++finds;
        const Entry* entry = Find(Key(kTexture, nameID), found);
        if (entry == nullptr)
            return false;
        binding.texture = TextureID(entry->texture);
        binding.nameIndex = textureIndex;
        binding.samplerIndex = samplerIndex;
        binding.dimension = dimension;
        found.data = &entry->texture;
        found.count = 1;
        return true;
    }
    bool FindConstantBuffer(int32_t nameID, uint32_t& value, ShaderPropertyFound& found) const override
    {
        ++finds;
        const Entry* entry = Find(Key(kConstantBuffer, nameID), found);
        if (entry == nullptr)
            return false;
        found.data = entry->buffer;
        value = entry->value;
        return true;
    }
    bool FindRandomWrite(int32_t nameID, int32_t& value, ShaderPropertyFound& found) const override
    {
        ++finds;
        const Entry* entry = Find(Key(kRandomWrite, nameID), found);
        if (entry == nullptr)
            return false;
        found.data = &entry->value;
        value = static_cast<int32_t>(entry->value);
        return true;
    }

    mutable int32_t finds = 0;

private:
    // Kinds past the three value kinds.
    static constexpr int32_t kTexture = 3;
    static constexpr int32_t kConstantBuffer = 4;
    static constexpr int32_t kRandomWrite = 5;
    using Key = std::pair<int32_t, int32_t>; // kind, name ID

    struct Entry
    {
        std::vector<float> floats;
        int32_t count = 0;
        uint32_t texture = 0;
        const void* buffer = nullptr;
        uint32_t value = 0;
        ShaderPropertySource source = ShaderPropertySource::Local;
        int32_t index = -1;
    };

    Entry& Add(Key key)
    {
        Entry& entry = m_Entries[key];
        entry = Entry();
        entry.source = m_Source;
        entry.index = m_NextIndex++;
        m_Last = &entry;
        return entry;
    }
    const Entry* Find(Key key, ShaderPropertyFound& found) const
    {
        const auto it = m_Entries.find(key);
        if (it == m_Entries.end())
            return nullptr;
        found.source = it->second.source;
        found.index = it->second.index;
        return &it->second;
    }

    ShaderPropertySource m_Source;
    std::map<Key, Entry> m_Entries;
    Entry* m_Last = nullptr;
    int32_t m_NextIndex = 0;
};
