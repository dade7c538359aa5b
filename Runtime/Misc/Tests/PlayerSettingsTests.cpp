// The player settings record: its stored field sequence, the reset defaults, the consistency
// repairs, the tolerant reading of older and partial data (renamed fields, the former splash
// colour, missing entries), and the active colour space it answers.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/Tests/SettingsTestSupport.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlayerSettingsTestsLocal
{
// Writes a stand-in record (older or partial layouts) and describes its layout, as another
// engine version would have stored it.
template <class T> void StoreValue(T& value, TypeTree& tree, ByteBuffer& bytes)
{
    // The layout and the bytes come from the same Transfer function of the same value, so the tree
    // describes exactly what is written below. The value must not change between the two passes.
    GenerateTypeTree generate(tree, 0, &value, sizeof(T));
    generate.Transfer(value, "Base");
    StreamedBinaryWrite write(0);
    MemoryCacheWriter sink(bytes);
    write.GetCachedWriter().InitWrite(sink);
    write.Transfer(value, "Base");
    // The cached writer works through a buffer, so the bytes are complete only after this call.
    // InitWrite has to come before the transfer for the same reason.
    write.GetCachedWriter().CompleteWriting();
}

// Player settings of an older layout: a few fields, one under its former name.
struct OlderSettings
{
    // Stored as the version of the root node. Tests set it to 11, 12 or 13 to land on either side
    // of a version rule.
    int16_t version = 12;
    ColorRGBAf background;
    // The former name of bundleVersion, which the reader has to map to the present field.
    core::string iPhoneBundleVersion;
    int32_t m_ActiveColorSpace = 1;
    // Never stored itself: it decides whether legacyClampBlendShapeWeights is part of the layout
    // and the data at all.
    bool storeClampFlag = false;
    bool legacyClampBlendShapeWeights = false;
    dynamic_array<int32_t> m_StackTraceTypes{kMemTempAlloc};

    static const char* GetTypeString() { return "PlayerSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(background, "m_SplashScreenBackgroundColor");
        transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
        transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        // When the flag is off, the field is missing from both the tree and the bytes, which is
        // different from a stored false.
        if (storeClampFlag)
            transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
    }
};

// Lists direct children only, in stored order. The fields of a nested record such as vrSettings
// need a call on that node.
std::vector<std::string> ChildNames(const TypeTreeIterator& node)
{
    std::vector<std::string> names;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    return names;
}
} // namespace PlayerSettingsTestsLocal

using namespace PlayerSettingsTestsLocal;

TEST(PlayerSettings, DescribesItsFieldsInStoredOrderWithoutTheReadOnlyFlag)
{
    ScopedSettings<PlayerSettings> settings;
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "PlayerSettings");
    EXPECT_EQ(root.GetNode().m_Version, 18);
    const std::vector<std::string> names = ChildNames(root);
    // 113 - 2 + 17 = 128 names: row 22 goes, and row 13 gives way to its 17 fields. A row added or
    // removed shifts the indices checked below.
    ASSERT_EQ(names.size(), 113u - 2u + 17u) << "113 rows, row 22 left out, row 13 the 17 splash fields";
    EXPECT_EQ(names[0], "productGUID");
    EXPECT_EQ(names[11], "cursorHotspot");
    // Row 13 starts at index 12 and its 17 fields fill indices 12 to 28, so row 14 follows at 29.
    EXPECT_EQ(names[12], "m_SplashScreenBackgroundColor");
    EXPECT_EQ(names[28], "m_VirtualRealitySplashScreen");
    EXPECT_EQ(names[29], "m_HolographicTrackingLossScreen");
    // Row 21 is at index 36 and row 23 directly after it at 37, which is where the read-only flag
    // of row 22 is left out.
    EXPECT_EQ(names[36], "m_MTRendering");
    EXPECT_EQ(names[37], "m_StackTraceTypes");
    // Stored names need not be valid identifiers: this one has spaces, and they must be kept for
    // the name to match.
    EXPECT_EQ(names[60], "Prepare IOS For Recording");
    EXPECT_EQ(names.back(), "legacyClampBlendShapeWeights");
    for (const std::string& name : names)
        EXPECT_NE(name, "mobileMTRenderingBaked");
    EXPECT_STREQ(FindChildNamed(root, "defaultCursor").Type(), "PPtr<Texture2D>");
    const TypeTreeIterator vr = FindChildNamed(root, "vrSettings");
    EXPECT_EQ(ChildNames(vr), (std::vector<std::string>{"none", "cardboard", "daydream", "hololens", "lumin", "oculus",
                                                        "enable360StereoCapture"}));
    // The type name is stored apart from the field name, and here the two differ.
    EXPECT_STREQ(FindChildNamed(vr, "daydream").Type(), "Google");
    // A nested field carries its own version, independent of the root's 18.
    EXPECT_EQ(FindChildNamed(root, "m_SplashScreenBackgroundLandscapeUvs").GetNode().m_Version, 2);
}

