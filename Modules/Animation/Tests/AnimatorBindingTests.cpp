// The animator as a bound component: its stored form, binding its avatar and its controller's clips
// in scenes the data writer makes, the avatar root search, its graph and the outputs that target it,
// visibility for culling and the return of every binding block.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Clips/ClipCurveSampling.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "ScriptAPI/Animation/Animator.h"
#include "Tools/AnimationDataWriter/AnimationDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace AnimatorBindingTests
{
// Plays a clip for the animator's binding (what clip playables do); evaluates nothing.
class ClipHolder final : public AnimationPlayable
{
public:
    ClipHolder(PlayableGraph& graph, AnimationClip* clip) : AnimationPlayable(graph), m_Clip(clip) {}
    // The graph takes the new playable in and no test deletes it, so TearDown's block count relies
    // on the graph to free it.
    static ClipHolder& Create(PlayableGraph& graph, AnimationClip* clip)
    {
        ClipHolder* playable = QUARN_NEW_ARGS(ClipHolder, kMemDirector, graph, clip);
        graph.AddPlayable(playable);
        return *playable;
    }
    // Adds its own clip before whatever the base class collects. A null clip adds nothing, so a
    // holder without a clip gives the animator nothing of its own to bind.
    void CollectAnimationClips(dynamic_array<AnimationClip*>& clips) override
    {
        if (m_Clip != nullptr)
            clips.push_back(m_Clip);
        AnimationPlayable::CollectAnimationClips(clips);
    }

private:
    // Borrowed. The clips come from ScaleClip, which hands them to the fixture's Keep.
    AnimationClip* m_Clip;
};

// Counts calls of the immediate-update callback. It is a global because that callback is a lambda
// without captures, which has no place for a counter of its own; SetUp sets it back to 0 for each
// test.
int s_ImmediateUpdates = 0;

// Scenes, clips, controllers and avatars for the binding tests, with a count of live allocator
// blocks around each test. A test that leaves a binding block behind fails in TearDown even when
// its own checks pass.
class AnimatorBindingTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimatorBindingTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // Taken after the base set-up, so blocks made there belong to the baseline and are not
        // blamed on the test.
        m_BlocksBefore = CountingAllocator::GetAllLiveBlocks();
        s_ImmediateUpdates = 0;
    }
    void TearDown() override
    {
        // The order matters: first the graphs, then the base class's objects, then the director's
        // pending commands, and only then the count. Graph teardown can wait in the director, so
        // counting earlier would report blocks that are merely still queued.
        for (PlayableGraphHandle graph : m_Graphs)
            DestroyPlayableGraph(graph);
        ScriptAPIFixture::TearDown();
        // Asks for a director only if there is one, so a test that never used it does not have one
        // made just before the blocks are counted.
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->ProcessCommands();
        EXPECT_EQ(CountingAllocator::GetAllLiveBlocks(), m_BlocksBefore) << "every binding block went back";
    }

    Transform& Node(const char* name, Transform* parent = nullptr)
    {
        return *MakeGameObject(name, parent).QueryTransform();
    }
    ::Animator& AddAnimator(Transform& transform)
    {
        return *static_cast<::Animator*>(AddComponent(transform.GetGameObject(), ::Animator::GetTypeStatic()));
    }
    // On no game object: what a reader fills.
    ::Animator& LooseAnimator()
    {
        ::Animator* animator = Object::Produce<::Animator>();
        Keep(animator);
        return *animator;
    }
    // Animates the scale of the transform at path below the animator.
    AnimationClip& ScaleClip(const char* path)
    {
        // Writes the clip's runtime form directly instead of adding curves. It sets a curve count
        // and one binding but no samples, which is enough for an animator to bind the clip.
        AnimationClip* clip = Object::Produce<AnimationClip>();
        Keep(clip);
        clip->ClearConstant();
        kinetra::RuntimeBaseAllocator& allocator = clip->GetConstantAllocator();
        auto* constant = kinetra::memory::NewRecord<kinetra::ClipMuscleConstant>(allocator);
        kinetra::Clip* data = kinetra::CreateClip(allocator);
        // One scale binding takes three curves, x, y and z, so the count is 3 although a single
        // binding is added below.
        data->m_DenseClip.m_CurveCount = 3;
        constant->m_Clip.Set(data);
        GenericBinding binding;
        // Bindings find their transform by the hash of its path below the animator, so path must
        // match a node the test makes, such as "Marker" under "Hero".
        binding.path = kinetra::NameHash(path);
        binding.attribute = static_cast<uint32_t>(TransformBindingKind::kScale);
        binding.typeID = Transform::GetTypeStatic()->classID;
        AnimationClipBindingConstant bindings;
        bindings.genericBindings.push_back(binding);
        // The constant comes from the clip's own allocator and the bindings are moved in, so the
        // local bindings must not be used after this call.
        clip->SetRuntimeClip(constant, std::move(bindings));
        return *clip;
    }
    // One layer whose one state plays the clip, loaded as a stored controller is.
    AnimatorController& Controller(AnimationClip& clip)
    {
        // Each call makes a new controller, even for the same clip. Tests rely on this to swap
        // between controllers that differ only as objects.
        AnimatorController* controller = Object::Produce<AnimatorController>();
        controller->SetName("Pulse");
        Keep(controller);
        AnimationDataWriter::ControllerAssetDescription description;
        AnimationDataWriter::LayerDescription layer;
        layer.name = "Base";
        layer.states.resize(1);
        layer.states[0].name = "Pulse";
        // An index into the clips list filled below, whose only entry is 0.
        layer.states[0].clip = 0;
        // The selector refers to its state by name, so "Pulse" has to be spelled here as it is in
        // the state above.
        layer.selectors = {{"", true, {"Pulse"}, {}}};
        description.layers = {layer};
        dynamic_array<PPtr<AnimationClip>> clips(kMemTest);
        clips.push_back(PPtr<AnimationClip>(&clip));
        AnimationDataWriter::FillAnimatorController(*controller, description, clips);
        controller->AwakeFromLoad(AwakeFromLoadMode::Default);
        return *controller;
    }
    // A chain of nodes named by their paths below the avatar root (node 0 is the root itself).
    Avatar& ChainAvatar(const std::vector<std::string>& paths)
    {
        Avatar* avatar = Object::Produce<Avatar>();
        Keep(avatar);
        AnimationDataWriter::AvatarDescription description;
        description.nodeNames = paths;
        // The constant is written into the avatar's own blob allocator, so it belongs with the
        // avatar. Its measured size is passed along with it.
        kinetra::AvatarConstant* constant = AnimationDataWriter::WriteAvatar(description, avatar->GetBlobAllocator());
        avatar->SetAvatarConstant(constant, kinetra::MeasureAvatarConstant(*constant));
        return *avatar;
    }
    // Makes an output in a graph that is not the animator's own, as a timeline would. The root
    // playable comes back through the reference so that a test can connect more below it.
    AnimationPlayableOutput& ForeignOutput(::Animator& target, AnimationPlayable*& root, AnimationClip* clip)
    {
        const PlayableGraphHandle handle = CreatePlayableGraph("Foreign");
        // Remembered so that TearDown destroys the graph; the test itself does not have to.
        m_Graphs.push_back(handle);
        PlayableGraph& graph = *ResolvePlayableGraph(handle);
        root = &ClipHolder::Create(graph, clip);
        AnimationPlayableOutput& output = *AnimationPlayableOutput::Create(graph);
        // The source is set before the target, so the clip can already be reached when the
        // animator learns of the output.
        output.SetSourcePlayable(root);
        output.SetTarget(&target);
        return output;
    }

    int64_t m_BlocksBefore = 0;
    std::vector<PlayableGraphHandle> m_Graphs;
};

