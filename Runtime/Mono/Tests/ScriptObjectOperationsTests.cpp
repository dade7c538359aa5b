/*
 * Exercises the native operations that find, create, adopt and unload script objects and look up
 * components by type name. Settings hosts come from MakeSettingsHost or from the call under test.
 * The tests judge results by instance ID, by script instance, by the log and by the lifecycle
 * events gathered in Record::s_Events. Since events and log entries pile up in shared state, a
 * test clears them just before the step whose output it checks. Hosts made without a game object
 * have their IDs put into m_Made.
 */
#include "Runtime/Mono/ScriptObjectOperations.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

namespace MonoTests
{
using testing::ElementsAre;

using ScriptObjectOperations = MonoFixture;

// A script object host made the way the tests of the behaviour itself make one.
::MonoBehaviour* MakeSettingsHost(const char* name)
{
    ::MonoBehaviour* host = Object::Produce<::MonoBehaviour>();
    host->Reset();
    host->SetName(name);
    // The class is bound after the reset and the naming. No AwakeFromLoad happens here, so a test
    // that needs an awake host calls it itself, as the unload test does for its asset.
    host->GetManagedRef().SetScriptClass(*host, Settings::StaticClass());
    return host;
}

// Keeps the array's order, so callers can compare with ElementsAre. A null array and an empty one
// both give an empty list.
std::vector<int32_t> InstanceIDsOf(ScriptingArrayPtr array)
{
    std::vector<int32_t> ids;
    if (array == nullptr)
        return ids;
    for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
        ids.push_back(GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(array, i)));
    return ids;
}

// Mode 1 keeps script-defined assets though they have no game object, and still drops behaviours
// whose game object is inactive.
TEST_F(ScriptObjectOperations, ActiveObjectQueryKeepsScriptObjectsWhenTheyHaveNoGameObject)
{
    ::MonoBehaviour* settings = MakeSettingsHost("Settings");
    m_Made.push_back(settings->GetInstanceID());
    ::MonoBehaviour* active = AddScript<Probe>(*MakeGameObject("Active"));
    // No pointer is kept: this probe matters only by its absence from the exact list of probes at
    // the end.
    AddScript<Probe>(*MakeGameObject("Inactive", false));
    ScriptingClassPtr objectClass = QuarnEngine::Object::StaticClass();
    std::vector<int32_t> found = InstanceIDsOf(FindAllObjectsOfClass(objectClass, kFindActiveSceneObjects));
    // A query for the base class may return many other objects too, so only membership is checked
    // here. The narrower classes below allow exact lists.
    EXPECT_NE(std::find(found.begin(), found.end(), settings->GetInstanceID()), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), active->GetInstanceID()), found.end());
    std::vector<int32_t> scriptObjects =
        InstanceIDsOf(FindAllObjectsOfClass(QuarnEngine::ScriptableObject::StaticClass(), kFindActiveSceneObjects));
    // The exact match also fails if a script object made elsewhere is still alive.
    EXPECT_THAT(scriptObjects, ElementsAre(settings->GetInstanceID()));
    std::vector<int32_t> probes = InstanceIDsOf(FindAllObjectsOfClass(Probe::StaticClass(), kFindActiveSceneObjects));
    EXPECT_THAT(probes, ElementsAre(active->GetInstanceID()));
}

TEST_F(ScriptObjectOperations, ScriptObjectHooksAreInstalledWithTheBehaviourClass)
{
    // ASSERT rather than EXPECT, because the hooks are dereferenced below and a null pointer has
    // to end the test here.
    ASSERT_NE(GetScriptObjectQueryHooks(), nullptr);
    ::MonoBehaviour* settings = MakeSettingsHost("Settings");
    m_Made.push_back(settings->GetInstanceID());
    ::MonoBehaviour* behaviour = AddScript<Probe>(*MakeGameObject("Probe"));
    EXPECT_TRUE(GetScriptObjectQueryHooks()->isScriptableObjectHost(*settings));
    EXPECT_FALSE(GetScriptObjectQueryHooks()->isScriptableObjectHost(*behaviour));
    // The hook takes more than behaviours: a game object is a valid question and gets false.
    EXPECT_FALSE(GetScriptObjectQueryHooks()->isScriptableObjectHost(behaviour->GetGameObject()));
}

