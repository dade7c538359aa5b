// Language tables and the localization service: the text format's rows, fields, quotes and keys; the key
// variants by device; the missing key and the missing table; the service's language names, its one
// loading of the text assets and its choice of English at start; the selector's language buttons as the
// developer console's draw method.
#include "Game/Localization/LanguageSelector.h"
#include "Game/Localization/LanguageSource.h"
#include "Game/Localization/LanguageTable.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Localization/TabSeparatedTable.h"
#include "Game/Localization/TextAssetLocalization.h"
#include "Game/Tests/ConsoleDrawPasses.h"
#include "Game/Tests/GUIPasses.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Mono/TextAsset.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdlib.h>
#include <string>
#include <vector>

namespace GameTests
{
namespace LocalizationTests
{
using Brenvik::LanguageTable;
using Brenvik::LocalizationService;
using Brenvik::TextAssetLocalization;

// Shared helpers for the tests below: settings with a saved language, text assets, language
// sources and a comparable copy of a table's entries. It also undoes the process-wide overrides
// that single tests install.
class LocalizationTest : public MenuSceneFixture
{
public:
    void TearDown() override
    {
        // The pointer check and the system language override are not tied to a scene object, so
        // they would otherwise reach into the next test. The folders go last, after the base
        // fixture's teardown, because the save stores were given paths inside them.
        LanguageTable::SetPointerDeviceCheck(nullptr);
        ClearSystemLanguageOverride();
        MenuSceneFixture::TearDown();
        for (const std::string& folder : m_Folders)
            std::filesystem::remove_all(folder);
    }
    // A scene's settings holding this saved language, initialised; each call saves into a folder of
    // its own, all removed at the end.
    void MakeSettings(const char* savedLanguage)
    {
        const std::string folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "language-selection");
        ASSERT_FALSE(folder.empty());
        m_Folders.push_back(folder);
        // The store is built inactive with its path already given and activated afterwards, before
        // the settings component is added.
        Ref<Brenvik::SaveGameStore> store = AddInactiveSaveGameStore(Make("save game store"), folder + "/progress.sav");
        store->get_gameObject()->SetActive(true);
        Ref<Brenvik::GameSettings> settings = Make("settings")->AddComponent<Brenvik::GameSettings>();
        // Waits at most five frames and stops early once the status is 2. The assertion after the
        // loop reports a wait that ran out; like any ASSERT_ macro it needs a void function and
        // ends only this helper, not the calling test.
        for (int frame = 0; frame < 5 && settings->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(settings->get_Status(), 2);
        settings->set_Language(Text(savedLanguage));
    }
    // Each MakeSettings call adds one folder, so a test that loops over cases collects several.
    std::vector<std::string> m_Folders;
    // Looks up a fixed list of keys instead of walking the dictionary. A test that uses a new key
    // must add it to this list, or the key is missing from the result.
    static std::map<std::string, std::string> EntriesOf(const Ref<LanguageTable>& table)
    {
        std::map<std::string, std::string> out;
        for (const char* key : {"a", "b", "key", "x", "@title", "@pad:title", "@linux:title"})
        {
            Ref<System::String> text;
            if (table->get_Entries()->TryGetValue(Text(key), ScriptRuntime::Out(text)))
                out[key] = text->ToUtf8();
        }
        return out;
    }
    // Produces the native asset, names and fills it, passes it to Keep and returns its script
    // wrapper. The byte count is passed along, so the length does not depend on a terminating
    // zero.
    Ref<QuarnEngine::TextAsset> Asset(const char* name, const std::string& bytes)
    {
        ::TextAsset* asset = ::Object::Produce<::TextAsset>();
        asset->SetName(name);
        asset->SetScript(core::string(bytes.data(), bytes.size()));
        Keep(asset);
        return WrapperOf<QuarnEngine::TextAsset>(asset);
    }
    // The source's name is the language name and need not match the asset's: "German" goes with an
    // asset called "de".
    static Ref<Brenvik::LanguageSource> Source(const char* name, Ref<QuarnEngine::TextAsset> asset)
    {
        Ref<Brenvik::LanguageSource> source = ScriptRuntime::New<Brenvik::LanguageSource>();
        source->name = Text(name);
        source->textAsset = asset;
        return source;
    }
};

// Runs each text through Load on a new table and checks the entries together with the number of
// warnings and errors, since dropped or altered rows should be noticed in the log where the format
// says so.
TEST_F(LocalizationTest, ATableKeepsTrimmedLowerCasedKeysAndUnquotedTexts)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::map<std::string, std::string> entries;
        int warnings;
        int errors;
    };
    // In the doubled-quotes case the raw field is "a ""b""" with its enclosing quotes; dropping
    // those leaves a ""b"", and halving the pairs gives a "b". In the first case only the key is
    // trimmed, so the text keeps its spaces. The row holding just a tab has two empty fields and
    // so reaches AddEntry, where the empty key adds nothing and logs nothing.
    const Case cases[] = {
        {"a key with spaces around it", "  KEY \t Text ", {{"key", " Text "}}, 1, 0},
        {"a second row of one key", "a\tfirst\nA\tsecond", {{"a", "first"}}, 0, 1},
        {"a one-field row and an empty row", "x\n\n\t\nb\tB", {{"b", "B"}}, 0, 0},
        {"doubled quotes", "a\t\"a \"\"b\"\"\"", {{"a", "a \"b\""}}, 0, 0},
        {"CRLF rows", "a\tA\r\nb\tB\r\n", {{"a", "A"}, {"b", "B"}}, 0, 0},
        {"fields past the second", "a\tA\tignored\tmore", {{"a", "A"}}, 0, 0},
        {"a lone quote is kept as written", "a\t\"\nb\tB", {{"a", "\""}, {"b", "B"}}, 1, 0},
        {"a quoted key", "\"x\"\tX", {{"x", "X"}}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<LocalizationService>(), Text("German"), Text("de"));
        table->Load(System::String::FromUtf8(c.text));
        EXPECT_EQ(EntriesOf(table), c.entries);
        // EntriesOf sees only its listed keys; the count catches an entry under any other key.
        EXPECT_EQ(table->get_Entries()->Count(), static_cast<int32_t>(c.entries.size()));
        EXPECT_EQ(CountOf(log, LogType::Warning), c.warnings);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
        // Whatever a load logs must name the language, so that a message can be traced to its
        // table.
        for (const CapturedLogEntry& entry : log.GetEntries())
            EXPECT_NE(std::string(entry.message.c_str()).find("German"), std::string::npos) << entry.message.c_str();
    }
}

