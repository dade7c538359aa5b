// Sprite assets: look-ups by code and name, the searches through fallbacks (each asset once, the
// settings' default only from an asset without fallbacks), and the set-up pass binding sprites given by
// tag or by character code.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/assets/VLD_Settings.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/util/VLD_TextUtilities.h"
#include "ScriptAPI/Core/ScriptableObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_Settings;
using Veldtype::VLD_SpriteAsset;
using SpriteList = System::Collections::Generic::List<VLD_SpriteAsset>;

namespace
{
// Builds sprite assets in memory, links them through fallback lists and a settings default, and
// enters each asset in m_Assets for the base fixture.
class SpriteAssetTest : public VeldtypeTest
{
public:
    void TearDown() override
    {
        // The settings are static; left in place, their default sprite asset would still be
        // reachable from searches in later tests.
        VLD_Settings::SetInstance(nullptr);
        VeldtypeTest::TearDown();
    }
    // Sprites of the given (character code, name) pairs.
    Ref<VLD_SpriteAsset> Asset(const char* name, std::vector<std::pair<int32_t, std::u16string>> sprites)
    {
        Ref<VLD_SpriteAsset> asset = ScriptRuntime::Cast<VLD_SpriteAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_SpriteAsset>()).Get());
        asset->set_name(S(name));
        asset->set_material(MakeMaterial(name));
        asset->m_spriteList = ScriptRuntime::New<System::Collections::Generic::List<Veldtype::VLD_Sprite>>();
        for (const auto& [code, spriteName] : sprites)
        {
            Ref<Veldtype::VLD_Sprite> sprite = ScriptRuntime::New<Veldtype::VLD_Sprite>();
            sprite->m_characterCode = code;
            // Only the hash is stored, not the name itself, so a search by name has to hash its
            // argument in the same way to match.
            sprite->m_nameHash = Veldtype::VLD_TextUtilities::GetSimpleHash(spriteName);
            sprite->m_height = sprite->m_width = sprite->m_xAdvance = 16.0f;
            asset->m_spriteList->Add(sprite);
        }
        m_Assets.push_back(asset);
        return asset;
    }
    // Replaces the whole list. An empty vector leaves an empty list, not null, which lets a test
    // check that the two-step rule for the default depends on the number of fallbacks.
    static void Fallbacks(const Ref<VLD_SpriteAsset>& asset, std::vector<Ref<VLD_SpriteAsset>> fallbacks)
    {
        asset->m_fallbackSpriteAssets = ScriptRuntime::New<SpriteList>();
        for (const Ref<VLD_SpriteAsset>& fallback : fallbacks)
            asset->m_fallbackSpriteAssets->Add(fallback);
    }
    // Installs the settings for the whole process, so the default applies to every search until
    // TearDown or another SetInstance.
    void SettingsWithDefault(const Ref<VLD_SpriteAsset>& asset)
    {
        Ref<VLD_Settings> settings = ScriptRuntime::Cast<VLD_Settings>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<VLD_Settings>()).Get());
        settings->m_defaultSpriteAsset = asset;
        m_Assets.push_back(settings);
        VLD_Settings::SetInstance(settings);
    }
    static std::pair<Ref<VLD_SpriteAsset>, int32_t> ByCode(const Ref<VLD_SpriteAsset>& asset, int32_t code)
    {
        // -2 is neither an index nor the -1 of a failed search, so seeing it in the result would
        // mean the search never wrote its output.
        int32_t index = -2;
        Ref<VLD_SpriteAsset> found = VLD_SpriteAsset::SearchSpriteByCode(asset, code, true, ScriptRuntime::Out(index));
        return {found, index};
    }
};
} // namespace

TEST_F(SpriteAssetTest, LookUpsFindTheFirstSpriteOfACodeOrName)
{
    // Code 0x2600 is at indices 0 and 2, and the name "sun" at 0 and 3, so both look-ups meet a
    // duplicate whose later entry must not replace the earlier one.
    Ref<VLD_SpriteAsset> asset = Asset("icons", {{0x2600, u"sun"}, {0x2601, u"cloud"}, {0x2600, u"sun2"}, {0x2602, u"sun"}});
    EXPECT_EQ(asset->FindSpriteIndexByCode(0x2600), 0) << "two sprites with one code: the first";
    EXPECT_EQ(asset->FindSpriteIndexByName(S("sun")), 0);
    EXPECT_EQ(asset->FindSpriteIndexByName(S("cloud")), 1);
    EXPECT_EQ(asset->FindSpriteIndexByCode(0x2603), -1);
    EXPECT_EQ(asset->FindSpriteIndexByNameHash(Veldtype::VLD_TextUtilities::GetSimpleHash(u"rain")), -1);
    (*asset->m_spriteList)[0]->m_characterCode = 0x2700;
    // Sprite 0 now has code 0x2700, yet the look-up built by the first search still maps 0x2600 to
    // it. Editing sprites therefore needs RebuildLookups, after which index 2 is the first match.
    EXPECT_EQ(asset->FindSpriteIndexByCode(0x2600), 0) << "kept until rebuilt";
    asset->RebuildLookups();
    EXPECT_EQ(asset->FindSpriteIndexByCode(0x2600), 2);
}

