// The run-wide objects a scene's factory creates: named so a later scene's factory finds them, marked to
// survive scene loads, and the marker's own naming.
#include "Libraries/StandardScripts/Singletons/PersistentSingleton.h"
#include "Libraries/StandardScripts/Singletons/PersistentSingletonFactory.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::PersistentSingleton;
using Ostrevan::PersistentSingletonFactory;
using QuarnEngine::GameObject;

// Builds prefabs, wakes factories that list them and checks which objects are left in the scene. A
// test takes its prefabs from Prefab(), passes them to Factory(), then looks for the results by
// name with GameObject::Find or by marker with Copies(). Both searches see active objects alone,
// so a copy that a test switches off has to be put in m_Kept. TearDown destroys the copies found
// by marker first, then the kept ones, and only then runs the base fixture's own cleanup.
class PersistentSingletonTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        // Make belongs to the base fixture, so the base is set up before the first object is made.
        StandardScriptsFixture::SetUp();
        // Prefabs sit under an inactive object: they are copied but never wake themselves.
        m_Assets = Make("Assets", {}, false);
    }
    void TearDown() override
    {
        // Copies() hands back a finished list of its own, so destroying objects in the loop does
        // not disturb the search that found them.
        for (Ref<GameObject>& copy : Copies())
            QuarnEngine::Object::DestroyImmediate(copy);
        // A kept copy may have been destroyed already, for instance by the loop above if it was
        // switched on again. A Ref to a destroyed object tests false, so it is skipped.
        for (Ref<GameObject>& copy : m_Kept)
            if (copy)
                QuarnEngine::Object::DestroyImmediate(copy);
        StandardScriptsFixture::TearDown();
    }
    Ref<GameObject> Prefab(const char* name) { return Make(name, m_Assets); }
    // A scene's factory listing the prefabs (a null entry stays null), set up as its object wakes.
    Ref<PersistentSingletonFactory> Factory(std::vector<Ref<GameObject>> prefabs)
    {
        // The object starts inactive so that the component added next does not wake before its
        // list is filled.
        Ref<GameObject> go = Make("Factory", {}, false);
        Ref<PersistentSingletonFactory> factory = go->AddComponent<PersistentSingletonFactory>();
        factory->prefabs = System::Array<GameObject>::New(static_cast<int32_t>(prefabs.size()));
        // A null entry is stored in its own slot, so the factory meets it in the middle of its
        // list.
        for (size_t i = 0; i < prefabs.size(); ++i)
            (*factory->prefabs)[static_cast<int32_t>(i)] = prefabs[i];
        // Waking the factory makes it spawn: the tests look for copies straight after this call,
        // without running a frame.
        go->SetActive(true);
        return factory;
    }
    // The active objects carrying a marker.
    static std::vector<Ref<GameObject>> Copies()
    {
        std::vector<Ref<GameObject>> copies;
        // The search passes over inactive objects, and with them the marked prefabs under
        // m_Assets. That is why three copies are counted in a test whose Music and Services
        // prefabs carry markers too.
        auto found = QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<PersistentSingleton>());
        for (int32_t i = 0; i < found->Length(); ++i)
            copies.push_back(ScriptRuntime::Cast<PersistentSingleton>((*found)[i])->get_gameObject());
        return copies;
    }
    static std::string NameOf(const Ref<GameObject>& go) { return go->get_name()->ToUtf8(); }

    Ref<GameObject> m_Assets;
    // Copies a test has deactivated, which Copies() can no longer find for TearDown.
    std::vector<Ref<GameObject>> m_Kept;
};

TEST_F(PersistentSingletonTest, PersistentNameWrapsANameInBracketsOnce)
{
    // Only the opening bracket decides: "[Audio" already has one and stays as it is, while
    // "Audio]" lacks it and becomes "[Audio]]". An empty name still gets its brackets.
    const struct
    {
        const char* name;
        const char* persistent;
    } cases[] = {{"Audio", "[Audio]"}, {"[Audio]", "[Audio]"}, {"[Audio", "[Audio"}, {"", "[]"}, {"Audio]", "[Audio]]"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PersistentSingleton::GetPersistentName(Make(c.name))->ToUtf8(), c.persistent);
    }
}

