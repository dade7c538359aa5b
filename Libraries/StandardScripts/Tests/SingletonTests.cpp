// Singletons over both bases: asked before the manager woke, none loaded, two managers, the only manager
// replaced, a subclass opting out, and the existence test that never searches.
#include "Libraries/StandardScripts/Tests/LookupTestScripts.h"
#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <functional>

namespace StandardScriptsTests
{
using Ostrevan::SingletonRegistry;
using QuarnEngine::Component;
using QuarnEngine::GameObject;
using Strings = std::vector<std::string>;

namespace
{
// One manager class seen through what the tests ask of it, whichever base it has.
struct Base
{
    // Matched against the log, and followed by " available" it is the text of the announcement
    // event.
    const char* name;
    bool searched;       // a scene-search candidate (the Singleton base)
    bool registers;      // counted by the registry when it wakes (the SingletonMonoBehaviour base)
    // The result is widened to Component, so that one loop can compare managers of unrelated
    // classes.
    std::function<Ref<Component>()> instance;
    std::function<bool()> exists;
    std::function<Ref<Component>(Ref<GameObject>)> add;
    std::function<void()> reset;
};

// The registry's state is static for each manager type and outlives a test. A leftover instance,
// count or announced flag would change what the next test sees.
template <class T> void ResetRegistry()
{
    SingletonRegistry<T>::instance = Ref<T>();
    SingletonRegistry<T>::prefab = Ref<GameObject>();
    SingletonRegistry<T>::registrations = 0;
    SingletonRegistry<T>::announced = false;
}

template <class T> Base SingletonBase(const char* name)
{
    return Base{name,
                true,
                false,
                [] { return Ref<Component>(Ostrevan::Singleton<T>::get_Instance()); },
                [] { return Ostrevan::Singleton<T>::DoesInstanceExist(); },
                [](Ref<GameObject> go) { return Ref<Component>(go->AddComponent<T>()); },
                [] {
                    // A Singleton keeps a second static reference besides the registry's, and both
                    // must go, or get_Instance could answer with a manager from an earlier test.
                    ResetRegistry<T>();
                    Ostrevan::Singleton<T>::instance = Ref<T>();
                }};
}

template <class T> Base PlainBase(const char* name)
{
    return Base{name,
                false,
                true,
                [] { return Ref<Component>(T::get_Instance()); },
                [] { return T::DoesInstanceExist(); },
                [](Ref<GameObject> go) { return Ref<Component>(go->AddComponent<T>()); },
                [] { ResetRegistry<T>(); }};
}

// The opting-out managers are left out because they follow neither set of expectations. They have
// a test of their own.
const Base kBases[] = {SingletonBase<Manager>("Manager"), PlainBase<PlainManager>("PlainManager")};
} // namespace

class SingletonTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        for (const Base& base : kBases)
            base.reset();
        // These two are not in kBases, so the loop above does not reach them.
        SingletonBase<OptOutManager>("OptOutManager").reset();
        PlainBase<OptOutPlainManager>("OptOutPlainManager").reset();
    }
    void TearDown() override
    {
        // The hook is static and its lambdas capture test locals by reference. Clearing it here
        // also covers a test that ends early or, like the opting-out one, does not clear it
        // itself.
        AwakeHook::OnAwake() = nullptr;
        StandardScriptsFixture::TearDown();
    }

    // A manager on an active object of its own.
    Ref<Component> MakeManager(const Base& base, const char* objectName)
    {
        // The object is already active, so the manager wakes while it is being added.
        return base.add(Make(objectName));
    }
    // Taking the events empties the list, so each call counts only what came since the last one.
    // Events with other texts are dropped as well.
    int Announcements(const Base& base)
    {
        int count = 0;
        for (const std::string& event : TakeEvents())
            count += event == std::string(base.name) + " available";
        return count;
    }
};

TEST_F(SingletonTest, BaseInstanceOverTheManagerNamesTheManagerAsItsTypeArgument)
{
    // The manager's registration describes its base instance before the manager's own record exists.
    const auto& arguments = ScriptRuntime::ClassOf<Ostrevan::Singleton<Manager>>()->GetGenericArguments();
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_EQ(arguments[0], ScriptRuntime::ClassOf<Manager>());
    EXPECT_EQ(ScriptRuntime::ClassOf<Ostrevan::SingletonMonoBehaviour<PlainManager>>()->GetGenericArguments()[0],
              ScriptRuntime::ClassOf<PlainManager>());
}

