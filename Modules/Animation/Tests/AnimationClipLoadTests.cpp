// Clip files as the player loads them: a file written by the test-side writer, with and without type
// trees, loads with its curves, events and constant, and the script API reads it; a damaged file is
// named once and its clip is left empty.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Tests/AnimationAssetFileTest.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "Tests/TestFolders.h"
#include "Tools/AnimationDataWriter/ClipDataWriter.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"
#include "Tools/SerializedFileWriter/TypedFileBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace AnimationClipLoadTests
{
using ScriptRuntime::Ref;

// Builds a clip in memory, turns it into bytes, destroys it and puts the bytes in a file, so what
// Load returns can come from the file alone. The tests differ in how the bytes are made or
// damaged.
class AnimationClipLoadTest : public AnimationAssetFileTest<AnimationClip>
{
protected:
    AnimationClipLoadTest() : AnimationAssetFileTest("quarn-clips") {}

    // A walking clip: a float curve on the animator, a rotation curve, two events.
    static AnimationClip* MakeSource()
    {
        // The caller owns the clip and must destroy it.
        AnimationClip* clip = Object::Produce<AnimationClip>();
        clip->SetName("Walk");
        // Its last key, at 2 seconds, matches the stop time StoredSource gives the constant.
        AnimationCurveTpl<float> speed(kMemTest);
        speed.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
        speed.m_Curve.push_back(KeyframeTpl<float>(2.0f, 1.0f));
        clip->AddFloatCurve(speed, "", Animator::GetTypeStatic(), "Speed");
        AnimationCurveTpl<Quaternionf> turn(kMemTest);
        // One key with the identity rotation, so the four components hold still at 0, 0, 0, 1.
        turn.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
        clip->AddRotationCurve(turn, "Hips");
        // Both events call the same function and differ in time and data, so the data tells which
        // one was read back.
        AnimationEvent events[2];
        events[0].time = 0.5f;
        events[0].functionName = "OnStep";
        events[0].data = "left";
        events[1].time = 1.5f;
        events[1].functionName = "OnStep";
        events[1].data = "right";
        clip->SetEvents(events, 2);
        return clip;
    }

    // Returns the bytes of the object alone; WriteFile puts the file around them. With the
    // constant, the test-side writer adds a runtime clip made from the description; without it,
    // the clip's own transfer code writes what it holds.
    static std::vector<uint8_t> StoredSource(bool withConstant)
    {
        AnimationClip* source = MakeSource();
        AnimationDataWriter::ClipConstantDescription constant;
        // Two values, which the load test finds again as the constant clip's data count of 2.
        constant.constantValues = {0.25f, 0.5f};
        constant.humanoid = {{0, 1}, {8, 0}}; // MotionT.x and RootT.y
        // The load test expects this back as the duration and the script length, and loopTime as
        // IsLooping.
        constant.stopTime = 2.0f;
        constant.loopTime = true;
        std::vector<uint8_t> data;
        if (withConstant)
            data = AnimationDataWriter::WriteClipWithConstant(*source, constant);
        else
        {
            dynamic_array<uint8_t> bytes(kMemTest);
            StreamedBinaryWrite write;
            MemoryCacheWriter sink(bytes);
            write.GetCachedWriter().InitWrite(sink);
            source->TransferWrite(write);
            // Finishes the cached write, so it has to come before the bytes are copied out.
            write.GetCachedWriter().CompleteWriting();
            data.assign(bytes.begin(), bytes.end());
        }
        DestroySingleObject(source);
        return data;
    }

    // The file with one object at path ID 1: typed (type trees, the converting reader) or not.
    std::string WriteFile(const char* name, int32_t classID, std::vector<uint8_t> data, bool typed)
    {
        // The class ID matters to the plain file alone: the typed one takes its class from the
        // layout object.
        const std::string path = m_Folder + "/" + name;
        if (typed)
        {
            // A blank clip that lends its type layout to the file. The stored content is the data
            // passed in, not this object's, and it can go once the file is written.
            AnimationClip* layout = Object::Produce<AnimationClip>();
            TypedFileBuilder file;
            file.Add(*layout, 1, std::move(data));
            std::string error;
            EXPECT_TRUE(file.WriteTo(path, &error)) << error;
            DestroySingleObject(layout);
        }
        else
        {
            ObjectFileBuilder file;
            file.AddData(classID, 1, std::move(data));
            EXPECT_TRUE(file.WriteTo(path));
        }
        return path;
    }
};

TEST_F(AnimationClipLoadTest, LoadsCurvesEventsAndConstantWhenThePlayerReadsAClipFile)
{
    // Both kinds of file carry the same bytes and must give the same clip, though different
    // readers handle them.
    for (bool typed : {false, true})
    {
        SCOPED_TRACE(typed ? "with type trees" : "without");
        // The names differ so that the second round loads its own file and not the object of the
        // first.
        const std::string path =
            WriteFile(typed ? "typed.assets" : "plain.assets", 74, StoredSource(true), typed);
        AnimationClip* clip = Load(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_STREQ(clip->GetName(), "Walk");
        ASSERT_EQ(clip->GetFloatCurves().size(), 1u);
        EXPECT_EQ(clip->GetFloatCurves()[0].classID, Animator::GetTypeStatic());
        EXPECT_STREQ(clip->GetFloatCurves()[0].attribute.c_str(), "Speed");
        ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
        EXPECT_STREQ(clip->GetRotationCurves()[0].path.c_str(), "Hips");
        ASSERT_EQ(clip->GetEvents().size(), 2u);
        EXPECT_STREQ(clip->GetEvents()[1].data.c_str(), "right");
        ASSERT_TRUE(clip->HasRuntimeClip());
        EXPECT_EQ(clip->GetRuntimeClip()->m_Clip->m_ConstantClip.m_DataCount, 2u);
        EXPECT_TRUE(clip->IsLooping());
        EXPECT_EQ(clip->GetDuration(), 2.0f);

        Ref<QuarnEngine::AnimationClip> script = WrapperOf<QuarnEngine::AnimationClip>(clip);
        ASSERT_FALSE(script.IsNull());
        EXPECT_EQ(script->get_length(), 2.0f);
        // The source sets no rate, so this is the clip's default.
        EXPECT_EQ(script->get_frameRate(), 60.0f);
        EXPECT_FALSE(script->get_legacy());
        EXPECT_FALSE(script->get_empty());
        // The constant's humanoid entries name a motion and a root channel, and these two flags
        // report them; there is no generic root curve.
        EXPECT_TRUE(script->get_hasMotionCurves());
        EXPECT_TRUE(script->get_hasRootCurves());
        EXPECT_FALSE(script->get_hasGenericRootTransform());
        // A rate of 0 is refused with a log message and the old rate stays.
        script->set_frameRate(0.0f);
        EXPECT_EQ(script->get_frameRate(), 60.0f);
        EXPECT_TRUE(m_Log.HasEntryContaining("Framerate of 0 or less is not allowed"));
        script->set_frameRate(30.0f);
        EXPECT_EQ(clip->GetSampleRate(), 30.0f);
        EXPECT_TRUE(script->get_empty()) << "a new rate drops the constant until the clip is built again";
        // The curves were there before as well and the constant is still gone: the legacy flag
        // alone changes the answer, because a legacy clip is judged by its curves.
        script->set_legacy(true);
        EXPECT_TRUE(clip->IsLegacy());
        EXPECT_FALSE(script->get_empty()) << "a legacy clip with curves";
    }
}

// Compares the compiled clip with the curve it was made from, after a trip through a file, so an
// error in compiling, writing, reading or sampling would show.
TEST_F(AnimationClipLoadTest, SamplesWhatItsCurvesHoldWhenCompiledByTheWriterAndLoaded)
{
    AnimationClip* source = MakeSource();
    // Compiling works on the clip itself, so it has to come before WriteClip stores it.
    ASSERT_TRUE(AnimationDataWriter::CompileClip(*source));
    const std::vector<uint8_t> data = AnimationDataWriter::WriteClip(*source);
    // A copy, because the source is destroyed on the next line and the curve is needed as the
    // reference below.
    const AnimationCurveTpl<float> speed = source->GetFloatCurves()[0].curve;
    DestroySingleObject(source);
    for (bool typed : {false, true})
    {
        SCOPED_TRACE(typed ? "with type trees" : "without");
        AnimationClip* clip = Load(WriteFile(typed ? "compiled-typed.assets" : "compiled.assets", 74, data, typed));
        ASSERT_NE(clip, nullptr);
        ASSERT_TRUE(clip->HasRuntimeClip());
        // The speed curve streams; the rotation's one key is four constants.
        const kinetra::Clip& parts = *clip->GetRuntimeClip()->m_Clip.Get();
        EXPECT_EQ(parts.m_StreamedClip.curveCount, 1u);
        EXPECT_EQ(parts.m_ConstantClip.m_DataCount, 4u);
        // One binding for the speed curve and one for the whole rotation, even though the rotation
        // fills four values.
        ASSERT_EQ(clip->GetBindingConstant().genericBindings.size(), 2u);
        EXPECT_EQ(clip->GetBindingConstant().genericBindings[0].typeID, Animator::GetTypeStatic()->classID);
        // The cache and the values are both made from this allocator and must be given back to it.
        kinetra::memory::HeapAllocator allocator(kMemTest);
        kinetra::ClipCurveCache* cache = kinetra::CreateClipCurveCache(parts, allocator);
        kinetra::ClipCurveValues* values = kinetra::CreateClipCurveValues(parts, allocator);
        // Covers both keys, two times between them and one past the end, where the clip must still
        // agree with the curve.
        for (float t : {0.0f, 0.7f, 1.0f, 2.0f, 3.0f})
        {
            kinetra::EvaluateClipCurves(parts, t, *cache, *values);
            // The streamed curve comes first in the values and the constants follow: index 0 is
            // the speed, 1 to 4 are the rotation's x, y, z and w. Index 4 is therefore the
            // identity's w, which is 1 at all times.
            EXPECT_NEAR(values->m_Values[0], speed.Evaluate(t), 1e-5f) << t;
            EXPECT_EQ(values->m_Values[4], 1.0f);
        }
        kinetra::DestroyClipCurveValues(values, allocator);
        kinetra::DestroyClipCurveCache(cache, allocator);
    }
}

// A damaged object still loads, but as an empty clip: nothing read before the damage may remain. A
// class ID nobody knows gives no object at all.
TEST_F(AnimationClipLoadTest, LeavesTheClipEmptyWhenTheStoredDataIsDamaged)
{
    const std::vector<uint8_t> stored = StoredSource(true);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> data;
    };
    // Cut in the middle, so the reader runs out of bytes partway through the object.
    std::vector<uint8_t> truncated(stored.begin(), stored.begin() + stored.size() / 2);
    // After the name ("Walk": 4 + 4 bytes) and the three flags with padding: the rotation curves' count.
    std::vector<uint8_t> pastTheData = stored;
    const int32_t huge = 0x7FFFFFF0;
    // The name takes 8 bytes, the three flags 3 and the padding 1, which puts the count at byte
    // 12. The new count is 2147483632, still positive as an int32 but far more than the bytes that
    // follow.
    memcpy(pastTheData.data() + 12, &huge, 4);
    const Case cases[] = {{"truncated", truncated}, {"a count past the data", pastTheData}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts below must see this case's messages alone.
        m_Log.Clear();
        const std::string path = WriteFile((std::string(c.name) + ".assets").c_str(), 74, c.data, false);
        AnimationClip* clip = Load(path);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->GetFloatCurves().empty());
        EXPECT_TRUE(clip->GetRotationCurves().empty());
        EXPECT_TRUE(clip->GetEvents().empty());
        EXPECT_FALSE(clip->HasRuntimeClip());
        EXPECT_TRUE(clip->IsEmpty());
        // The loader reports the file (the reader's corruption message, then the class that read
        // past its bytes); the clip adds nothing of its own.
        int namingTheFile = 0, fromTheClip = 0;
        // Adding a comparison's result counts the entries for which it holds.
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            if (entry.type != LogType::Error)
                continue;
            namingTheFile += entry.message.find(path.c_str()) != core::string::npos;
            fromTheClip += entry.file.find("Modules/Animation") != core::string::npos;
        }
        // One error names the file however many there are in all, so the user is told once which
        // file is damaged.
        EXPECT_EQ(namingTheFile, 1);
        EXPECT_EQ(fromTheClip, 0);
    }
    {
        SCOPED_TRACE("an unknown class ID");
        m_Log.Clear();
        // The bytes are the undamaged ones and only the class ID is wrong. The file has to be the
        // plain kind, since the typed one would ignore the ID.
        const std::string path = WriteFile("unknown.assets", 917171, stored, false);
        EXPECT_EQ(Load(path), nullptr);
        int errors = 0, namingTheFile = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
        {
            if (entry.type != LogType::Error)
                continue;
            ++errors;
            namingTheFile += entry.message.find(path.c_str()) != core::string::npos;
        }
        // Stricter than above: here the error that names the file must also be the only one.
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(namingTheFile, 1);
    }
}
} // namespace AnimationClipLoadTests