// The three prefabs cover the three cases: no marker gives "[Audio]", a marker with
// usePersistentName off keeps "Music", and a marker left at its default gives "[Services]".
TEST_F(PersistentSingletonTest, PlainPrefabGetsThePersistentNameAndAMarkerWhileAMarkersChoiceIsKept)
{
    Ref<GameObject> audio = Prefab("Audio");
    Ref<GameObject> music = Prefab("Music");
    music->AddComponent<PersistentSingleton>()->usePersistentName = false;
    Ref<GameObject> services = Prefab("Services");
    services->AddComponent<PersistentSingleton>();
    // The null entry stands second, so the copies of music and services prove that the factory
    // carries on after it.
    Factory({audio, Ref<GameObject>(), music, services});
    EXPECT_EQ(CountLogged("Empty prefab slot"), 1) << "the null entry is warned about, the others spawned";

    Ref<GameObject> audioCopy = GameObject::Find(System::String::FromUtf8("[Audio]"));
    ASSERT_TRUE(audioCopy);
    EXPECT_TRUE(audioCopy->GetComponent<PersistentSingleton>()) << "a marker added";
    EXPECT_FALSE(audioCopy->get_transform()->get_parent()) << "no parent: it survives scene loads";
    Ref<GameObject> musicCopy = GameObject::Find(System::String::FromUtf8("Music"));
    ASSERT_TRUE(musicCopy);
    // Prefab and copy are both called "Music" here, so the name alone does not prove that a copy
    // was found; the objects are compared.
    EXPECT_NE(musicCopy.GetObject(), music.GetObject());
    EXPECT_EQ(musicCopy->GetComponents<PersistentSingleton>()->Length(), 1) << "its own marker, no second";
    EXPECT_TRUE(GameObject::Find(System::String::FromUtf8("[Services]")));
    EXPECT_EQ(Copies().size(), 3u);
}

// The second factory finds the first one's copies by the names it would give its own, whether
// wrapped ("[Audio]") or plain ("Music").
TEST_F(PersistentSingletonTest, SecondSceneWithTheSameFactoryCreatesNothing)
{
    Ref<GameObject> audio = Prefab("Audio");
    Ref<GameObject> music = Prefab("Music");
    music->AddComponent<PersistentSingleton>()->usePersistentName = false;
    Ref<PersistentSingletonFactory> first = Factory({audio, music});
    ASSERT_EQ(Copies().size(), 2u);
    Ref<PersistentSingletonFactory> second = Factory({audio, music});
    EXPECT_EQ(Copies().size(), 2u);
    EXPECT_TRUE(first->get_gameObject()) << "the factory's object stays";
    // The flag means the list has been processed, not that something was created: the second
    // factory made no copy and still has it set.
    EXPECT_TRUE(second->spawned);

    first->spawned = true;
    QuarnEngine::Object::DestroyImmediate(GameObject::Find(System::String::FromUtf8("[Audio]")));
    // With "[Audio]" destroyed, another pass over the list would create it again. The count of
    // one, the remaining "Music", shows that the flag stops the pass.
    first->SpawnAll();
    EXPECT_EQ(Copies().size(), 1u) << "a factory processes its list once";
    // The call for all factories respects the same flag, which is set on both first and second by
    // now.
    PersistentSingletonFactory::SpawnAllFactories();
    EXPECT_EQ(Copies().size(), 1u);
}

// The check for an existing object works by an active object's name. A deactivated "[Audio]"
// counts as absent, and the scene ends up with two objects of that name.
TEST_F(PersistentSingletonTest, InactiveExistingSingletonDoesNotStopASecondCopy)
{
    Ref<GameObject> audio = Prefab("Audio");
    Factory({audio});
    Ref<GameObject> firstCopy = GameObject::Find(System::String::FromUtf8("[Audio]"));
    ASSERT_TRUE(firstCopy);
    firstCopy->SetActive(false);
    // Kept before the second factory runs, because Copies() will not return this inactive copy at
    // teardown.
    m_Kept.push_back(firstCopy);
    Factory({audio});
    // The same name now finds the second copy, since the first is inactive.
    Ref<GameObject> secondCopy = GameObject::Find(System::String::FromUtf8("[Audio]"));
    ASSERT_TRUE(secondCopy);
    EXPECT_NE(secondCopy.GetObject(), firstCopy.GetObject());
}
} // namespace StandardScriptsTests