// Engine type names come before script names; a script name finds the first component of the class
// or a class derived from it.
TEST_F(ScriptObjectOperations, ComponentByTypeNameFindsEngineTypesFirstThenScriptClasses)
{
    // The order of the AddScript calls is part of the test. EarlyProbe goes on before Probe, so a
    // search for Probe meets the derived component first; swapping the two would change the
    // expected instance.
    GameObject* gameObject = MakeGameObject("Holder");
    ::MonoBehaviour* receiver = AddScript<Receiver>(*gameObject);
    ::MonoBehaviour* early = AddScript<EarlyProbe>(*gameObject);
    ::MonoBehaviour* probe = AddScript<Probe>(*gameObject);
    // An engine component is compared through its scripting wrapper, while script components below
    // are compared through the instance their behaviour holds.
    EXPECT_EQ(GetComponentByTypeName(*gameObject, "Transform"),
              GetOrCreateScriptingWrapper(gameObject->QueryComponent<Transform>()));
    EXPECT_EQ(GetComponentByTypeName(*gameObject, "Receiver"), receiver->GetInstance());
    // The derived class comes first in the list.
    EXPECT_EQ(GetComponentByTypeName(*gameObject, "Probe"), early->GetInstance());
    // The full name is accepted as well as the short one. It is read from the component, so the
    // test does not depend on how the name is spelled.
    EXPECT_EQ(GetComponentByTypeName(*gameObject, early->GetManagedRef().GetScriptFullName().c_str()),
              early->GetInstance());
    // Shows that the Probe component did have an instance, so early was not chosen merely for lack
    // of another candidate.
    EXPECT_NE(probe->GetInstance(), nullptr);
    // An empty name, an unknown one and names with no matching component on this object all end in
    // the same plain null.
    const char* misses[] = {"", "NoSuchClass", "Camera", "Settings", "LateProbe"};
    for (const char* name : misses)
        EXPECT_EQ(GetComponentByTypeName(*gameObject, name), nullptr) << name;
}

TEST_F(ScriptObjectOperations, CreateInstanceMakesAHostAndAwakesItOnlyWhenDefaultsApply)
{
    ScriptingObjectPtr made =
        Scripting::CreateScriptableObjectWithType(ScriptingClassGetSystemType(Settings::StaticClass()), true);
    ASSERT_NE(made, nullptr);
    // An ID other than 0 shows that the script object is tied to a native host; an object that was
    // only constructed reads 0, as the adoption test checks.
    const int32_t id = GetInstanceIDFromScriptingWrapper(made);
    ASSERT_NE(id, 0);
    // Recorded before the next ASSERT, which would leave the test on failure with the host missing
    // from m_Made.
    m_Made.push_back(id);
    auto* host = DynamicObjectCast<::MonoBehaviour>(FindLiveObject(id));
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->HostsScriptObject());
    EXPECT_EQ(host->GetInstance(), made);
    // The host's name stands between F1 and the colon. Nothing named this host, so that part is
    // empty, whereas the unload test reads F1 Asset:OnDisable.
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 :Awake", "F1 :OnEnable"));

    Record::s_Events.clear();
    // With false as the second argument the object and its ID still exist, but neither Awake nor
    // OnEnable runs.
    ScriptingObjectPtr quiet =
        Scripting::CreateScriptableObjectWithType(ScriptingClassGetSystemType(Settings::StaticClass()), false);
    ASSERT_NE(quiet, nullptr);
    m_Made.push_back(GetInstanceIDFromScriptingWrapper(quiet));
    EXPECT_TRUE(Record::s_Events.empty());
    EXPECT_EQ(Scripting::CreateScriptableObjectWithType(nullptr, true), nullptr);
}

TEST_F(ScriptObjectOperations, AdoptingAConstructedScriptObjectWarnsAndGivesItAHostOnce)
{
    ScriptingObjectPtr constructed = ScriptingObjectNew(Settings::StaticClass());
    ASSERT_NE(constructed, nullptr);
    // Precondition of the adoption: construction alone has given the object no host yet.
    ASSERT_EQ(GetInstanceIDFromScriptingWrapper(constructed), 0);
    AdoptScriptableObjectCreatedWithNew(constructed);
    const int32_t id = GetInstanceIDFromScriptingWrapper(constructed);
    ASSERT_NE(id, 0);
    m_Made.push_back(id);
    auto* host = DynamicObjectCast<::MonoBehaviour>(FindLiveObject(id));
    ASSERT_NE(host, nullptr);
    // The host wraps the very object that was passed in, not a fresh instance, so references
    // script code already holds stay valid.
    EXPECT_EQ(host->GetInstance(), constructed);
    const char* nameSpace = ScriptingClassGetNamespace(Settings::StaticClass());
    // The class is named twice, first with its namespace and at the end without. With the
    // namespace MonoTests the text would begin with MonoTests.Settings and still end in new
    // Settings.
    const std::string expected = std::string(nameSpace) + ".Settings must be instantiated using the "
                                 "ScriptableObject.CreateInstance method instead of new Settings.";
    EXPECT_TRUE(m_Log.HasEntryContaining(expected.c_str()));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 :Awake", "F1 :OnEnable"));

    // A second call finds the host and does nothing.
    m_Log.Clear();
    AdoptScriptableObjectCreatedWithNew(constructed);
    // An unchanged ID shows that the object was not given a second host.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(constructed), id);
    EXPECT_TRUE(m_Log.GetEntries().empty());
    AdoptScriptableObjectCreatedWithNew(nullptr);
}

