// Font from script code over the text rendering module: the natives reach the engine font (its
// material, dynamic flag, size and characters), caching text into the atlas until it grows raises the
// rebuild notice the module sends by name (textureRebuilt with the font, then the font's own
// callback, for every rebuild), the rebuild invoker's order (every handler of the event, then the
// font's own callback), handlers subscribed and removed from eight threads at once, a font made in
// script code is a fixed, empty font, and a font whose native is gone raises ArgumentNullException.
#include "Generated/ScriptBindingRegistration.h"
#include "Generated/TextRenderingScriptingClassRows.h"
#include "Generated/Tests/ClassTableRowChecks.h"
#include "Modules/TextRendering/Generated/TextRenderingScriptingClasses.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextRenderingModule.h"
#include "Modules/TextRendering/Tests/DynamicFontSetup.h"
#include "Modules/TextRendering/Tests/GlyphUploadDeviceScope.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/TextRendering/CharacterInfo.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextRenderingModuleScripts.h"
#include "StandIns/CoreText/CoreText.h"
#include "Tests/FixtureFiles.h"

#include <cstring>
#include <iterator>
#include <functional>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace FontScriptTests
{
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::Ref;
using ScriptFont = QuarnEngine::Font;

// Brings the engine's object model and the script runtime up once, before the first test runs. The
// steps build on each other: the script classes are registered after the runtime is initialised,
// and the text module is registered before it is looked up and initialised.
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions()));
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        QuarnEngine::RegisterTextRenderingModuleScripts();
        RegisterAllBindings();
        RegisterModule_TextRendering();
        FindModule("TextRendering")->initialize();
    }
};
// GoogleTest takes ownership of the environment and deletes it, so nothing here may. The
// initialiser runs during static initialisation, which registers it ahead of the test run.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

// Gives each test a null graphics device, a glyph upload scope over it and a recorder on the
// process-wide rebuild event. Making a font already raises that event, so a test that counts
// notices has to clear m_Rebuilt after MakeDynamicFont.
class FontScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    FontScript() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_GlyphUploads.emplace(m_Device);
        // The recorder captures this fixture, while the event is static and outlives it; TearDown
        // therefore has to empty the event, or the next rebuild would write into a destroyed
        // vector.
        ScriptFont::add_textureRebuilt(
            ScriptFont::TextureRebuiltHandler::FromLambda([this](Ref<ScriptFont> font) { m_Rebuilt.push_back(font); }));
    }
    void TearDown() override
    {
        // Assigning null drops every handler at once, including those a test added with references
        // to its own locals.
        ScriptFont::textureRebuilt = nullptr;
        m_Rebuilt.clear();
        ScriptAPIFixture::TearDown();
        // The upload scope goes last because SetUp created it from the device, and the base
        // teardown may still have fonts to deal with.
        m_GlyphUploads.reset();
    }

    // A dynamic font of DejaVu Sans (its bytes embedded) at the size, with its atlas and a material.
    TextRendering::Font& MakeDynamicFont(int32_t size)
    {
        TextRendering::Font* font = Object::Produce<TextRendering::Font>();
        font->Reset();
        Keep(font);
        const std::vector<uint8_t> bytes = FixtureFiles::Read("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        // A non-fatal check, because GoogleTest's ASSERT macros return without a value and do not
        // compile in a function that returns a reference.
        EXPECT_FALSE(bytes.empty()) << "fonts-dejavu-core is installed";
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        Keep(texture);
        Material* material = Object::Produce<Material>();
        material->Reset();
        Keep(material);
        return AwakeAsDynamicFont(*font, *texture, {size, {"DejaVu Sans"}, bytes, 0, material});
    }

    // Declared ahead of the upload scope, which is built over it: members are destroyed in reverse
    // order, so the device outlives the scope even if TearDown did not reset it.
    GfxDeviceNull m_Device;
    std::optional<GlyphUploadDeviceScope> m_GlyphUploads;
    // One entry for each notice, in the order they came, so the same font appears once per
    // rebuild.
    std::vector<Ref<ScriptFont>> m_Rebuilt;
};

TEST_F(FontScript, ClassTableFindsTheRebuildMethodAndTheRecordsInTheTextRenderingImage)
{
    // Drops what the setup logged, so that the empty log below speaks for the table's construction
    // alone.
    m_Log.Clear();
    InitTextRenderingScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const TextRenderingScriptingClasses* table = GetTextRenderingScriptingClasses();
    ClassTableRowChecks::ExpectEveryRowFound(*table, kTextRenderingScriptingClassRows);
    // Pins the number of rows: adding or removing a class or method in the generated table has to
    // be matched here.
    EXPECT_EQ(std::size(kTextRenderingScriptingClassRows), 6u);
    EXPECT_NE(table->fontInvokeTextureRebuilt_Internal, nullptr);
}