TEST_F(SingletonTest, ManagerAskedForBeforeItWokeIsFoundOnlyWhenItIsASearchCandidate)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        Ref<GameObject> go = Make("Manager", {}, false);
        // The hook is added before the manager so that it wakes first. Its callback then runs
        // while the object is active but the manager has not woken yet.
        go->AddComponent<AwakeHook>();
        Ref<Component> manager = base.add(go);
        Ref<Component> askedEarly;
        AwakeHook::OnAwake() = [&] { askedEarly = base.instance(); };
        m_Log.Clear();
        go->SetActive(true);
        AwakeHook::OnAwake() = nullptr;

        // The Singleton is found by the scene search, without an error. The other base knows only
        // registered managers, so it answers null and logs one error.
        EXPECT_EQ(askedEarly.GetObject(), base.searched ? manager.GetObject() : nullptr);
        EXPECT_EQ(CountLogged(base.name), base.searched ? 0 : 1) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(Announcements(base), 1); // by the search, or by its own registration
        EXPECT_EQ(base.instance().GetObject(), manager.GetObject()); // its Awake stored the same object
        EXPECT_EQ(Announcements(base), 0);
        QuarnEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(SingletonTest, NoManagerLoadedGivesNullAndOneErrorNamingTheTypePerCall)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        m_Log.Clear();
        EXPECT_TRUE(base.instance().IsNull());
        EXPECT_TRUE(base.instance().IsNull());
        // Two calls give two errors, so a failed lookup is not remembered. The total of 2 shows
        // that nothing else was logged.
        EXPECT_EQ(CountLogged(base.name), 2) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(m_Log.GetEntries().size(), 2u);
    }
}

TEST_F(SingletonTest, SecondManagerIsReportedOnceAndTheBaseDecidesWhichStays)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        Ref<Component> first = MakeManager(base, "First");
        // Cleared after the first manager is made, so the one entry counted below comes from the
        // second.
        m_Log.Clear();
        Ref<Component> second = MakeManager(base, "Second");
        EXPECT_EQ(CountLogged(base.name), 1) << m_Log.GetConsoleText().c_str();
        // SingletonMonoBehaviour keeps the first; Singleton's Awake stores the later.
        Ref<Component> expected = base.registers ? first : second;
        EXPECT_EQ(base.instance().GetObject(), expected.GetObject());
        if (base.registers)
        {
            // The rejected manager goes away first. Its destruction must not clear the
            // registration that belongs to the first.
            QuarnEngine::Object::DestroyImmediate(second->get_gameObject());
            EXPECT_EQ(base.instance().GetObject(), first.GetObject());
        }
        QuarnEngine::Object::DestroyImmediate(first->get_gameObject());
        // For the SingletonMonoBehaviour base the second object is already destroyed here and its
        // reference tests false.
        if (second)
            QuarnEngine::Object::DestroyImmediate(second->get_gameObject());
        TakeEvents();
    }
}

TEST_F(SingletonTest, ManagerMadeAfterTheOnlyOneWasDestroyedBecomesTheInstance)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        Ref<Component> first = MakeManager(base, "First");
        // Taken before the first manager is destroyed, so that its announcement is not counted
        // with the next one's.
        int firstAnnouncements = Announcements(base);
        QuarnEngine::Object::DestroyImmediate(first->get_gameObject());
        // The immediate destruction must show at once: a reference to a dead manager does not
        // count as an instance.
        EXPECT_FALSE(base.exists());

        Ref<Component> next = MakeManager(base, "Next");
        // A registered manager is announced again; a Singleton is announced only when a search finds it.
        EXPECT_EQ(firstAnnouncements, base.registers ? 1 : 0);
        EXPECT_EQ(Announcements(base), base.registers ? 1 : 0);
        EXPECT_TRUE(base.exists());
        EXPECT_EQ(base.instance().GetObject(), next.GetObject());
        QuarnEngine::Object::DestroyImmediate(next->get_gameObject());
    }
}

