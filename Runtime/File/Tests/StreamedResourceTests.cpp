/*
 * Checks the two things assets depend on in a streamed region: that equality covers all three
 * fields, and that the serialized fields keep their names, types and order.
 */
#include "Runtime/File/StreamedResource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(StreamedResource, IsEqualOnlyWhenPathOffsetAndSizeAllMatch)
{
    struct Case
    {
        const char* name;
        const char* source;
        uint64_t offset, size;
        bool equal;
    };
    // Each unequal case differs from the reference in one field only, so a comparison that left
    // that field out would fail here. Paths are compared with case.
    const Case cases[] = {{"same", "data/a.resS", 16, 32, true},
                          {"other size", "data/a.resS", 16, 33, false},
                          {"other offset", "data/a.resS", 17, 32, false},
                          {"other path", "data/b.resS", 16, 32, false},
                          {"path differs in case", "data/A.resS", 16, 32, false}};
    StreamedResource reference;
    reference.m_Source = "data/a.resS";
    reference.m_Offset = 16;
    reference.m_Size = 32;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        StreamedResource other;
        other.m_Source = c.source;
        other.m_Offset = c.offset;
        other.m_Size = c.size;
        EXPECT_EQ(reference == other, c.equal);
        // Compared both ways round, to show that the operand order does not matter.
        EXPECT_EQ(other == reference, c.equal);
        EXPECT_EQ(reference != other, !c.equal);
    }
}

namespace StreamedResourceTests
{
// Records the fields a transfer back end is shown, in order.
struct FieldRecorder
{
    // The overload chosen records the field's type. Both take non-const references, so a field
    // narrowed to 32 bits would fit neither and would not compile.
    std::vector<std::string> fields;
    void Transfer(core::string&, const char* name) { fields.push_back(std::string("string ") + name); }
    void Transfer(uint64_t&, const char* name) { fields.push_back(std::string("UInt64 ") + name); }
};
} // namespace StreamedResourceTests

TEST(StreamedResource, TransfersSourceOffsetAndSizeInStoredOrderWhenVisited)
{
    StreamedResource resource;
    StreamedResourceTests::FieldRecorder recorder;
    resource.Transfer(recorder);
    const std::vector<std::string> expected = {"string m_Source", "UInt64 m_Offset", "UInt64 m_Size"};
    EXPECT_EQ(recorder.fields, expected);
}