// Proves the byte copy between the two glyph records in two steps: first every field's offset and
// the whole size, then a real glyph copied and read back through the script type.
TEST_F(FontScript, CharacterInfoLaysOutTheEnginesGlyphRecordFieldForFieldWhenTheTableFindsIt)
{
    InitTextRenderingScriptingClasses();
    ScriptRuntime::Class* cls = ScriptRuntime::ClassOf<QuarnEngine::CharacterInfo>();
    ASSERT_NE(cls, nullptr);
    // The two pointers have different static types, so they are compared as plain addresses; the
    // table must have found the very class that the script type is bound to.
    EXPECT_EQ(static_cast<void*>(GetTextRenderingScriptingClasses()->characterInfo), static_cast<void*>(cls));
    EXPECT_TRUE(cls->IsValueType());
    EXPECT_STREQ(cls->GetImage()->GetFileName(), "QuarnEngine.TextRenderingModule.dll");
    using Glyph = TextRendering::CharacterInfo;
    struct Row
    {
        const char* field;
        size_t offset; // in the engine's record
    };
    const Row rows[] = {{"index", offsetof(Glyph, index)},
                        {"uv", offsetof(Glyph, uv)},
                        {"vert", offsetof(Glyph, vert)},
                        {"advance", offsetof(Glyph, advance)},
                        {"size", offsetof(Glyph, size)},
                        {"style", offsetof(Glyph, style)},
                        {"scale", offsetof(Glyph, scale)},
                        {"lastUsedInFrame", offsetof(Glyph, lastUsedInFrame)},
                        {"flipped", offsetof(Glyph, flipped)}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        const ScriptRuntime::Field* field = cls->FindField(row.field);
        ASSERT_NE(field, nullptr);
        // The runtime counts field offsets from the start of the boxed object, offsetof from the
        // start of the record. The index, at 0 in the record, is therefore expected at 16.
        EXPECT_EQ(static_cast<size_t>(field->GetOffset()), row.offset + 16) << "a boxed value's data starts at 16";
    }
    // Equal sizes also cover the padding behind the trailing bool, which the offsets alone would
    // not show.
    EXPECT_EQ(static_cast<size_t>(cls->GetInstanceSize()), sizeof(Glyph) + 16);

    // A glyph the font made reads the same through the script type once its bytes are copied.
    TextRendering::Font& native = MakeDynamicFont(16);
    const uint16_t text[] = {'A'};
    // The text is given as UTF-16 units with their count; 16 is the pixel size asked for, which
    // the copied record has to show again below.
    ASSERT_TRUE(native.GetImpl().CacheFontForText(text, 1, 16, 0, 1.0f));
    ASSERT_FALSE(native.GetImpl().m_CharacterRects.empty());
    const Glyph& glyph = native.GetImpl().m_CharacterRects.back();
    QuarnEngine::CharacterInfo seen;
    // Copies the way the engine hands a record over. The layout checks above are what makes
    // reading the fields afterwards meaningful.
    std::memcpy(&seen, &glyph, sizeof(seen));
    EXPECT_EQ(seen.index, glyph.index);
    EXPECT_EQ(seen.vert.m_Width, glyph.vert.width);
    EXPECT_EQ(seen.advance, glyph.advance);
    EXPECT_EQ(seen.size, 16);
    EXPECT_EQ(seen.flipped, glyph.flipped);
}

