// The stereo constant-buffer table after start-up.
#include "Runtime/Shaders/StereoConstantBuffers.h"

#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

TEST(StereoConstantBuffers, EveryEntryHoldsThePlainIdOfItsNameAndItsSize)
{
    // The property-name tests restart the names, which start-up filled the table from.
    InitializeStereoConstantBuffers();
    struct Case
    {
        StereoConstantBufferIndex index;
        const char* name;
        int32_t size;
    };
    const Case cases[] = {
        {kStereoGlobals, "QuarnStereoGlobals", 1088},
        {kStereoGlobalsLeftRight, "QuarnStereoGlobals_LeftRight", 1088},
        {kStereoEyeIndex, "QuarnStereoEyeIndex", 16},
        {kEyeIndexLeft, "QuarnEyeIndex_Left", 16},
        {kEyeIndexRight, "QuarnEyeIndex_Right", 16},
        {kStereoEyeIndices, "QuarnStereoEyeIndices", 32},
        {kStereoEyeIndicesLeftRight, "QuarnStereoEyeIndices_LeftRight", 32},
        {kDrawCallInfo, "QuarnDrawCallInfo", 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const StereoConstantBuffer& buffer = GetStereoConstantBuffer(c.index);
        // An assertion rather than an expectation: a negative ID ends the test here, before it is
        // used to fetch a name or an entry.
        ASSERT_GE(buffer.nameID, 0);
        // No tag bit may be set in the ID, which is what makes it a plain one.
        EXPECT_EQ(static_cast<uint32_t>(buffer.nameID) & FastPropertyName::kTagMask, 0u);
        EXPECT_STREQ(FastPropertyName::GetName(buffer.nameID), c.name);
        EXPECT_EQ(buffer.size, c.size);
        // Addresses are compared, so the search by name must return the table's own entry and not
        // an equal copy.
        EXPECT_EQ(FindStereoConstantBuffer(buffer.nameID), &buffer);
    }
    // A real property name that is no buffer in the table, and the ID that stands for no property,
    // must both find nothing.
    EXPECT_EQ(FindStereoConstantBuffer(FastPropertyName("_Color").index), nullptr);
    EXPECT_EQ(FindStereoConstantBuffer(FastPropertyName::kNoProperty), nullptr);
}