TEST_F(SingletonTest, SubclassOptingOutIsNeitherRegisteredNorSearchedButStoresItselfWhenItWakes)
{
    Ref<GameObject> go = Make("OptOut", {}, false);
    // As above, the hook comes before the manager, so the question is asked before the manager's
    // Awake has stored it.
    go->AddComponent<AwakeHook>();
    Ref<OptOutManager> manager = go->AddComponent<OptOutManager>();
    Ref<OptOutManager> askedEarly;
    AwakeHook::OnAwake() = [&] { askedEarly = Ostrevan::Singleton<OptOutManager>::get_Instance(); };
    go->SetActive(true);
    EXPECT_TRUE(askedEarly.IsNull());
    EXPECT_EQ(CountLogged("OptOutManager"), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_FALSE(Ostrevan::ComponentRegistry::get_Instances()->Contains(Ref<QuarnEngine::MonoBehaviour>(manager)));
    // The same call that gave null during the wake-up now succeeds, because the manager's own
    // Awake has stored it by then.
    EXPECT_EQ(Ostrevan::Singleton<OptOutManager>::get_Instance().GetObject(), manager.GetObject());

    Ref<OptOutPlainManager> plain = Make("OptOutPlain")->AddComponent<OptOutPlainManager>();
    EXPECT_EQ(SingletonRegistry<OptOutPlainManager>::registrations, 0);
    EXPECT_FALSE(OptOutPlainManager::DoesInstanceExist());
    QuarnEngine::Object::DestroyImmediate(plain->get_gameObject());
    // An unregistration without a matching registration would leave -1 here.
    EXPECT_EQ(SingletonRegistry<OptOutPlainManager>::registrations, 0); // nor unregistered
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SingletonTest, PlainManagerAskedForWithAPrefabIsTheInstanceItsCopyRegistered)
{
    // An active prefab's own manager registers when made; forgetting it leaves only the prefab to copy.
    Ref<GameObject> prefab = Make("Services");
    Ref<PlainManager> original = prefab->AddComponent<PlainManager>();
    // This also clears the announced flag, which the original set when it registered, so the copy
    // can be announced below.
    ResetRegistry<PlainManager>();
    PlainManager::SetPrefab(prefab);
    // The original's announcement is dropped here, so the single event expected below can only be
    // the copy's.
    TakeEvents();
    m_Log.Clear();
    Ref<PlainManager> made = PlainManager::get_Instance();
    ASSERT_FALSE(made.IsNull());
    // The library made this copy, not Make, so the test adds it to the fixture's object list
    // itself.
    m_Objects.push_back(made->get_gameObject());
    EXPECT_NE(made.GetObject(), original.GetObject());
    EXPECT_EQ(made->get_gameObject()->get_name()->ToUtf8(), "Services"); // not the copy's default name
    EXPECT_EQ(TakeEvents(), Strings{"PlainManager available"});
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    // A prefab without the manager: its copy registers nothing, which is reported, and null returned.
    QuarnEngine::Object::DestroyImmediate(made->get_gameObject());
    QuarnEngine::Object::DestroyImmediate(prefab);
    ResetRegistry<PlainManager>();
    Ref<GameObject> empty = Make("Empty");
    PlainManager::SetPrefab(empty);
    m_Log.Clear();
    EXPECT_TRUE(PlainManager::get_Instance().IsNull());
    // The type and the prefab are each named in one entry, so the report tells which prefab lacks
    // the manager.
    EXPECT_EQ(CountLogged("PlainManager"), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(CountLogged("Empty"), 1);
    // The prefab and its copy share a name. With the prefab destroyed first, Find can return only
    // the copy, which stays in the scene although the call gave null.
    QuarnEngine::Object::DestroyImmediate(empty);
    Ref<GameObject> copy = QuarnEngine::GameObject::Find(System::String::FromUtf8("Empty"));
    EXPECT_TRUE(static_cast<bool>(copy));
    m_Objects.push_back(copy);
    // The registry still refers to the prefab destroyed above, so it is cleared here.
    ResetRegistry<PlainManager>();
}

TEST_F(SingletonTest, ExistenceTestBeforeTheManagerWokeAnswersFalseWithoutLoggingOrAnnouncing)
{
    for (const Base& base : kBases)
    {
        SCOPED_TRACE(base.name);
        Ref<GameObject> go = Make("Manager", {}, false);
        go->AddComponent<AwakeHook>();
        base.add(go);
        // Starts as true so that the false expected below proves that the hook ran and asked.
        bool existedEarly = true;
        AwakeHook::OnAwake() = [&] { existedEarly = base.exists(); };
        m_Log.Clear();
        TakeEvents();
        go->SetActive(true);
        AwakeHook::OnAwake() = nullptr;
        EXPECT_FALSE(existedEarly);
        EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
        // The Singleton gets 0 because no search took place. An existence test that searched would
        // have found the manager and announced it.
        EXPECT_EQ(Announcements(base), base.registers ? 1 : 0); // only the registration announces
        EXPECT_TRUE(base.exists());
        QuarnEngine::Object::DestroyImmediate(go);
    }
}
} // namespace StandardScriptsTests
