// An animation clip's stored form from a data file: read through the converting reader from a
// stored type tree and data that both come from outside, then through the streamed reader on the
// same bytes, with the compressed rotation curves read or skipped as the options byte says. Checks
// that nothing crashes, hangs or reads outside the data, that a constant the clip keeps is one the
// runtime can sample, that the curves a read keeps are no more than the bytes could hold, and that
// the clip's range and event firing then run.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h; bit 1 of the options byte sets the option that skips
// compressed rotation curves.
#include "Modules/Animation/AnimationModule.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AnimationClipLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
    kinetra::InitializeHumanoidCurveNames();
}

void CountEvent(const AnimationEvent&, void* context)
{
    ++*static_cast<size_t*>(context);
}

// Every curve of the kept constant at times forward, at the same time again and backward.
void SampleConstant(const kinetra::ClipMuscleConstant& constant)
{
    const kinetra::Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return;
    kinetra::memory::HeapAllocator allocator(kMemTest);
    kinetra::ClipCurveCache* cache = kinetra::CreateClipCurveCache(*clip, allocator);
    kinetra::ClipCurveValues* values = kinetra::CreateClipCurveValues(*clip, allocator);
    for (float time : {-1.0f, 0.0f, 0.5f, 0.5f, 3.0f, 1e30f, 0.25f})
        kinetra::EvaluateClipCurves(*clip, time, *cache, *values);
    kinetra::DestroyClipCurveValues(values, allocator);
    kinetra::DestroyClipCurveCache(cache, allocator);
}

void CheckClip(AnimationClip& clip, const StoredObjectFuzz::StoredInput& input)
{
    if (const kinetra::ClipMuscleConstant* constant = clip.GetMuscleClip())
    {
        FUZZ_CHECK(kinetra::IsClipMuscleConstantWellFormed(*constant));
        SampleConstant(*constant);
    }
    // A compressed key takes at least 4 bytes of quaternion data; any other key more.
    FUZZ_CHECK(clip.GetRotationCurves().size() <= input.bytes.size());
    for (const QuaternionCurve& curve : clip.GetRotationCurves())
        FUZZ_CHECK(curve.curve.m_Curve.size() <= input.bytes.size() / 4);
    FUZZ_CHECK(clip.GetEvents().size() <= input.bytes.size());
    clip.GetRange();
    clip.IsEmpty();
    clip.IsHumanMotion();
    size_t fired = 0;
    AnimationClip::FireEvents(clip, {3.5f, 0.0f, 1.0f, true}, &CountEvent, &fired);
    AnimationClip::FireEvents(clip, {0.0f, 3.5f, -1.0f, false}, &CountEvent, &fired);
}

void ReadBoth(const StoredObjectFuzz::StoredInput& input)
{
    StoredObjectFuzz::ReadBothWays<AnimationClip>(input, [&input](AnimationClip& clip) { CheckClip(clip, input); });
}
} // namespace AnimationClipLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    AnimationClipLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    if (size >= 1 && (data[0] & 2) != 0)
        input.flags |= kTransferSkipCompressedRotationCurves;
    AnimationClipLoadFuzz::ReadBoth(input);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Modules/Animation/Animator/Animator.h"
#include "Tools/AnimationDataWriter/ClipDataWriter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    AnimationClipLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetName("Walk");
    AnimationCurveTpl<Quaternionf> turn(kMemTest);
    turn.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
    turn.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0, 0.6f, 0, 0.8f)));
    clip->AddRotationCurve(turn, "Hips");
    AnimationCurveTpl<float> speed(kMemTest);
    speed.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
    speed.m_Curve.push_back(KeyframeTpl<float>(1.0f, 1.0f));
    clip->AddFloatCurve(speed, "", Animator::GetTypeStatic(), "MotionT.x");
    dynamic_array<PPtrKeyframe> keys(kMemTest);
    keys.push_back(PPtrKeyframe{0.25f, PPtr<Object>()});
    clip->AddPPtrCurve(keys, "Sprite", nullptr, "m_Sprite");
    AnimationEvent event;
    event.time = 0.5f;
    event.functionName = "OnStep";
    clip->SetEvents(&event, 1);

    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*clip, tree, stored);
    bool ok = WriteSeed(folder, "seed-clip", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    // After the name (4 + 4 bytes) and the three flags with padding: the rotation curves' count, made huge.
    Bytes huge = stored;
    const uint32_t count = 0x7ffffff0u;
    std::memcpy(huge.data() + 12, &count, sizeof(count));
    ok = WriteSeed(folder, "seed-huge-count", MakeSeed(tree, huge)) && ok;

    AnimationDataWriter::ClipConstantDescription constant;
    constant.constantValues = {0.25f, 0.5f};
    constant.humanoid = {{0, 1}, {20, 0}};
    constant.stopTime = 2.0f;
    constant.loopTime = true;
    const std::vector<uint8_t> withConstant = AnimationDataWriter::WriteClipWithConstant(*clip, constant);
    ok = WriteSeed(folder, "seed-constant", MakeSeed(tree, Bytes(withConstant.begin(), withConstant.end()))) && ok;
    // Found by fuzzing: the same constant with two streamed curves and no stream words (the two
    // constant values moved to the curves), which sampling walked from a null stream.
    Bytes noStream(withConstant.begin(), withConstant.end());
    const auto words = [](std::initializer_list<uint32_t> list) {
        Bytes out;
        for (uint32_t word : list)
            out.insert(out.end(), reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4);
        return out;
    };
    const auto replace = [&noStream](const Bytes& from, const Bytes& to) {
        const auto at = std::search(noStream.begin(), noStream.end(), from.begin(), from.end());
        if (at == noStream.end())
            return false;
        const auto offset = at - noStream.begin();
        noStream.erase(at, at + long(from.size()));
        noStream.insert(noStream.begin() + offset, to.begin(), to.end());
        return true;
    };
    // The closing frame (+infinity, no keys) and a curve count of 0; the constant values 0.25, 0.5.
    ok = replace(words({2, 0x7F800000u, 0, 0}), words({0, 2})) && replace(words({2, 0x3E800000u, 0x3F000000u}), words({0})) &&
         WriteSeed(folder, "seed-found-streamed-curves-without-stream", MakeSeed(tree, noStream)) && ok;

    clip->SetCompressed(true);
    TypeTree compressedTree;
    Bytes compressed;
    DescribeAndWrite(*clip, compressedTree, compressed);
    ok = WriteSeed(folder, "seed-compressed", MakeSeed(compressedTree, compressed)) && ok;
    ok = WriteSeed(folder, "seed-compressed-skipped", MakeSeed(compressedTree, compressed, {}, 2)) && ok;
    clip->SetCompressed(false);
    // Compiled through the clip builder: streamed, dense and constant parts.
    AnimationCurveTpl<float> dense(kMemTest);
    for (int k = 0; k <= 4; ++k)
        dense.m_Curve.push_back(KeyframeTpl<float>(0.25f * float(k), float(k % 2)));
    clip->AddFloatCurve(dense, "Body", Animator::GetTypeStatic(), "Lean");
    clip->SetUseHighQualityCurve(false);
    clip->SetSampleRate(30.0f); // five keys a second apart are dense at 30 samples a second
    AnimationDataWriter::CompileClip(*clip);
    const std::vector<uint8_t> compiled = AnimationDataWriter::WriteClip(*clip);
    ok = WriteSeed(folder, "seed-compiled", MakeSeed(tree, Bytes(compiled.begin(), compiled.end()))) && ok;
    DestroySingleObject(clip);
    return ok ? 0 : 1;
}
#endif
