/*
 * Starts the engine's object model once for the test program and gives tests small object types,
 * game objects and a clock moved by hand. A global GoogleTest environment registers the types and
 * the message recorder before the tests run. Wakes and recorded messages go as text into one
 * shared event list, which the fixture empties after each test. Game objects made through the
 * fixture are remembered by instance ID and destroyed at tear-down.
 */
#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Startup/EngineStartup.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

QUARN_IMPLEMENT_OBJECT(ReferrerComponent, 940001, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(ReferrerAsset, 940002, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(SwitchableBehaviour, 940003, "", TypeFlags::None)

bool ReferrerComponent::s_DestroyGameObjectOnWake = false;

template <class TransferFunction> void ReferrerComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_First, "m_First");
    transfer.Transfer(m_Second, "m_Second");
    transfer.Transfer(m_Value, "m_Value");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(ReferrerComponent)

template <class TransferFunction> void ReferrerAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Target, "m_Target");
    transfer.Transfer(m_Value, "m_Value");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(ReferrerAsset)

std::vector<std::string>& GameCodeEvents()
{
    // Built on first use, so the list is ready no matter which source file asks for it first.
    static std::vector<std::string> s_Events;
    return s_Events;
}

void ReferrerComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Logged before the destroy below, which takes this component along with its game object.
    // Nothing may touch a member after that.
    GameCodeEvents().push_back("Awake" + std::to_string(static_cast<int>(mode)) + ":" + GetName());
    if (s_DestroyGameObjectOnWake && GetGameObjectPtr() != nullptr)
        DestroyObjectHighLevel(GetGameObjectPtr());
}

namespace GameCodeTestSupportCpp
{
void RecordMessage(Object* receiver, int32_t messageID, MessageData* data)
{
    GameCodeEvents().push_back(std::string(GetMessageIdentifier(messageID).messageName) + ":" + receiver->GetName());
}

class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        StartupOptions options;
        // Start-up calls this itself, so that the test types are registered as part of it.
        options.registerExtraClasses = [] {
            ReferrerComponent::RegisterClass("Test");
            ReferrerAsset::RegisterClass("Test");
            SwitchableBehaviour::RegisterClass("Test");
        };
        // A failed assertion returns from SetUp, so the steps that need the object model are not
        // run without it.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, options));
        GetMessageHandler().RegisterMessageCallback(ReferrerComponent::GetTypeStatic(), kOnTransformChildrenChanged,
                                                    &RecordMessage, nullptr);
        // Comes after the registration above, so that the recorder is among the callbacks being
        // resolved.
        GetMessageHandler().ResolveCallbacks();
        ScriptRuntime::Initialize();
        // Clones wake in class order; the game-manager files are read through the asynchronous reads.
        SetupAwakeOrderTable();
        InitializeAsyncReadManager();
    }
};

// Environments are owned by GoogleTest once added.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace GameCodeTestSupportCpp

void GameCodeTest::TearDown()
{
    ReferrerComponent::s_DestroyGameObjectOnWake = false;
    // Destroying objects can add events, so the list is cleared only after this.
    DestroyMadeObjects();
    GameCodeEvents().clear();
    ScriptingReachSafePoint();
}

void GameCodeTest::DestroyMadeObjects()
{
    // Children were made after their parents: destroying from the newest keeps parents for last.
    for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
        DestroyObjectHighLevel(FindLiveObject(*it));
    // Keeping IDs and not pointers lets a test destroy its objects early, as the look-up does not
    // touch the old memory. For a parent made before its child, the child goes first.
    m_Made.clear();
}

// The transform has to be added before the parent is set, because TransformOf dereferences it.
// Activation comes last, when the object already has its place in the hierarchy.
GameObject* GameCodeTest::MakeGameObject(const char* name, GameObject* parent, bool active)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    m_Made.push_back(gameObject->GetInstanceID());
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    if (parent != nullptr)
        TransformOf(*gameObject).SetParent(&TransformOf(*parent));
    if (active)
        gameObject->Activate();
    return gameObject;
}

// The game object must have a Transform; there is no check for null.
Transform& TransformOf(GameObject& gameObject)
{
    return *gameObject.QueryTransform();
}

namespace GameCodeTestSupportCpp
{
double s_FakeNow = 1000.0;
double ReadFakeClock(void*)
{
    return s_FakeNow;
}
const EngineClockSource s_FakeClock{&ReadFakeClock, nullptr};
// There is room for one earlier source, so only one FakeEngineClock may exist at a time.
const EngineClockSource* s_PreviousClock = nullptr;
} // namespace GameCodeTestSupportCpp

FakeEngineClock::FakeEngineClock()
{
    // Each clock starts again at 1000.0, so a test does not depend on how far an earlier one moved
    // the time.
    GameCodeTestSupportCpp::s_FakeNow = 1000.0;
    GameCodeTestSupportCpp::s_PreviousClock = SetEngineClockSource(&GameCodeTestSupportCpp::s_FakeClock);
}

FakeEngineClock::~FakeEngineClock()
{
    SetEngineClockSource(GameCodeTestSupportCpp::s_PreviousClock);
}

// The only way time passes while the fake clock is installed: Advance(0.02) takes a new clock from
// 1000.0 to 1000.02.
void FakeEngineClock::Advance(double seconds)
{
    GameCodeTestSupportCpp::s_FakeNow += seconds;
}