TEST_F(SpriteAssetTest, SearchesGoThroughFallbacksAndTheDefaultOnlyWithoutThem)
{
    Ref<VLD_SpriteAsset> defaults = Asset("defaults", {{0x2605, u"star"}});
    SettingsWithDefault(defaults);
    Ref<VLD_SpriteAsset> own = Asset("own", {{0x2600, u"sun"}});
    EXPECT_EQ(ByCode(own, 0x2605), std::make_pair(defaults, 0)) << "an empty fallback list reaches the default";
    Fallbacks(own, {});
    EXPECT_EQ(ByCode(own, 0x2605), std::make_pair(defaults, 0));

    Ref<VLD_SpriteAsset> lacking = Asset("lacking", {{0x2601, u"cloud"}});
    Fallbacks(own, {lacking});
    // The default does hold 0x2605, as the checks above show, but one fallback is enough to shut
    // it out, even though that fallback lacks the code.
    EXPECT_EQ(ByCode(own, 0x2605), std::make_pair(Ref<VLD_SpriteAsset>(), -1)) << "with fallbacks the default is not searched";
    // The index belongs to the returned asset's list, not to the list of the asset the search
    // started from.
    EXPECT_EQ(ByCode(own, 0x2601), std::make_pair(lacking, 0));

    // A -> B -> A: each visited once, and the search ends.
    Ref<VLD_SpriteAsset> a = Asset("a", {{1, u"one"}});
    Ref<VLD_SpriteAsset> b = Asset("b", {{2, u"two"}});
    Fallbacks(a, {b});
    Fallbacks(b, {a});
    EXPECT_EQ(ByCode(a, 3), std::make_pair(Ref<VLD_SpriteAsset>(), -1));
    // The ids stay readable after the search and are in visiting order. The settings' default is
    // not among them, since both assets have fallbacks.
    EXPECT_EQ(VLD_SpriteAsset::s_searchedAssetIds, (std::vector<int32_t>{a->GetInstanceID(), b->GetInstanceID()}));
    // Asset a was already in the list of searched ids from the previous search, so finding it here
    // shows that each search starts with a fresh list.
    EXPECT_EQ(ByCode(b, 1), std::make_pair(a, 0));

    int32_t index = -2;
    EXPECT_EQ(VLD_SpriteAsset::SearchSpriteByNameHash(a, Veldtype::VLD_TextUtilities::GetSimpleHash(u"two"), true,
                                                      ScriptRuntime::Out(index)),
              b);
    EXPECT_EQ(index, 0);
    // The index still holds 0 from the search before, so the -1 below proves that a null asset
    // also writes the output.
    EXPECT_EQ(VLD_SpriteAsset::SearchSpriteByNameHash(nullptr, 5, true, ScriptRuntime::Out(index)), Ref<VLD_SpriteAsset>());
    EXPECT_EQ(index, -1);
}

TEST_F(SpriteAssetTest, TheSetUpPassBindsSpritesByTagAndByCode)
{
    Ref<VLD_SpriteAsset> icons = Asset("icons", {{0x2600, u"sun"}, {0x2601, u"cloud"}, {0x2602, u"rain"}});
    // The font has just the letter 'a', so U+2601 has no glyph here and must be resolved from the
    // sprite asset.
    Ref<Veldtype::VLD_FontAsset> font = MakeFont("letters", {{'a', 5.0f, 6.0f}});
    Ref<Veldtype::VLD_Text> text = Add<Veldtype::VLD_Text>("sprites");
    text->m_fontAsset = font;
    text->m_sharedMaterial = font->get_material();
    text->m_spriteAsset = icons;
    // Five characters come out of this: a letter, the sprite with index 2, the cloud given by its
    // code, the sprite named "sun", and a letter. Each tag collapses into a single character.
    const std::u16string units = u"a<sprite=2>\u2601<sprite name=\"sun\">a";
    text->SetTextDirect(Ref<System::String>(ScriptRuntime::NewStringFromUtf16(units.data(), static_cast<int32_t>(units.size()))));
    // Runs the set-up pass, which fills the character records and material references checked
    // below; no layout is needed.
    text->ConvertInputToCodePoints();
    ASSERT_EQ(text->m_totalCharacterCount, 5);
    const auto& records = text->m_textInfo->characterInfo;
    EXPECT_EQ(text->m_textInfo->spriteCount, 3);
    // -1 marks a plain letter; the other values are indices into the icons asset.
    const int32_t expectedIndex[] = {-1, 2, 1, 0, -1};
    // A sprite given by tag gets 0xE000 plus its index, so index 2 becomes 0xE002 and "sun" at
    // index 0 becomes 0xE000. A sprite found by character code keeps that code, 0x2601.
    const char16_t expectedCode[] = {u'a', 0xE000 + 2, 0x2601, 0xE000, u'a'};
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        const bool sprite = expectedIndex[i] >= 0;
        EXPECT_EQ(records[static_cast<size_t>(i)].elementType,
                  sprite ? Veldtype::VLD_TextElementType::Sprite : Veldtype::VLD_TextElementType::Character);
        EXPECT_EQ(records[static_cast<size_t>(i)].character, expectedCode[i]);
        if (!sprite)
            continue;
        EXPECT_EQ(records[static_cast<size_t>(i)].spriteIndex, expectedIndex[i]);
        EXPECT_EQ(records[static_cast<size_t>(i)].spriteAsset, icons);
        // The record stores an index, not a material, so the check goes through the text's
        // reference array.
        const int32_t material = records[static_cast<size_t>(i)].materialReferenceIndex;
        EXPECT_EQ(text->m_materialReferences[static_cast<size_t>(material)].material, icons->get_material())
            << "the sprite draws with its asset's material";
    }
    // Slot 0 is the font's material and slot 1 the icons' one. All three sprites share slot 1,
    // however they were given, so its count is 3.
    EXPECT_EQ(text->m_materialReferences[1].referenceCount, 3);
    EXPECT_EQ(records[4].materialReferenceIndex, 0) << "the font's material again after the sprites";
}
} // namespace VeldtypeTests