// Lists the direct children of the root as "name:type" in stored order, for example
// "m_CullingMode:int". Fields nested inside a child are not listed.
std::vector<std::string> TopFields(const TypeTree& tree)
{
    std::vector<std::string> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// Writes an animator, reads it back through both readers, then reads version 2 and 3 data made by
// patching a type tree, and ends with Reset.
TEST_F(AnimatorBindingTest, StoredFormRoundTripsThroughEveryBackendAndOlderPhysicsDataLoadsUpdateMode1)
{
    ::Animator& source = LooseAnimator();
    // The defaults are checked first because the setters below move away from them. A reader that
    // skipped one of these fields would leave the default and fail.
    EXPECT_EQ(source.GetCullingMode(), AnimatorCulling::kAnimateAlways);
    EXPECT_TRUE(source.GetHasTransformHierarchy());
    EXPECT_TRUE(source.GetAllowConstantClipSamplingOptimization());
    source.SetCullingMode(AnimatorCulling::kCullWholeUpdate);
    source.SetUpdateMode(AnimatorUpdateTiming::kUpdateUnscaledTime);
    source.SetApplyRootMotion(true);
    source.SetLinearVelocityBlending(true);
    source.SetHasTransformHierarchy(false);
    source.SetAllowConstantClipSamplingOptimization(false);
    source.SetKeepAnimatorControllerStateOnDisable(true);
    Avatar& avatar = ChainAvatar({"", "Hips"});
    source.SetAvatar(&avatar);

    TypeTree tree(kMemTempAlloc);
    GenerateObjectTree(source, tree);
    EXPECT_EQ(tree.GetData().m_Nodes[0].m_Version, ::Animator::kStoredVersion);
    // The whole list is compared, so a renamed, reordered or retyped field fails here. The
    // streamed reader has no tree to go by, which makes the order part of the format.
    EXPECT_EQ(TopFields(tree), (std::vector<std::string>{"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                                         "m_Avatar:PPtr<Avatar>",
                                                         "m_Controller:PPtr<RuntimeAnimatorController>",
                                                         "m_CullingMode:int", "m_UpdateMode:int",
                                                         "m_ApplyRootMotion:bool", "m_LinearVelocityBlending:bool",
                                                         "m_HasTransformHierarchy:bool",
                                                         "m_AllowConstantClipSamplingOptimization:bool",
                                                         "m_KeepAnimatorControllerStateOnDisable:bool"}));
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        const bool isBool = std::strcmp(child.Type(), "bool") == 0;
        const bool isInt = std::strcmp(child.Type(), "int") == 0;
        if (isBool)
        {
            // Every bool has to carry the reference-field flag, whatever else is set.
            EXPECT_NE(child.GetNode().m_MetaFlag & kMetaReferenceField, 0u) << child.Name();
        }
        if (isInt)
        {
            // The ints may carry the align-after flag and nothing else.
            EXPECT_EQ(child.GetNode().m_MetaFlag & ~kMetaAlignAfter, 0u) << child.Name();
        }
    }
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(source, bytes);
    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "converting reader" : "streamed reader");
        ::Animator& read = LooseAnimator();
        // Both readers return where they stopped. Only running past the end of the bytes is ruled
        // out here; the values are checked one by one below.
        const size_t end = safe ? SafeReadObject(read, tree, bytes) : ReadObject(read, bytes);
        EXPECT_LE(end, bytes.size());
        EXPECT_EQ(read.GetCullingMode(), AnimatorCulling::kCullWholeUpdate);
        EXPECT_EQ(read.GetUpdateMode(), AnimatorUpdateTiming::kUpdateUnscaledTime);
        EXPECT_TRUE(read.GetApplyRootMotion());
        EXPECT_TRUE(read.GetLinearVelocityBlending());
        EXPECT_FALSE(read.GetHasTransformHierarchy());
        EXPECT_FALSE(read.GetAllowConstantClipSamplingOptimization());
        EXPECT_TRUE(read.GetKeepAnimatorControllerStateOnDisable());
        // The stored reference resolves to the same avatar object, which is still loaded.
        EXPECT_EQ(read.GetAvatar(), &avatar);
    }

    // Version 2 stored the update mode as the switch "m_AnimatePhysics".
    struct Case
    {
        int16_t version;
        const char* field;
        bool value;
        AnimatorUpdateTiming expected;
    };
    // Version and field name must both match for the old switch to count: version 2 with
    // "m_AnimatePhysics" true gives kAnimatePhysics, and the same field in version 3 is ignored.
    const Case cases[] = {
        {2, "m_AnimatePhysics", true, AnimatorUpdateTiming::kAnimatePhysics},
        {2, "m_AnimatePhysics", false, AnimatorUpdateTiming::kUpdateNormal},
        // Without the old switch, or in the current version, the stored update mode (0) stands.
        {2, "m_SomethingElse", true, AnimatorUpdateTiming::kUpdateNormal},
        {3, "m_AnimatePhysics", true, AnimatorUpdateTiming::kUpdateNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " " << c.field << " " << c.value);
        ::Animator& old = LooseAnimator();
        // The root-motion bool carries the case's value, because its field is renamed to the old
        // switch below.
        old.SetApplyRootMotion(c.value);
        TypeTree oldTree(kMemTempAlloc);
        GenerateObjectTree(old, oldTree);
        // Only the tree is changed. The bytes are written by the current code, and the converting
        // reader interprets them through the patched version and name.
        oldTree.GetData().m_Nodes[0].m_Version = c.version;
        // The stored root-motion switch stands in for the old one at its place.
        ASSERT_TRUE(RenameStoredField(oldTree, 1, "m_ApplyRootMotion", c.field));
        ByteBuffer oldBytes(kMemTempAlloc);
        WriteObject(old, oldBytes);
        ::Animator& read = LooseAnimator();
        // Starts from a mode that no case expects, so a reader that left the update mode untouched
        // would fail in every row.
        read.SetUpdateMode(AnimatorUpdateTiming::kUpdateUnscaledTime);
        // The update mode in the bytes is 0; what the reader makes of the old switch replaces it.
        SafeReadObject(read, oldTree, oldBytes);
        EXPECT_EQ(read.GetUpdateMode(), c.expected);
    }

    // Reset has to undo the values set at the top of the test.
    source.Reset();
    EXPECT_FALSE(source.GetApplyRootMotion());
    EXPECT_EQ(source.GetUpdateMode(), AnimatorUpdateTiming::kUpdateNormal);
    EXPECT_EQ(source.GetCullingMode(), AnimatorCulling::kAnimateAlways);
    EXPECT_TRUE(source.GetHasTransformHierarchy());
    EXPECT_FALSE(source.GetKeepAnimatorControllerStateOnDisable());
}

