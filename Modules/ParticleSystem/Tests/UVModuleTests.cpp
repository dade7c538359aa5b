// The texture-sheet module's settings: defaults and reset, the stored form with its clamps and the old
// random-row switch, the row check, and the sprite frame table built from sprites and their textures.
#include "Modules/ParticleSystem/Modules/UVModule.h"
#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Renderers/2D/Common/Sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace UVModuleTestsDetail
{
// The fields of a stored module; absent optionals are not stored.
struct StoredUV
{
    // Cases are written at the module's current version unless they override it, so only the ones
    // that set version 1 reach the old random-row handling.
    int32_t version = UVModule::kVersion;
    std::optional<int32_t> mode{};
    std::optional<int32_t> timeMode{};
    std::optional<float> fps{};
    std::optional<float> frameOverTimeScalar{};
    std::optional<float> frameOverTimeMinScalar{};
    std::optional<float> startFrameScalar{};
    std::optional<int32_t> tilesX{};
    std::optional<int32_t> tilesY{};
    std::optional<int32_t> animationType{};
    std::optional<int32_t> rowMode{};
    std::optional<bool> randomRow{};

    static const char* GetTypeString() { return "UVModule"; }
    // Both the type tree and the bytes come from this one method, so the two describe the same
    // layout for whichever fields are set. The position of a field in the record is fixed by the
    // order of the calls here, not by the order in which a case names its fields.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        // An empty field leaves neither a tree node nor any bytes, so the reader sees a record
        // that never had that name. This is how a case tests a missing setting rather than a zero
        // one.
        auto optional = [&transfer](auto& field, const char* name) {
            if (field.has_value())
                transfer.Transfer(*field, name);
        };
        optional(mode, "mode");
        optional(timeMode, "timeMode");
        optional(fps, "fps");
        // The minimum is stored only along with the main scalar; a minimum given alone is dropped.
        // TwoConstants is used because the curve must carry both ends for both clamps to be
        // checked.
        if (frameOverTimeScalar.has_value())
        {
            MinMaxCurve curve(kMemParticles);
            curve.Reset(MinMaxCurveState::TwoConstants, *frameOverTimeScalar);
            curve.SetMinScalar(frameOverTimeMinScalar.value_or(0.0f));
            transfer.Transfer(curve, "frameOverTime");
        }
        if (startFrameScalar.has_value())
        {
            MinMaxCurve curve(kMemParticles);
            curve.Reset(MinMaxCurveState::Constant, *startFrameScalar);
            transfer.Transfer(curve, "startFrame");
        }
        optional(tilesX, "tilesX");
        optional(tilesY, "tilesY");
        optional(animationType, "animationType");
        optional(rowMode, "rowMode");
        optional(randomRow, "randomRow");
    }
};

// Reads through the type tree instead of trusting the byte layout, so a record may lack fields or
// hold one such as randomRow that the module itself does not write. The same object must feed the
// tree and the bytes, with no field set or cleared in between, or the tree would describe other
// data.
void LoadStored(StoredUV& stored, UVModule& module)
{
    TypeTree tree;
    GenerateValueTree(stored, tree);
    ByteBuffer bytes(kMemTest);
    WriteValue(stored, bytes);
    SafeReadValue(module, tree, bytes);
}

// Expects a module that was only constructed. A module that has been reset after holding sprites
// does not pass, because it keeps its first sprite while this check wants the null reference.
void ExpectFreshModule(const UVModule& m)
{
    EXPECT_FALSE(m.GetEnabled());
    EXPECT_EQ(m.mode, UVMode::Grid);
    EXPECT_EQ(m.tilesX, 1);
    EXPECT_EQ(m.tilesY, 1);
    EXPECT_EQ(m.timeMode, UVTimeMode::Lifetime);
    EXPECT_EQ(m.fps, 30.0f);
    EXPECT_EQ(m.cycles, 1.0f);
    EXPECT_EQ(m.speedRange.x, 0.0f);
    EXPECT_EQ(m.speedRange.y, 1.0f);
    EXPECT_EQ(m.animationType, UVAnimationType::WholeSheet);
    EXPECT_EQ(m.rowMode, UVRowMode::Random);
    EXPECT_EQ(m.rowIndex, 0);
    // All bits are set in -1, so the default mask selects every channel.
    EXPECT_EQ(m.uvChannelMask, -1);
    EXPECT_EQ(m.frameOverTime.GetState(), MinMaxCurveState::Curve);
    EXPECT_EQ(m.frameOverTime.GetScalar(), 0.9999f);
    // Half of 0.9999 at half of the lifetime: the scalar multiplies a default curve that has
    // reached 0.5 there. The scalar stays just below 1, the same ceiling that stored values are
    // clamped to.
    EXPECT_FLOAT_EQ(m.frameOverTime.Evaluate(0.5f, 0.0f), 0.49995f);
    EXPECT_EQ(m.startFrame.GetState(), MinMaxCurveState::Constant);
    EXPECT_EQ(m.startFrame.GetScalar(), 0.0f);
    // The list starts with one entry holding a null reference, not empty. The assert stops the
    // function before the next line would index an empty list.
    ASSERT_EQ(m.sprites.size(), 1u);
    EXPECT_EQ(m.sprites[0].sprite.GetInstanceID(), 0);
    EXPECT_EQ(m.GetFrameCount(), 1);
}

