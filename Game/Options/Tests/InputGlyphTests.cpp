// The input glyph table and the glyph images: the profile chosen once per run (the platform's first,
// the pad maker's only with its model text, else the table's first; an empty table raises), the first
// entry for a command, a missing glyph leaving the image as it was, and the images of a fixed command and
// of a menu button's command shown once.
#include "Game/Menus/LoadSceneButton.h"
#include "Game/Options/Glyphs/ButtonCommandGlyphImage.h"
#include "Game/Options/Glyphs/CommandGlyphImage.h"
#include "Game/Options/Glyphs/InputGlyph.h"
#include "Game/Options/Glyphs/InputGlyphEntry.h"
#include "Game/Options/Glyphs/InputGlyphProfile.h"
#include "Game/Options/Glyphs/InputGlyphTable.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Runtime/Export/ScriptPlatformOverride.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Image.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace GameTests
{
namespace InputGlyphTests
{
using Brenvik::InputGlyph;
using Brenvik::InputGlyphProfile;
using Brenvik::InputGlyphTable;
using QuarnEngine::GameObject;

// Engine platform numbers of library platforms 1 (the phone) and 2 (the pad maker's).
constexpr int32_t kIos = 8, kAndroid = 11;

// Builds glyph tables in a scene and forgets the table's choice before and after each test,
// because that choice is static and would otherwise carry over into the next one.
class InputGlyphTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        InputGlyphTable::ForgetChoice();
    }
    void TearDown() override
    {
        InputGlyphTable::ForgetChoice();
        // The platform override and the device profile are global too, so both are put back before
        // the scene goes.
        ClearScriptPlatformForTesting();
        ResetDeviceProfile();
        MenuSceneFixture::TearDown();
    }
    // Each glyph gets a sprite of its own, which lets tests tell glyphs apart by comparing glyph
    // or sprite pointers.
    static Ref<InputGlyph> NewGlyph()
    {
        Ref<InputGlyph> glyph = ScriptRuntime::New<InputGlyph>();
        glyph->sprite = QuarnEngine::Sprite::Create(
            ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false),
            QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
        return glyph;
    }
    // A profile of that platform whose entries are (command, glyph) in order.
    static Ref<InputGlyphProfile> Profile(int32_t platform, std::initializer_list<std::pair<int32_t, Ref<InputGlyph>>> entries)
    {
        Ref<InputGlyphProfile> profile = ScriptRuntime::New<InputGlyphProfile>();
        profile->platform = platform;
        // A new profile comes with thirteen default entries; without the clear, a lookup could
        // find one of those, with no glyph, before the given ones.
        profile->entries->Clear();
        for (const auto& [command, glyph] : entries)
        {
            Ref<Brenvik::InputGlyphEntry> entry = ScriptRuntime::New<Brenvik::InputGlyphEntry>();
            entry->command = command;
            entry->glyph = glyph;
            profile->entries->Add(entry);
        }
        return profile;
    }
    Ref<InputGlyphTable> MakeTable(std::initializer_list<Ref<InputGlyphProfile>> profiles)
    {
        Ref<GameObject> go = Make("glyph table");
        // The object stays inactive while the list is filled, so the table does not start up with
        // its profiles unfinished.
        go->SetActive(false);
        Ref<InputGlyphTable> table = go->AddComponent<InputGlyphTable>();
        table->profiles->Clear();
        for (const Ref<InputGlyphProfile>& profile : profiles)
            table->profiles->Add(profile);
        go->SetActive(true);
        return table;
    }
    static void UseModel(const char* model)
    {
        DeviceProfile profile = GetDeviceProfile();
        profile.model = core::string(model, kMemUtility);
        SetDeviceProfile(profile);
    }
};

TEST_F(InputGlyphTest, ANewProfileListsTheThirteenCommandsWithoutGlyphs)
{
    Ref<InputGlyphProfile> profile = ScriptRuntime::New<InputGlyphProfile>();
    // Each command from 0 to 12 stands here once; the order is checked as well, not just the set.
    const int32_t expected[] = {8, 9, 3, 11, 2, 0, 12, 7, 6, 5, 4, 10, 1};
    ASSERT_EQ(profile->entries->Count(), 13);
    for (int32_t i = 0; i < 13; ++i)
    {
        EXPECT_EQ((*profile->entries)[i]->command, expected[i]);
        EXPECT_TRUE((*profile->entries)[i]->glyph.IsNull());
    }
    EXPECT_EQ(profile->platform, 0);
}

