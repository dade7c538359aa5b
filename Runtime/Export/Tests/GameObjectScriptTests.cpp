// Script-side GameObject, Component and Object code driving the engine through their natives: game
// objects and components made, found (on the object, in children and parents, by interface, into a
// list) and destroyed as script code does it, with the engine's null rules for destroyed objects.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/Tests/GameObjectTestScripts.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GameObjectScriptTests
{
using GameObjectTestScripts::BossHealth;
using GameObjectTestScripts::Health;
using GameObjectTestScripts::IHealth;
using GameObjectTestScripts::Leader;
using GameObjectTestScripts::Mover;
using QuarnEngine::Component;
using QuarnEngine::GameObject;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::TypeOf;
using ScriptObject = QuarnEngine::Object;
using ScriptTransform = QuarnEngine::Transform;
template <class T> using List = System::Collections::Generic::List<T>;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

// A list's item array, read at its offset as the engine reads it.
template <class T> System::Object* ItemsOf(const Ref<List<T>>& list)
{
    System::Object* items = nullptr;
    std::memcpy(&items, reinterpret_cast<const char*>(list.GetObject()) + 16, sizeof(items));
    return items;
}

::GameObject* NativeOf(const Ref<GameObject>& gameObject)
{
    return static_cast<::GameObject*>(gameObject->GetCachedPtr());
}

// A tag manager with its defaults (tag 0 "Untagged", 5 "Player"...) for tests that read tags.
class GameObjectScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Tags = Object::Produce<TagManager>();
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
    }
    void TearDown() override
    {
        for (const Ref<GameObject>& made : m_ScriptMade)
            if (made)
                ScriptObject::DestroyImmediate(made);
        m_ScriptMade.clear();
        ScriptAPIFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
    }
    // A game object made by script code; destroyed after the test.
    Ref<GameObject> Make(const char* name)
    {
        Ref<GameObject> made = New<GameObject>(Text(name));
        m_ScriptMade.push_back(made);
        return made;
    }
    Ref<GameObject> MakeChild(const char* name, const Ref<GameObject>& parent)
    {
        ::GameObject& child = MakeGameObject(name, NativeOf(parent)->QueryTransform());
        return WrapperOf<GameObject>(&child);
    }

    TagManager* m_Tags = nullptr;
    std::vector<Ref<GameObject>> m_ScriptMade;
};

TEST_F(GameObjectScriptTest, ConstructorCreatesANamedGameObjectWithOnlyATransformWhenScriptCodeMakesOne)
{
    Ref<GameObject> named = Make("Hero");
    ASSERT_TRUE(named);
    ::GameObject* native = NativeOf(named);
    ASSERT_NE(native, nullptr);
    EXPECT_STREQ(native->GetName(), "Hero");
    EXPECT_EQ(native->GetComponentCount(), 1u);
    EXPECT_EQ(Utf8(named->get_name()), "Hero");
    EXPECT_TRUE(named->get_activeSelf());
    // The wrapper the engine hands out afterwards is the script object that was constructed.
    EXPECT_EQ(WrapperOf<GameObject>(native).GetObject(), named.GetObject());
    EXPECT_EQ(named->GetInstanceID(), native->GetInstanceID());

    Ref<GameObject> unnamed = New<GameObject>();
    m_ScriptMade.push_back(unnamed);
    EXPECT_EQ(Utf8(unnamed->get_name()), "New Game Object");

    // With component types: added in array order after the transform.
    auto types = System::Array<System::Type>::New(2);
    (*types)[0] = TypeOf<Mover>();
    (*types)[1] = TypeOf<Health>();
    Ref<GameObject> equipped = New<GameObject>(Text("Equipped"), types);
    m_ScriptMade.push_back(equipped);
    Ref<System::Array<Component>> all = equipped->GetComponents(TypeOf<Component>());
    ASSERT_EQ(all->Length(), 3);
    EXPECT_TRUE(ScriptRuntime::Is<ScriptTransform>((*all)[0]));
    EXPECT_TRUE(ScriptRuntime::Is<Mover>((*all)[1]));
    EXPECT_TRUE(ScriptRuntime::Is<Health>((*all)[2]));
    EXPECT_EQ(RaisedBy([] { New<GameObject>(Text("NoList"), Ref<System::Array<System::Type>>()); }).className,
              "NullReferenceException");
    // The object made before the raise exists.
    EXPECT_EQ(GameObject::Find(Text("NoList"))->GetInstanceID() != 0, true);
    ScriptObject::DestroyImmediate(GameObject::Find(Text("NoList")));
}