// The expected floats come in the order uvMin, uvMax, pivotOffset, size, each as x then y. The
// loop runs over the expected list, so that list may hold at most eight values, and a shorter one
// checks only the leading floats.
void ExpectFrame(const SpriteFrameUV& frame, const std::vector<float>& expected)
{
    const float actual[] = {frame.uvMin.x,       frame.uvMin.y,       frame.uvMax.x, frame.uvMax.y,
                            frame.pivotOffset.x, frame.pivotOffset.y, frame.size.x,  frame.size.y};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "float " << i;
}

// Textures and sprites made for one test and destroyed after it.
class UVModuleSpriteTest : public testing::Test
{
protected:
    // Walking the list backwards destroys the objects in reverse order of creation, and a texture
    // has to exist before a sprite can be made on it. Looking each ID up again means an object
    // that is already gone is skipped instead of being destroyed twice.
    void TearDown() override
    {
        // Sprites first: they refer to the textures.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (Object* object = InstanceIDToObject(*it))
                DestroySingleObject(object);
    }

    // The ID is recorded before the texture is initialised, so a failed initialisation still gets
    // cleaned up. The check is an EXPECT because the fatal ASSERT macros can only be used in
    // functions that return void.
    Texture2D& MakeTexture(int32_t size)
    {
        Texture2D* texture = Object::Produce<Texture2D>();
        texture->Reset();
        m_Made.push_back(texture->GetInstanceID());
        EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, 1));
        return *texture;
    }

    // The rectangle is in texels of the given texture, so a width of 64 on a 256 texture covers
    // 0.25 of the UV range. The pivot is the middle of the rectangle, which goes with the zero
    // pivot offsets in the expected frames. The caller gets a reference by instance ID; the
    // fixture remains responsible for destroying the sprite.
    PPtr<Object> MakeSprite(Texture2D& texture, const Rectf& rect)
    {
        Sprite* sprite = Object::Produce<Sprite>();
        sprite->Reset();
        m_Made.push_back(sprite->GetInstanceID());
        sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
        sprite->Initialize(&texture, rect, Vector2f(0.5f, 0.5f), 100.0f, 0, SpriteMeshType::FullRect,
                           Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
        return PPtr<Object>(sprite->GetInstanceID());
    }

    // Enabled in Sprites mode with the given references.
    static void UseSprites(UVModule& module, const std::vector<PPtr<Object>>& references)
    {
        module.SetEnabled(true);
        module.mode = UVMode::Sprites;
        // A new module already holds one null entry. Without the clear that entry would come first
        // in the list, and the first sprite matters when the frames fall back to it.
        module.sprites.clear();
        for (const PPtr<Object>& reference : references)
            module.sprites.push_back(SpriteData{reference});
    }

    // Instance IDs in order of creation, which TearDown relies on.
    std::vector<int32_t> m_Made;
};
} // namespace UVModuleTestsDetail

using namespace UVModuleTestsDetail;

