// The stored-bridge buttons over a bridge store with a stand-in level bridge: without a level the load
// button stays locked and neither click does anything; with one, a save makes the load button
// interactable and a load hands the stored bridge back to the level.
#include "Game/BuildButtons/StoredBridges/StoredBridgeButton.h"
#include "Game/BuildButtons/StoredBridges/StoredBridgeLoadButton.h"
#include "Game/BuildButtons/StoredBridges/StoredBridgeSaveButton.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/UI/Button.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace StoredBridgeButtonTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::StoredBridgeButton;

// Builds a chain of unit segments along the x axis: segment i runs from (i, 0) to (i + 1, 0), so
// BridgeOf(3) spans x from 0 to 3 and BridgeOf(0) holds none. The tests tell bridges apart by
// their segment count.
Ref<BridgeModelMessage> BridgeOf(int32_t segments)
{
    Ref<BridgeModelMessage> bridge = ScriptRuntime::New<BridgeModelMessage>();
    for (int32_t i = 0; i < segments; ++i)
        bridge->Segments->Add(ScriptRuntime::New<PackedSegment>(1, ScriptRuntime::New<Vector2Message>(i * 1.0f, 0.0f),
                                                                ScriptRuntime::New<Vector2Message>(i + 1.0f, 0.0f), 0));
    return bridge;
}

// Stands in for the level with m_Level: the store reads the current bridge from it through one
// lambda and writes a restored bridge into it through the other.
class StoredBridgeButtonTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Source = Make("level source")->AddComponent<Brenvik::LevelSource>();
        Ref<QuarnEngine::GameObject> holder = Make("bridge store");
        // The holder stays inactive until the store has its access lambdas, so the store does not
        // start up without them.
        holder->SetActive(false);
        m_Store = holder->AddComponent<Brenvik::NamedBridgeStore>();
        m_Store->SetBridgeAccess(Brenvik::BridgeDataSource::FromLambda([this] { return m_Level; }),
                                 Brenvik::BridgeDataSink::FromLambda([this](Ref<BridgeModelMessage> bridge) {
                                     m_Level = bridge;
                                     ++m_Restores;
                                 }));
        holder->SetActive(true);
        // The buttons come last because MakeButton places them below the store, which must exist
        // by then.
        m_Load = MakeButton<Brenvik::StoredBridgeLoadButton>();
        m_Save = MakeButton<Brenvik::StoredBridgeSaveButton>();
    }
    void TearDown() override
    {
        // The message is released while the base fixture is still up.
        m_Level = Ref<BridgeModelMessage>();
        SimulationSceneFixture::TearDown();
    }
    template <class T> Ref<T> MakeButton()
    {
        // Below the store, where the buttons' lookup finds it.
        Ref<QuarnEngine::GameObject> go = Make("button", m_Store->get_gameObject());
        go->AddComponent<QuarnEngine::UI::Button>();
        Ref<T> button = go->AddComponent<T>();
        Settle();
        return button;
    }
    // Gives initialisation routines and change notifications that take several frames time to
    // finish before a test looks at the result.
    void Settle()
    {
        for (int frame = 0; frame < 4; ++frame)
            RunFrame();
    }
    bool LoadInteractable() { return m_Load->button->get_interactable(); }

    Ref<Brenvik::LevelSource> m_Source;
    Ref<Brenvik::NamedBridgeStore> m_Store;
    Ref<Brenvik::StoredBridgeLoadButton> m_Load;
    Ref<Brenvik::StoredBridgeSaveButton> m_Save;
    Ref<BridgeModelMessage> m_Level;
    // Counts sink calls, which tells a load that did nothing from one that restored an equal
    // bridge.
    int m_Restores = 0;
};

TEST_F(StoredBridgeButtonTest, WithoutALevelNeitherButtonDoesAnything)
{
    // Checks the lookups first; otherwise the clicks below could do nothing merely because a
    // reference was missing.
    ASSERT_EQ(m_Load->target.Get(), m_Source.Get());
    ASSERT_EQ(m_Load->store.Get(), m_Store.Get());
    m_Level = BridgeOf(2);
    m_Save->button->Press();
    EXPECT_EQ(m_Store->get_Entries()->Count(), 0);
    // Stores directly, past the save button, so that an entry exists and the absent level is the
    // one thing left to keep loading locked.
    m_Store->StoreBridge(System::String::FromUtf8(StoredBridgeButton::kStoredBridgeSlotName));
    Settle();
    EXPECT_FALSE(LoadInteractable()) << "an entry without a level does not unlock loading";
    // Calls the handler itself, since the locked button would not show whether the handler also
    // refuses.
    m_Load->OnClick();
    EXPECT_EQ(m_Restores, 0);
}

TEST_F(StoredBridgeButtonTest, SavingUnlocksLoadingWhichRestoresTheStoredBridge)
{
    m_Source->set_CurrentLevel(MakeLevel(0));
    m_Source->NotifyChanged();
    Settle();
    // A level alone does not unlock loading; an entry is needed too.
    EXPECT_FALSE(LoadInteractable());

    m_Level = BridgeOf(3);
    m_Save->button->Press();
    Settle();
    ASSERT_TRUE(m_Store->FindEntry(System::String::FromUtf8(StoredBridgeButton::kStoredBridgeSlotName)));
    EXPECT_TRUE(LoadInteractable());

    // The current bridge now has one segment, so the three counted below can come only from the
    // stored entry.
    m_Level = BridgeOf(1);
    m_Load->button->Press();
    EXPECT_EQ(m_Restores, 1);
    ASSERT_TRUE(m_Level);
    EXPECT_EQ(m_Level->Segments->Count(), 3);

    // An empty bridge saved removes the entry and locks loading again.
    m_Level = BridgeOf(0);
    m_Save->button->Press();
    Settle();
    EXPECT_FALSE(LoadInteractable());
}
} // namespace StoredBridgeButtonTests
} // namespace GameTests
