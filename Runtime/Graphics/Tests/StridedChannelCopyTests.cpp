// Channels copied between an interleaved block and packed bytes (CopyStridedChannels) against one
// element copy at a time: every byte a copy owns is the reference's, and no byte past a channel's
// elements changes, on either side, whatever the list's order or the vertex count.
#include "Runtime/Graphics/Mesh/StridedChannelCopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace StridedChannelCopyTestsCpp
{
// A vertex of three-float positions and normals, a four-float tangent, a one-float field and two
// two-float coordinate sets side by side, with four bytes of pad at its end (64 bytes).
struct Field
{
    size_t offset;
    size_t size;
};
constexpr Field kFields[] = {{0, 12}, {12, 12}, {24, 16}, {40, 4}, {44, 8}, {52, 8}};
constexpr size_t kStride = 64;
constexpr uint8_t kUntouched = 0xEE;

// Bytes of their own heap block, exactly as long as asked, so that a read or write past them is an
// AddressSanitizer report.
struct Bytes
{
    explicit Bytes(size_t size) : size(size), data(std::make_unique<uint8_t[]>(size))
    {
        std::memset(data.get(), kUntouched, size);
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

void FillPattern(Bytes& bytes, uint8_t seed)
{
    for (size_t i = 0; i < bytes.size; ++i)
        bytes.data[i] = static_cast<uint8_t>(seed + i * 7);
}

struct Case
{
    const char* name;
    std::vector<int> fields; // copied, in this order
    uint32_t vertices;
    bool toInterleaved;
};

TEST(StridedChannelCopyTest, EveryElementIsTheReferencesAndNoOtherByteMoves)
{
    const Case cases[] = {
        {"every field, the block's order, one vertex", {0, 1, 2, 3}, 1, true},
        {"every field, a run and one more", {0, 1, 2, 3}, 33, true},
        {"every field, three runs and a part", {0, 1, 2, 3}, 100, true},
        {"positions copied after the normals beside them", {1, 0, 2}, 65, true},
        {"positions without the normals", {0, 2, 3}, 64, true},
        {"normals alone, the tangent after them left", {1}, 40, true},
        {"out of the block, every field", {0, 1, 2, 3}, 97, false},
        {"out of the block, three-float fields alone", {1, 0}, 33, false},
        {"out of the block, one vertex", {0, 1}, 1, false},
        {"coordinate sets side by side, an odd count", {4, 5}, 33, true},
        {"out of the block, coordinate sets side by side, an odd count", {4, 5}, 65, false},
        {"coordinate sets side by side, one vertex", {4, 5}, 1, true},
        {"out of the block, coordinate sets side by side, one vertex", {4, 5}, 1, false},
        {"coordinate sets in the other order", {5, 4}, 32, true},
        {"out of the block, coordinate sets in the other order", {5, 4}, 32, false},
        {"every field with both sets", {0, 1, 2, 3, 4, 5}, 100, true},
        {"out of the block, every field with both sets", {0, 1, 2, 3, 4, 5}, 100, false},
        {"out of the block, the second set alone after a three-float field", {1, 5}, 40, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint32_t n = c.vertices;
        Bytes block(kStride * n);
        Bytes reference(kStride * n);
        std::vector<Bytes> packed;
        std::vector<Bytes> packedReference;
        for (int f : c.fields)
        {
            packed.emplace_back(kFields[f].size * n);
            packedReference.emplace_back(kFields[f].size * n);
        }
        if (c.toInterleaved)
            for (size_t k = 0; k < packed.size(); ++k)
            {
                FillPattern(packed[k], static_cast<uint8_t>(k * 31 + 1));
                FillPattern(packedReference[k], static_cast<uint8_t>(k * 31 + 1));
            }
        else
        {
            FillPattern(block, 3);
            FillPattern(reference, 3);
        }
        std::vector<StridedChannelCopy> channels;
        for (size_t k = 0; k < c.fields.size(); ++k)
        {
            const Field& field = kFields[c.fields[k]];
            if (c.toInterleaved)
                channels.push_back({packed[k].data.get(), field.size, block.data.get() + field.offset, kStride, field.size});
            else
                channels.push_back({block.data.get() + field.offset, kStride, packed[k].data.get(), field.size, field.size});
            for (uint32_t i = 0; i < n; ++i)
            {
                uint8_t* interleaved = reference.data.get() + i * kStride + field.offset;
                uint8_t* element = packedReference[k].data.get() + i * field.size;
                if (c.toInterleaved)
                    std::memcpy(interleaved, element, field.size);
                else
                    std::memcpy(element, interleaved, field.size);
            }
        }
        CopyStridedChannels(channels.data(), static_cast<int32_t>(channels.size()), n);
        EXPECT_EQ(std::memcmp(block.data.get(), reference.data.get(), block.size), 0) << "the block";
        for (size_t k = 0; k < packed.size(); ++k)
            EXPECT_EQ(std::memcmp(packed[k].data.get(), packedReference[k].data.get(), packed[k].size), 0)
                << "the packed field " << c.fields[k];
    }
}
} // namespace StridedChannelCopyTestsCpp