// Runs the same scene with and without a controller, an avatar asset and a transform hierarchy,
// and checks how far binding gets.
TEST_F(AnimatorBindingTest, EnablingBindsTheSceneAsItsAvatarAndControllerAllow)
{
    struct Case
    {
        const char* name;
        bool controller;
        bool avatar;
        bool hierarchy;
        // Kept apart from avatarData because the two can differ: without a controller the avatar
        // data is built, yet the animator does not count as initialized.
        bool initialized;
        bool avatarData;
    };
    const Case cases[] = {
        {"generic avatar", true, false, true, true, true},
        {"avatar asset", true, true, true, true, true},
        {"no controller", false, false, true, false, true},
        {"no transform hierarchy", true, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& hero = Node("Hero");
        Node("Marker", &hero);
        ::Animator& animator = AddAnimator(hero);
        // Disabled while it is set up, so the setters do not bind piece by piece. Enabling it
        // below then does the one binding that the generation check expects.
        animator.SetEnabled(false);
        animator.SetHasTransformHierarchy(c.hierarchy);
        if (c.avatar)
            animator.SetAvatar(&ChainAvatar({"", "Marker"}));
        AnimationClip& clip = ScaleClip("Marker");
        if (c.controller)
            animator.SetRuntimeAnimatorController(&Controller(clip));
        animator.SetEnabled(true);
        EXPECT_EQ(animator.IsInitialized(), c.initialized);
        EXPECT_EQ(animator.GetAvatarData() != nullptr, c.avatarData);
        if (!c.initialized)
        {
            // An animator that did not bind leaves its context at the empty generation, so it
            // cannot be taken for a bound one.
            EXPECT_EQ(animator.GetBindingContext().generation, kEmptyBindingGeneration);
            continue;
        }
        const int32_t generation = animator.GetBindingGeneration();
        EXPECT_EQ(generation, 3) << "starts at 2 and every binding adds one";
        EXPECT_EQ(animator.GetBindingContext().generation, generation);
        ASSERT_NE(animator.GetControllerBindings(), nullptr);
        EXPECT_NE(animator.GetBindingContext().valueConstant, nullptr);
        EXPECT_NE(animator.GetPassInput().requestedMask, nullptr);
        // The pass input's mask carries the generation it was made for and has to agree with the
        // bindings it is used with.
        EXPECT_EQ(animator.GetPassInput().maskGeneration, generation);
        // Binding again moves the generation from 3 to 4, and the context has to follow.
        animator.Rebind(false);
        EXPECT_EQ(animator.GetBindingGeneration(), generation + 1);
        EXPECT_EQ(animator.GetBindingContext().generation, generation + 1);
        // The clip only scales a child, so nothing moves the root.
        EXPECT_EQ(animator.HasRootMotion(), false);
    }
}

// Hero has three candidates below it: Decoy with Hips, and Rig and Twin, each with Hips and Spine
// below that. The order in which they are made decides the ties.
TEST_F(AnimatorBindingTest, TheAvatarRootIsTheFirstCandidateWithTheHighestScore)
{
    Transform& hero = Node("Hero");
    Transform& decoy = Node("Decoy", &hero);
    Node("Hips", &decoy);
    Transform& rig = Node("Rig", &hero);
    Node("Spine", &Node("Hips", &rig));
    Transform& twin = Node("Twin", &hero);
    Node("Spine", &Node("Hips", &twin));
    Avatar& avatar = ChainAvatar({"", "Hips", "Hips/Spine"});
    const kinetra::Skeleton& skeleton = *avatar.GetAvatarConstant()->m_AvatarSkeleton.Get();
    const uint32_t* ids = skeleton.m_ID.Get();
    // Decoy scores 1, Rig 2, Twin only as much: Rig stays.
    EXPECT_EQ(FindAvatarRoot(skeleton, ids, hero, true), &rig);
    // The search also considers the transform it starts from: Decoy matches "Hips" itself and is
    // returned.
    EXPECT_EQ(FindAvatarRoot(skeleton, ids, decoy, true), &decoy);
    // Without a hierarchy a candidate's direct children count by their names' hashes.
    EXPECT_EQ(FindAvatarRoot(skeleton, ids, hero, false), &decoy);
    Transform& bare = Node("Bare");
    // No match at all gives null, not the start transform.
    EXPECT_EQ(FindAvatarRoot(skeleton, ids, bare, true), nullptr);

    ::Animator& animator = AddAnimator(hero);
    EXPECT_EQ(animator.GetAvatarRoot(), &hero) << "no avatar: its own transform";
    animator.SetAvatar(&avatar);
    // With an avatar the animator runs the search from its own transform, so its root moves from
    // Hero to Rig.
    EXPECT_EQ(animator.GetAvatarRoot(), &rig);
}

// Goes through the three ways an animator stops, from mildest to final: disabling keeps the
// bindings, deactivating clears them, and destroying also releases outputs in other graphs.
TEST_F(AnimatorBindingTest, DisablingStopsTheGraphDeactivatingClearsAndDestroyingFreesTheOutputs)
{
    Transform& hero = Node("Hero");
    Node("Marker", &hero);
    ::Animator& animator = AddAnimator(hero);
    AnimationClip& clip = ScaleClip("Marker");
    AnimatorController& controller = Controller(clip);
    animator.SetRuntimeAnimatorController(&controller);
    ASSERT_TRUE(animator.IsInitialized());
    const int32_t generation = animator.GetBindingGeneration();
    animator.SetRuntimeAnimatorController(&controller);
    EXPECT_EQ(animator.GetBindingGeneration(), generation) << "the same controller changes nothing";

    const bool wasPlaying = IsPlaying();
    // The playing flag is global, so the old value is saved and put back for later tests.
    SetIsPlaying(true);
    // Off and on again, so that the enabling happens with the playing flag set.
    animator.SetEnabled(false);
    animator.SetEnabled(true);
    PlayableGraph* graph = ResolvePlayableGraph(animator.GetGraphHandle());
    ASSERT_NE(graph, nullptr);
    // The graph's play state is read only after the director has carried out its pending commands,
    // here and after the disabling below.
    GetDirectorManager().ProcessCommands();
    EXPECT_TRUE(graph->IsPlaying());
    animator.SetEnabled(false);
    GetDirectorManager().ProcessCommands();
    EXPECT_FALSE(graph->IsPlaying());
    EXPECT_TRUE(animator.IsInitialized()) << "disabling keeps the bindings";
    SetIsPlaying(wasPlaying);

    // Enabled again first, so that it is the deactivation that clears the bindings.
    animator.SetEnabled(true);
    hero.GetGameObject().SetActive(false);
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_EQ(animator.GetAvatarData(), nullptr);
    EXPECT_EQ(animator.GetControllerBindings(), nullptr);
    // Checked on the animator itself, so a block kept after clearing shows here and not only in
    // TearDown.
    EXPECT_EQ(animator.GetLiveBindingBlockCount(), 0);
    hero.GetGameObject().SetActive(true);
    EXPECT_TRUE(animator.IsInitialized());

    AnimationPlayable* root = nullptr;
    AnimationPlayableOutput& foreign = ForeignOutput(animator, root, &clip);
    EXPECT_EQ(foreign.GetTarget(), &animator);
    // Its own output and the foreign one.
    EXPECT_EQ(animator.GetBoundOutputs().size(), 2u);
    DestroyObjectHighLevel(&hero.GetGameObject());
    // The foreign graph outlives the animator until TearDown, so its output must let go of the
    // target or it would keep a dangling pointer.
    EXPECT_EQ(foreign.GetTarget(), nullptr);
}

// Follows an animator from having no graph to owning one, then lets an outside output join and
// checks which connections cause a rebind.
TEST_F(AnimatorBindingTest, AnAnimatorOwnsItsGraphAndTakesInOutputsThatTargetIt)
{
    Transform& hero = Node("Hero");
    Node("Marker", &hero);
    ::Animator& animator = AddAnimator(hero);
    ScriptRuntime::Ref<QuarnEngine::Animator> script = WrapperOf<QuarnEngine::Animator>(&animator);
    ASSERT_FALSE(script.IsNull());
    EXPECT_FALSE(script->get_hasBoundPlayables());
    EXPECT_FALSE(script->get_hasRootMotion()) << "no avatar";
    EXPECT_TRUE(animator.GetGraphHandle().IsNull()) << "no controller, no graph";
    AnimationClip& clip = ScaleClip("Marker");
    AnimationPlayable* root = nullptr;
    AnimationPlayableOutput& foreign = ForeignOutput(animator, root, &clip);
    EXPECT_TRUE(script->get_hasBoundPlayables());
    // There is no controller yet: the clip found under the foreign root is enough to initialize
    // the animator.
    ASSERT_TRUE(animator.EnsureInitialized()) << "the foreign output's clip is bound";
    // Clearing the target takes the output off the animator again, so the checks that follow see
    // only the animator's own.
    foreign.SetTarget(nullptr);
    EXPECT_FALSE(animator.HasBoundPlayables());

    animator.SetRuntimeAnimatorController(&Controller(clip));
    PlayableGraph* graph = ResolvePlayableGraph(animator.GetGraphHandle());
    ASSERT_NE(graph, nullptr);
    // The graph is named after the game object.
    EXPECT_EQ(graph->GetName(), "Hero.Animator");
    ASSERT_EQ(graph->GetOutputCount(), 1u);
    EXPECT_EQ(graph->GetOutput(0), ResolvePlayableOutput(animator.GetOutputHandle()));
    EXPECT_EQ(static_cast<AnimationPlayableOutput*>(graph->GetOutput(0))->GetTarget(), &animator);
    EXPECT_TRUE(animator.HasBoundPlayables()) << "its own output";

    // A foreign output joins; a connection inside its subtree rebinds at the next batch step, an
    // inner connection does not.
    foreign.SetTarget(&animator);
    ASSERT_EQ(animator.GetBoundOutputs().size(), 2u);
    ASSERT_TRUE(animator.EnsureInitialized());
    const int32_t generation = animator.GetBindingGeneration();
    // The batch step takes an array of outputs and is called directly here, without the director
    // running a frame.
    PlayableOutput* outputs[] = {&foreign};
    AnimationPlayableOutput::GetFirstBatchStep()(outputs, 1);
    EXPECT_EQ(animator.GetBindingGeneration(), generation) << "nothing changed";
    PlayableGraph& foreignGraph = root->GetGraph();
    AnimationPlayable& inner = *AnimationPlayable::Create(foreignGraph);
    // ConnectInternal links inner below root without marking the inputs as changed, so the step
    // that follows keeps the generation.
    AnimationPlayable::ConnectInternal(&inner, root, 0, -1);
    AnimationPlayableOutput::GetFirstBatchStep()(outputs, 1);
    EXPECT_EQ(animator.GetBindingGeneration(), generation);
    AnimationPlayable& added = *AnimationPlayable::Create(foreignGraph);
    // Connecting through the graph marks the subtree as changed, even one level below the root,
    // and the next step binds exactly once more.
    ASSERT_TRUE(foreignGraph.Connect(&added, 0, &inner, -1));
    AnimationPlayableOutput::GetFirstBatchStep()(outputs, 1);
    EXPECT_EQ(animator.GetBindingGeneration(), generation + 1);
    // The step clears the mark; left set, it would make every later step bind again.
    EXPECT_FALSE(root->SubtreeInputsChanged());
    // Binding reaches inner too, although its own connection had not asked for a rebind.
    EXPECT_TRUE(inner.GetBindingsAllocated());

    // Physics timing moves both steps to the fixed-update stages (a stopped graph takes its new stage).
    animator.SetEnabled(false);
    GetDirectorManager().ProcessCommands();
    animator.SetUpdateMode(AnimatorUpdateTiming::kAnimatePhysics);
    // The first request is for the fixed update and the second for the stage after physics, so the
    // count is asserted before either is indexed.
    dynamic_array<PlayableStageCallbackRequest> requests(kMemTest);
    foreign.AddStageCallbacks(requests);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].m_Phase, DirectorPhase::kFixedUpdate);
    EXPECT_EQ(requests[1].m_Phase, DirectorPhase::kFixedUpdatePostPhysics);
    EXPECT_EQ(graph->GetUpdatePhase(), static_cast<int32_t>(DirectorPhase::kFixedUpdate));
}

