// Resources loaded from script code through the resource manager over a data file written per test:
// the path rule (backslashes read as slashes, ASCII letters in either case, every other byte exact),
// the type filter (an asset of the type, a prefab's component of it, nothing for another type), text
// assets read as text and as byte copies, unloading one asset and every unused one, finding every
// live object of a type, and the built-in lookup's refusals.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Settings/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Misc/PreloadManager/Tests/ScriptAPILoadTestSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ResourceRequest.h"
#include "ScriptAPI/Core/Resources.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Transform.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ResourcesScriptAPILocal
{
using namespace ScriptRuntime;
using QuarnEngine::Resources;
using ScriptGameObject = QuarnEngine::GameObject;
using ScriptObject = QuarnEngine::Object;
using ScriptTextAsset = QuarnEngine::TextAsset;
using ScriptTransform = QuarnEngine::Transform;

std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : std::string(text->ToUtf8().c_str());
}

Ref<System::String> Str(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// "<class>: <message>[ (<parameter>)]" of the exception the call raised, or "none".
std::string RaisedBy(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const ManagedException& exception)
    {
        std::string text = std::string(exception.Get()->GetClass()->GetName()) + ": ";
        if (const System::ArgumentException* argument = exception.As<System::ArgumentException>();
            argument != nullptr && !argument->GetParamName().IsNull())
            return text + "(" + TextOf(argument->GetParamName()) + ")";
        return text + TextOf(exception.Get()->GetMessage());
    }
    return "none";
}

// "Hello, Brücke" and a line end: a two-byte letter among ASCII ones.
const std::string kGreetingText = "Hello, Br\xC3\xBC\x63ke\n";

int32_t IDOf(const Ref<ScriptObject>& object)
{
    return object.IsNull() ? 0 : object->GetInstanceID();
}

// A resource file of three text assets, one with a non-ASCII path, and a prefab (a game object with
// a transform), none loaded; the resource manager names them by path, and holds one path twice (a
// text asset first, then the prefab).
class ResourcesScriptAPI : public ScriptAPILoadTest
{
protected:
    enum Asset
    {
        kGreeting,
        kEmpty,
        kBinary,
        kUmlaut,
        kPrefab,
        kPrefabTransform,
        kAssetCount
    };

    void SetUp() override
    {
        ScriptAPILoadTest::SetUp();
        ObjectFileBuilder file;
        std::vector<Object*> made;
        made.push_back(MakeText("Greeting", kGreetingText));
        made.push_back(MakeText("Empty", ""));
        made.push_back(MakeText("Binary", std::string("a\0b\xFF", 4)));
        made.push_back(MakeText("Umlaut", "umlaut"));
        for (Object* object : made)
            file.Add(*object);
        const char* const kComponents[] = {"Transform", nullptr};
        GameObject& prefab = CreateGameObjectWithComponents("Deck", true, 0, kComponents);
        file.AddHierarchy(prefab);
        const std::string path = PathOf("resources.assets");
        ASSERT_TRUE(file.WriteTo(path));
        for (Object* object : made)
            DestroySingleObject(object);
        DestroyObjectHighLevel(&prefab);
        for (int i = 0; i < kAssetCount; ++i)
            m_IDs[i] = GetPersistentManager().GetInstanceIDFromPathAndFileID(path.c_str(), i + 1);

        m_Resources = Object::Produce<ResourceManager>();
        SetManagerInContext(kResourceManagerSlot, m_Resources);
        m_Resources->AddContainerEntry(core::string("texts/greeting"), PPtr<Object>(m_IDs[kGreeting]));
        m_Resources->AddContainerEntry(core::string("texts/empty"), PPtr<Object>(m_IDs[kEmpty]));
        m_Resources->AddContainerEntry(core::string("texts/binary"), PPtr<Object>(m_IDs[kBinary]));
        m_Resources->AddContainerEntry(core::string("sounds/\xC3\xA4rger"), PPtr<Object>(m_IDs[kUmlaut]));
        m_Resources->AddContainerEntry(core::string("prefabs/deck"), PPtr<Object>(m_IDs[kPrefab]));
        m_Resources->AddContainerEntry(core::string("shared/name"), PPtr<Object>(m_IDs[kGreeting]));
        m_Resources->AddContainerEntry(core::string("shared/name"), PPtr<Object>(m_IDs[kPrefab]));
        m_Log.Clear();
    }
    void TearDown() override
    {
        // A text asset a test made and left alive would be found by a later test's search.
        for (int32_t id : m_Made)
            if (Object* object = FindLiveObject(id))
                DestroySingleObject(object);
        SetManagerInContext(kResourceManagerSlot, nullptr);
        DestroySingleObject(m_Resources); // a manager's ID is negative: the base leaves it alive
        ScriptAPILoadTest::TearDown();
    }

