// Static batching after the level is built: nothing before the level root's Built event, nothing at all
// in a level made in the level editor, and otherwise once, the tagged objects (or, for the empty tag,
// those with a mesh renderer) collected under a new root and their count logged; a tag the project does
// not define batches nothing, with one error.
#include "Game/LevelLoading/LevelRoot.h"
#include "Game/LevelLoading/StaticBatchTrigger.h"
#include "Game/LevelLoading/StaticBatching.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "ScriptAPI/Core/MeshRenderer.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace StaticBatchTests
{
using QuarnEngine::GameObject;

// SetUp registers this number under kTag and MakeScene sets it on the decorations; both must use
// the same number for the lookup by name to find them.
constexpr uint32_t kDecorationTagNumber = TagManager::kFirstUserTag + 41;

class StaticBatchTest : public SimulationSceneFixture
{
public:
    // A tag manager of the test's own, naming the decoration's tag.
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
        m_Tags->RegisterTag(kDecorationTagNumber, kTag);
    }
    void TearDown() override
    {
        // The base fixture goes first, while the tag manager still exists; then the slot is
        // emptied before the manager is destroyed, so the context never points to a destroyed one.
        SimulationSceneFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }
    // Rock and tree have the tag but are given no renderer, and the drawn object has a renderer
    // but no tag. Batching by tag therefore collects 2 objects and batching by renderer 1, so the
    // count tells which way was taken.
    void MakeScene(bool editorLevel)
    {
        Ref<Brenvik::LevelSource> source = Make("level source")->AddComponent<Brenvik::LevelSource>();
        source->currentLevel = MakeLevel(0, false, editorLevel);
        Ref<GameObject> root = Make("level");
        root->AddComponent<Brenvik::LevelRoot>();
        for (const char* name : {"rock", "tree"})
        {
            // Tagged while inactive, so the activation lists it among the tagged objects.
            Ref<GameObject> decoration = Make(name, root);
            decoration->SetActive(false);
            static_cast<::GameObject*>(decoration->GetCachedPtr())->SetTag(kDecorationTagNumber);
            decoration->SetActive(true);
        }
        Make("drawn", root)->AddComponent<QuarnEngine::MeshRenderer>();
    }
    // The tag is set before the first frame, so the trigger never runs a frame with another one.
    // After the two frames it is waiting for the Built event if the level is to be batched.
    Ref<Brenvik::StaticBatchTrigger> MakeTrigger(const char* tag)
    {
        Ref<Brenvik::StaticBatchTrigger> trigger = Make("batching")->AddComponent<Brenvik::StaticBatchTrigger>();
        trigger->batchTag = System::String::FromUtf8(tag);
        RunFrame();
        RunFrame();
        return trigger;
    }

    static constexpr const char* kTag = Brenvik::StaticBatchTrigger::kDefaultTag;
    // Made in SetUp and destroyed in TearDown; the manager context only points to it in between.
    TagManager* m_Tags = nullptr;
};

TEST_F(StaticBatchTest, ALevelMadeInTheEditorIsNeverBatchedEvenAfterTheBuiltEvent)
{
    MakeScene(true);
    Ref<Brenvik::StaticBatchTrigger> trigger = MakeTrigger(kTag);
    Brenvik::LevelRoot::RaiseBuilt();
    EXPECT_FALSE(trigger->waitingForLevel);
    // The batching test needs two frames after the event; three here would also show a batch that
    // comes late.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    EXPECT_FALSE(trigger->batched);
    EXPECT_FALSE(GameObject::Find(System::String::FromUtf8(Brenvik::StaticBatching::kRootName)));
    EXPECT_EQ(CountLogged(Brenvik::StaticBatching::kLogStart), 0);
}

TEST_F(StaticBatchTest, ABuiltLevelIsBatchedOnceByTagOrForTheEmptyTagByRendererType)
{
    struct Case
    {
        const char* tag;
        int32_t collected;
    };
    // The first case collects only rock and tree, so the drawn object is still there for the
    // second.
    const Case cases[] = {{kTag, 2}, {"", 1}};
    MakeScene(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tag);
        // The log is not cleared between the cases, so the start message is compared with its
        // count before this case: 0 and then 1 in the first, 1 and then 2 in the second.
        const int logged = CountLogged(Brenvik::StaticBatching::kLogStart);
        Ref<Brenvik::StaticBatchTrigger> trigger = MakeTrigger(c.tag);
        EXPECT_TRUE(trigger->waitingForLevel);
        EXPECT_FALSE(trigger->batched) << "waits for the built event";
        Brenvik::LevelRoot::RaiseBuilt();
        RunFrame();
        RunFrame();
        EXPECT_TRUE(trigger->batched);
        EXPECT_EQ(Brenvik::StaticBatching::lastCount, c.collected);
        EXPECT_EQ(CountLogged(Brenvik::StaticBatching::kLogStart), logged + 1) << "once";
        // The full message contains the collected count, 2 or 1, so it differs between the cases
        // and is expected once in each.
        EXPECT_EQ(CountLogged((std::string(Brenvik::StaticBatching::kLogStart) + std::to_string(c.collected) +
                               Brenvik::StaticBatching::kLogObjects)
                                  .c_str()),
                  1);
        // The trigger and, below, the new root are removed at once, so that the next Built event
        // meets only the next trigger and the next search by name cannot find this root.
        QuarnEngine::Object::DestroyImmediate(trigger->get_gameObject());
        Ref<GameObject> root = GameObject::Find(System::String::FromUtf8(Brenvik::StaticBatching::kRootName));
        ASSERT_TRUE(root) << "the new root";
        QuarnEngine::Object::DestroyImmediate(root);
    }
}
TEST_F(StaticBatchTest, AnUndefinedTagIsLoggedOnceAndNothingIsBatched)
{
    MakeScene(false);
    Ref<Brenvik::StaticBatchTrigger> trigger = MakeTrigger("Undefined");
    // Cleared after the trigger has started, so that the counts cover only what follows the Built
    // event.
    m_Log.Clear();
    Brenvik::LevelRoot::RaiseBuilt();
    // Several frames, so that an attempt repeated in each frame would show as more than one error.
    for (int frame = 0; frame < 4; ++frame)
        RunFrame();
    EXPECT_FALSE(trigger->batched);
    EXPECT_FALSE(GameObject::Find(System::String::FromUtf8(Brenvik::StaticBatching::kRootName)));
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountLogged("Tag: Undefined is not defined."), 1);
}
} // namespace StaticBatchTests
} // namespace GameTests