// Moves one animator from no renderers to one that appears, disappears and is destroyed, watching
// the play state of a foreign source throughout.
TEST_F(AnimatorBindingTest, CullingPausesTheBoundSourcesWhileNoRendererIsVisible)
{
    Transform& hero = Node("Hero");
    Node("Marker", &hero);
    ::Animator& always = AddAnimator(hero);
    always.UpdateVisibilityWatch();
    EXPECT_TRUE(always.IsVisible()) << "mode 0 without renderers";
    EXPECT_TRUE(always.GetWatchedRenderers().empty());

    Transform& body = Node("Body", &hero);
    // The renderer sits on a child: the animator watches what is below it, not just its own game
    // object.
    Renderer& renderer = *static_cast<Renderer*>(AddComponent(body.GetGameObject(), MeshRenderer::GetTypeStatic()));
    always.SetCullingMode(AnimatorCulling::kCullWholeUpdate);
    // Changing the culling mode gathers the renderers again, so Body's is found although it was
    // added under the old mode.
    ASSERT_EQ(always.GetWatchedRenderers().size(), 1u);
    EXPECT_FALSE(always.IsVisible()) << "a renderer outside the scene is not visible";

    AnimationClip& clip = ScaleClip("Marker");
    AnimationPlayable* root = nullptr;
    ForeignOutput(always, root, &clip);
    ASSERT_TRUE(always.EnsureInitialized());
    // The test provides the time manager itself and takes it out of its slot again at the end,
    // before destroying it.
    TimeManager* time = Object::Produce<TimeManager>(0, kMemBaseObject, ObjectCreationMode::Default);
    time->Reset();
    time->AwakeFromLoad(AwakeFromLoadMode::Default);
    SetManagerInContext(kTimeManagerSlot, time);
    ::Animator::SetImmediateUpdate([](::Animator&, bool prepare, bool write) {
        // An update on becoming visible has to do both halves, the preparation and the writing,
        // within one call.
        EXPECT_TRUE(prepare);
        EXPECT_TRUE(write);
        ++s_ImmediateUpdates;
    });
    const bool wasPlaying = IsPlaying();
    SetIsPlaying(true);

    renderer.RendererBecameVisible();
    EXPECT_TRUE(always.IsVisible());
    EXPECT_EQ(root->GetPlayState(), kPlaybackPlaying);
    EXPECT_EQ(s_ImmediateUpdates, 1) << "updated in the frame it became visible";
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(always.IsVisible());
    // Going out of sight pauses the source and runs no update: the count is still 1 here and
    // reaches 2 only at the next appearance.
    EXPECT_EQ(root->GetPlayState(), kPlaybackPaused);
    renderer.RendererBecameVisible();
    EXPECT_EQ(root->GetPlayState(), kPlaybackPlaying);
    EXPECT_EQ(s_ImmediateUpdates, 2);
    DestroyObjectHighLevel(&body.GetGameObject());
    EXPECT_TRUE(always.GetWatchedRenderers().empty()) << "a renderer that goes is no longer watched";

    // Global state goes back before the test ends. The callback in particular would otherwise run
    // for animators of later tests.
    SetIsPlaying(wasPlaying);
    ::Animator::SetImmediateUpdate(nullptr);
    SetManagerInContext(kTimeManagerSlot, nullptr);
    DestroySingleObject(time);
}