TEST_F(InputGlyphTest, TheProfileIsTheRunningPlatformsFirstOrTheTablesFirst)
{
    Ref<InputGlyph> first = NewGlyph(), phone = NewGlyph(), phoneLater = NewGlyph(), pad = NewGlyph(), twice = NewGlyph();
    struct Case
    {
        const char* what;
        int32_t platform;
        const char* model;
        Ref<InputGlyph> glyph;
    };
    const Case cases[] = {
        {"the phone's first profile, its first entry", kIos, "QuarnHeadless1,1", phone},
        {"platform 2 without the model text: the table's first", kAndroid, "Phone7,2", first},
        {"platform 2 with the model text", kAndroid, "QuarnPad2,1", pad},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The choice outlives a loop pass, so without this the second case would still get the
        // first case's profile.
        InputGlyphTable::ForgetChoice();
        SetScriptPlatformForTesting(c.platform);
        UseModel(c.model);
        // Platform 1 has two profiles and the first of them lists command 8 twice, so getting
        // phone rather than phoneLater or twice proves that the first match wins at both levels.
        // Tables from earlier passes hold the same glyph objects, so whichever table is asked
        // gives the same answer.
        MakeTable({Profile(0, {{8, first}}), Profile(1, {{8, phone}, {8, twice}}), Profile(1, {{8, phoneLater}}),
                   Profile(2, {{8, pad}})});
        EXPECT_EQ(InputGlyphTable::GetGlyph(8).Get(), c.glyph.Get());
        EXPECT_TRUE(InputGlyphTable::GetGlyph(9).IsNull()) << "no entry";
    }
}

TEST_F(InputGlyphTest, TheChoiceIsKeptAfterTheTableChanges)
{
    Ref<InputGlyph> phone = NewGlyph(), other = NewGlyph();
    // With one profile in the table, the choice is the same on whatever platform the test runs: a
    // match or the table's first.
    Ref<InputGlyphTable> table = MakeTable({Profile(1, {{8, phone}})});
    ASSERT_EQ(InputGlyphTable::GetGlyph(8).Get(), phone.Get());
    // The chosen profile moves to index 1 and loses its entries, while index 0 now offers a
    // matching one. Null therefore means that the kept object is read as it is now, neither
    // searched for again nor copied.
    table->profiles->Insert(0, Profile(1, {{8, other}}));
    (*table->profiles)[1]->entries->Clear();
    EXPECT_TRUE(InputGlyphTable::GetGlyph(8).IsNull()) << "the same profile object, changed";
    QuarnEngine::Object::DestroyImmediate(table->get_gameObject());
    MakeTable({Profile(1, {{8, other}})});
    EXPECT_TRUE(InputGlyphTable::GetGlyph(8).IsNull()) << "a new table is not asked";
}

TEST_F(InputGlyphTest, AnEmptyTableRaisesAndGivesNoGlyph)
{
    MakeTable({});
    // The first request finds nothing to choose and raises; the second one no longer searches, so
    // it returns null instead of raising again.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { InputGlyphTable::GetGlyph(8); }).className, "InvalidOperationException");
    EXPECT_TRUE(InputGlyphTable::GetGlyph(8).IsNull()) << "the choice is made, of nothing";
}

TEST_F(InputGlyphTest, ImagesShowTheirCommandsGlyphOnceAndAMissingGlyphLeavesThem)
{
    Ref<InputGlyph> submit = NewGlyph(), left = NewGlyph(), kept = NewGlyph();
    // Command 3 has an entry without a glyph, a different case from having no entry at all.
    MakeTable({Profile(1, {{8, submit}, {0, left}, {3, Ref<InputGlyph>()}})});
    Ref<GameObject> fixedGo = Make("fixed");
    // Components are added and their commands set while the objects are inactive, so the images
    // read finished data when they start.
    fixedGo->SetActive(false);
    Ref<QuarnEngine::UI::Image> fixedImage = fixedGo->AddComponent<QuarnEngine::UI::Image>();
    Ref<Brenvik::CommandGlyphImage> fixed = fixedGo->AddComponent<Brenvik::CommandGlyphImage>();
    fixed->command = 8;
    Ref<GameObject> buttonGo = Make("button");
    buttonGo->SetActive(false);
    Ref<Brenvik::LoadSceneButton> button = buttonGo->AddComponent<Brenvik::LoadSceneButton>();
    button->inputCommand = Brenvik::InputAction::Left;
    Ref<QuarnEngine::UI::Image> buttonImage = buttonGo->AddComponent<QuarnEngine::UI::Image>();
    buttonGo->AddComponent<Brenvik::ButtonCommandGlyphImage>();
    Ref<GameObject> missingGo = Make("missing");
    missingGo->SetActive(false);
    Ref<QuarnEngine::UI::Image> missingImage = missingGo->AddComponent<QuarnEngine::UI::Image>();
    // No table entry uses this sprite, so the check can tell an untouched image from a replaced or
    // emptied one.
    missingImage->set_sprite(kept->sprite);
    missingGo->AddComponent<Brenvik::CommandGlyphImage>()->command = 3;
    fixedGo->SetActive(true);
    buttonGo->SetActive(true);
    missingGo->SetActive(true);
    RunFrames(3);
    EXPECT_EQ(fixedImage->get_sprite().Get(), submit->sprite.Get());
    EXPECT_EQ(buttonImage->get_sprite().Get(), left->sprite.Get());
    EXPECT_EQ(missingImage->get_sprite().Get(), kept->sprite.Get()) << "the scene's sprite stays";
    // Command 0 does have a glyph in the table, so an image that looked it up again would now show
    // left's sprite.
    fixed->command = 0;
    RunFrames(2);
    EXPECT_EQ(fixedImage->get_sprite().Get(), submit->sprite.Get()) << "shown once";
}
} // namespace InputGlyphTests
} // namespace GameTests