TEST(PlayerSettings, ReadsBackAResetRecordWithTheReadOnlyFlagFalse)
{
    ScopedSettings<PlayerSettings> written;
    written->productName = "Bridge Builder, a name past the inline buffer";
    written->bundleVersion = "2.4";
    written->defaultScreenOrientation = 2;
    written->m_ActiveColorSpace = 1;
    written->androidMaxAspectRatio = 2.5f;
    written->vrSettings.lumin.frameTiming = 7;
    SplashScreenLogo logo;
    // Three different durations show that the list keeps its length, order and values through the
    // round trip.
    for (float duration : {3.0f, 0.5f, 9.0f})
    {
        logo.duration = duration;
        written->m_SplashScreen.m_SplashScreenLogos.push_back(logo);
    }
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*written, bytes);

    ScopedSettings<PlayerSettings> read;
    // Set to true beforehand, so that a false after the read must come from the reader and not
    // from the reset value.
    read->mobileMTRenderingBaked = true;
    // The returned count equals the buffer size, so the reader used up all the data. A field that
    // is read but not written, or the reverse, would normally upset this.
    EXPECT_EQ(ReadObject(*read, bytes), bytes.size());
    EXPECT_FALSE(read->mobileMTRenderingBaked) << "the padding byte after m_MTRendering";
    EXPECT_TRUE(read->m_MTRendering);
    EXPECT_STREQ(read->productName.c_str(), written->productName.c_str());
    EXPECT_STREQ(read->bundleVersion.c_str(), "2.4");
    // Not set above, so this is a reset default that went through the data.
    EXPECT_STREQ(read->macAppStoreCategory.c_str(), "public.app-category.games");
    EXPECT_EQ(read->defaultScreenOrientation, 2);
    EXPECT_EQ(read->GetColorSpace(), 1);
    EXPECT_EQ(read->androidMaxAspectRatio, 2.5f);
    EXPECT_EQ(read->vrSettings.lumin.frameTiming, 7);
    EXPECT_EQ(read->vrSettings.lumin.glCacheMaxFileSize, 8388608u);
    EXPECT_EQ(read->m_StackTraceTypes.size(), 6u);
    ASSERT_EQ(read->m_ColorGamuts.size(), 1u);
    ASSERT_EQ(read->GetSplashScreenSettings().m_SplashScreenLogos.size(), 3u);
    EXPECT_EQ(read->GetSplashScreenSettings().m_SplashScreenLogos[1].duration, 0.5f);
    EXPECT_EQ(read->GetSplashScreenSettings().m_SplashScreenLogos[2].duration, 9.0f);
    EXPECT_TRUE(read->GetSplashScreenSettings().m_SplashScreenBackgroundColor ==
                SplashScreenSettings::kDefaultBackgroundColor);

    // The converting reader of the same bytes under the generated layout gives the same record.
    TypeTree tree;
    GenerateObjectTree(*written, tree);
    ScopedSettings<PlayerSettings> safe;
    EXPECT_EQ(SafeReadObject(*safe, tree, bytes), bytes.size());
    EXPECT_STREQ(safe->productName.c_str(), written->productName.c_str());
    EXPECT_EQ(safe->vrSettings.lumin.frameTiming, 7);
    EXPECT_EQ(safe->GetSplashScreenSettings().m_SplashScreenLogos.size(), 3u);
    // The field is in this layout, so its stored false stands. The older layout further down lacks
    // it and yields true.
    EXPECT_FALSE(safe->legacyClampBlendShapeWeights);
}

