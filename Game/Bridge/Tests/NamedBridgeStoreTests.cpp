// The named bridge store over a stand-in level bridge: one entry per key kept in place, an empty bridge
// removing its key, unforced adds only for the current-bridge key, and a restore that hands over a
// bridge only when the entry decodes.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/Bridge/Tests/BridgeRunFixture.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::NamedBridgeEntry;
using Brenvik::NamedBridgeStore;
using ScriptRuntime::Ref;

namespace NamedBridgeStoreTests
{
Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// The segments lie end to end along x: BridgeOf(3) covers 0 to 1, 1 to 2 and 2 to 3. The tests
// tell bridges apart by this count alone. BridgeOf(0) is a real model without segments, which is
// not the same input as a null bridge.
Ref<BridgeModelMessage> BridgeOf(int32_t segments)
{
    Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < segments; ++i)
        bridge->Segments->Add(ScriptRuntime::New<PackedSegment>(1, ScriptRuntime::New<Vector2Message>(i * 1.0f, 0.0f),
                                                                ScriptRuntime::New<Vector2Message>(i + 1.0f, 0.0f), 0));
    return bridge;
}

// The fixture plays the level for the store: m_Level is the bridge the store reads and the place
// where a restore puts one, while the two counters record restores and change notifications.
class NamedBridgeStoreTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        Ref<QuarnEngine::GameObject> holder = Make("bridge store");
        holder->SetActive(false);
        m_Store = holder->AddComponent<NamedBridgeStore>();
        // Both lambdas capture the fixture and not a bridge, so giving m_Level a new value changes
        // what the next StoreBridge sees. They are set while the holder is inactive, so the store
        // already has them when it is activated.
        m_Store->SetBridgeAccess(Brenvik::BridgeDataSource::FromLambda([this] { return m_Level; }),
                                 Brenvik::BridgeDataSink::FromLambda([this](Ref<BridgeModelMessage> bridge) {
                                     m_Level = bridge;
                                     ++m_Restores;
                                 }));
        holder->SetActive(true);
        // Added after the activation, so m_Changes starts counting from a store that is already
        // active.
        m_Store->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
    }
    void TearDown() override
    {
        // From here on the source lambda yields null, and the fixture no longer holds a bridge
        // during the base teardown.
        m_Level = Ref<BridgeModelMessage>();
        SimulationSceneFixture::TearDown();
    }
    // Keys come in the order of the entries, so comparing them checks each entry's place as well
    // as its presence.
    std::vector<std::string> Keys()
    {
        std::vector<std::string> keys;
        for (const Ref<NamedBridgeEntry>& entry : *m_Store->get_Entries())
            keys.push_back(entry->key->ToUtf8());
        return keys;
    }

    Ref<NamedBridgeStore> m_Store;
    Ref<BridgeModelMessage> m_Level;
    int m_Restores = 0;
    int m_Changes = 0;
};

TEST_F(NamedBridgeStoreTest, StoringAKeyAgainKeepsItsPlaceWithTheNewerBridge)
{
    m_Level = BridgeOf(2);
    m_Store->StoreBridge(S("a"));
    m_Store->StoreBridge(S(""));
    m_Level = BridgeOf(5);
    m_Store->StoreBridge(S("a"));
    EXPECT_EQ(Keys(), (std::vector<std::string>{"a", ""}));
    // Replacing an entry notifies just as adding one does: two adds and one replacement.
    EXPECT_EQ(m_Changes, 3);
    EXPECT_EQ(NamedBridgeStore::DeserializeEntry((*m_Store->get_Entries())[0])->Segments->Count(), 5);
    // An entry holds serialised bytes and not the live model, so the second key still decodes to 2
    // segments after the level moved on to 5.
    EXPECT_EQ(NamedBridgeStore::DeserializeEntry((*m_Store->get_Entries())[1])->Segments->Count(), 2);
}

TEST_F(NamedBridgeStoreTest, StoringAnEmptyBridgeRemovesTheKeyAndNotifiesOnlyWhenItExisted)
{
    m_Level = BridgeOf(1);
    m_Store->StoreBridge(S("a"));
    m_Level = BridgeOf(0);
    m_Store->StoreBridge(S("b"));
    EXPECT_EQ(m_Changes, 1) << "no entry b: nobody notified";
    m_Store->StoreBridge(S("a"));
    EXPECT_TRUE(Keys().empty());
    EXPECT_EQ(m_Changes, 2);
    // A null bridge is accepted as well. The key has already gone, so the count stays at 2: one
    // for the add and one for the removal.
    m_Level = Ref<BridgeModelMessage>();
    m_Store->StoreBridge(S("a"));
    EXPECT_EQ(m_Changes, 2);
}

