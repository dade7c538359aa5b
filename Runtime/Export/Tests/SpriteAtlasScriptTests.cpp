// Late atlas binding between the engine and script code: the atlas manager with the script class
// SpriteAtlasManager and its events. A sprite without tags asks for nothing; of two matching atlases the
// lower instance ID is bound with one warning naming both tags; a waiting sprite is bound when an atlas
// of its tag registers, with or without an entry for its key; registering twice lists the atlas once and
// announces it twice; a null or destroyed atlas does nothing; without a listener the tags stay queued,
// one warning a pass, and are all requested again, sorted, once a new tag queues, each request handing
// over the same registering callback; an exception in
// either callback is logged and goes no further.
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/SpriteAtlas.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace SpriteAtlasScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptAtlas = QuarnEngine::Q2D::SpriteAtlas;
using ScriptManager = QuarnEngine::Q2D::SpriteAtlasManager;

// EntriesContaining searches the captured log for these texts, so they must match the logged
// wording character for character.
constexpr const char* kRequestException = "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.";
constexpr const char* kRegisteredException =
    "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.";

// The script events are static and the atlas manager is shared by the whole process, so whatever
// one test leaves there would reach the next. The fixture therefore empties both before and after
// each test, and its helpers build sprites, atlases and listeners on top of that empty state.
class SpriteAtlasManagerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ResetScriptSide();
        // Cleared last, so that nothing logged during set-up counts in the tests that expect an
        // exact number of entries.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // The listeners hold references to locals of a test body that has already returned. They
        // are dropped before the base class tears down, so that no event can still reach them.
        ResetScriptSide();
        ScriptAPIFixture::TearDown();
    }
    static void ResetScriptSide()
    {
        // Assigning null drops all listeners at once, however many a test added.
        ScriptManager::atlasRequested = nullptr;
        ScriptManager::atlasRegistered = nullptr;
        GetSpriteAtlasManager().Clear();
    }

    ::Texture2D& MakeTexture()
    {
        ::Texture2D* texture = Object::Produce<::Texture2D>();
        texture->Reset();
        Keep(texture);
        EXPECT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, 1));
        return *texture;
    }
    // A sprite made by code (no late binding at its awake) with the tags and key.
    ::Sprite& MakeSprite(const char* name, std::initializer_list<const char*> tags, int64_t key)
    {
        ::Sprite* sprite = Object::Produce<::Sprite>();
        sprite->Reset();
        Keep(sprite);
        sprite->SetName(name);
        sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        sprite->Initialize(&MakeTexture(), Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 32.0f, 0, SpriteMeshType::FullRect,
                           Vector4f(0, 0, 0, 0));
        dynamic_array<core::string> list(kMemTempAlloc);
        for (const char* tag : tags)
            list.emplace_back(tag);
        // Tags and key are set after the awake, so a test starts the binding itself by calling
        // ResolveAtlasRenderData.
        sprite->SetAtlasTags(list);
        std::pair<GUID, int64_t> renderDataKey;
        // Every sprite gets the same value here, so `key` alone tells their render data apart: an
        // entry added for key 3 does not serve a sprite with key 4.
        renderDataKey.first.data[0] = 0xA71A5;
        renderDataKey.second = key;
        sprite->SetRenderDataKey(renderDataKey);
        return *sprite;
    }
    ::SpriteAtlas& MakeAtlas(const char* tag)
    {
        ::SpriteAtlas* atlas = Object::Produce<::SpriteAtlas>();
        atlas->Reset();
        Keep(atlas);
        atlas->SetName(tag);
        atlas->SetTag(tag);
        return *atlas;
    }
    // An entry for the sprite's key whose texture rectangle starts at x.
    ::Texture2D& AddEntry(::SpriteAtlas& atlas, const ::Sprite& sprite, float x)
    {
        ::Texture2D& texture = MakeTexture();
        SpriteAtlasData data;
        data.texture = &texture;
        data.textureRect = Rectf(x, 0, 32, 32);
        // Scale and offset for each axis: 32 is the pixels per unit MakeSprite uses, and (x + 16,
        // 16) is the centre of the 32 x 32 rectangle, where its 0.5 pivot lies. For x = 16 this
        // gives 32, 32, 32, 16.
        data.uvTransform = Vector4f(32, x + 16, 32, 16);
        atlas.AddRenderData(sprite, data);
        return texture;
    }
    // Counts log entries, not occurrences: a message that holds the text twice adds one.
    int32_t EntriesContaining(const char* text) const
    {
        int32_t count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (std::string(entry.message.c_str()).find(text) != std::string::npos)
                ++count;
        return count;
    }
    // Copies the list, so later changes in the manager do not alter a result already taken. A null
    // list comes back empty, so a test that must tell "no list" from "empty list" compares the
    // manager's pointer directly.
    static std::vector<int32_t> IDs(const dynamic_array<int32_t>* list)
    {
        return list != nullptr ? std::vector<int32_t>(list->begin(), list->end()) : std::vector<int32_t>{};
    }
    // Keeps the manager's order, so comparing the result also checks the sorting.
    static std::vector<std::string> RequestedTags()
    {
        std::vector<std::string> tags;
        for (const core::string& tag : GetSpriteAtlasManager().GetRequestedTags())
            tags.emplace_back(tag.c_str());
        return tags;
    }
    // The frame step as the player loop runs it.
    static void RunStep()
    {
        // Fetching the step from the player loop table, instead of calling the manager, also
        // proves that the step is installed there.
        PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateSpriteAtlasManagerUpdate];
        // A failed ASSERT leaves only this function, not the calling test, but it does keep the
        // null step from being called.
        ASSERT_NE(step, nullptr);
        step();
    }
    // Listens to atlasRequested, recording each tag, and answers with the atlas of the tag from `atlases`.
    void ListenAndAnswer(std::vector<std::string>& requested, std::vector<::SpriteAtlas*> atlases)
    {
        // The listener keeps `requested` by reference, so the vector must outlive the
        // subscription, while the list of atlases is copied into it.
        ScriptManager::add_atlasRequested(ScriptManager::RequestAtlasCallback::FromLambda(
            [this, &requested, atlases](Ref<System::String> tag, Ref<System::Action<Ref<ScriptAtlas>>> callback) {
                // The tag is recorded first because the loop below compares atlases with
                // requested.back(). Invoking the callback registers the atlas while the manager is
                // still inside its request. With no atlases given, the listener only records and
                // the request goes unanswered.
                requested.push_back(tag->ToUtf8());
                m_Callbacks.push_back(callback.Get());
                for (::SpriteAtlas* atlas : atlases)
                    if (requested.back() == atlas->GetTag().c_str())
                        callback->Invoke(WrapperOf<ScriptAtlas>(atlas));
            }));
    }
    // Plain addresses for identity checks; they are not dereferenced and do not keep a callback
    // alive.
    std::vector<const void*> m_Callbacks; // every registering callback a listener was handed
    // Records the instance ID of every atlas announced as registered.
    static void CountRegistered(std::vector<int32_t>& registered)
    {
        // Holds `registered` by reference, so the vector has to live until the event is reset.
        ScriptManager::add_atlasRegistered(ScriptManager::AtlasRegisteredCallback::FromLambda(
            [&registered](Ref<ScriptAtlas> atlas) { registered.push_back(atlas->GetInstanceID()); }));
    }
};