    // Destroyed at the latest when the test ends.
    TextAsset* MakeText(const char* name, const std::string& bytes)
    {
        TextAsset* asset = Object::Produce<TextAsset>();
        asset->SetName(name);
        asset->SetScript(core::string(bytes.data(), bytes.size()));
        m_Made.push_back(asset->GetInstanceID());
        return asset;
    }
    template <class T = ScriptObject> static Ref<T> LoadAs(const std::string& path)
    {
        return Resources::Load<T>(Str(path));
    }

    ResourceManager* m_Resources = nullptr;
    int32_t m_IDs[kAssetCount] = {};
    std::vector<int32_t> m_Made;
};

TEST_F(ResourcesScriptAPI, LoadReadsBackslashesAsSlashesAndIgnoresTheCaseOfASCIILettersOnly)
{
    EXPECT_EQ(FindLiveObject(m_IDs[kGreeting]), nullptr) << "nothing is loaded before the first request";
    const struct
    {
        const char* path;
        int expected; // an Asset, or -1 for none
    } cases[] = {
        {"texts/greeting", kGreeting},
        {"Texts\\GREETING", kGreeting},
        {"TEXTS\\Greeting", kGreeting},
        {"texts\\\\greeting", -1}, // two separators stay two
        {"texts/greeting/", -1},
        {" texts/greeting", -1},
        {"Sounds\\\xC3\xA4rger", kUmlaut}, // the ASCII letter lowered, the "ä" compared as it is
        {"sounds/\xC3\x84rger", -1},       // "Ä" is not lowered: only ASCII letters are
        {"texts/missing", -1},
        {"", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        const Ref<ScriptObject> found = LoadAs(c.path);
        EXPECT_EQ(IDOf(found), c.expected < 0 ? 0 : m_IDs[c.expected]);
    }
    EXPECT_NE(FindLiveObject(m_IDs[kGreeting]), nullptr) << "loaded from the resource file";
    EXPECT_TRUE(Resources::Load(nullptr, TypeOf<ScriptObject>()).IsNull()) << "a null path is the empty one";
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(ResourcesScriptAPI, LoadGivesTheFirstEntryOfTheTypeOrAPrefabsComponentAndNullForOtherTypes)
{
    // One path, a text asset first and then the prefab: the type picks the entry.
    EXPECT_EQ(IDOf(LoadAs<ScriptTextAsset>("shared/name")), m_IDs[kGreeting]);
    EXPECT_EQ(IDOf(LoadAs<ScriptObject>("shared/name")), m_IDs[kGreeting]);
    EXPECT_EQ(IDOf(LoadAs<ScriptGameObject>("shared/name")), m_IDs[kPrefab]);
    const Ref<ScriptTransform> transform = LoadAs<ScriptTransform>("Prefabs/Deck");
    ASSERT_FALSE(transform.IsNull()) << "a component type finds the prefab's component";
    EXPECT_EQ(IDOf(transform), m_IDs[kPrefabTransform]);
    EXPECT_EQ(TextOf(transform->get_gameObject()->get_name()), "Deck");

    // Wrong types: a text asset asked for as a game object or a component, a prefab as a text asset,
    // a prefab without a component of the type.
    EXPECT_TRUE(LoadAs<ScriptGameObject>("texts/greeting").IsNull());
    EXPECT_TRUE(LoadAs<ScriptTransform>("texts/greeting").IsNull());
    EXPECT_TRUE(LoadAs<ScriptTextAsset>("prefabs/deck").IsNull());
    EXPECT_TRUE(LoadAs<QuarnEngine::Behaviour>("prefabs/deck").IsNull());
    EXPECT_TRUE(m_Log.GetEntries().empty());

    EXPECT_EQ(RaisedBy([] { Resources::Load(Str("texts/greeting"), nullptr); }),
              "ArgumentNullException: (systemTypeInstance)");
}

TEST_F(ResourcesScriptAPI, TextAssetsReadAsUtf8TextAndAsFreshByteCopies)
{
    const Ref<ScriptTextAsset> greeting = LoadAs<ScriptTextAsset>("texts/greeting");
    ASSERT_FALSE(greeting.IsNull());
    EXPECT_EQ(TextOf(greeting->get_text()), kGreetingText);
    EXPECT_EQ(greeting->get_text()->GetLength(), 14) << "decoded: the two-byte letter is one character";
    EXPECT_EQ(TextOf(greeting->ToString()), kGreetingText);
    Ref<System::Array<uint8_t>> bytes = greeting->get_bytes();
    ASSERT_EQ(bytes->Length(), 15);
    EXPECT_EQ((*bytes)[9], 0xC3);
    (*bytes)[0] = 'J';
    EXPECT_EQ((*greeting->get_bytes())[0], 'H') << "script code changed a copy, not the asset";

    const Ref<ScriptTextAsset> binary = LoadAs<ScriptTextAsset>("texts/binary");
    ASSERT_FALSE(binary.IsNull());
    bytes = binary->get_bytes();
    ASSERT_EQ(bytes->Length(), 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->end()), (std::vector<uint8_t>{'a', 0, 'b', 0xFF}));
    // The zero byte is a character; the byte that is no UTF-8 costs one replacement character, not
    // the whole text.
    const Ref<System::String> text = binary->get_text();
    ASSERT_EQ(text->GetLength(), 4);
    EXPECT_EQ(text->GetChars()[1], u'\0');
    EXPECT_EQ(text->GetChars()[3], u'\uFFFD');

    const Ref<ScriptTextAsset> empty = LoadAs<ScriptTextAsset>("texts/empty");
    ASSERT_FALSE(empty.IsNull());
    EXPECT_EQ(TextOf(empty->get_text()), "");
    ASSERT_FALSE(empty->get_bytes().IsNull()) << "an empty asset gives an empty array, not null";
    EXPECT_EQ(empty->get_bytes()->Length(), 0);

    // A text asset whose native object is gone raises, as every call through a destroyed object does.
    Resources::UnloadAsset(greeting);
    EXPECT_EQ(RaisedBy([&] { greeting->get_text(); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedBy([&] { greeting->get_bytes(); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(ResourcesScriptAPI, TextOfMalformedUtf8KeepsEveryWellFormedCharacter)
{
    const struct
    {
        const char* bytes;
        std::u16string text;
    } cases[] = {
        {"ok \xF0\x9F\x98\x80", u"ok \U0001F600"},         // four bytes: a surrogate pair
        {"a\x80z", u"a\uFFFDz"},                           // a stray continuation byte
        {"a\xC0\xAFz", u"a\uFFFD\uFFFDz"},                 // an overlong form of "/"
        {"a\xED\xA0\x80z", u"a\uFFFD\uFFFD\uFFFDz"},       // an encoded surrogate
        {"a\xE2\x82", u"a\uFFFD\uFFFD"},                   // cut short at the end
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"Br\xFC\x63ke", u"Br\uFFFDcke"},                  // Latin-1, not UTF-8
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        TextAsset* asset = MakeText("Case", c.bytes);
        const Ref<ScriptTextAsset> script = Ref<ScriptTextAsset>::FromObject(GetOrCreateScriptingWrapper(asset));
        const Ref<System::String> text = script->get_text();
        EXPECT_EQ(std::u16string(text->GetChars(), text->GetLength()), c.text);
        EXPECT_EQ(script->get_bytes()->Length(), static_cast<int32_t>(std::strlen(c.bytes)));
    }
}

TEST_F(ResourcesScriptAPI, UnloadAssetReleasesOneAssetThatLoadsAgainAndRefusesEverythingElse)
{
    Ref<ScriptTextAsset> greeting = LoadAs<ScriptTextAsset>("texts/greeting");
    ASSERT_FALSE(greeting.IsNull());
    Resources::UnloadAsset(greeting);
    EXPECT_EQ(FindLiveObject(m_IDs[kGreeting]), nullptr);
    EXPECT_FALSE(greeting) << "the script object of an unloaded asset tests null";
    const Ref<ScriptTextAsset> again = LoadAs<ScriptTextAsset>("texts/greeting");
    ASSERT_FALSE(again.IsNull());
    EXPECT_EQ(IDOf(again), m_IDs[kGreeting]) << "loaded again under the same ID";
    EXPECT_EQ(TextOf(again->get_text()), kGreetingText);
    EXPECT_TRUE(m_Log.GetEntries().empty());

    // A prefab's game object and component: refused, logged, kept.
    const Ref<ScriptGameObject> prefab = LoadAs<ScriptGameObject>("prefabs/deck");
    ASSERT_FALSE(prefab.IsNull());
    for (const Ref<ScriptObject>& refused : {Ref<ScriptObject>(prefab), Ref<ScriptObject>(prefab->get_transform())})
    {
        m_Log.Clear();
        Resources::UnloadAsset(refused);
        EXPECT_TRUE(m_Log.HasEntryContaining("UnloadAsset may only be used on individual assets"));
        EXPECT_TRUE(refused);
    }
    // An object made in code is no asset.
    m_Log.Clear();
    TextAsset* made = MakeText("Made", "x");
    const Ref<ScriptObject> madeScript = Ref<ScriptObject>::FromObject(GetOrCreateScriptingWrapper(made));
    Resources::UnloadAsset(madeScript);
    EXPECT_TRUE(m_Log.HasEntryContaining("UnloadAsset can only be used on assets;"));
    EXPECT_EQ(FindLiveObject(made->GetInstanceID()), made);
    // Null does nothing.
    m_Log.Clear();
    Resources::UnloadAsset(nullptr);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(ResourcesScriptAPI, UnloadUnusedAssetsCompletesThroughItsOperationAndRaisesCompleted)
{
    ASSERT_FALSE(LoadAs<ScriptTextAsset>("texts/empty").IsNull());
    ScriptingReachSafePoint();
    ASSERT_NE(FindLiveObject(m_IDs[kEmpty]), nullptr);
    Ref<QuarnEngine::AsyncOperation> operation = Resources::UnloadUnusedAssets();
    ASSERT_FALSE(operation.IsNull());
    int completions = 0;
    operation->add_completed(System::Action<Ref<QuarnEngine::AsyncOperation>>::FromLambda(
        [&completions](Ref<QuarnEngine::AsyncOperation> done) { completions += done->get_isDone() ? 1 : 100; }));
    EXPECT_EQ(completions, 0);
    RunUntil([&operation] { return operation->get_isDone(); });
    ASSERT_TRUE(operation->get_isDone());
    EXPECT_EQ(operation->get_progress(), 1.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(FindLiveObject(m_IDs[kEmpty]), nullptr) << "nothing held the loaded asset";
}

TEST_F(ResourcesScriptAPI, FindObjectsOfTypeAllIncludesTheLoadedAssetsThatFindObjectsOfTypeLeavesOut)
{
    const Ref<ScriptTextAsset> greeting = LoadAs<ScriptTextAsset>("texts/greeting");
    const Ref<ScriptTextAsset> empty = LoadAs<ScriptTextAsset>("texts/empty");
    std::vector<int32_t> ids;
    for (const Ref<ScriptTextAsset>& asset : *Resources::FindObjectsOfTypeAll<ScriptTextAsset>())
        ids.push_back(IDOf(asset));
    EXPECT_NE(std::find(ids.begin(), ids.end(), m_IDs[kGreeting]), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), m_IDs[kEmpty]), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), m_IDs[kBinary]), ids.end()) << "never loaded";
    EXPECT_EQ(ScriptObject::FindObjectsOfType(TypeOf<ScriptTextAsset>())->Length(), 0) << "assets are left out";

    EXPECT_TRUE(Resources::FindObjectsOfTypeAll(nullptr).IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("FindAllObjectsOfType: Invalid Type"));
    m_Log.Clear();
    EXPECT_TRUE(Resources::FindObjectsOfTypeAll(TypeOf<System::String>()).IsNull());
    EXPECT_TRUE(m_Log.HasEntryContaining("FindAllObjectsOfType: The type has to be derived from QuarnEngine.Object"));
}

TEST_F(ResourcesScriptAPI, GetBuiltinResourceFindsByNameAndExactTypeAndRefusesBadArguments)
{
    // A default resource file holding one text asset, found under its name.
    ObjectFileBuilder file;
    TextAsset* readme = MakeText("Readme", "built in");
    file.Add(*readme, 7);
    const std::string path = PathOf("default resources");
    ASSERT_TRUE(file.WriteTo(path));
    DestroySingleObject(readme);
    GetPersistentManager().SetPathRemap(kDefaultResourcePath, path.c_str());
    static const BuiltinResourceRow kRows[] = {{7, "Readme.txt", "TextAsset"}};
    InitializeBuiltinResources(kRows, 1);

    const Ref<ScriptTextAsset> found = Resources::GetBuiltinResource<ScriptTextAsset>(Str("Readme.txt"));
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(TextOf(found->get_text()), "built in");
    EXPECT_TRUE(m_Log.GetEntries().empty());
    for (const char* missing : {"readme.txt", "Missing.png"})
    {
        SCOPED_TRACE(missing);
        m_Log.Clear();
        EXPECT_TRUE(Resources::GetBuiltinResource<ScriptTextAsset>(Str(missing)).IsNull());
        EXPECT_TRUE(m_Log.HasEntryContaining("could not be loaded from the resource file!"));
    }
    EXPECT_EQ(RaisedBy([] { Resources::GetBuiltinResource(nullptr, Str("Readme.txt")); }),
              "ArgumentNullException: (type)");
    EXPECT_EQ(RaisedBy([] { Resources::GetBuiltinResource<ScriptTextAsset>(Str("")); }),
              "ArgumentException: Invalid path");
    EXPECT_EQ(RaisedBy([] { Resources::GetBuiltinResource<ScriptTextAsset>(nullptr); }),
              "ArgumentException: Invalid path");
    ClearBuiltinResources();
}
} // namespace ResourcesScriptAPILocal

namespace ResourcesScriptAPILocal
{
using QuarnEngine::ResourceRequest;

TEST_F(ResourcesScriptAPI, LoadAsyncLoadsTheAssetThroughItsOperationAndCompletesOnce)
{
    Ref<ResourceRequest> request = Resources::LoadAsync<ScriptTextAsset>(Str("Texts\\Greeting"));
    ASSERT_FALSE(request.IsNull());
    EXPECT_FALSE(request->get_isDone());
    EXPECT_EQ(FindLiveObject(m_IDs[kGreeting]), nullptr) << "queued, not loaded yet";
    std::vector<std::string> completions;
    request->add_completed(System::Action<Ref<QuarnEngine::AsyncOperation>>::FromLambda(
        [&completions](Ref<QuarnEngine::AsyncOperation> done)
        { completions.push_back(done->get_isDone() ? "done" : "pending"); }));
    RunUntil([&request] { return request->get_isDone(); });
    ASSERT_TRUE(request->get_isDone());
    EXPECT_EQ(request->get_progress(), 1.0f);
    EXPECT_EQ(completions, std::vector<std::string>{"done"});
    EXPECT_NE(FindLiveObject(m_IDs[kGreeting]), nullptr) << "the operation loaded the asset";
    const Ref<ScriptTextAsset> asset = ScriptRuntime::Cast<ScriptTextAsset>(request->get_asset().Get());
    ASSERT_FALSE(asset.IsNull());
    EXPECT_EQ(IDOf(asset), m_IDs[kGreeting]);
    EXPECT_EQ(TextOf(asset->get_text()), kGreetingText);

    // A component type: the operation loads the prefab, the asset is its component.
    Ref<ResourceRequest> component = Resources::LoadAsync(Str("prefabs/deck"), TypeOf<ScriptTransform>());
    ASSERT_FALSE(component.IsNull());
    RunUntil([&component] { return component->get_isDone(); });
    EXPECT_NE(FindLiveObject(m_IDs[kPrefab]), nullptr);
    EXPECT_EQ(IDOf(component->get_asset()), m_IDs[kPrefabTransform]);
}

TEST_F(ResourcesScriptAPI, LoadAsyncOfAMissingPathOrAnotherTypeCompletesWithANullAsset)
{
    const struct
    {
        const char* path;
        Ref<System::Type> type;
    } cases[] = {
        {"texts/missing", TypeOf<ScriptTextAsset>()},
        {"texts/greeting", TypeOf<ScriptGameObject>()},
        {"Sounds/\xC3\x84rger", TypeOf<ScriptObject>()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        Ref<ResourceRequest> request = Resources::LoadAsync(Str(c.path), c.type);
        ASSERT_FALSE(request.IsNull());
        RunUntil([&request] { return request->get_isDone(); });
        EXPECT_TRUE(request->get_isDone());
        EXPECT_TRUE(request->get_asset().IsNull());
    }
    EXPECT_TRUE(m_Log.GetEntries().empty());
    EXPECT_EQ(RaisedBy([] { Resources::LoadAsync(Str("texts/greeting"), nullptr); }),
              "ArgumentNullException: (systemTypeInstance)");
}
} // namespace ResourcesScriptAPILocal