TEST_F(LocalizationTest, TheRowsAndFieldsOfTheTextFormat)
{
    // The text gives the rows {a, empty, b}, {empty} and {c}. Two tabs side by side enclose an
    // empty field, and the "\r" does not become part of "b".
    Ref<Brenvik::TabSeparatedTable> table = ScriptRuntime::New<Brenvik::TabSeparatedTable>(Text("a\t\tb\r\n\nc"));
    ASSERT_EQ(table->get_RowCount(), 3);
    EXPECT_EQ(table->GetRow(0)->Length(), 3);
    EXPECT_EQ((*table->GetRow(0))[1]->ToUtf8(), "");
    EXPECT_EQ((*table->GetRow(0))[2]->ToUtf8(), "b");
    EXPECT_EQ(table->GetRow(1)->Length(), 1);
    EXPECT_EQ((*table->GetRow(2))[0]->ToUtf8(), "c");
    // Index 3 is one past the last row, the smallest index that must raise.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { table->GetRow(3); }).className, "IndexOutOfRangeException");
    // Constructed without a text the table has no rows at all, unlike one constructed from an
    // empty text, which has one.
    EXPECT_EQ(ScriptRuntime::New<Brenvik::TabSeparatedTable>()->get_RowCount(), 0);
}

TEST_F(LocalizationTest, LookupsTryTheDeviceVariantsThenTheKey)
{
    // The table has no owning service here, yet the cases expect the "@pad:" and "@linux:"
    // variants, so these must work without an owner.
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<LocalizationService>(), Text("English"), Text("en"));
    table->Load(Text("@pad:title\tPress A\n@linux:title\tClick here\n@title\tTitle\n@plain\tPlain\n@pad:only\tPad only"));
    struct Case
    {
        const char* what;
        bool pointer;
        const char* key;
        std::string text;
        int errors;
    };
    // A variant's prefix takes the place of the key's "@": "@Title" is lower-cased and found as
    // "@linux:title". "@only" exists just as "@pad:only", so with a pointer device it counts as
    // missing and gives the marker "#missing " followed by "@only". The empty key logs an error as
    // well, but gives an empty text without the marker.
    const Case cases[] = {
        {"with a pointer the platform variant comes first", true, "@Title", "Click here", 0},
        {"without one the no-pointer variant", false, "@title", "Press A", 0},
        {"a pointer device never uses the no-pointer variant", true, "@only", "#missing @only", 1},
        {"the plain key", true, "@PLAIN", "Plain", 0},
        {"a missing key: the marker and the key", false, "@absent", "#missing @absent", 1},
        {"an empty key: nothing", true, "", "", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The check is a plain function pointer, and only a lambda without captures converts to
        // one. A static can be read without being captured, so it carries the case's value into
        // the lambda.
        static bool s_Pointer;
        s_Pointer = c.pointer;
        LanguageTable::SetPointerDeviceCheck([] { return s_Pointer; });
        // A new capture for each case keeps the error counts of earlier cases out.
        LogCapture log;
        EXPECT_EQ(table->Translate(Text(c.key))->ToUtf8(), c.text);
        EXPECT_EQ(CountOf(log, LogType::Error), c.errors);
    }
}

