// The legacy animation component as stored data: read through the converting reader (with a stored
// type tree from outside, the "m_AnimateOnlyIfVisible" form of version 2 included) and through the
// streamed reader on the same bytes, then woken, asked for its states, played and sampled while loose
// (on no game object). Checks that nothing crashes or reads outside the data, that the culling type
// read is 0 or 1 whenever older data said 2 or 3, and that a loose component binds nothing.
//
// Input: the options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian),
// the blob, the data's byte count (UInt32), the data.
#include "Modules/Animation/Legacy/Animation.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace AnimationLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    InitializeSafeBinaryReadConversions();
}

void Wake(Animation& animation)
{
    const int32_t culling = static_cast<int32_t>(animation.GetCullingType());
    FUZZ_CHECK(culling != 2 && culling != 3);
    animation.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    (void)animation.GetStateCount();
    (void)animation.PlayDefaultClip(LegacyPlayMode::kStopAll);
    animation.UpdateAnimation(1.0);
    animation.Sample();
    FUZZ_CHECK(animation.GetBoundCurves().empty());
    FUZZ_CHECK(!animation.IsInManagerList());
    animation.StopAll();
}
} // namespace AnimationLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace AnimationLoadFuzz;
    InitializeOnce();
    StoredObjectFuzz::ReadBothWays<Animation>(data, size, [](Animation& animation) { Wake(animation); });
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

int main(int argc, char** argv)
{
    using namespace AnimationLoadFuzz;
    using namespace SerializeFuzzSeeds;
    using namespace StoredObjectFuzz;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    Animation* animation = Object::Produce<Animation>();
    animation->SetWrapMode(2);
    animation->SetAnimatePhysics(true);
    animation->SetCullingType(static_cast<AnimationCullingType>(3));
    TypeTree tree;
    Bytes bytes;
    DescribeAndWrite(*animation, tree, bytes);
    bool ok = WriteSeed(folder, "seed-animation", MakeSeed(tree, bytes));
    ok = WriteSeed(folder, "seed-animation-cut-in-half",
                   MakeSeed(tree, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-animation-swapped", MakeSeed(tree, bytes, {}, 1)) && ok;
    // Version 2 kept the culling as the switch "m_AnimateOnlyIfVisible" right after the wrap mode.
    TypeTree older(tree);
    older.GetData().m_Nodes[0].m_Version = 2;
    ok = RenameStoredField(older, 1, "m_PlayAutomatically", "m_AnimateOnlyIfVisible") &&
         RenameStoredField(older, 1, "m_AnimatePhysics", "m_PlayFixedFrameRate") &&
         WriteSeed(folder, "seed-animation-version-2", MakeSeed(older, bytes)) && ok;
    DestroySingleObject(animation);
    return ok ? 0 : 1;
}
#endif