TEST_F(SpriteAtlasManagerTest, ASpriteWithoutTagsAsksForNothingAndKeepsItsOwnRenderData)
{
    ::Sprite& sprite = MakeSprite("Plain", {}, 1);
    ::SpriteAtlas& atlas = MakeAtlas("");
    // The atlas does hold an entry for this sprite's key, so a search by key alone would bind it.
    // Only the sprite's empty tag list keeps it on its own render data.
    AddEntry(atlas, sprite, 8);
    GetSpriteAtlasManager().Register(atlas.GetInstanceID());
    // Read before resolving, so that a swapped texture would show as a different ID.
    const int32_t ownTexture = sprite.GetRenderData().texture.GetInstanceID();
    EXPECT_EQ(sprite.ResolveAtlasRenderData(true), nullptr);
    EXPECT_FALSE(sprite.GetSpriteAtlas().IsSet());
    EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), ownTexture);
    EXPECT_TRUE(GetSpriteAtlasManager().GetRequestedTags().empty());
    EXPECT_FALSE(GetSpriteAtlasManager().HasPendingRequests());
    // With nothing queued the step must stay silent although nobody listens; the empty log below
    // checks that.
    RunStep();
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(SpriteAtlasManagerTest, OfTwoMatchingAtlasesTheLowerIDIsBoundWithOneWarningNamingBothTags)
{
    struct Case
    {
        const char* lowTag;
        const char* highTag;
        std::initializer_list<const char*> spriteTags;
    };
    // The sprite lists "hud" before "ui". In the first case the lower ID carries "ui" and in the
    // second "hud", and the lower one wins both times, so tag order does not decide. In the third
    // both atlases share the sprite's single tag.
    const Case cases[] = {{"ui", "hud", {"hud", "ui"}}, {"hud", "ui", {"hud", "ui"}}, {"ui", "ui", {"ui"}}};
    for (const Case& c : cases)
    {
        m_Log.Clear();
        // Forgets the atlases registered in the previous round, whose tags would match this sprite
        // too.
        GetSpriteAtlasManager().Clear();
        // Made objects count their IDs either way: the tags go to the atlases by ID.
        ::SpriteAtlas& made = MakeAtlas("");
        ::SpriteAtlas& other = MakeAtlas("");
        ::SpriteAtlas& low = made.GetInstanceID() < other.GetInstanceID() ? made : other;
        ::SpriteAtlas& high = &low == &made ? other : made;
        low.SetTag(c.lowTag);
        high.SetTag(c.highTag);
        ::Sprite& sprite = MakeSprite("Hero", c.spriteTags, 5);
        // The two entries start at x = 0 and x = 32, so the rectangle as well as the texture shows
        // which atlas was bound.
        const ::Texture2D& lowTexture = AddEntry(low, sprite, 0);
        AddEntry(high, sprite, 32);
        // The higher ID registers first, so the choice of the lower one cannot come from
        // registration order.
        GetSpriteAtlasManager().Register(high.GetInstanceID());
        GetSpriteAtlasManager().Register(low.GetInstanceID());
        EXPECT_NE(sprite.ResolveAtlasRenderData(true), nullptr);
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), low.GetInstanceID()) << c.lowTag << " " << c.highTag;
        EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), lowTexture.GetInstanceID());
        EXPECT_EQ(sprite.GetRenderData().textureRect, Rectf(0, 0, 32, 32));
        // The warning lists the tags in ID order with a comma after each one, the last included:
        // the first case reads "(ui,hud,)" and the third "(ui,ui,)".
        const std::string warning = std::string("Sprite Hero matches more than one atlases (") + c.lowTag + "," +
                                    c.highTag + ",). Default to first atlas.";
        EXPECT_EQ(EntriesContaining(warning.c_str()), 1) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    }
}