TEST_F(GameObjectScriptTest, AddComponentAndGetComponentReachTheSameComponentWhenAskedByTypeGenericOrInterface)
{
    Ref<GameObject> hero = Make("Hero");
    Ref<Health> health = hero->AddComponent<Health>();
    ASSERT_TRUE(health);
    EXPECT_TRUE(ScriptRuntime::Is<Component>(health));
    EXPECT_EQ(hero->GetComponent<Health>().GetObject(), health.GetObject());
    EXPECT_EQ(hero->GetComponent(TypeOf<Health>()).GetObject(), health.GetObject());
    EXPECT_EQ(hero->GetComponent<IHealth>()->GetHealth(), 10);
    EXPECT_TRUE(hero->GetComponent<Mover>().IsNull());
    EXPECT_EQ(health->get_gameObject().GetObject(), hero.GetObject());
    EXPECT_EQ(Utf8(health->ToString()), "Hero (GameObjectTestScripts.Health)");
    EXPECT_EQ(Utf8(hero->ToString()), "Hero (QuarnEngine.GameObject)");

    // Engine types: by native type, through the game object or a component, and the transform link.
    Ref<ScriptTransform> transform = hero->GetComponent<ScriptTransform>();
    ASSERT_TRUE(transform);
    EXPECT_EQ(transform.GetObject(), hero->get_transform().GetObject());
    EXPECT_EQ(health->get_transform().GetObject(), transform.GetObject());
    EXPECT_EQ(health->GetComponent<ScriptTransform>().GetObject(), transform.GetObject());
    EXPECT_EQ(health->GetComponent(Text("Transform")).GetObject(), transform.GetObject());
    // A derived class is found by its base class and by the interface.
    Ref<GameObject> boss = Make("Boss");
    Ref<BossHealth> bossHealth = boss->AddComponent<BossHealth>();
    EXPECT_EQ(boss->GetComponent<Health>().GetObject(), bossHealth.GetObject());
    EXPECT_EQ(boss->GetComponent<IHealth>()->GetHealth(), 10);

    // An interface matches engine components through their script class too (Transform is enumerable).
    Ref<System::Array<Component>> enumerable = hero->GetComponents(TypeOf<System::Collections::IEnumerable>());
    ASSERT_EQ(enumerable->Length(), 1);
    EXPECT_EQ((*enumerable)[0].GetObject(), transform.GetObject());

    // Component search on an inactive object still finds the object's own components.
    hero->SetActive(false);
    EXPECT_EQ(hero->GetComponent<Health>().GetObject(), health.GetObject());

    // The native type set knows exactly the script behaviour type.
    EXPECT_TRUE(IsManagedObjectHostType(::MonoBehaviour::GetTypeStatic()->typeIndex));
    EXPECT_FALSE(IsManagedObjectHostType(::Transform::GetTypeStatic()->typeIndex));
    EXPECT_FALSE(IsManagedObjectHostType(kUndefinedTypeIndex));
}