TEST(UVModule, AFreshModuleAndAResetOneHoldTheDefaultsAndResetKeepsOnlyTheFirstSprite)
{
    UVModule fresh(kMemParticles);
    ExpectFreshModule(fresh);

    UVModule module(kMemParticles);
    module.SetEnabled(true);
    module.tilesX = 4;
    module.rowMode = UVRowMode::Custom;
    module.startFrame.Reset(MinMaxCurveState::TwoConstants, 0.5f);
    module.sprites.clear();
    // Three entries show that Reset cuts the list down to its first one, 11, rather than emptying
    // it or putting the null default back. Only the ID numbers are compared.
    for (int32_t id : {11, 12, 13})
        module.sprites.push_back(SpriteData{PPtr<Object>(id)});
    module.spriteFrames.resize_initialized(2);
    module.Reset();
    EXPECT_EQ(module.tilesX, 1);
    EXPECT_EQ(module.rowMode, UVRowMode::Random);
    EXPECT_EQ(module.startFrame.GetState(), MinMaxCurveState::Constant);
    ASSERT_EQ(module.sprites.size(), 1u);
    EXPECT_EQ(module.sprites[0].sprite.GetInstanceID(), 11);
    // Reset leaves the frame table at the size it had. PrepareSpriteFrames is what fills it, so
    // the table can be out of step with the settings until that runs.
    EXPECT_EQ(module.spriteFrames.size(), 2u);
}

TEST(UVModule, StoredValuesAreClampedAndVersionOneReadsTheRandomRowSwitch)
{
    struct Case
    {
        const char* name;
        StoredUV stored;
        std::function<void(const UVModule&)> check;
    };
    // Values out of range go to the nearest end, not to the default: animationType 9 becomes
    // SingleRow although a fresh module has WholeSheet. The lower limit on fps keeps it above
    // zero. At version 1 a false randomRow gives Custom and a missing one counts as on, giving
    // Random; at the current version the switch has no effect and rowMode decides. Designated
    // initializers must follow the order in which StoredUV declares its fields.
    const std::vector<Case> cases = {
        {"tilesX 0", {.tilesX = 0}, [](const UVModule& m) { EXPECT_EQ(m.tilesX, 1); }},
        {"tilesX -5", {.tilesX = -5}, [](const UVModule& m) { EXPECT_EQ(m.tilesX, 1); }},
        {"tilesY 2", {.tilesY = 2}, [](const UVModule& m) { EXPECT_EQ(m.tilesY, 2); }},
        {"fps 0", {.fps = 0.0f}, [](const UVModule& m) { EXPECT_EQ(m.fps, 0.0001f); }},
        {"fps 1e9", {.fps = 1e9f}, [](const UVModule& m) { EXPECT_EQ(m.fps, 100000.0f); }},
        {"timeMode 7", {.timeMode = 7}, [](const UVModule& m) { EXPECT_EQ(m.timeMode, UVTimeMode::Fps); }},
        {"timeMode -1", {.timeMode = -1}, [](const UVModule& m) { EXPECT_EQ(m.timeMode, UVTimeMode::Lifetime); }},
        {"mode 5", {.mode = 5}, [](const UVModule& m) { EXPECT_EQ(m.mode, UVMode::Sprites); }},
        {"mode -3", {.mode = -3}, [](const UVModule& m) { EXPECT_EQ(m.mode, UVMode::Grid); }},
        {"animationType 9", {.animationType = 9},
         [](const UVModule& m) { EXPECT_EQ(m.animationType, UVAnimationType::SingleRow); }},
        {"rowMode 4", {.rowMode = 4}, [](const UVModule& m) { EXPECT_EQ(m.rowMode, UVRowMode::MeshIndex); }},
        {"startFrame 1.5", {.startFrameScalar = 1.5f}, [](const UVModule& m) { EXPECT_EQ(m.startFrame.GetScalar(), 0.9999f); }},
        {"startFrame -2", {.startFrameScalar = -2.0f}, [](const UVModule& m) { EXPECT_EQ(m.startFrame.GetScalar(), 0.0f); }},
        {"frameOverTime 1.5 and -2",
         {.frameOverTimeScalar = 1.5f, .frameOverTimeMinScalar = -2.0f},
         [](const UVModule& m) {
             // Both ends of the curve are clamped on their own: 1.5 comes down to 0.9999 and -2
             // comes up to 0.
             EXPECT_EQ(m.frameOverTime.GetScalar(), 0.9999f);
             EXPECT_EQ(m.frameOverTime.GetMinScalar(), 0.0f);
         }},
        {"version 1, randomRow false", {.version = 1, .rowMode = 1, .randomRow = false},
         [](const UVModule& m) { EXPECT_EQ(m.rowMode, UVRowMode::Custom); }},
        {"version 1 without randomRow", {.version = 1, .rowMode = 0},
         [](const UVModule& m) { EXPECT_EQ(m.rowMode, UVRowMode::Random); }},
        {"version 2 ignores randomRow", {.rowMode = 2, .randomRow = false},
         [](const UVModule& m) { EXPECT_EQ(m.rowMode, UVRowMode::MeshIndex); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case is const, but LoadStored needs an object it can change because Transfer is not
        // a const method. The module is also new for each case, so a field absent from the record
        // cannot show a value left by an earlier case.
        StoredUV stored = c.stored;
        UVModule module(kMemParticles);
        LoadStored(stored, module);
        c.check(module);
    }
}

// The settings are given values that differ from the defaults listed in ExpectFreshModule, so a
// field lost on the way would show up as its default. Row 4 is the last valid one for five rows,
// so a row check during reading would not change it.
TEST(UVModule, AStreamedRoundTripKeepsEverySettingAndTheSpriteReferences)
{
    UVModule written(kMemParticles);
    written.SetEnabled(true);
    written.mode = UVMode::Sprites;
    written.timeMode = UVTimeMode::Speed;
    written.fps = 12.0f;
    written.speedRange = Vector2f(2.0f, 8.0f);
    written.tilesX = 3;
    written.tilesY = 5;
    written.animationType = UVAnimationType::SingleRow;
    written.rowIndex = 4;
    written.cycles = 2.5f;
    written.uvChannelMask = 5;
    written.rowMode = UVRowMode::MeshIndex;
    written.flipU = 0.25f;
    written.flipV = 1.0f;
    written.startFrame.Reset(MinMaxCurveState::Constant, 0.5f);
    written.sprites.clear();
    written.sprites.push_back(SpriteData{PPtr<Object>(21)});
    written.sprites.push_back(SpriteData{PPtr<Object>(22)});
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);

    UVModule read(kMemParticles);
    // Unlike LoadStored, no type tree is passed here. Reading therefore depends on the module
    // visiting the same fields in the same order as when it was written.
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_EQ(read.mode, UVMode::Sprites);
    EXPECT_EQ(read.timeMode, UVTimeMode::Speed);
    EXPECT_EQ(read.fps, 12.0f);
    EXPECT_EQ(read.speedRange.x, 2.0f);
    EXPECT_EQ(read.speedRange.y, 8.0f);
    EXPECT_EQ(read.tilesX, 3);
    EXPECT_EQ(read.tilesY, 5);
    EXPECT_EQ(read.animationType, UVAnimationType::SingleRow);
    EXPECT_EQ(read.rowIndex, 4);
    EXPECT_EQ(read.cycles, 2.5f);
    EXPECT_EQ(read.uvChannelMask, 5);
    EXPECT_EQ(read.rowMode, UVRowMode::MeshIndex);
    EXPECT_EQ(read.flipU, 0.25f);
    EXPECT_EQ(read.flipV, 1.0f);
    EXPECT_EQ(read.startFrame.GetScalar(), 0.5f);
    ASSERT_EQ(read.sprites.size(), 2u);
    EXPECT_EQ(read.sprites[1].sprite.GetInstanceID(), 22);

    // Shifting the IDs by a fixed amount shows that the remap pass reaches both sprite references
    // and writes the new ID back: 21 becomes 1021 and 22 becomes 1022. The functor is handed over
    // by address and has to outlive the transfer.
    struct AddThousand : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t oldInstanceID, FieldMetaFlags) override { return oldInstanceID + 1000; }
    } functor;
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(read, "UVModule");
    EXPECT_EQ(read.sprites[0].sprite.GetInstanceID(), 1021);
    EXPECT_EQ(read.sprites[1].sprite.GetInstanceID(), 1022);
}