// The table skips the variants no key carries; an entry added, removed or replaced since the last
// lookup (through the table or its dictionary) is what the next one sees.
TEST_F(LocalizationTest, LookupsFollowVariantsAddedAndRemovedAfterTheFirstLookup)
{
    Ref<LanguageTable> table = ScriptRuntime::New<LanguageTable>(Ref<LocalizationService>(), Text("English"), Text("en"));
    table->Load(Text("@title\tTitle"));
    LanguageTable::SetPointerDeviceCheck([] { return false; });
    // This first lookup makes the table settle that it has no variants. Without it the steps below
    // would not show whether that finding is renewed.
    EXPECT_EQ(table->Translate(Text("@Title"))->ToUtf8(), "Title") << "no variants";
    table->AddEntry(Text("@pad:title"), Text("Press A"));
    EXPECT_EQ(table->Translate(Text("@title"))->ToUtf8(), "Press A") << "a no-pointer variant added";
    // Goes past AddEntry straight to the dictionary, so the table can learn of the change only
    // from the dictionary itself.
    table->get_Entries()->Add(Text("@linux:title"), Text("Click here"));
    // With a pointer device "@pad:title" is no longer tried. Without this switch it would still
    // win over the new platform variant.
    LanguageTable::SetPointerDeviceCheck([] { return true; });
    EXPECT_EQ(table->Translate(Text("@title"))->ToUtf8(), "Click here") << "a platform variant added to the dictionary";
    table->get_Entries()->Remove(Text("@linux:title"));
    EXPECT_EQ(table->Translate(Text("@title"))->ToUtf8(), "Title") << "the platform variant removed";
    // The replacement dictionary has its own change count, so comparing counts alone could not
    // tell the two apart; the table must also notice that it holds another object. There is no
    // plain "@title" in it, so the text can come only from the platform variant.
    table->entries = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::String, System::String>>();
    table->entries->Add(Text("@linux:title"), Text("Another"));
    EXPECT_EQ(table->Translate(Text("@title"))->ToUtf8(), "Another") << "another dictionary";
}