// Runs five sequences of life events on a fresh animator each and compares the live blocks before
// and after.
TEST_F(AnimatorBindingTest, EveryOrderOfLifeEventsGivesEveryBlockBack)
{
    enum class Step
    {
        Disable,
        Enable,
        Rebind,
        Swap,
        Deactivate,
        Activate,
        // Makes the animator keep its controller state on disable. It has nothing to do with the
        // fixture's Keep function.
        Keep,
    };
    // The sequences include awkward moments such as a rebind while disabled, an enable while the
    // game object is inactive, and two swaps in a row.
    const std::vector<std::vector<Step>> orders = {
        {Step::Disable, Step::Rebind, Step::Enable, Step::Swap, Step::Deactivate},
        {Step::Swap, Step::Deactivate, Step::Activate, Step::Rebind},
        {Step::Keep, Step::Deactivate, Step::Activate, Step::Swap, Step::Disable},
        {Step::Rebind, Step::Rebind, Step::Swap, Step::Swap},
        {Step::Keep, Step::Rebind, Step::Disable, Step::Deactivate, Step::Enable},
    };
    for (size_t o = 0; o < orders.size(); ++o)
    {
        SCOPED_TRACE(testing::Message() << "order " << o);
        // Counted anew for each sequence, so a leftover block is reported under the order that
        // caused it.
        const int64_t before = CountingAllocator::GetAllLiveBlocks();
        {
            Transform& hero = Node("Hero");
            Node("Marker", &hero);
            ::Animator& animator = AddAnimator(hero);
            AnimationClip& clip = ScaleClip("Marker");
            AnimatorController& first = Controller(clip);
            AnimatorController& second = Controller(clip);
            animator.SetRuntimeAnimatorController(&first);
            // Tracks which controller is set, because setting the same one again changes nothing
            // and Swap would then test nothing.
            bool onFirst = true;
            for (Step step : orders[o])
            {
                switch (step)
                {
                case Step::Disable: animator.SetEnabled(false); break;
                case Step::Enable: animator.SetEnabled(true); break;
                case Step::Rebind: animator.Rebind(true); break;
                case Step::Swap:
                    animator.SetRuntimeAnimatorController(onFirst ? &second : &first);
                    onFirst = !onFirst;
                    break;
                case Step::Deactivate: hero.GetGameObject().SetActive(false); break;
                case Step::Activate: hero.GetGameObject().SetActive(true); break;
                case Step::Keep: animator.SetKeepAnimatorControllerStateOnDisable(true); break;
                }
            }
            // Destroyed in whatever state the sequence ended in: enabled, disabled or inactive.
            DestroyObjectHighLevel(&hero.GetGameObject());
        }
        // Pending graph teardown has to run before the count, or its blocks would still be live.
        if (DirectorManager* director = GetDirectorManagerIfExists())
            director->ProcessCommands();
        EXPECT_EQ(CountingAllocator::GetAllLiveBlocks(), before);
    }
}
} // namespace AnimatorBindingTests