// Follows one late binding from end to end: resolving finds no atlas, puts the sprite on the tag's
// waiting list and queues the tag; the frame step hands the tag to the listener; the listener's
// callback registers the atlas, which binds the sprite and raises the registered event.
TEST_F(SpriteAtlasManagerTest, AWaitingSpriteIsBoundWhenAnAtlasOfItsTagRegistersWithOrWithoutAnEntry)
{
    struct Case
    {
        bool withEntry;
    };
    for (const Case c : {Case{true}, Case{false}})
    {
        // Without this the second round would find the first round's "level" atlas at once and the
        // sprite would never wait.
        GetSpriteAtlasManager().Clear();
        ::Sprite& sprite = MakeSprite("Waiting", {"level"}, 9);
        // Copied before any binding, to compare with when the atlas has no entry for the sprite.
        const Rectf ownRect = sprite.GetRenderData().textureRect;
        const int32_t ownTexture = sprite.GetRenderData().texture.GetInstanceID();
        EXPECT_EQ(sprite.ResolveAtlasRenderData(true), nullptr);
        EXPECT_EQ(IDs(GetSpriteAtlasManager().GetSpritesWaitingForTag("level")),
                  std::vector<int32_t>{sprite.GetInstanceID()});
        // The tag is only queued here. No listener exists yet, and the request goes out in the
        // frame step.
        EXPECT_EQ(RequestedTags(), std::vector<std::string>{"level"});

        ::SpriteAtlas& atlas = MakeAtlas("level");
        const ::Texture2D* atlasTexture = c.withEntry ? &AddEntry(atlas, sprite, 16) : nullptr;
        std::vector<std::string> requested;
        ListenAndAnswer(requested, {&atlas});
        std::vector<int32_t> registered;
        CountRegistered(registered);
        RunStep();
        EXPECT_EQ(requested, std::vector<std::string>{"level"});
        // Answering the request announces the atlas exactly once.
        EXPECT_EQ(registered, std::vector<int32_t>{atlas.GetInstanceID()});
        EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID());
        // Once the sprites are bound the tag's list is removed altogether, so the manager gives
        // null and not an empty list.
        EXPECT_EQ(GetSpriteAtlasManager().GetSpritesWaitingForTag("level"), nullptr);
        EXPECT_TRUE(GetSpriteAtlasManager().GetRequestedTags().empty());
        if (c.withEntry)
        {
            EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), atlasTexture->GetInstanceID());
            EXPECT_EQ(sprite.GetRenderData().textureRect, Rectf(16, 0, 32, 32));
        }
        else
        {
            // Without an entry the sprite still belongs to the atlas, but its texture and
            // rectangle stay its own.
            EXPECT_EQ(sprite.GetRenderData().texture.GetInstanceID(), ownTexture);
            EXPECT_EQ(sprite.GetRenderData().textureRect, ownRect);
        }
        // This round's listeners refer to `requested` and `registered`, which end with the loop
        // body, so they must go before the next round raises the events.
        ScriptManager::atlasRequested = nullptr;
        ScriptManager::atlasRegistered = nullptr;
    }
    // The log is not cleared between rounds, so this covers both: a missing entry is no reason for
    // a warning.
    EXPECT_EQ(m_Log.GetEntries().size(), 0u) << m_Log.GetConsoleText().c_str();
}