// Follows one service through a refused second table, a successful choice and a failed one,
// checking what each leaves in the current table and the current name.
TEST_F(LocalizationTest, TheServiceFindsTablesByLowerCasedNames)
{
    Ref<LocalizationService> service = Make("texts")->AddComponent<LocalizationService>();
    Ref<LanguageTable> german = ScriptRuntime::New<LanguageTable>(service, Text("German"), Text("de"));
    german->AddEntry(Text("@yes"), Text("Ja"));
    service->RegisterTable(german);
    {
        // This capture has a block of its own, so it has ended before the next one starts.
        LogCapture log;
        // "GERMAN" and "German" both become "german", so the second registration is refused and
        // the first table, with its "@yes", stays in place.
        service->RegisterTable(ScriptRuntime::New<LanguageTable>(service, Text("GERMAN"), Text("de")));
        EXPECT_EQ(CountOf(log, LogType::Error), 1) << "a second table of a name";
    }
    EXPECT_TRUE(service->SelectLanguage(Text("german")));
    // The name is kept as the caller wrote it, not as the table spells it.
    EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), "german");
    EXPECT_EQ(service->Localize(Text("@yes"))->ToUtf8(), "Ja");
    EXPECT_TRUE(service->IsLocalizationKey(Text("@yes")));
    EXPECT_FALSE(service->IsLocalizationKey(Text("yes")));
    LogCapture log;
    EXPECT_FALSE(service->SelectLanguage(Text("Klingon")));
    // A failed choice clears the table but leaves the name, so the two can disagree afterwards.
    EXPECT_TRUE(service->get_CurrentTable().IsNull());
    EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), "german");
    for (int call = 0; call < 2; ++call)
        EXPECT_EQ(service->Localize(Text("@yes"))->ToUtf8(), LocalizationService::kFallbackText);
    // One error for the failed choice and one for each of the two lookups: 1 + 2 = 3. The fallback
    // text is logged at every call, not just the first.
    EXPECT_EQ(CountOf(log, LogType::Error), 3) << "the unknown name, then each call without a table";
}

TEST_F(LocalizationTest, CultureNamesByLanguageName)
{
    // "english" and "german" differ from the listed spellings in case alone and get "en" like any
    // unknown name. Table lookup ignores case, so a language can be found under a spelling that
    // has no culture of its own.
    const std::pair<const char*, const char*> cases[] = {{"German", "de"}, {"Turkish", "tr"}, {"Chinese", "zh"},
                                                         {"ChineseTraditional", "zh"}, {"english", "en"},
                                                         {"german", "en"}, {"Elvish", "en"}};
    for (const auto& [language, culture] : cases)
        EXPECT_EQ(LocalizationService::CultureNameFor(Text(language))->ToUtf8(), culture) << language;
}

TEST_F(LocalizationTest, TextAssetSourcesLoadOnceOnFirstUse)
{
    // The three ways in which the service can be used first. The last two call it before its
    // object is activated.
    enum class FirstUse
    {
        Start,
        SetLanguage,
        GetLanguageTable,
    };
    for (FirstUse first : {FirstUse::Start, FirstUse::SetLanguage, FirstUse::GetLanguageTable})
    {
        SCOPED_TRACE(static_cast<int>(first));
        LogCapture log;
        Ref<QuarnEngine::GameObject> go = Make("texts");
        // The object stays inactive until its sources are listed, so that initialisation finds
        // them.
        go->SetActive(false);
        Ref<TextAssetLocalization> service = go->AddComponent<TextAssetLocalization>();
        service->languageSources->Add(Source("German", Asset("de", "@yes\tJa")));
        service->languageSources->Add(Source("English", Asset("en", "@yes\tYes")));
        service->languageSources->Add(Source("Test Pseudo", Asset("pseudo", "@yes\t[Yes]")));
        // False only in the Start round, where "Test Pseudo" is then left out; this is why that
        // round expects two loaded sources and the others three.
        service->includeAllSources = first != FirstUse::Start;
        // Scene data reads an unset name as the empty text: that is no choice either.
        service->CurrentLanguageName = System::String::Empty();
        EXPECT_FALSE(service->get_IsInitialized());
        if (first == FirstUse::SetLanguage)
            EXPECT_TRUE(service->SetLanguage(Text("German")));
        // Asking for a table is not a choice of language. The current name stays unset, and
        // English is still selected at start in this round.
        if (first == FirstUse::GetLanguageTable)
            EXPECT_FALSE(service->GetLanguageTable(Text("english")).IsNull());
        go->SetActive(true);
        RunFrames(5);
        EXPECT_TRUE(service->get_IsInitialized());
        EXPECT_EQ(service->LoadedSources->Count(), first == FirstUse::Start ? 2 : 3);
        EXPECT_EQ(service->GetLanguageTable(Text("test pseudo")).IsNull(), first == FirstUse::Start);
        // English at start only when nothing was chosen.
        EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), first == FirstUse::SetLanguage ? "German" : "English");
        EXPECT_EQ(CountOf(log, LogType::Error), 0);
        service->languageSources->Add(Source("French", Asset("fr", "@yes\tOui")));
        EXPECT_TRUE(service->GetLanguageTable(Text("French")).IsNull()) << "the sources are read once";
        // The service reports itself as a singleton object, so each round removes its own before
        // the next one adds another.
        QuarnEngine::Object::DestroyImmediate(go);
    }
}