TEST_F(FontScript, NativesReadTheEngineFont)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 16);
    Ref<QuarnEngine::Material> material = font->get_material();
    ASSERT_TRUE(material);
    // Compares addresses, not contents: the getter has to return the one wrapper that the native
    // material already has, not a second one for the same material.
    EXPECT_EQ(material.Get(), WrapperOf<QuarnEngine::Material>(native.GetMaterial()).Get());
    struct Case
    {
        int32_t code;
        bool has;
    };
    // 31 fails and 32 passes, so the lower bound lies at the space. -1 read as unsigned is
    // 4294967295, far above that bound, and so counts as present.
    for (const Case& c : {Case{'A', true}, Case{0xE9, true}, Case{32, true}, Case{31, false}, Case{-1, true}})
        EXPECT_EQ(font->HasCharacter(c.code), c.has) << c.code << " (codes compare unsigned)";
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(FontScript, EveryAtlasRebuildReachesTheEventThenTheFontsCallback)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    int32_t ownCalls = 0;
    // Set after the font was awakened, so the notice from making the atlas is in m_Rebuilt but not
    // in ownCalls. Clearing m_Rebuilt below starts both counts from zero, which the comparison at
    // the end relies on.
    font->m_FontTextureRebuildCallback = ScriptFont::FontTextureRebuildCallback::FromLambda([&] { ++ownCalls; });
    ASSERT_EQ(m_Rebuilt.size(), 1u) << "awakening the font made its atlas";
    EXPECT_EQ(m_Rebuilt[0].Get(), font.Get());
    m_Rebuilt.clear();

    const uint16_t text[] = {'H', 'e', 'l', 'l', 'o'};
    ASSERT_TRUE(native.GetImpl().CacheFontForText(text, 5, 16, 0, 1.0f));
    const size_t afterFirst = m_Rebuilt.size();
    // Five small glyphs may or may not fit the first atlas, so either no notice or one is
    // accepted; the count is kept as the mark that the large text must pass.
    EXPECT_LE(afterFirst, 1u);

    // Glyphs of a large size until the atlas must grow: each growth is one rebuild notice.
    std::vector<uint16_t> many;
    // 0x21 up to 0x17E gives 350 characters, and at 96 pixels each they cannot all fit the small
    // atlas.
    for (uint16_t c = 0x21; c < 0x17F; ++c)
        many.push_back(c);
    ASSERT_TRUE(native.GetImpl().CacheFontForText(many.data(), static_cast<int32_t>(many.size()), 96, 0, 1.0f));
    ASSERT_GT(m_Rebuilt.size(), afterFirst) << "the atlas grew";
    for (const Ref<ScriptFont>& rebuilt : m_Rebuilt)
        EXPECT_EQ(rebuilt.Get(), font.Get()) << "the event hands over the font whose texture was rebuilt";
    // Equal totals show that no rebuild reached the event without also reaching the font's own
    // callback.
    EXPECT_EQ(static_cast<size_t>(ownCalls), m_Rebuilt.size()) << "the font's own callback follows each event";
    EXPECT_TRUE(font->HasCharacter('A'));
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// New runs Font::Ctor, which has the engine create the native. No font data, atlas or material is
// supplied, so each query has to give its empty answer without raising.
TEST_F(FontScript, AFontMadeInScriptCodeIsAFixedEmptyFont)
{
    Ref<ScriptFont> font = ScriptRuntime::New<ScriptFont>();
    ASSERT_TRUE(font);
    // The cached pointer is untyped and is first taken as the engine's Object base; the dynamic
    // cast then checks that the native really is a font.
    TextRendering::Font* native = dynamic_cast<TextRendering::Font*>(static_cast<::Object*>(font->GetCachedPtr()));
    ASSERT_NE(native, nullptr);
    Keep(native);
    EXPECT_FALSE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 0);
    EXPECT_FALSE(font->get_material());
    EXPECT_FALSE(font->HasCharacter('A')) << "a fixed font without glyphs has none";
}

TEST_F(FontScript, AFontWithoutItsNativeRaisesForSelf)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    // Destroys the engine object while the script wrapper is still referenced, which leaves a
    // wrapper without a native behind it.
    DestroySingleObject(&native);
    EXPECT_FALSE(font) << "engine-null once the native is gone";
    for (auto call : std::vector<std::function<void()>>{[&] { font->get_dynamic(); }, [&] { font->get_fontSize(); },
                                                       [&] { font->get_material(); }, [&] { font->HasCharacter('A'); }})
    {
        // Each query passes the wrapper as its first argument, so the exception names the self
        // parameter and not, for HasCharacter, the character.
        const ScriptAPIFixtures::Raised raised = RaisedBy(call);
        EXPECT_EQ(raised.className, "ArgumentNullException");
        EXPECT_EQ(raised.paramName, "_quarn_self");
    }
    // Removing a handler leaves the others; the last one removed leaves no event.
    Ref<ScriptFont::TextureRebuiltHandler> second =
        ScriptFont::TextureRebuiltHandler::FromLambda([](Ref<ScriptFont>) {});
    ScriptFont::add_textureRebuilt(second);
    ScriptFont::remove_textureRebuilt(second);
    // The recorder from SetUp is still subscribed, so removing the second handler must not leave
    // the event null.
    EXPECT_TRUE(ScriptFont::textureRebuilt);
}