TEST(UVModule, TheStoredFormHasTheVersionTheSpriteArrayAndTheCompactSpeedRange)
{
    UVModule module(kMemParticles);
    TypeTree tree;
    GenerateValueTree(module, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, UVModule::kVersion);
    std::vector<std::string> names;
    // Only direct children are visited, so a curve counts as one name and its inner fields are not
    // listed.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        names.emplace_back(child.Name());
        if (names.back() == "speedRange")
        {
            EXPECT_NE(child.GetNode().m_MetaFlag & kMetaCompactValue, 0u);
        }
    }
    // The comparison is exact and ordered, reading each row from left to right. Adding, renaming
    // or moving a stored field means changing this list, and a moved field also changes what plain
    // streamed reading expects. randomRow is absent because the module reads it from old records
    // but does not write it.
    const std::vector<std::string> expected = {"enabled",   "mode",          "timeMode",      "fps",
                                               "frameOverTime", "startFrame", "speedRange",    "tilesX",
                                               "tilesY",    "animationType", "rowIndex",      "cycles",
                                               "uvChannelMask", "rowMode",   "sprites",       "flipU",
                                               "flipV"};
    EXPECT_EQ(names, expected);
}

TEST(UVModule, CheckConsistencyKeepsTheRowWithinTheGrid)
{
    struct Case
    {
        int32_t rowIndex;
        int32_t expected;
    };
    // With four rows the valid indices are 0 to 3, so 7 drops to 3, -1 rises to 0, and 2 stays as
    // it is.
    for (const Case c : {Case{7, 3}, Case{-1, 0}, Case{2, 2}})
    {
        UVModule module(kMemParticles);
        module.tilesY = 4;
        module.rowIndex = c.rowIndex;
        module.CheckConsistency();
        EXPECT_EQ(module.rowIndex, c.expected) << "row " << c.rowIndex;
    }
}