// A lone German table is not taken in place of English, and that is no error; having no sources at
// all logs one.
TEST_F(LocalizationTest, WithoutEnglishOrSourcesNothingIsChosen)
{
    for (bool withSources : {true, false})
    {
        SCOPED_TRACE(withSources);
        LogCapture log;
        Ref<QuarnEngine::GameObject> go = Make("texts");
        go->SetActive(false);
        Ref<TextAssetLocalization> service = go->AddComponent<TextAssetLocalization>();
        if (withSources)
            service->languageSources->Add(Source("German", Asset("de", "@yes\tJa")));
        go->SetActive(true);
        RunFrames(5);
        // Null rather than empty: the name was never assigned, not even by a failed attempt at
        // English.
        EXPECT_TRUE(service->get_CurrentLanguageName().IsNull());
        EXPECT_TRUE(service->get_CurrentTable().IsNull());
        EXPECT_EQ(CountOf(log, LogType::Error), withSources ? 0 : 1);

        // No retry: a source listed later stays unread.
        service->languageSources->Add(Source("English", Asset("en", "@yes\tYes")));
        // Fails although an English source is listed by now, because loading was already done when
        // the object started.
        EXPECT_FALSE(service->SetLanguage(Text("English")));
        QuarnEngine::Object::DestroyImmediate(go);
    }
}
// Each case differs in the saved language, the device's language and the fallback, while the
// service has the same three tables throughout. The first candidate that leads to a table must
// win.
TEST_F(LocalizationTest, TheSelectorTriesTheSavedTheDeviceTheFallbackThenEnglish)
{
    struct Case
    {
        const char* what;
        const char* saved;
        int32_t device;
        const char* fallback;
        const char* chosen;
    };
    // The values that SetSystemLanguageOverride takes for these languages.
    constexpr int32_t kGerman = 15;
    constexpr int32_t kFrench = 14;
    constexpr int32_t kSimplifiedChinese = 40;
    // French has no table here and serves as the device language that leads nowhere. With nothing
    // saved and "Elvish" as the fallback, all three candidates fail and English remains.
    // "ChineseSimplified" leads to the "Chinese" table only as a saved name; the same language
    // reported by the device falls through to the fallback.
    const Case cases[] = {
        {"the saved language", "German", kFrench, "English", "German"},
        {"the automatic marker: the device's", "Automatic", kGerman, "English", "German"},
        {"a saved language without a table: the device's", "Klingon", kGerman, "English", "German"},
        {"nothing saved, a device language without a table: the fallback", "", kFrench, "Chinese", "Chinese"},
        {"neither with a table: English", "", kFrench, "Elvish", "English"},
        {"no fallback: English", "", kFrench, "", "English"},
        {"a saved simplified Chinese names the Chinese table", "ChineseSimplified", kFrench, "English", "Chinese"},
        {"the device's simplified Chinese has no table of its name", "", kSimplifiedChinese, "English", "English"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both the device language and the saved one must be in place before the selector's object
        // is activated below.
        SetSystemLanguageOverride(c.device);
        MakeSettings(c.saved);
        Ref<QuarnEngine::GameObject> go = Make("texts");
        go->SetActive(false);
        Ref<TextAssetLocalization> service = go->AddComponent<TextAssetLocalization>();
        for (const char* language : {"English", "German", "Chinese"})
            service->languageSources->Add(Source(language, Asset(language, "@yes\tyes")));
        Ref<Brenvik::LanguageSelector> selector = go->AddComponent<Brenvik::LanguageSelector>();
        selector->fallbackLanguage = Text(c.fallback);
        go->SetActive(true);
        RunFrames(10);
        // The test never sets this reference; the selector has to find the service by itself.
        EXPECT_EQ(selector->localization.Get(), service.Get());
        ASSERT_FALSE(service->get_CurrentLanguageName().IsNull());
        EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), c.chosen);
        QuarnEngine::Object::DestroyImmediate(go);
        // Settings and store are reached through their static instances, so the ones of this case
        // must be gone before MakeSettings builds the next pair. The frame after that lets the
        // scene run once without them.
        QuarnEngine::Object::DestroyImmediate(Brenvik::GameSettings::get_Instance()->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(Brenvik::SaveGameStore::get_Instance()->get_gameObject());
        RunFrame();
    }
}