namespace AnimatorBindingTests
{
// Covers messages from outside the animator: a changed avatar, a global request to bind again, and
// a renderer added later.
TEST_F(AnimatorBindingTest, EngineMessagesUnbindAndWatchNewRenderers)
{
    Transform& hero = Node("Hero");
    Node("Marker", &hero);
    ::Animator& animator = AddAnimator(hero);
    Avatar& avatar = ChainAvatar({"", "Marker"});
    animator.SetAvatar(&avatar);
    animator.SetRuntimeAnimatorController(&Controller(ScaleClip("Marker")));
    ASSERT_TRUE(animator.IsInitialized());
    avatar.AwakeFromLoad(AwakeFromLoadMode::Default); // tells its users it changed
    // The avatar's message only drops the bindings. They are made again when someone next asks,
    // which EnsureInitialized does below.
    EXPECT_FALSE(animator.IsInitialized());
    EXPECT_TRUE(animator.EnsureInitialized()) << "the next update binds again";
    const int32_t generation = animator.GetBindingGeneration();
    GetGlobalCallbacks().rebindAllAnimators.Invoke();
    EXPECT_EQ(animator.GetBindingGeneration(), generation + 1) << "every loaded animator binds again";
    // The flag behind the request must not stay set, or the animator would bind again later for no
    // reason.
    EXPECT_EQ(animator.GetCallbackFlags() & AnimatorCallbackFlag::kRebindAll, 0);

    animator.SetCullingMode(AnimatorCulling::kCullTransformWrites);
    EXPECT_TRUE(animator.GetWatchedRenderers().empty());
    AddComponent(hero.GetGameObject(), MeshRenderer::GetTypeStatic());
    // The new renderer is picked up by itself, without another call to set the culling mode.
    EXPECT_EQ(animator.GetWatchedRenderers().size(), 1u);
}

// The director tears a destroyed graph down later; its outputs must not reach a target gone by then.
TEST_F(AnimatorBindingTest, AnOutputWhoseGraphDiesLaterForgetsATargetDestroyedBefore)
{
    Transform& hero = Node("Hero");
    ::Animator& animator = AddAnimator(hero);
    // Made through the director and not added to m_Graphs, since this test destroys it itself.
    const PlayableGraphHandle graph = GetDirectorManager().CreateGraph("Timeline");
    AnimationPlayableOutput& output = *AnimationPlayableOutput::Create(*ResolvePlayableGraph(graph));
    output.SetSourcePlayable(&ClipHolder::Create(*ResolvePlayableGraph(graph), &ScaleClip("Marker")));
    output.SetTarget(&animator);
    // Only queues the destruction, as the next check shows: the output still targets the animator.
    GetDirectorManager().DestroyGraph(graph);
    EXPECT_TRUE(animator.HasBoundPlayables()) << "until the teardown";
    // The target goes first and the graph is torn down after it. No check follows, because the
    // test is that this teardown does not reach the destroyed animator.
    DestroyObjectHighLevel(&hero.GetGameObject());
    GetDirectorManager().ProcessCommands();
}

// Another controller rebinds from scratch: the bound properties first get back the values read when
// they were bound.
TEST_F(AnimatorBindingTest, AnUnrelatedControllerRestoresTheBoundDefaultsBeforeRebinding)
{
    Transform& hero = Node("Hero");
    Transform& marker = Node("Marker", &hero);
    ::Animator& animator = AddAnimator(hero);
    AnimationClip& clip = ScaleClip("Marker");
    animator.SetRuntimeAnimatorController(&Controller(clip));
    ASSERT_TRUE(animator.IsInitialized());
    marker.SetLocalScale(Vector3f(3, 3, 3));
    // A new controller object over the same clip still counts as another controller. The scale of
    // 3 set above gives way to the 1 that was read at the first binding.
    animator.SetRuntimeAnimatorController(&Controller(clip));
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(1, 1, 1));
    EXPECT_TRUE(animator.IsInitialized());
    marker.SetLocalScale(Vector3f(2, 2, 2));
    // With false the rebind restores nothing, so the scale of 2 stays.
    animator.Rebind(false);
    EXPECT_EQ(marker.GetLocalScale(), Vector3f(2, 2, 2)) << "a rebind without restoring keeps the scene";
}