TEST_F(FontScript, ARebuildCallsTheEventsHandlersWithTheFontThenItsOwnCallback)
{
    TextRendering::Font& native = MakeDynamicFont(16);
    Ref<ScriptFont> font = WrapperOf<ScriptFont>(&native);
    // Forgets the notice from awakening the font; the callback below counts on exactly one entry,
    // made by the recorder.
    m_Rebuilt.clear();
    std::vector<std::string> order;
    ScriptFont::add_textureRebuilt(ScriptFont::TextureRebuiltHandler::FromLambda([&](Ref<ScriptFont> rebuilt) {
        EXPECT_EQ(rebuilt.Get(), font.Get());
        order.push_back("second handler");
    }));
    font->m_FontTextureRebuildCallback = ScriptFont::FontTextureRebuildCallback::FromLambda([&] {
        EXPECT_EQ(m_Rebuilt.size(), 1u) << "the first handler ran before";
        order.push_back("own callback");
    });
    // The invoker is private to the script class, so the test goes through the engine's proxy for
    // it.
    Scripting::QuarnEngine::FontProxy::InvokeTextureRebuilt_Internal(font.Get());
    EXPECT_EQ(order, (std::vector<std::string>{"second handler", "own callback"}));
    ASSERT_EQ(m_Rebuilt.size(), 1u);
    EXPECT_EQ(m_Rebuilt[0].Get(), font.Get());

    // Without handlers only the font's callback runs.
    ScriptFont::textureRebuilt = nullptr;
    order.clear();
    Scripting::QuarnEngine::FontProxy::InvokeTextureRebuilt_Internal(font.Get());
    EXPECT_EQ(order, std::vector<std::string>{"own callback"});
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

// Covers the event's add and remove under contention: an update that overwrote another thread's
// would change the number of handlers left, and one call at the end counts them.
TEST_F(FontScript, EightThreadsSubscribingAndRemovingRebuildHandlersLoseNone)
{
    constexpr int32_t kThreads = 8;
    constexpr int32_t kEach = 40;
    // Drops the recorder, so that the counting handlers are the only ones on the event.
    ScriptFont::textureRebuilt = nullptr;
    std::atomic<int32_t> calls{0};
    std::vector<std::vector<Ref<ScriptFont::TextureRebuiltHandler>>> handlers(kThreads);
    // All delegates exist before the first thread starts; the threads then just read the lists,
    // each its own.
    for (auto& list : handlers)
        for (int32_t i = 0; i < kEach; ++i)
            list.push_back(ScriptFont::TextureRebuiltHandler::FromLambda([&calls](Ref<ScriptFont>) { ++calls; }));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Every thread waits for the same flag, so the subscriptions overlap instead of
            // running one thread after another.
            while (!go)
                std::this_thread::yield();
            for (int32_t i = 0; i < kEach; ++i)
                ScriptFont::add_textureRebuilt(handlers[t][i]);
            // Removes the handlers with even index, 0 to 38, which is 20 of each thread's 40.
            for (int32_t i = 0; i < kEach; i += 2)
                ScriptFont::remove_textureRebuilt(handlers[t][i]);
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // A null font runs the event and skips the font's own callback, which is all this count needs.
    Scripting::QuarnEngine::FontProxy::InvokeTextureRebuilt_Internal(nullptr);
    // 8 threads keep 20 handlers each, so 160 calls are expected. A lost subscription would give
    // fewer, a lost removal more.
    EXPECT_EQ(calls.load(), kThreads * kEach / 2);
}

// Names no script image to the base fixture, so the class table finds none of its rows and each
// required one has to report its failure.
class TextRenderingScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// Only the font's rebuild method is required; the text records are optional.
TEST_F(TextRenderingScriptingClassesWithoutImageTest, OnlyTheRebuildMethodLogs)
{
    m_Log.Clear();
    InitTextRenderingScriptingClasses();
    ClassTableRowChecks::ExpectOneFailurePerRequiredRow(*GetTextRenderingScriptingClasses(),
                                                        kTextRenderingScriptingClassRows,
                                                        kTextRenderingScriptingClassesAssembly, m_Log);
    // Checks the total as well, so that an optional record starting to log would fail here.
    EXPECT_EQ(m_Log.GetEntries().size(), 1u);
    m_Log.Clear();
    // The next use builds the table again through its accessor, over the next test's images.
    CleanupTextRenderingScriptingClasses();
}
} // namespace FontScriptTests
