// The per-renderer buffer check: group placement, precision rules and the status codes.
#include "Runtime/Shaders/ShaderImpl/BuiltinPerRendererConstants.h"

#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Turns the name into its property id, as the validator takes ids. The defaults describe a
// full-precision parameter of four columns, so a case spells out only what it changes.
BuiltinPerRendererParameter Param(const char* name, int32_t offset, int32_t type = kBuiltinPerRendererFloat,
                                  uint8_t dim = 4)
{
    return BuiltinPerRendererParameter{FastPropertyName(name).index, offset, type, dim};
}

struct Variant
{
    int32_t size;
    std::vector<BuiltinPerRendererParameter> parameters;
};

// Feeds all variants to one validator, which lets it compare them with each other, and calls
// Finish before anyone reads the status. The order is BeginVariant with the size, then that
// variant's parameters.
BuiltinPerRendererValidator Check(const std::vector<Variant>& variants)
{
    BuiltinPerRendererValidator v;
    for (const Variant& variant : variants)
    {
        v.BeginVariant(variant.size);
        for (const BuiltinPerRendererParameter& p : variant.parameters)
            v.AddParameter(p);
    }
    v.Finish();
    return v;
}
} // namespace

TEST(BuiltinPerRendererConstants, NamesAreFoundWithoutRegardToCase)
{
    // Starting at -1 shows that the 0 expected below was written by the call.
    int32_t group = -1;
    int32_t entry = -1;
    ASSERT_TRUE(FindBuiltinPerRendererEntry("QUARN_objecttoworld", group, entry));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(entry, 0);
    ASSERT_TRUE(FindBuiltinPerRendererEntry("quarn_LightIndices", group, entry));
    EXPECT_EQ(group, 9);
    EXPECT_EQ(entry, 1);
    EXPECT_TRUE(IsBuiltinPerRendererName("quarn_shc"));
    EXPECT_FALSE(IsBuiltinPerRendererName("_Color"));
    EXPECT_FALSE(IsBuiltinPerRendererName(nullptr));
}

TEST(BuiltinPerRendererConstants, APartlyDeclaredGroupIsPlacedAsOneBlock)
{
    // The second variant declares only the first matrix, in another spelling, and still agrees
    // with the first. _Color at 144 lies within the group's 160 bytes and is accepted, as it is no
    // built-in name.
    BuiltinPerRendererValidator v = Check({{160, {Param("quarn_ObjectToWorld", 0), Param("quarn_WorldToObject", 64),
                                                  Param("_Color", 144)}},
                                           {160, {Param("Quarn_ObjectToWorld", 0)}}});
    ASSERT_EQ(v.GetStatus(), kPerRendererCompatible);
    BuiltinPerRendererLayout layout;
    v.ExportLayout(layout);
    // One bit per group: only bit 0 is set, for the transform group.
    EXPECT_EQ(layout.groupMask, 1u);
    EXPECT_EQ(layout.bufferSize, 160);
    EXPECT_EQ(layout.groupOffsets[0], 0);
    EXPECT_EQ(layout.groupSizes[0], 160);
    EXPECT_EQ(layout.groupOffsets[1], -1);
    EXPECT_FALSE(layout.usesHalf);

    // Half-precision spherical harmonics: seven rows of 8 bytes after the transform.
    BuiltinPerRendererValidator half = Check({{224, {Param("quarn_ObjectToWorld", 0),
                                                     Param("quarn_SHAr", 160, kBuiltinPerRendererHalf),
                                                     Param("quarn_SHC", 208, kBuiltinPerRendererHalf)}}});
    ASSERT_EQ(half.GetStatus(), kPerRendererCompatible);
    half.ExportLayout(layout);
    // 0x9 is bits 0 and 3, the transform and the spherical harmonics.
    EXPECT_EQ(layout.groupMask, 0x9u);
    EXPECT_EQ(layout.groupOffsets[3], 160);
    // SHC at 208 is 48 bytes after SHAr at 160, so it is the seventh 8-byte row: 7 * 8 = 56,
    // ending at 216 within the 224 bytes.
    EXPECT_EQ(layout.groupSizes[3], 56);
    EXPECT_TRUE(layout.usesHalf);

    layout.Reset();
    EXPECT_EQ(layout.bufferSize, -1);
    EXPECT_EQ(layout.groupMask, 0u);
}

TEST(BuiltinPerRendererConstants, BadDeclarationsGiveTheirStatusAndName)
{
    struct Case
    {
        const char* name;
        std::vector<Variant> variants;
        int32_t status;
        const char* offending;
    };
    const int32_t kInt = 1;
    // Each row breaks one rule. quarn_WorldToObject belongs 64 bytes into its group, so at offset
    // 0 the group would begin at -64. Offset 8 is refused for a full-precision row of 16 bytes and
    // offset 4 for a half row of 8. A 48-byte buffer cannot hold a 64-byte matrix. The rendering
    // layer at 32 falls inside the transform group's bytes 0 to 159.
    const Case cases[] = {
        {"group before the buffer", {{160, {Param("quarn_WorldToObject", 0)}}}, kPerRendererGroupsOverlap, "QuarnPerDraw"},
        {"half and full mixed", {{64, {Param("quarn_SHAr", 0, kBuiltinPerRendererHalf), Param("quarn_SHAg", 16)}}},
         kPerRendererPrecisionsMixed, "QuarnPerDraw"},
        {"sizes differ", {{160, {Param("quarn_ObjectToWorld", 0)}}, {176, {Param("quarn_ObjectToWorld", 0)}}},
         kPerRendererSizesDiffer, ""},
        {"integer type", {{64, {Param("quarn_LODFade", 0, kInt)}}}, kPerRendererWrongType, "quarn_LODFade"},
        {"two columns", {{64, {Param("quarn_LODFade", 0, kBuiltinPerRendererFloat, 2)}}}, kPerRendererTooFewColumns,
         "quarn_LODFade"},
        {"full misaligned", {{176, {Param("quarn_ObjectToWorld", 8)}}}, kPerRendererFullMisaligned, "quarn_ObjectToWorld"},
        {"half misaligned", {{64, {Param("quarn_SHAr", 4, kBuiltinPerRendererHalf)}}}, kPerRendererHalfMisaligned,
         "quarn_SHAr"},
        {"half not allowed", {{64, {Param("quarn_LODFade", 0, kBuiltinPerRendererHalf)}}}, kPerRendererHalfNotAllowed,
         "quarn_LODFade"},
        {"past the end", {{48, {Param("quarn_ObjectToWorld", 0)}}}, kPerRendererPastBufferEnd, "quarn_ObjectToWorld"},
        {"two groups overlap", {{160, {Param("quarn_ObjectToWorld", 0), Param("quarn_RenderingLayer", 32)}}},
         kPerRendererGroupsOverlap, "quarn_RenderingLayer"},
    };
    // Check makes a new validator for each case, so no status carries over from the case before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const BuiltinPerRendererValidator v = Check(c.variants);
        EXPECT_EQ(v.GetStatus(), c.status);
        EXPECT_EQ(v.GetOffendingName(), c.offending);
    }
}