// Deactivation drops the state of the controller's layers unless the animator keeps it.
TEST_F(AnimatorBindingTest, ReactivationResumesTheStatesOnlyWhenTheAnimatorKeepsThem)
{
    for (bool keep : {false, true})
    {
        SCOPED_TRACE(keep ? "kept" : "dropped");
        AnimatorController* controller = Object::Produce<AnimatorController>();
        Keep(controller);
        const int32_t layer = controller->AddLayer("Base");
        // Added first, and the layer's default state: this is where an animator that dropped its
        // state starts again.
        const int32_t idle = controller->AddState(layer, "Idle", {});
        const int32_t open = controller->AddState(layer, "Open", {});
        controller->AddParameter("Go", AnimatorParameterType::Trigger);
        const int32_t go = controller->AddTransition(layer, idle, open, {});
        // The trigger is the only way out of Idle, so the animator cannot reach Open unless
        // SetTrigger is called.
        controller->AddCondition(layer, go, AnimatorConditionMode::If, "Go");
        Transform& door = Node("Door");
        ::Animator& animator = AddAnimator(door);
        animator.SetKeepAnimatorControllerStateOnDisable(keep);
        animator.SetRuntimeAnimatorController(controller);
        animator.SetTrigger(::Animator::StringToHash("Go"));
        animator.Update(0.1f);
        animator.Update(0.1f);
        AnimatorStateInfo info{};
        ASSERT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        // Proves that Open was reached before the deactivation. Otherwise the dropped case could
        // pass without anything having been dropped.
        ASSERT_EQ(info.nameHash, ::Animator::StringToHash("Open"));
        door.GetGameObject().SetActive(false);
        door.GetGameObject().SetActive(true);
        // Cleared so that a hash left over from the earlier query cannot satisfy the next check.
        info = AnimatorStateInfo{};
        ASSERT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info))
            << "a dropped state is made again, in the default state, as the animator binds";
        EXPECT_EQ(info.nameHash, ::Animator::StringToHash(keep ? "Open" : "Idle"));
        // A zero-length update must not change the answer, so the state is right both straight
        // after binding and after the first update.
        animator.Update(0.0f);
        ASSERT_TRUE(animator.GetAnimatorStateInfo(0, AnimatorStateInfoIndex::Current, info));
        EXPECT_EQ(info.nameHash, ::Animator::StringToHash(keep ? "Open" : "Idle"));
    }
}