TEST_F(UVModuleSpriteTest, SpriteFramesComeFromTheSpritesRectanglesOnOneTextureElseFromTheFirstSprite)
{
    Texture2D& sheet = MakeTexture(256);
    Texture2D& other = MakeTexture(128);
    const PPtr<Object> wide = MakeSprite(sheet, Rectf(0.0f, 0.0f, 64.0f, 64.0f));
    const PPtr<Object> narrow = MakeSprite(sheet, Rectf(64.0f, 0.0f, 32.0f, 64.0f));
    const PPtr<Object> elsewhere = MakeSprite(other, Rectf(0.0f, 0.0f, 32.0f, 32.0f));
    // The wide sprite covers 64 of 256 texels each way, hence 0.25, and its size is 1 by 1. The
    // narrow one runs from texel 64 to 96, giving 0.25 to 0.375 in u, and its size of 0.5 by 1
    // reflects half the width at the same height.
    const std::vector<float> wideFrame = {0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0f, 1.0f, 1.0f};
    const std::vector<float> emptyFrame = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
    const uint32_t sheetId = sheet.GetTextureID().m_ID;
    // Zero is the expected texture ID when there is no usable sprite, so the sheet's own ID must
    // not be zero or the cases could not be told apart.
    ASSERT_NE(sheetId, 0u);

    struct Case
    {
        const char* name;
        std::vector<PPtr<Object>> sprites;
        std::vector<std::vector<float>> frames;
        uint32_t textureId;
    };
    // A reference to a texture counts as no sprite, just like a null one, and two such entries
    // still give a single empty frame, the same as an empty list. When the sprites lie on
    // different textures, the number of frames still matches the list, but each frame repeats the
    // first sprite's rectangle and the key names the first sprite's texture.
    const std::vector<Case> cases = {
        {"empty list", {}, {emptyFrame}, 0},
        {"null entries", {PPtr<Object>(), PPtr<Object>(sheet.GetInstanceID())}, {emptyFrame}, 0},
        {"one texture", {wide, narrow}, {wideFrame, {0.25f, 0.0f, 0.375f, 0.25f, 0.0f, 0.0f, 0.5f, 1.0f}}, sheetId},
        {"two textures", {wide, elsewhere}, {wideFrame, wideFrame}, sheetId},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UVModule module(kMemParticles);
        UseSprites(module, c.sprites);
        // The key starts with values that no case expects, so the checks prove that both members
        // are written, even when the result is zero.
        ParticleSpriteTextureKey key{77, 78};
        module.PrepareSpriteFrames(key);
        EXPECT_EQ(key.textureId, c.textureId);
        EXPECT_EQ(key.next, 0u);
        ASSERT_EQ(module.spriteFrames.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i)
            ExpectFrame(module.spriteFrames[i], c.frames[i]);
        EXPECT_EQ(module.GetFrameCount(), static_cast<int32_t>(c.frames.size()));
    }
}

TEST_F(UVModuleSpriteTest, GridModeLeavesTheSpriteFramesAndClearsTheTexture)
{
    Texture2D& sheet = MakeTexture(256);
    UVModule module(kMemParticles);
    UseSprites(module, {MakeSprite(sheet, Rectf(0.0f, 0.0f, 64.0f, 64.0f))});
    // The mode is switched after a usable sprite has been set up, so the cleared texture can only
    // come from Grid mode and not from a missing sprite. The three frames differ from the single
    // one that a rebuild from this list would give.
    module.mode = UVMode::Grid;
    module.spriteFrames.resize_initialized(3);
    ParticleSpriteTextureKey key{77, 78};
    module.PrepareSpriteFrames(key);
    EXPECT_EQ(key.textureId, 0u);
    EXPECT_EQ(key.next, 0u);
    EXPECT_EQ(module.spriteFrames.size(), 3u);
}