// A persistent script object is unloaded (after its OnDisable and OnDestroy); scene objects, components and
// non-persistent objects are refused and stay.
TEST_F(ScriptObjectOperations, UnloadAssetFreesPersistentScriptObjectsAndRefusesEverythingElse)
{
    GameObject* gameObject = MakeGameObject("Prefab root");
    ::MonoBehaviour* behaviour = AddScript<Probe>(*gameObject);
    ::MonoBehaviour* transient = MakeSettingsHost("Transient");
    m_Made.push_back(transient->GetInstanceID());
    ::MonoBehaviour* asset = MakeSettingsHost("Asset");
    // Only this host is awakened, since the OnDisable and OnDestroy expected at the end belong to
    // an object that was awake before.
    asset->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    // The ID is taken now because the pointer must not be used once the asset is unloaded.
    const int32_t assetID = asset->GetInstanceID();
    m_Made.push_back(assetID);

    Scripting::UnloadAssetFromScripting(nullptr);
    // Cleared after the null call, so that nothing it may log counts towards the check below.
    m_Log.Clear();
    Scripting::UnloadAssetFromScripting(transient);
    EXPECT_TRUE(m_Log.HasEntryContaining("UnloadAsset can only be used on assets;"));
    EXPECT_EQ(FindLiveObject(transient->GetInstanceID()), transient);

    // With both marked persistent, lack of persistence can no longer be the ground for refusal.
    // What refuses them is their kind, and the message differs accordingly.
    gameObject->SetIsPersistent(true);
    behaviour->SetIsPersistent(true);
    for (Object* refused : std::initializer_list<Object*>{gameObject, behaviour})
    {
        m_Log.Clear();
        // Read before the call, so the check afterwards can look the object up without
        // dereferencing a pointer that might be stale.
        const int32_t id = refused->GetInstanceID();
        Scripting::UnloadAssetFromScripting(refused);
        EXPECT_TRUE(m_Log.HasEntryContaining("UnloadAsset may only be used on individual assets")) << id;
        EXPECT_EQ(FindLiveObject(id), refused);
    }
    behaviour->SetIsPersistent(false);
    gameObject->SetIsPersistent(false);

    asset->SetIsPersistent(true);
    // Drops the events recorded when the asset awoke, leaving only those of the unload.
    Record::s_Events.clear();
    m_Log.Clear();
    Scripting::UnloadAssetFromScripting(asset);
    EXPECT_EQ(FindLiveObject(assetID), nullptr);
    // Both refusal messages contain this word, so one check rules out either.
    EXPECT_FALSE(m_Log.HasEntryContaining("UnloadAsset"));
    EXPECT_THAT(Record::s_Events, ElementsAre("F1 Asset:OnDisable", "F1 Asset:OnDestroy"));
}
} // namespace MonoTests

namespace MonoTests
{
// A class that no host can instantiate: CreateInstance answers null and leaves no host behind; the
// class's script asset is refused with an error naming the class, and the rebuild for the class alone
// warns (the game world always plays here) why it has no instance.
TEST_F(ScriptObjectOperations, CreateInstanceOfAClassThatCannotBeInstantiatedLogsWhyAndLeavesNoHost)
{
    struct Case
    {
        ScriptingClassPtr klass;
        const char* error;
        const char* warning;
    };
    const Case cases[] = {
        {AbstractSettings::StaticClass(), "Can not create instance of abstract class 'AbstractSettings'.",
         "The class named 'MonoTests.AbstractSettings' is abstract. The script class can't be abstract!"},
        {PlainData::StaticClass(),
         "Instance of PlainData couldn't be created. The the script class needs to derive from ScriptableObject.",
         "The class named 'MonoTests.PlainData' is not derived from MonoBehaviour or ScriptableObject!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Hosts are counted before and after, so the check does not need a world free of other
        // behaviours.
        dynamic_array<Object*> before(kMemTempAlloc);
        FindObjectsOfType(::MonoBehaviour::GetTypeStatic(), before);
        // Made anew in each pass, so the count of two entries below covers one case only.
        LogCapture capture;
        EXPECT_EQ(Scripting::CreateScriptableObjectWithType(ScriptingClassGetSystemType(c.klass), true), nullptr);
        dynamic_array<Object*> after(kMemTempAlloc);
        FindObjectsOfType(::MonoBehaviour::GetTypeStatic(), after);
        EXPECT_EQ(after.size(), before.size()) << "no host without an instance stays";
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        // ASSERT, because both entries are indexed next. Their order matters too: the error comes
        // first, then the warning.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_STREQ(entries[0].message.c_str(), c.error);
        EXPECT_EQ(entries[0].type, LogType::Error);
        EXPECT_STREQ(entries[1].message.c_str(), c.warning);
        EXPECT_EQ(entries[1].type, LogType::Warning);
    }
}
} // namespace MonoTests