TEST(PlayerSettings, RepairsOutOfRangeValuesWhenCheckedForConsistency)
{
    struct Case
    {
        int32_t colorSpace, density;
        uint32_t threshold;
        int32_t expectedColorSpace, expectedDensity;
        uint32_t expectedThreshold;
    };
    // The colour space is held to 0..1, the density to 30..1000 and the threshold to at most 100.
    // The first case breaks all three: 5 becomes 1, 0 becomes 30 and 250 becomes 100. The later
    // ones sit on the limits or one step past them, such as 29 to 30 and 1001 to 1000. The
    // threshold is unsigned, so it has no lower repair.
    const Case cases[] = {
        {5, 0, 250, 1, 30, 100},  {-3, 5000, 100, 0, 1000, 100}, {1, 30, 99, 1, 30, 99},
        {0, 1000, 101, 0, 1000, 100}, {0, 29, 0, 0, 30, 0},      {0, 1001, 0, 0, 1000, 0},
    };
    // One record serves all cases, since each case assigns all three fields before the check.
    ScopedSettings<PlayerSettings> settings;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "colour space " << c.colorSpace << " density " << c.density);
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->targetPixelDensity = c.density;
        settings->xboxOnePresentImmediateThreshold = c.threshold;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_ActiveColorSpace, c.expectedColorSpace);
        EXPECT_EQ(settings->targetPixelDensity, c.expectedDensity);
        EXPECT_EQ(settings->xboxOnePresentImmediateThreshold, c.expectedThreshold);
    }
}

TEST(PlayerSettings, KeepsSixStackTraceEntriesWhenTheStoredListHasAnotherLength)
{
    ScopedSettings<PlayerSettings> settings;
    // Eight entries: the first six stay as they are and the last two are cut off.
    settings->m_StackTraceTypes.assign({0, 2, 0, 2, 0, 2, 1, 1});
    settings->CheckConsistency();
    EXPECT_EQ(std::vector<int32_t>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()),
              (std::vector<int32_t>{0, 2, 0, 2, 0, 2}));
    // Two entries: both stay in front, and the four missing ones are filled with 1.
    settings->m_StackTraceTypes.assign({2, 0});
    settings->CheckConsistency();
    EXPECT_EQ(std::vector<int32_t>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()),
              (std::vector<int32_t>{2, 0, 1, 1, 1, 1}));
    settings->m_StackTraceTypes.assign({2});
    // Reset grows the list from one entry to six without clearing it first, unlike a plain return
    // to defaults.
    settings->Reset(); // entries present keep their values
    EXPECT_EQ(settings->m_StackTraceTypes[0], 2);
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u);
}

TEST(PlayerSettings, AnswersAutorotationPerOrientationAndReportsAnIndexOutOfRange)
{
    ScopedSettings<PlayerSettings> settings;
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeLeft = false;
    // The two flags cleared above account for the false at indices 1 and 3, while 0 and 2 keep the
    // reset answer. Indices -1 and 4 also answer false, so only the log message tells a bad index
    // from a forbidden orientation.
    const struct
    {
        int32_t index;
        bool allowed;
        bool reported;
    } cases[] = {{-1, false, true}, {0, true, false}, {1, false, false}, {2, true, false}, {3, false, false},
                 {4, false, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // A new capture for each case keeps the message caused by index -1 from counting for the
        // indices after it.
        LogCapture capture;
        EXPECT_EQ(settings->GetAutorotationAllowed(c.index), c.allowed);
        EXPECT_EQ(capture.HasEntryContaining("orientation out of range"), c.reported);
    }
}

TEST(PlayerSettings, FillsRenamedFieldsAndDefaultsWhenReadingAnOlderLayout)
{
    OlderSettings older;
    older.iPhoneBundleVersion = "3.1";
    older.m_ActiveColorSpace = 1;
    // Two entries instead of six, to show below which step mends the length.
    older.m_StackTraceTypes.assign({0, 0});
    TypeTree stored;
    ByteBuffer bytes(kMemTempAlloc);
    StoreValue(older, stored, bytes);

    ScopedSettings<PlayerSettings> settings;
    SafeReadObject(*settings, stored, bytes);
    // The stored field is called iPhoneBundleVersion, so this value can only arrive through the
    // renaming.
    EXPECT_STREQ(settings->bundleVersion.c_str(), "3.1");
    EXPECT_EQ(settings->GetColorSpace(), 1);
    EXPECT_TRUE(settings->legacyClampBlendShapeWeights) << "data from before the field existed";
    EXPECT_EQ(settings->defaultScreenWidth, 1024) << "absent fields keep their value";
    EXPECT_EQ(settings->vrSettings.lumin.glCacheMaxBlobSize, 524288u);
    // Reading takes the list as stored, and the length is mended only by CheckConsistency. Code
    // that indexes all six entries needs that call after a read.
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 2u);
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u);

    // Now the field is stored as false, and the reader must take that value instead of the true it
    // assumes when the field is missing.
    older.storeClampFlag = true;
    older.legacyClampBlendShapeWeights = false;
    TypeTree withFlag;
    ByteBuffer flagBytes(kMemTempAlloc);
    StoreValue(older, withFlag, flagBytes);
    // A new record is used because the first one already holds true from the read above.
    ScopedSettings<PlayerSettings> flagged;
    SafeReadObject(*flagged, withFlag, flagBytes);
    EXPECT_FALSE(flagged->legacyClampBlendShapeWeights);
}

