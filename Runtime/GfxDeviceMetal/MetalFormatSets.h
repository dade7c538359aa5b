#pragma once
// The Metal device's format sets: each distinct combination of a render-target set's pixel formats,
// sample count and colour count gets a dense 16-bit index, which pipeline keys carry in place of
// the formats; an index leads back to its formats.
//
// Threads: the thread that drives the device.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

struct RenderTargetSetup;

// The registries' map order: records compared as words of Word, from the last word to the first.
template <class Word, class Record> bool IsLessByWordsLastFirst(const Record& a, const Record& b)
{
    static_assert(sizeof(Record) % sizeof(Word) == 0, "a record is whole words");
    constexpr size_t kWords = sizeof(Record) / sizeof(Word);
    Word left[kWords], right[kWords];
    std::memcpy(left, &a, sizeof(left));
    std::memcpy(right, &b, sizeof(right));
    for (size_t i = kWords; i-- > 0;)
    {
        if (left[i] != right[i])
            return left[i] < right[i];
    }
    return false;
}

// Compared as 11 16-bit words (the colour formats, depth format and reserved word, then the sample
// and colour counts in one word), last word first.
struct MetalFormatSet
{
    static constexpr uint32_t kMaxColors = 8;
    uint16_t colorFormats[kMaxColors];
    uint16_t depthFormat;
    uint16_t reserved;
    uint8_t sampleCount;
    uint8_t colorCount;
};
static_assert(sizeof(MetalFormatSet) == 22, "format sets are compared as 11 words");

// The set's formats (zero beyond the colour count); the sample count of colour surface 0, or 1 when
// its main texture was made single-sampled and the device cannot store and resolve.
MetalFormatSet MakeMetalFormatSet(const RenderTargetSetup& setup, bool hasStoreAndResolve);

class MetalFormatSets
{
public:
    // The set's index: its existing one, else the number of sets registered before it.
    uint16_t GetFormatSetIndex(const MetalFormatSet& set);
    const MetalFormatSet& GetFormatSet(uint16_t index) const { return *m_ByIndex[index]; }
    size_t GetCount() const { return m_ByIndex.size(); }

private:
    struct LastWordFirst
    {
        bool operator()(const MetalFormatSet& a, const MetalFormatSet& b) const;
    };
    std::map<MetalFormatSet, uint16_t, LastWordFirst> m_Indices;
    std::vector<const MetalFormatSet*> m_ByIndex; // into the map's nodes, which never move
};