// Without a controller or a clip nothing can bind: asking again keeps the avatar data built once (no
// rebuild, so no changed event) and only moves its placement with the transform; a clip that arrives
// binds at the next ask.
TEST_F(AnimatorBindingTest, AnAnimatorWithNothingToBindKeepsItsAvatarDataWhenAskedAgain)
{
    Transform& hero = Node("Hero");
    Node("Marker", &hero);
    ::Animator& animator = AddAnimator(hero);
    // Returns false, but still builds the avatar data that the rest of the test holds on to.
    EXPECT_FALSE(animator.EnsureInitialized());
    const AnimatorAvatarData* built = animator.GetAvatarData();
    ASSERT_NE(built, nullptr);
    int changes = 0;
    // The counter travels as the event's user pointer, since a lambda passed as a plain function
    // pointer cannot capture it.
    const ObjectEventCallback count = [](void* counter, Object*, ObjectEventKind kind)
    {
        if (kind == ObjectEventKind::AnimatorChanged)
            ++*static_cast<int*>(counter);
    };
    animator.AddEvent(count, &changes);
    // Moved after the avatar data was built, so the placement read below can only be right if
    // asking again refreshes it.
    hero.SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(animator.EnsureInitialized());
    EXPECT_EQ(changes, 0) << "the bindings were not cleared and built again";
    // The same pointer as before shows that the data was updated in place.
    EXPECT_EQ(animator.GetAvatarData(), built);
    const kinetra::float4 placed = animator.GetAvatarData()->memory->m_AvatarX.t;
    EXPECT_EQ(Vector3f(placed.x, placed.y, placed.z), Vector3f(4.0f, 5.0f, 6.0f));

    AnimationPlayable* root = nullptr;
    ForeignOutput(animator, root, &ScaleClip("Marker"));
    EXPECT_TRUE(animator.EnsureInitialized()) << "the clip binds";
    // Only more than zero is asked for, since the number of changed events one binding sends is
    // not part of the test.
    EXPECT_GT(changes, 0);
    // Removed with the same callback and pointer it was added with, before the local counter goes
    // out of scope; the animator lives on until TearDown.
    animator.RemoveEvent(count, &changes);
}
} // namespace AnimatorBindingTests