TEST_F(SpriteAtlasManagerTest, RegisteringTwiceListsTheAtlasOnceAndAnnouncesItTwice)
{
    ::SpriteAtlas& atlas = MakeAtlas("ui");
    std::vector<int32_t> registered;
    CountRegistered(registered);
    Ref<ScriptAtlas> wrapper = WrapperOf<ScriptAtlas>(&atlas);
    // Goes in through the script binding with a wrapper, the way script code registers an atlas.
    // The second call finds the atlas already listed, and only the announcement is repeated.
    SpriteAtlasManagerBindings::Register(wrapper.Get());
    SpriteAtlasManagerBindings::Register(wrapper.Get());
    EXPECT_EQ(IDs(GetSpriteAtlasManager().GetAtlasesOfTag("ui")), std::vector<int32_t>{atlas.GetInstanceID()});
    EXPECT_EQ(registered, (std::vector<int32_t>{atlas.GetInstanceID(), atlas.GetInstanceID()}));
}

TEST_F(SpriteAtlasManagerTest, ANullOrDestroyedAtlasDoesNothingNotEvenTheAnnouncement)
{
    std::vector<int32_t> registered;
    CountRegistered(registered);
    ::SpriteAtlas& atlas = MakeAtlas("gone");
    // The wrapper must be taken while the atlas exists; it then outlives the native object and
    // stands for a destroyed atlas below.
    Ref<ScriptAtlas> wrapper = WrapperOf<ScriptAtlas>(&atlas);
    ::Sprite& sprite = MakeSprite("Probe", {"gone"}, 1);
    DestroySingleObject(&atlas);
    SpriteAtlasManagerBindings::Register(nullptr);
    SpriteAtlasManagerBindings::Register(wrapper.Get());
    // The third way to name no atlas, after a null wrapper and the wrapper of a destroyed one: the
    // instance ID 0.
    GetSpriteAtlasManager().Register(0);
    EXPECT_EQ(GetSpriteAtlasManager().GetAtlasesOfTag("gone"), nullptr);
    EXPECT_TRUE(registered.empty());
    // Register ignores a destroyed atlas, but a method called on its wrapper raises. The sprite
    // passed in is still alive, so the exception is due to the atlas.
    EXPECT_EQ(RaisedBy([&] { wrapper->CanBindTo(WrapperOf<QuarnEngine::Sprite>(&sprite)); }).className,
              "NullReferenceException");
    EXPECT_EQ(m_Log.GetEntries().size(), 0u);
}

TEST_F(SpriteAtlasManagerTest, AnAtlasAnswersFromScriptCodeWhetherItCanBindASprite)
{
    ::SpriteAtlas& atlas = MakeAtlas("ui");
    ::Sprite& packed = MakeSprite("Packed", {"ui"}, 3);
    ::Sprite& other = MakeSprite("Other", {"ui"}, 4);
    // Both sprites carry the atlas's tag, but only key 3 gets an entry. The answer therefore
    // depends on the entry and not on the tag.
    AddEntry(atlas, packed, 0);
    Ref<ScriptAtlas> wrapper = WrapperOf<ScriptAtlas>(&atlas);
    EXPECT_TRUE(wrapper->CanBindTo(WrapperOf<QuarnEngine::Sprite>(&packed)));
    EXPECT_FALSE(wrapper->CanBindTo(WrapperOf<QuarnEngine::Sprite>(&other)));
    EXPECT_EQ(RaisedBy([&] { wrapper->CanBindTo(nullptr); }).className, "NullReferenceException");
}

