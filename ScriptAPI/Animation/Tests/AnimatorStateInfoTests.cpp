// The animator's state record in the animation module's image: its layout as the natives copy it (the
// registered field offsets, the C++ offsets after the 16-byte box header) and the tag and name tests
// through the animator's hash native.
#include "ScriptAPI/Animation/AnimatorStateInfo.h"

#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>

namespace AnimatorStateInfoTests
{
using namespace QuarnEngine;
using QuarnEngine::AnimatorStateInfo; // the engine's record of that name is global
using ScriptRuntime::Ref;

class AnimatorStateInfoTest : public testing::Test
{
protected:
    void TearDown() override { ScriptRuntime::DrainDeferredReleases(); }
};

TEST_F(AnimatorStateInfoTest, FieldsSitAtTheLayoutsOffsetsInTheAnimationImageWhenRegistered)
{
    struct Row
    {
        const char* field;
        int32_t offset; // in the value, as the natives see it
    };
    const Row rows[] = {{"m_FullPath", 8}, {"m_NormalizedTime", 12}, {"m_SpeedMultiplier", 24}, {"m_Tag", 28}, {"m_Loop", 32}};
    ScriptRuntime::Class* cls = ScriptRuntime::ClassOf<AnimatorStateInfo>();
    ASSERT_NE(cls, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        const ScriptRuntime::Field* field = cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetOffset(), row.offset + 16);
    }
    EXPECT_TRUE(cls->IsValueType());
    EXPECT_EQ(cls->GetInstanceSize(), 36 + 16);
    EXPECT_STREQ(cls->GetImage()->GetFileName(), "QuarnEngine.AnimationModule.dll");
}

TEST_F(AnimatorStateInfoTest, IsTagComparesTheTagHashWithTheAnimatorsNameHashWhenAsked)
{
    struct Case
    {
        const char* text; // null: a null string
        int32_t tagHash;  // the CRC-32 of the UTF-8 text, as a signed int
    };
    const Case cases[] = {
        {"123456789", static_cast<int32_t>(0xCBF43926u)},
        {"Jump", 0x0781A928},
        {"\xC3\xA9", 0x0E048D3E}, // one non-ASCII letter: hashed as its UTF-8 bytes
        {"Base Layer.Run", static_cast<int32_t>(0xCEA82859u)},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text == nullptr ? "null" : c.text);
        Ref<System::String> text = c.text == nullptr ? Ref<System::String>() : System::String::FromUtf8(c.text);
        AnimatorStateInfo info{};
        info.m_Tag = c.tagHash;
        EXPECT_TRUE(info.IsTag(text));
        info.m_Tag = c.tagHash + 1;
        EXPECT_FALSE(info.IsTag(text));
    }
}

TEST_F(AnimatorStateInfoTest, IsNameMatchesAnyOfTheThreeStateHashesWhenAsked)
{
    const int32_t run = static_cast<int32_t>(0xCEA82859u); // "Base Layer.Run"
    const int32_t jump = 0x0781A928;                        // "Jump"
    struct Case
    {
        int32_t name, path, fullPath;
        bool isRun;
    };
    const Case cases[] = {
        {run, 1, 2, true}, {1, run, 2, true}, {1, 2, run, true}, {jump, jump, jump, false}, {0, 0, 0, false}};
    for (const Case& c : cases)
    {
        AnimatorStateInfo info{};
        info.m_Name = c.name;
        info.m_Path = c.path;
        info.m_FullPath = c.fullPath;
        EXPECT_EQ(info.IsName(System::String::FromUtf8("Base Layer.Run")), c.isRun);
    }
    // The empty name hashes to 0, so it names a record whose hashes were never filled.
    EXPECT_TRUE(AnimatorStateInfo{}.IsName(System::String::FromUtf8("")));
}
} // namespace AnimatorStateInfoTests