TEST_F(LocalizationTest, LocalesGiveTheGamesLanguageNames)
{
    using Brenvik::LanguageSelector;
    EXPECT_EQ(LanguageSelector::LanguagePart(Text("de-AT"))->ToUtf8(), "de");
    EXPECT_EQ(LanguageSelector::RegionPart(Text("de-AT"))->ToUtf8(), "AT");
    // Text without a separator counts wholly as the language part, and a separator with nothing
    // after it gives an empty region, not null.
    EXPECT_EQ(LanguageSelector::LanguagePart(Text("d"))->ToUtf8(), "d");
    EXPECT_EQ(LanguageSelector::RegionPart(Text("de-"))->ToUtf8(), "");
    struct Case
    {
        const char* locale;
        bool traditionalFlag;
        const char* name;
        int logs;
    };
    // An unknown language such as "xx" falls back to English with one plain log line, while an
    // empty language part, as in "@x", gives an empty name silently. The flag changes how Chinese
    // is told apart: "zh-TW" is traditional without it and plain "Chinese" with it, where
    // "zh-Hant" is the traditional one.
    const Case cases[] = {
        {"de-AT", false, "German", 0},       {"KR", false, "Korean", 0},
        {"pt-BR@euro", false, "Portuguese", 0}, {"xx", false, "English", 1},
        {"", false, "", 0},                  {"@x", false, "", 0},
        {"zh-TW", false, "ChineseTraditional", 0}, {"zh-CN", false, "Chinese", 0},
        {"zh-Hant", true, "ChineseTraditional", 0}, {"zh-TW", true, "Chinese", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.locale);
        LogCapture log;
        EXPECT_EQ(LanguageSelector::LanguageNameFromLocale(Text(c.locale), c.traditionalFlag)->ToUtf8(), c.name);
        // Counts plain log lines, not warnings or errors.
        EXPECT_EQ(CountOf(log, LogType::Log), c.logs);
    }
}
// As the console runs the selector's draw method: one large button a loaded language, measured
// without controls; a click selects that language, and only in the drawing call.
TEST_F(LocalizationTest, AsTheConsolesDrawMethodTheSelectorsButtonsAreMeasuredWithoutControlsAndAClickSelects)
{
    GUIPasses::EnsureModule();
    GUIPasses::Reset();
    Make("gui")->AddComponent<GUIPassHost>();
    // Saving "English" fixes the language at the start, so that a later "German" can come only
    // from the click.
    MakeSettings("English");
    Ref<QuarnEngine::GameObject> go = Make("texts");
    go->SetActive(false);
    Ref<TextAssetLocalization> service = go->AddComponent<TextAssetLocalization>();
    for (const char* language : {"English", "German"})
        service->languageSources->Add(Source(language, Asset(language, "@yes\tyes")));
    Ref<Brenvik::LanguageSelector> selector = go->AddComponent<Brenvik::LanguageSelector>();
    go->SetActive(true);
    RunFrames(10);
    ASSERT_EQ(service->get_CurrentLanguageName()->ToUtf8(), "English");

    ConsoleDrawPasses passes(selector);
    ASSERT_EQ(passes.DrawMethodName(), "DrawConsoleRows");
    const OstrevanDiagnostics::DebugGuiLayout at{5.0f, 10.0f, 400.0f};
    // The same click at the same place runs twice, first with the last argument false and then
    // with it true; only the second may change the language.
    passes.Run(at, "German", false);
    EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), "English") << "measuring answers no click";
    passes.Run(at, "German", true);
    EXPECT_EQ(service->get_CurrentLanguageName()->ToUtf8(), "German");
    // Two sources are loaded, so two large rows are drawn.
    EXPECT_FLOAT_EQ(passes.drawn, 2.0f * OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight());
    EXPECT_EQ(passes.largestDifference, 0.0f);
    EXPECT_EQ(passes.eventsUsedWhileMeasuring, 0);
    EXPECT_EQ(passes.controlsDrawnWhileMeasuring, 0);
    // The fixture's own TearDown does not reset the GUI passes, so the test does it at its end as
    // well as at its start.
    GUIPasses::Reset();
}
} // namespace LocalizationTests
} // namespace GameTests