// A pass over the queue starts only when a new tag has arrived since the last one, but it then
// covers all queued tags, old ones included. The steps below check each half of that rule in turn.
TEST_F(SpriteAtlasManagerTest, WithoutAListenerTagsStayQueuedAndAreAllRequestedSortedOnceANewTagQueues)
{
    ::Sprite& first = MakeSprite("First", {"c", "b"}, 1);
    EXPECT_EQ(first.ResolveAtlasRenderData(true), nullptr);
    // A second sprite of a waiting tag adds itself to the waiting list and requests nothing new.
    ::Sprite& again = MakeSprite("Again", {"b"}, 2);
    EXPECT_EQ(again.ResolveAtlasRenderData(true), nullptr);
    EXPECT_EQ(IDs(GetSpriteAtlasManager().GetSpritesWaitingForTag("b")),
              (std::vector<int32_t>{first.GetInstanceID(), again.GetInstanceID()}));
    // The first pass meets "b", the first tag in sorted order, finds no listener and warns once.
    // "c" gets no warning of its own, and both tags stay queued.
    RunStep();
    EXPECT_EQ(EntriesContaining("SpriteAtlasManager.atlasRequested wasn't listened to while b requested."), 1);
    EXPECT_EQ(m_Log.GetEntries().size(), 1u) << "one warning a pass";
    EXPECT_EQ(RequestedTags(), (std::vector<std::string>{"b", "c"}));
    RunStep();
    EXPECT_EQ(m_Log.GetEntries().size(), 1u) << "no new tag, no new pass";

    std::vector<std::string> requested;
    ListenAndAnswer(requested, {});
    RunStep();
    EXPECT_TRUE(requested.empty()) << "a listener alone does not start a pass";
    ::Sprite& late = MakeSprite("Late", {"a", "c"}, 3);
    // "c" is already queued, so "a" is the new tag that starts the next pass. That pass also
    // requests "b" and "c", left over from the first one.
    EXPECT_EQ(late.ResolveAtlasRenderData(true), nullptr);
    RunStep();
    EXPECT_EQ(requested, (std::vector<std::string>{"a", "b", "c"}));
    // Stops the test here if a request is missing, because the next line indexes three elements.
    ASSERT_EQ(m_Callbacks.size(), 3u);
    EXPECT_TRUE(m_Callbacks[0] == m_Callbacks[1] && m_Callbacks[1] == m_Callbacks[2]) << "one cached callback";
    // Being handed to a listener is enough to take a tag off the queue, although this listener
    // answered none of them.
    EXPECT_TRUE(GetSpriteAtlasManager().GetRequestedTags().empty());
    EXPECT_FALSE(GetSpriteAtlasManager().HasPendingRequests());
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
}

TEST_F(SpriteAtlasManagerTest, AnExceptionInEitherCallbackIsLoggedAndGoesNoFurther)
{
    ScriptManager::add_atlasRequested(ScriptManager::RequestAtlasCallback::FromLambda(
        [](Ref<System::String>, Ref<System::Action<Ref<ScriptAtlas>>>) {
            ScriptRuntime::ThrowInvalidOperation("no atlas today");
        }));
    ::Sprite& sprite = MakeSprite("Unlucky", {"x"}, 1);
    EXPECT_EQ(sprite.ResolveAtlasRenderData(true), nullptr);
    // The step must return normally; the listener's exception ends up in the log instead.
    EXPECT_EQ(RaisedBy([] { RunStep(); }).className, "");
    EXPECT_EQ(EntriesContaining(kRequestException), 1) << m_Log.GetConsoleText().c_str();
    // A request whose listener threw counts as made and is not left pending.
    EXPECT_FALSE(GetSpriteAtlasManager().HasPendingRequests());

    // Cleared so that the counts below concern the second callback alone.
    m_Log.Clear();
    ScriptManager::add_atlasRegistered(ScriptManager::AtlasRegisteredCallback::FromLambda(
        [](Ref<ScriptAtlas>) { ScriptRuntime::ThrowInvalidOperation("not interested"); }));
    ::SpriteAtlas& atlas = MakeAtlas("x");
    // The sprite has been waiting for "x" since it was resolved above, so this call binds it
    // before raising the event whose listener throws.
    EXPECT_EQ(RaisedBy([&] { GetSpriteAtlasManager().Register(atlas.GetInstanceID()); }).className, "");
    EXPECT_EQ(EntriesContaining(kRegisteredException), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(sprite.GetSpriteAtlas().GetInstanceID(), atlas.GetInstanceID()) << "the binding happened first";
    // The exception does not undo the registration: the atlas stays listed under its tag.
    EXPECT_EQ(IDs(GetSpriteAtlasManager().GetAtlasesOfTag("x")), std::vector<int32_t>{atlas.GetInstanceID()});
}
} // namespace SpriteAtlasScriptTests