TEST(PlayerSettings, ReplacesTheFormerSplashColourOnlyInDataOfVersionTwelveOrOlder)
{
    const ColorRGBAf former = SplashScreenSettings::kFormerDefaultBackgroundColor;
    // Differs from the former default in alpha alone, to show that the replacement needs a match
    // of the whole colour.
    const ColorRGBAf almost(former.r, former.g, former.b, 0.5f);
    // Version 12 is the last one whose former default is replaced. From 13 on the same colour is
    // kept as stored, and a colour that merely comes close is kept even in version 12.
    const struct
    {
        int16_t version;
        ColorRGBAf stored;
        ColorRGBAf expected;
    } cases[] = {
        {12, former, SplashScreenSettings::kDefaultBackgroundColor},
        {11, former, SplashScreenSettings::kDefaultBackgroundColor},
        {13, former, former},
        {12, almost, almost},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        OlderSettings older;
        older.version = c.version;
        older.background = c.stored;
        TypeTree stored;
        ByteBuffer bytes(kMemTempAlloc);
        StoreValue(older, stored, bytes);
        ScopedSettings<PlayerSettings> settings;
        SafeReadObject(*settings, stored, bytes);
        EXPECT_TRUE(settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor == c.expected);
    }
}

TEST(PlayerSettings, AnswersTheActiveColourSpaceOnlyWhileInItsSlot)
{
    // With no player settings in the slot the answer is -1, which callers must tell apart from the
    // colour spaces 0 and 1.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    {
        // The slot argument puts the record into the manager context, where the global getters
        // look for it. It stays there for this block only.
        ScopedSettings<PlayerSettings> settings(kPlayerSettingsSlot);
        EXPECT_EQ(GetPlayerSettingsPtr(), &*settings);
        EXPECT_EQ(GetActiveColorSpace(), 0);
        settings->m_ActiveColorSpace = 1;
        // The change shows at once, so the getter reads the record on each call and keeps no copy
        // of its own.
        EXPECT_EQ(GetActiveColorSpace(), 1);
    }
    // The end of the block has emptied the slot, so the getter gives null and no pointer to the
    // destroyed record.
    EXPECT_EQ(GetPlayerSettingsPtr(), nullptr);
    EXPECT_EQ(GetActiveColorSpace(), -1);
}

TEST(PlayerSettings, StoresTheURLWhenNoScriptingManagerExists)
{
    ScopedSettings<PlayerSettings> settings;
    // The URL must be kept on the record, and read back unchanged, even when there is no scripting
    // manager to tell.
    settings->SetAbsoluteURL(core::string("quarn://level/7"));
    EXPECT_STREQ(settings->GetAbsoluteURL().c_str(), "quarn://level/7");
}

TEST(SplashScreenSettings, ClampsTheOverlayOpacityAtZeroWhenRead)
{
    SplashScreenSettings splash;
    splash.Reset();
    // The field is written directly, past any setter, so the limit has to be applied by the
    // getter: -0.5 reads as 0, while 0.25 passes unchanged.
    splash.m_SplashScreenOverlayOpacity = -0.5f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.0f);
    splash.m_SplashScreenOverlayOpacity = 0.25f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.25f);
    // After Reset the background rectangle spans the whole 0..1 range in both directions.
    EXPECT_TRUE(splash.GetBackgroundLandscapeUvs() == Rectf(0.0f, 0.0f, 1.0f, 1.0f));
}