TEST_F(NamedBridgeStoreTest, UnforcedAddsOnlyTheCurrentBridgeKey)
{
    for (const char* key : {"", "other", "current "})
    {
        // The quotes make a trailing space visible in a failure message.
        SCOPED_TRACE(std::string("'") + key + "'");
        // One byte of data will do, because adding an entry does not decode it.
        m_Store->AddOrReplace(ScriptRuntime::New<NamedBridgeEntry>(S(key), System::Array<uint8_t>::New(1)), false);
        EXPECT_TRUE(Keys().empty());
    }
    m_Store->AddOrReplace(ScriptRuntime::New<NamedBridgeEntry>(NamedBridgeStore::get_CurrentBridgeKey(), System::Array<uint8_t>::New(1)), false);
    m_Store->AddOrReplace(ScriptRuntime::New<NamedBridgeEntry>(S("other"), System::Array<uint8_t>::New(1)), true);
    EXPECT_EQ(Keys(), (std::vector<std::string>{NamedBridgeStore::kCurrentBridgeKey, "other"}));
    EXPECT_EQ(m_Changes, 0) << "the caller notifies";
}

TEST_F(NamedBridgeStoreTest, RestoreHandsOverTheCurrentBridgeOnlyWhenItDecodes)
{
    m_Level = BridgeOf(3);
    m_Store->StoreBridge(S("other"));
    m_Store->RestoreCurrentBridge();
    EXPECT_EQ(m_Restores, 0) << "no current-bridge entry";

    m_Store->StoreBridge(NamedBridgeStore::get_CurrentBridgeKey());
    // The level now has 1 segment, so the 3 found after the restore can only have come from the
    // stored entry.
    m_Level = BridgeOf(1);
    m_Store->RestoreCurrentBridge();
    EXPECT_EQ(m_Restores, 1);
    EXPECT_EQ(m_Level->Segments->Count(), 3);

    Ref<BridgeModelMessage> kept = m_Level;
    // The entry stays in the store under its key and only its bytes are replaced, so this restore
    // gets past the lookup and fails at the decoding.
    m_Store->GetCurrentEntry()->bridgeData = System::Array<uint8_t>::New(3);
    // Capturing starts just before the restore, so the single error counted below belongs to that
    // call.
    LogCapture log;
    m_Store->RestoreCurrentBridge();
    EXPECT_EQ(m_Restores, 1) << "an entry that does not decode hands over nothing";
    // Compared by identity: the level must keep the very same bridge, not an equal one.
    EXPECT_EQ(m_Level.Get(), kept.Get());
    EXPECT_EQ(CountOf(log, LogType::Error), 1);
}
class NamedBridgeStoreInLevelTest : public BridgeRunFixture
{
};

TEST_F(NamedBridgeStoreInLevelTest, KeepsAndRestoresTheLevelsOwnBridge)
{
    BuildScene(Layout());
    ASSERT_TRUE(LoadThroughFile(Road(12.0f, 4)));
    Ref<NamedBridgeStore> store = Make("bridge store")->AddComponent<NamedBridgeStore>();
    // The store does not have to be ready on creation. It gets up to three frames to reach status
    // 2, and the assertion after the loop stops the test if it has not.
    for (int frame = 0; frame < 3 && store->get_Status() != 2; ++frame)
        RunFrame();
    ASSERT_EQ(store->get_Status(), 2);
    EXPECT_EQ(store->bridge.Get(), m_Scene.controller.Get()) << "the scene's bridge controller";
    store->StoreBridge(NamedBridgeStore::get_CurrentBridgeKey());
    ASSERT_FALSE(store->GetCurrentEntry().IsNull());
    // Clearing the bridge after storing it proves that the 4 segments counted at the end come from
    // the entry.
    m_Scene.controller->Editing().ClearBridge();
    ASSERT_EQ(m_Scene.controller->GetBridgeModel()->Segments->Count(), 0);
    store->RestoreCurrentBridge();
    EXPECT_EQ(m_Scene.controller->GetBridgeModel()->Segments->Count(), 4);
}
} // namespace NamedBridgeStoreTests
} // namespace GameTests