TEST_F(GameObjectScriptTest, AddComponentRefusesWithAMessageWhenTheTypeCannotBeAdded)
{
    Ref<GameObject> hero = Make("Hero");
    struct Case
    {
        Ref<System::Type> type;
        const char* logged;
    };
    const Case cases[] = {
        {TypeOf<QuarnEngine::MonoBehaviour>(), "AddComponent with MonoBehaviour is not allowed."},
        {TypeOf<ScriptTransform>(), ""}, // the engine's own refusal: it has one already
        {TypeOf<System::String>(), "AddComponent asking for \"String\" which is not a Quarn engine type."},
        {Ref<System::Type>(), "AddComponent asking for invalid type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        m_Log.Clear();
        EXPECT_TRUE(hero->AddComponent(c.type).IsNull());
        EXPECT_FALSE(m_Log.GetEntries().empty());
        EXPECT_TRUE(m_Log.HasEntryContaining(c.logged)) << m_Log.GetConsoleText().c_str();
    }
    EXPECT_EQ(NativeOf(hero)->GetComponentCount(), 1u);
}

TEST_F(GameObjectScriptTest, ChildAndParentSearchesFollowActivityRulesWhenFindingComponents)
{
    // root (active) -> middle (own flag off) -> leaf (Health); root -> side (BossHealth)
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> middle = MakeChild("Middle", root);
    Ref<GameObject> leaf = MakeChild("Leaf", middle);
    Ref<GameObject> side = MakeChild("Side", root);
    Ref<Health> leafHealth = leaf->AddComponent<Health>();
    Ref<BossHealth> sideHealth = side->AddComponent<BossHealth>();
    Ref<Health> rootHealth = root->AddComponent<Health>();
    middle->SetActive(false);

    // Children: the object first, then children in order, depth first; a switched-off child is skipped
    // with its subtree unless inactive objects are included.
    EXPECT_EQ(middle->GetComponentInChildren<Health>(false).GetObject(), leafHealth.GetObject())
        << "under an inactive root, a child whose own flag is on is searched";
    EXPECT_EQ(root->GetComponentInChildren<Health>(false).GetObject(), rootHealth.GetObject());
    Ref<System::Array<Component>> active = root->GetComponentsInChildren(TypeOf<IHealth>(), false);
    ASSERT_EQ(active->Length(), 2);
    EXPECT_EQ((*active)[0].GetObject(), rootHealth.GetObject());
    EXPECT_EQ((*active)[1].GetObject(), sideHealth.GetObject());
    Ref<System::Array<Health>> all = root->GetComponentsInChildren<Health>(true);
    ASSERT_EQ(all->Length(), 3);
    EXPECT_EQ((*all)[1].GetObject(), leafHealth.GetObject());
    EXPECT_EQ(ScriptRuntime::ClassOf<Health>(), all.GetObject()->GetClass()->GetElementClass())
        << "the generic form's array is of the asked type";

    // Parents: upwards from the object, skipping objects not active in the hierarchy (the start too).
    EXPECT_TRUE(leaf->GetComponentInParent<Health>().GetObject() == rootHealth.GetObject());
    Ref<System::Array<Health>> upwards = leaf->GetComponentsInParent<Health>(true);
    ASSERT_EQ(upwards->Length(), 2);
    EXPECT_EQ((*upwards)[0].GetObject(), leafHealth.GetObject());
    EXPECT_EQ((*upwards)[1].GetObject(), rootHealth.GetObject());
    middle->SetActive(true);
    EXPECT_EQ(leaf->GetComponentInParent<Health>().GetObject(), leafHealth.GetObject());
    EXPECT_EQ(leafHealth->GetComponentInParent<ScriptTransform>().GetObject(), leaf->get_transform().GetObject());

    // A null type raises the search's ArgumentException.
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { root->GetComponent(Ref<System::Type>()); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "Type cannot be null.");
}

// A chain a hundred thousand deep: the searches below the root go down it with a stack of their own.
TEST_F(GameObjectScriptTest, ChildSearchesReachTheLeafWhenAHundredThousandDeep)
{
    constexpr size_t kDepth = 100000;
    Ref<GameObject> root = Make("Root");
    ::GameObject* last = NativeOf(root);
    for (size_t i = 1; i < kDepth; ++i)
        last = &MakeGameObject("Link", last->QueryTransform());
    Ref<GameObject> leaf = WrapperOf<GameObject>(last);
    Ref<Health> leafHealth = leaf->AddComponent<Health>();

    EXPECT_EQ(root->GetComponentInChildren<Health>(false).GetObject(), leafHealth.GetObject());
    Ref<System::Array<Health>> all = root->GetComponentsInChildren<Health>(true);
    ASSERT_EQ(all->Length(), 1);
    EXPECT_EQ((*all)[0].GetObject(), leafHealth.GetObject());
    EXPECT_TRUE(root->GetComponentInChildren<BossHealth>(true).IsNull());
}

TEST_F(GameObjectScriptTest, ActivityInTheHierarchyFollowsEveryChangeOfItselfAndItsParents)
{
    // root -> middle -> leaf, switched one after another: each read after a change sees it.
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> middle = MakeChild("Middle", root);
    Ref<GameObject> leaf = MakeChild("Leaf", middle);
    struct Case
    {
        const char* name;
        bool rootOn;
        bool middleOn;
        bool leafOn;
        bool leafActive;
    };
    const Case cases[] = {
        {"all on", true, true, true, true},
        {"its parent off", true, false, true, false},
        {"the root off too", false, false, true, false},
        {"its parent on again, the root still off", false, true, true, false},
        {"all on again", true, true, true, true},
        {"itself off", true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        root->SetActive(c.rootOn);
        middle->SetActive(c.middleOn);
        leaf->SetActive(c.leafOn);
        EXPECT_EQ(leaf->get_activeInHierarchy(), c.leafActive);
        EXPECT_EQ(middle->get_activeInHierarchy(), c.rootOn && c.middleOn);
    }
}

TEST_F(GameObjectScriptTest, ResultListIsReusedAndGrownWhenFilledBySearches)
{
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> child = MakeChild("Child", root);
    root->AddComponent<Health>();
    root->AddComponent<BossHealth>();
    child->AddComponent<Health>();

    Ref<List<Health>> list = New<List<Health>>(2);
    list->Add(Ref<Health>());
    System::Object* smallItems = ItemsOf(list);
    root->GetComponentsInChildren<Health>(true, list);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_NE(ItemsOf(list), smallItems) << "2 slots cannot hold 3 results";
    EXPECT_EQ(ScriptRuntime::ClassOf<Health>(), ItemsOf(list)->GetClass()->GetElementClass())
        << ItemsOf(list)->GetClass()->GetName() << " of " << ItemsOf(list)->GetClass()->GetElementClass()->GetName();

    // Fewer results than slots: the items stay, the count follows, later slots keep their old values.
    System::Object* bigItems = ItemsOf(list);
    Ref<Health> onChild = child->GetComponent<Health>();
    onChild->GetComponents<Health>(list);
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(ItemsOf(list), bigItems);
    EXPECT_EQ((*list)[0].GetObject(), onChild.GetObject());

    // Through the component's own list binding, into a list of components.
    Ref<List<Component>> components = New<List<Component>>();
    onChild->GetComponents(TypeOf<Component>(), components);
    EXPECT_EQ(components->Count(), 2); // the transform and the behaviour
}

// The generic get takes an engine type straight to the component list: the first component when it
// matches (a base type matches the transform), a later one otherwise, none once that one is destroyed.
TEST_F(GameObjectScriptTest, GenericGetComponentFindsEngineTypesAnywhereInTheListWhenAskedByBaseOrExactType)
{
    Ref<GameObject> hero = Make("Hero");
    Ref<Health> health = hero->AddComponent<Health>();
    Ref<ScriptTransform> transform = hero->get_transform();
    ASSERT_TRUE(transform);
    struct Case
    {
        const char* asked;
        std::function<System::Object*()> get;
        System::Object* expected;
    };
    const Case cases[] = {
        {"Component", [&] { return hero->GetComponent<Component>().GetObject(); }, transform.GetObject()},
        {"Transform", [&] { return hero->GetComponent<ScriptTransform>().GetObject(); }, transform.GetObject()},
        {"Behaviour", [&] { return hero->GetComponent<QuarnEngine::Behaviour>().GetObject(); }, health.GetObject()},
        {"MonoBehaviour", [&] { return hero->GetComponent<QuarnEngine::MonoBehaviour>().GetObject(); },
         health.GetObject()},
        {"MonoBehaviour from a component",
         [&] { return transform->GetComponent<QuarnEngine::MonoBehaviour>().GetObject(); }, health.GetObject()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.get(), c.expected) << c.asked;

    ScriptObject::DestroyImmediate(health);
    EXPECT_TRUE(hero->GetComponent<QuarnEngine::MonoBehaviour>().IsNull());
    EXPECT_TRUE(transform->GetComponent<QuarnEngine::Behaviour>().IsNull());
    EXPECT_EQ(hero->GetComponent<Component>().GetObject(), transform.GetObject());
}

// The generic get reads a wrapper the first component already holds; a component without one yet gets
// it made, once, on either side.
TEST_F(GameObjectScriptTest, GenericGetComponentMakesTheFirstComponentsWrapperWhenItHasNoneYet)
{
    ::GameObject& native = MakeGameObject("Bare");
    ::Transform* transform = native.QueryTransform();
    ASSERT_NE(transform, nullptr);
    ASSERT_NE(transform->GetScriptHandle().GetKind(), ScriptingGCHandleKind::Strong);
    Ref<GameObject> bare = WrapperOf<GameObject>(&native);
    Ref<ScriptTransform> first = bare->GetComponent<ScriptTransform>();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(first->GetCachedPtr(), transform);
    EXPECT_EQ(bare->GetComponent<ScriptTransform>().GetObject(), first.GetObject());
    EXPECT_EQ(first->GetComponent<ScriptTransform>().GetObject(), first.GetObject());
    EXPECT_EQ(bare->GetComponent<Component>().GetObject(), first.GetObject());
}

TEST_F(GameObjectScriptTest, DestroyedObjectsEqualNullButStayReferencesWhenTheNativeIsGone)
{
    Ref<GameObject> hero = Make("Hero");
    Ref<Health> health = hero->AddComponent<Health>();
    Ref<GameObject> other = Make("Other");
    Ref<GameObject> sameHero = hero;
    const int32_t heroID = hero->GetInstanceID();
    ASSERT_NE(heroID, 0);
    EXPECT_EQ(ScriptObject::FindObjectFromInstanceID(heroID).GetObject(), hero.GetObject());

    ScriptObject::DestroyImmediate(health);
    EXPECT_TRUE(health == nullptr);
    EXPECT_FALSE(health.IsNull());
    EXPECT_TRUE(hero->GetComponent<Health>().IsNull());

    ScriptObject::DestroyImmediate(hero);
    EXPECT_TRUE(hero == nullptr);
    EXPECT_FALSE(static_cast<bool>(hero));
    EXPECT_FALSE(hero.IsNull());
    EXPECT_EQ(hero->GetInstanceID(), 0);
    EXPECT_TRUE(ScriptObject::op_Equality(hero, Ref<ScriptObject>()));
    EXPECT_FALSE(ScriptObject::op_Implicit(hero));
    EXPECT_TRUE(hero->Equals(nullptr));
    EXPECT_FALSE(hero->Equals(Text("Hero").Get()));
    EXPECT_TRUE(ScriptObject::op_Equality(hero, sameHero)) << "the same destroyed object";
    EXPECT_FALSE(ScriptObject::op_Equality(hero, Ref<ScriptObject>(health))) << "two different destroyed objects";
    EXPECT_FALSE(ScriptObject::op_Equality(other, Ref<ScriptObject>()));
    EXPECT_TRUE(ScriptObject::FindObjectFromInstanceID(heroID).IsNull());
    EXPECT_EQ(Utf8(hero->ToString()), "null");

    // Natives on the destroyed object raise the empty NullReferenceException; Destroy stays silent.
    struct Case
    {
        const char* what;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"get_name", [&] { hero->get_name(); }},
        {"set_name", [&] { hero->set_name(Text("Renamed")); }},
        {"CompareTag", [&] { hero->CompareTag(Text("Player")); }},
        {"SendMessage", [&] { hero->SendMessage(Text("OnHit")); }},
        {"GetComponent<T>", [&] { hero->GetComponent<ScriptTransform>(); }},
        {"AddComponent", [&] { hero->AddComponent<Mover>(); }},
        {"get_transform", [&] { health->get_transform(); }},
        {"get_activeInHierarchy", [&] { hero->get_activeInHierarchy(); }},
        {"Instantiate", [&] { ScriptObject::Instantiate(hero); }},
        {"DontDestroyOnLoad", [&] { ScriptObject::DontDestroyOnLoad(hero); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ScriptAPIFixtures::Raised raised = RaisedBy(c.call);
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    EXPECT_EQ(RaisedBy([&] { ScriptObject::Destroy(hero); }).className, "");
    EXPECT_EQ(RaisedBy([&] { ScriptObject::DestroyImmediate(hero); }).className, "");
    // A member call through a null reference is the runtime's own raise.
    EXPECT_EQ(RaisedBy([] { Ref<GameObject>()->get_layer(); }).className, "NullReferenceException");
}

TEST_F(GameObjectScriptTest, ConvertedStringsAreFreedWhenTheNativeRaises)
{
    // Long enough that the engine string lives on the heap, not inside the string.
    const std::string longTag(300, 'x');
    Ref<System::String> tag = Text(longTag.c_str());
    BaseAllocator* strings = GetMemoryManager().GetAllocator(kMemString);
    ASSERT_NE(strings, nullptr);
    // Warm up (first-use allocations of the raise path), then measure.
    RaisedBy([&] { GameObject::FindGameObjectWithTag(tag); });
    ScriptRuntime::DrainDeferredReleases();
    const size_t before = strings->GetAllocatedMemorySize();
    const ScriptAPIFixtures::Raised raised = RaisedBy([&] { GameObject::FindGameObjectWithTag(tag); });
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_EQ(raised.className, "QuarnException");
    EXPECT_EQ(raised.message, "Tag: " + longTag + " is not defined.");
    EXPECT_EQ(strings->GetAllocatedMemorySize(), before);
}

TEST_F(GameObjectScriptTest, TagMisuseRaisesInSearchesAndLogsInComparisonsWhenTheNameIsBad)
{
    Ref<GameObject> hero = Make("Hero");
    EXPECT_EQ(Utf8(hero->get_tag()), "Untagged");
    EXPECT_TRUE(hero->CompareTag(Text("Untagged")));
    EXPECT_FALSE(hero->CompareTag(Text("Player")));
    // Activation links a game object into the tagged list the tag search walks.
    hero->SetActive(false);
    NativeOf(hero)->SetTag(static_cast<uint16_t>(m_Tags->StringToTag(core::string("Player"))));
    hero->SetActive(true);
    EXPECT_TRUE(hero->CompareTag(Text("Player")));
    EXPECT_EQ(GameObject::FindGameObjectWithTag(Text("Player")).GetObject(), hero.GetObject());
    EXPECT_EQ(GameObject::FindGameObjectsWithTag(Text("Player"))->Length(), 1);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag(Text("Respawn"))->Length(), 0);
    EXPECT_TRUE(GameObject::FindGameObjectWithTag(Text("Respawn")).IsNull());

    struct Case
    {
        const char* tag; // null: a null string
        const char* logged;
        const char* raisedClass;
        const char* raisedMessage;
    };
    const Case cases[] = {
        {"Undefined", "Tag: Undefined is not defined.", "QuarnException", "Tag: Undefined is not defined."},
        {"", "Tag: tag name is null or empty.", "ArgumentException", "Tag: tag name is null or empty."},
        {nullptr, "Tag: tag name is null or empty.", "ArgumentException", "Tag: tag name is null or empty."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Ref<System::String> tag = c.tag != nullptr ? Text(c.tag) : Ref<System::String>();
        m_Log.Clear();
        EXPECT_FALSE(hero->CompareTag(tag));
        EXPECT_TRUE(m_Log.HasEntryContaining(c.logged));
        for (auto search : {+[](Ref<System::String> t) { GameObject::FindGameObjectWithTag(t); },
                            +[](Ref<System::String> t) { GameObject::FindGameObjectsWithTag(t); }})
        {
            const ScriptAPIFixtures::Raised raised = RaisedBy([&] { search(tag); });
            EXPECT_EQ(raised.className, c.raisedClass);
            EXPECT_EQ(raised.message, c.raisedMessage);
        }
    }
    // A number the tag manager has no name for.
    NativeOf(hero)->SetTag(29999);
    EXPECT_EQ(RaisedBy([&] { hero->get_tag(); }).message, "GameObject has undefined tag!");
}

// A comparison remembers the last name it resolved; another name of the same length, or any change of the
// tags, is looked up afresh, and a name that does not resolve is logged at every comparison.
TEST_F(GameObjectScriptTest, TagComparisonsFollowTheTagsAsTheyChange)
{
    constexpr uint16_t kGround = 20000;
    constexpr uint16_t kLaterGround = 20001;
    m_Tags->RegisterTag(kGround, core::string("Ground"));
    Ref<GameObject> ground = Make("Ground");
    NativeOf(ground)->SetTag(kGround);
    Ref<GameObject> player = Make("Player");
    NativeOf(player)->SetTag(static_cast<uint16_t>(m_Tags->StringToTag(core::string("Player"))));
    EXPECT_TRUE(player->CompareTag(Text("Player")));
    EXPECT_FALSE(ground->CompareTag(Text("Player")));
    EXPECT_TRUE(ground->CompareTag(Text("Ground"))) << "a name of the same length";
    EXPECT_FALSE(player->CompareTag(Text("Ground")));
    EXPECT_TRUE(ground->CompareTag(Text("Ground"))) << "another string of the same text";

    m_Log.Clear();
    m_Tags->ResetDefaults(); // the user tags are gone
    EXPECT_FALSE(ground->CompareTag(Text("Ground")));
    EXPECT_TRUE(m_Log.HasEntryContaining("Tag: Ground is not defined."));
    m_Tags->RegisterTag(kLaterGround, core::string("Ground"));
    EXPECT_FALSE(ground->CompareTag(Text("Ground"))) << "the name now stands for another number";
    NativeOf(ground)->SetTag(kLaterGround);
    EXPECT_TRUE(ground->CompareTag(Text("Ground")));

    m_Log.Clear();
    EXPECT_FALSE(ground->CompareTag(Text("Undefined")));
    EXPECT_FALSE(ground->CompareTag(Text("Undefined")));
    size_t logged = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        logged += entry.message.find("Tag: Undefined is not defined.") != core::string::npos;
    EXPECT_EQ(logged, 2u) << "an unknown name is logged at each comparison";
}

TEST_F(GameObjectScriptTest, MessagesReachBehavioursOfTheObjectAndItsChildrenWhenSentOrBroadcast)
{
    Ref<GameObject> root = Make("Root");
    Ref<GameObject> child = MakeChild("Child", root);
    Ref<Health> rootHealth = root->AddComponent<Health>();
    Ref<Health> childHealth = child->AddComponent<Health>();
    Ref<System::String> value = Text("hit");

    root->SendMessage(Text("OnHit"), value);
    EXPECT_EQ(rootHealth->m_Hits, 1);
    EXPECT_EQ(rootHealth->m_LastValue.GetObject(), value.GetObject());
    EXPECT_EQ(childHealth->m_Hits, 0);
    root->SendMessage(Text("OnPing"), QuarnEngine::SendMessageOptions::DontRequireReceiver);
    EXPECT_EQ(rootHealth->m_Pings, 1);
    root->BroadcastMessage(Text("OnHit"), value);
    EXPECT_EQ(rootHealth->m_Hits, 2);
    EXPECT_EQ(childHealth->m_Hits, 1);
    root->BroadcastMessage(Text("OnPing"));
    EXPECT_EQ(rootHealth->m_Pings, 2);
    EXPECT_EQ(childHealth->m_Pings, 1);
    childHealth->SendMessage(Text("OnHit"), value);
    EXPECT_EQ(childHealth->m_Hits, 2);
    childHealth->SendMessage(Text("OnPing"));
    EXPECT_EQ(childHealth->m_Pings, 2);
    // An inactive game object receives nothing.
    child->SetActive(false);
    child->SendMessage(Text("OnHit"), value);
    EXPECT_EQ(childHealth->m_Hits, 2);
}

TEST_F(GameObjectScriptTest, InstantiateAndFindObjectsOfTypeWorkOnLiveObjectsWhenCalledFromScript)
{
    Ref<GameObject> hero = Make("Hero");
    MakeChild("Hand", hero);
    Ref<GameObject> clone = ScriptRuntime::Cast<GameObject>(ScriptObject::Instantiate(hero).Get());
    m_ScriptMade.push_back(clone);
    EXPECT_EQ(Utf8(clone->get_name()), "Hero(Clone)");
    EXPECT_EQ(clone->get_transform()->get_childCount(), 1);
    Ref<GameObject> cloneOfClone = ScriptObject::Instantiate<GameObject>(clone);
    m_ScriptMade.push_back(cloneOfClone);
    EXPECT_EQ(Utf8(cloneOfClone->get_name()), "Hero(Clone)(Clone)");
    Ref<GameObject> placed = ScriptRuntime::Cast<GameObject>(
        ScriptObject::Instantiate(hero, QuarnEngine::Vector3{1, 2, 3}, QuarnEngine::Quaternion{0, 0, 0, 1},
                                  Ref<ScriptTransform>())
            .Get());
    m_ScriptMade.push_back(placed);
    EXPECT_FLOAT_EQ(placed->get_transform()->get_position().y, 2.0f);
    Ref<GameObject> parented = ScriptRuntime::Cast<GameObject>(
        ScriptObject::Instantiate(hero, QuarnEngine::Vector3{0, 1, 0}, QuarnEngine::Quaternion{0, 0, 0, 1},
                                  placed->get_transform())
            .Get());
    EXPECT_EQ(parented->get_transform()->get_parent().GetObject(), placed->get_transform().GetObject());
    EXPECT_EQ(RaisedBy([] { ScriptObject::Instantiate(Ref<ScriptObject>()); }).className, "ArgumentException");

    // Live objects of the type in active game objects only; none gives an empty array.
    hero->AddComponent<Health>();
    placed->AddComponent<BossHealth>();
    Ref<System::Array<ScriptObject>> found = ScriptObject::FindObjectsOfType(TypeOf<Health>());
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found->Length(), 2);
    placed->SetActive(false);
    EXPECT_EQ(ScriptObject::FindObjectsOfType(TypeOf<Health>())->Length(), 1);
    EXPECT_EQ(ScriptObject::FindObjectsOfType(TypeOf<Mover>())->Length(), 0);
    EXPECT_TRUE(ScriptObject::FindObjectOfType<Mover>().IsNull());
    EXPECT_TRUE(ScriptObject::FindObjectOfType<Health>());
}

// Script code's AddComponent binds a class without a script asset ("GameObjectTests.dll" has none):
// pools and spawners copy such objects and must find the same components, with their fields, on the copy.
TEST_F(GameObjectScriptTest, AddingAScriptComponentAgainReusesTheClassesScriptAsset)
{
    auto scripts = [] {
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfType(MonoScript::GetTypeStatic(), found);
        return found.size();
    };
    Ref<GameObject> first = Make("First");
    first->AddComponent<Mover>();
    const size_t afterFirst = scripts();
    for (int i = 0; i < 3; ++i)
        Make("Next")->AddComponent<Mover>();
    EXPECT_EQ(scripts(), afterFirst) << "the class's script asset is made once";
}

TEST_F(GameObjectScriptTest, InstantiateCopiesScriptComponentsWithTheirFieldsWhenScriptCodeAddedThem)
{
    Ref<GameObject> hero = Make("Hero");
    Ref<GameObject> hand = MakeChild("Hand", hero);
    Ref<Health> health = hero->AddComponent<Health>();
    health->m_Health = 42;
    Ref<BossHealth> boss = hand->AddComponent<BossHealth>();
    boss->m_Health = 7;
    Ref<Mover> mover = hand->AddComponent<Mover>();
    mover->m_Speed = 3.5f;
    // (The fixture's script manager does not load the test module, so adding reports its class.)
    m_Log.Clear();

    Ref<GameObject> clone = ScriptRuntime::Cast<GameObject>(ScriptObject::Instantiate(hero).Get());
    m_ScriptMade.push_back(clone);
    ASSERT_TRUE(clone);
    Ref<Health> copiedHealth = clone->GetComponent<Health>();
    ASSERT_TRUE(copiedHealth);
    EXPECT_NE(copiedHealth.GetObject(), health.GetObject());
    EXPECT_EQ(copiedHealth->m_Health, 42);
    Ref<GameObject> copiedHand = clone->get_transform()->GetChild(0)->get_gameObject();
    Ref<BossHealth> copiedBoss = copiedHand->GetComponent<BossHealth>();
    ASSERT_TRUE(copiedBoss);
    EXPECT_EQ(copiedBoss->m_Health, 7);
    Ref<Mover> copiedMover = copiedHand->GetComponent<Mover>();
    ASSERT_TRUE(copiedMover);
    EXPECT_FLOAT_EQ(copiedMover->m_Speed, 3.5f);

    // Copying the component itself answers the copy's matching component.
    Ref<Health> copiedAlone = ScriptRuntime::Cast<Health>(ScriptObject::Instantiate(health).Get());
    ASSERT_TRUE(copiedAlone);
    m_ScriptMade.push_back(copiedAlone->get_gameObject());
    EXPECT_NE(copiedAlone.GetObject(), health.GetObject());
    EXPECT_EQ(copiedAlone->m_Health, 42);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// A copy's reference to a script component copied after it (a child's, made later) names that
// component's copy, alive already while the copies wake, whatever order they wake in.
TEST_F(GameObjectScriptTest, InstantiateLinksReferencesBetweenCopiedScriptComponentsBeforeAnyOfThemWakes)
{
    Ref<GameObject> team = Make("Team");
    team->SetActive(false); // nothing of the source wakes
    Ref<Leader> leader = team->AddComponent<Leader>();
    Ref<Mover> follower = MakeChild("Follower", team)->AddComponent<Mover>();
    leader->m_Follower = follower;
    m_Log.Clear();

    Ref<GameObject> clone = ScriptRuntime::Cast<GameObject>(ScriptObject::Instantiate(team).Get());
    m_ScriptMade.push_back(clone);
    ASSERT_TRUE(clone);
    clone->SetActive(true);
    Ref<Leader> copiedLeader = clone->GetComponent<Leader>();
    Ref<Mover> copiedFollower = clone->get_transform()->GetChild(0)->GetComponent<Mover>();
    ASSERT_TRUE(copiedLeader);
    ASSERT_TRUE(copiedFollower);
    EXPECT_EQ(copiedLeader->m_Follower.GetObject(), copiedFollower.GetObject());
    EXPECT_TRUE(copiedLeader->m_FollowerAliveAtAwake) << "the copy's reference was dead while it woke";
}

TEST_F(GameObjectScriptTest, LayerOutsideItsRangeIsLoggedAndIgnoredWhenSet)
{
    Ref<GameObject> hero = Make("Hero");
    hero->set_layer(5);
    EXPECT_EQ(hero->get_layer(), 5);
    hero->set_layer(32);
    EXPECT_EQ(hero->get_layer(), 5);
    EXPECT_TRUE(m_Log.HasEntryContaining("A game object can only be in one layer."));
    hero->set_hideFlags(QuarnEngine::HideFlags::DontSave);
    EXPECT_EQ(hero->get_hideFlags(), QuarnEngine::HideFlags::DontSave);
}

} // namespace GameObjectScriptTests

// Every binding the script-side Object, GameObject and Component code calls resolves by the signature
// it asks with.
TEST(GameObjectBindings, EverySignatureTheScriptSideUsesResolvesWhenAsked)
{
    const char* const signatures[] = {
        "QuarnEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()",
        "QuarnEngine.Object::GetName(QuarnEngine.Object)",
        "QuarnEngine.Object::SetName(QuarnEngine.Object,System.String)",
        "QuarnEngine.Object::get_hideFlags()",
        "QuarnEngine.Object::set_hideFlags(QuarnEngine.HideFlags)",
        "QuarnEngine.Object::ToString(QuarnEngine.Object)",
        "QuarnEngine.Object::Internal_CloneSingle(QuarnEngine.Object)",
        "QuarnEngine.Object::Internal_InstantiateSingle_Injected(QuarnEngine.Object,QuarnEngine.Vector3&,"
        "QuarnEngine.Quaternion&)",
        "QuarnEngine.Object::Internal_InstantiateSingleWithParent_Injected(QuarnEngine.Object,QuarnEngine.Transform,"
        "QuarnEngine.Vector3&,QuarnEngine.Quaternion&)",
        "QuarnEngine.Object::Destroy(QuarnEngine.Object,System.Single)",
        "QuarnEngine.Object::DestroyImmediate(QuarnEngine.Object,System.Boolean)",
        "QuarnEngine.Object::DontDestroyOnLoad(QuarnEngine.Object)",
        "QuarnEngine.Object::FindObjectsOfType(System.Type)",
        "QuarnEngine.Object::FindObjectFromInstanceID(System.Int32)",
        "QuarnEngine.GameObject::Internal_CreateGameObject(QuarnEngine.GameObject,System.String)",
        "QuarnEngine.GameObject::Internal_AddComponentWithType(System.Type)",
        "QuarnEngine.GameObject::GetComponent(System.Type)",
        "QuarnEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)",
        "QuarnEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)",
        "QuarnEngine.GameObject::GetComponentInParent(System.Type)",
        "QuarnEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
        "System.Boolean,System.Object)",
        "QuarnEngine.GameObject::get_transform()",
        "QuarnEngine.GameObject::get_layer()",
        "QuarnEngine.GameObject::set_layer(System.Int32)",
        "QuarnEngine.GameObject::SetActive(System.Boolean)",
        "QuarnEngine.GameObject::get_activeSelf()",
        "QuarnEngine.GameObject::get_activeInHierarchy()",
        "QuarnEngine.GameObject::get_tag()",
        "QuarnEngine.GameObject::CompareTag(System.String)",
        "QuarnEngine.GameObject::FindGameObjectWithTag(System.String)",
        "QuarnEngine.GameObject::FindGameObjectsWithTag(System.String)",
        "QuarnEngine.GameObject::Find(System.String)",
        "QuarnEngine.GameObject::SendMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)",
        "QuarnEngine.GameObject::BroadcastMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)",
        "QuarnEngine.Component::get_transform()",
        "QuarnEngine.Component::get_gameObject()",
        "QuarnEngine.Component::GetComponent(System.String)",
        "QuarnEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)",
        "QuarnEngine.Component::GetComponentsForListInternal(System.Type,System.Object)",
        "QuarnEngine.Component::SendMessage(System.String,System.Object,QuarnEngine.SendMessageOptions)",
    };
    for (const char* signature : signatures)
    {
        SCOPED_TRACE(signature);
        EXPECT_NE(ScriptRuntime::FindInternalCall(signature), nullptr);
    }
}

namespace GameObjectScriptTests
{
// "GameObjectTests.dll" is not among the fixture's script assemblies: its classes have no runtime
// script, and GetComponent(string) finds their components through the components' own classes.
TEST_F(GameObjectScriptTest, GetComponentByNameFindsScriptClassesOutsideTheScriptManagersAssemblies)
{
    Ref<GameObject> holder = Make("Holder");
    Ref<Mover> mover = holder->AddComponent<Mover>();
    Ref<BossHealth> boss = holder->AddComponent<BossHealth>();
    ASSERT_TRUE(mover);
    ASSERT_TRUE(boss);
    struct Case
    {
        const char* name;
        Component* expected;
    };
    const Case cases[] = {
        {"Mover", mover.Get()},
        {"GameObjectTestScripts.Mover", mover.Get()},
        {"BossHealth", boss.Get()},
        {"Health", boss.Get()}, // through the component's base class
        {"GameObjectTestScripts.Health", boss.Get()},
        {"Transform", holder->get_transform().Get()}, // an engine type first
        {"Other.Mover", nullptr},                     // the namespace must match
        {"GameObjectTestScripts.", nullptr},
        {"over", nullptr},
        {"IHealth", nullptr}, // an interface is no class of the component
        {"Object", nullptr},  // the engine's own classes are not searched by name
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mover->GetComponent(Text(c.name)).Get(), c.expected) << c.name;
        EXPECT_EQ(boss->GetComponent(Text(c.name)).Get(), c.expected) << c.name;
    }
    // Once its component is destroyed the class is no longer found.
    ScriptObject::DestroyImmediate(mover);
    EXPECT_TRUE(boss->GetComponent(Text("Mover")).IsNull());
    EXPECT_TRUE(RaisedBy([&] { mover->GetComponent(Text("Health")); }).className == "NullReferenceException");
}
} // namespace GameObjectScriptTests

namespace GameObjectScriptTests
{
// Only a root game object (or a component standing for one) moves to the scene kept across loads; a
// child logs a warning and stays in its scene, with its root.
TEST_F(GameObjectScriptTest, DontDestroyOnLoadOfAChildWarnsAndLeavesItInItsScene)
{
    RuntimeSceneManager& scenes = *GetSceneManager();
    QuarnScene* scene = scenes.CreateEmptyScene();
    QuarnScene* previous = scenes.GetActiveScene();
    scenes.SetActiveScene(scene);
    ::GameObject& root = MakeGameObject("Root");
    ::GameObject& child = MakeGameObject("Child", root.QueryTransform());
    ASSERT_EQ(root.QueryTransform()->GetScene(), scene);
    Ref<GameObject> childScript = WrapperOf<GameObject>(&child);

    EXPECT_TRUE(RaisedBy([&] { ScriptObject::DontDestroyOnLoad(childScript); }).className.empty());
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
    EXPECT_EQ(child.QueryTransform()->GetScene(), scene);
    EXPECT_EQ(root.QueryTransform()->GetScene(), scene);

    // The child's own component stands for the child: refused the same way.
    m_Log.Clear();
    Ref<Mover> childMover = childScript->AddComponent<Mover>();
    ScriptObject::DontDestroyOnLoad(childMover);
    EXPECT_TRUE(m_Log.HasEntryContaining("DontDestroyOnLoad only works for root GameObjects"));
    EXPECT_EQ(child.QueryTransform()->GetScene(), scene);

    // The root's component moves the root, and the child goes with it.
    m_Log.Clear();
    ScriptObject::DontDestroyOnLoad(WrapperOf<Component>(root.QueryTransform()));
    EXPECT_FALSE(m_Log.HasEntryContaining("DontDestroyOnLoad"));
    EXPECT_EQ(root.QueryTransform()->GetScene(), &scenes.GetDontDestroyOnLoadScene());
    EXPECT_EQ(child.QueryTransform()->GetScene(), &scenes.GetDontDestroyOnLoadScene());

    DestroyObjectHighLevel(&root);
    scenes.SetActiveScene(previous);
    scenes.RemoveScene(scene);
}
} // namespace GameObjectScriptTests
