/*
 * Exercises UserDefaults as a store backed by a file. Values are set on one instance, saved with
 * Synchronize and read by a second instance on the same path, so that only the file connects the
 * two. Registered defaults form a layer beneath the stored values: they answer lookups and show up
 * among the keys but stay out of the file. A file with refused lines is copied aside under the
 * suffix .unreadable, so a later save does not lose its text.
 */
#include "StandIns/Foundation/UserDefaults.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/UserDefaultsFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

TEST(UserDefaults, KeepsValuesAndKindsWhenANewInstanceReadsTheFile)
{
    FoundationTestFolder folder;
    // The fixture itself creates the App folder but not Library, so saving here also depends on
    // that folder being made along the way.
    const std::string path = folder.Library() + "/prefs.defaults";
    {
        UserDefaults defaults(path.c_str());
        defaults.SetInteger("level", 12);
        defaults.SetFloat("volume", 0.1f);
        // The length is given apart from the text: 12 bytes, without the terminating zero.
        defaults.SetString("name", "Ada Lovelace", 12);
        defaults.SetBoolean("sound", true);
        defaults.SetDouble("ratio", 1.0 / 3.0);
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults reread(path.c_str());
    DefaultsValue value;
    ASSERT_TRUE(reread.GetValue("level", value));
    // The type codes are the letters that open the lines in the file, so a matching code shows
    // that the kind was stored and not guessed from the value.
    EXPECT_EQ(value.GetTypeCode(), 'q');
    EXPECT_EQ(value.integer, 12);
    ASSERT_TRUE(reread.GetValue("volume", value));
    EXPECT_EQ(value.GetTypeCode(), 'f');
    // The float is held in real as a double. It is narrowed before the comparison because 0.1f
    // widened to double differs from the double 0.1.
    EXPECT_EQ(static_cast<float>(value.real), 0.1f);
    ASSERT_TRUE(reread.GetValue("name", value));
    EXPECT_EQ(value.kind, DefaultsValueKind::String);
    EXPECT_EQ(value.text, "Ada Lovelace");
    ASSERT_TRUE(reread.GetValue("sound", value));
    EXPECT_EQ(value.GetTypeCode(), 'c');
    ASSERT_TRUE(reread.GetValue("ratio", value));
    EXPECT_EQ(value.real, 1.0 / 3.0);
}

TEST(UserDefaults, NeverSavesTheRegisteredDefaults)
{
    FoundationTestFolder folder;
    const std::string path = folder.Library() + "/prefs.defaults";
    UserDefaults defaults(path.c_str());
    dynamic_array<DefaultsEntry> registered;
    DefaultsEntry& entry = registered.emplace_back();
    entry.key.assign("music");
    entry.value.kind = DefaultsValueKind::Boolean;
    entry.value.integer = 1;
    defaults.RegisterDefaults(registered);
    // Gives the save something of its own to write, so that the missing "music" below is not
    // merely the sign of an empty or absent file.
    defaults.SetInteger("written", 1);
    ASSERT_TRUE(defaults.Synchronize());
    UserDefaults reread(path.c_str());
    DefaultsValue value;
    EXPECT_FALSE(reread.GetValue("music", value));
    EXPECT_TRUE(reread.GetValue("written", value));
    EXPECT_TRUE(defaults.GetValue("music", value)) << "the registering instance still answers with it";
}

TEST(UserDefaults, KeepsACopyOfAFileItCouldNotReadWhole)
{
    FoundationTestFolder folder;
    const std::string damaged = std::string(kUserDefaultsFileHeader) + "\nq good 5\nq bad 5x\n";
    const std::string path = folder.Write("Library/prefs.defaults", damaged);
    LogCapture log;
    UserDefaults defaults(path.c_str());
    DefaultsValue value;
    ASSERT_TRUE(defaults.GetValue("good", value));
    EXPECT_EQ(value.integer, 5);
    EXPECT_TRUE(log.HasEntryContaining("prefs.defaults:3:"));
    // The copy exists before any save and holds the full text, including the refused line that the
    // loaded values no longer contain.
    EXPECT_EQ(FoundationTestFolder::Read(path + ".unreadable"), damaged);
    defaults.SetInteger("good", 6);
    EXPECT_TRUE(defaults.Synchronize());
    EXPECT_EQ(FoundationTestFolder::Read(path + ".unreadable"), damaged) << "the save leaves the copy alone";
}

TEST(UserDefaults, ListsEachKeyOnceAndForgetsRemovedOnes)
{
    FoundationTestFolder folder;
    UserDefaults defaults((folder.Library() + "/prefs.defaults").c_str());
    dynamic_array<DefaultsEntry> registered;
    registered.emplace_back().key.assign("shared");
    registered.emplace_back().key.assign("bundleOnly");
    defaults.RegisterDefaults(registered);
    // Puts this key in both layers, where CopyKeys must merge it into one.
    defaults.SetInteger("shared", 1);
    defaults.SetInteger("own", 2);
    dynamic_array<core::string> keys;
    defaults.CopyKeys(keys);
    ASSERT_EQ(keys.size(), 3u);
    // Stored keys come first and sorted, since "shared" was set before "own"; registered keys that
    // are not stored follow.
    EXPECT_EQ(keys[0], "own");
    EXPECT_EQ(keys[1], "shared");
    EXPECT_EQ(keys[2], "bundleOnly");
    defaults.RemoveValue("own");
    DefaultsValue value;
    EXPECT_FALSE(defaults.GetValue("own", value));
}

TEST(UserDefaults, KeepsKeysThatDifferOnlyFromANulByteOnWhenSaved)
{
    FoundationTestFolder folder;
    const std::string header = std::string(kUserDefaultsFileHeader) + "\n";
    // Four different keys: a, a with a zero byte, the same followed by b, and a followed by byte
    // 1. Handling them as C strings would cut the second and third down to the first.
    const std::string stored = "q a 1\nq a%00 2\nq a%00b 3\nq a%01 4\n";
    const std::string path = folder.Write("Library/prefs.defaults", header + stored);
    {
        UserDefaults defaults(path.c_str());
        defaults.SetInteger("b", 5);
        ASSERT_TRUE(defaults.Synchronize());
        dynamic_array<core::string> keys;
        defaults.CopyKeys(keys);
        EXPECT_EQ(keys.size(), 5u);
        DefaultsValue value;
        // The explicit length of 3 is needed because a view made from the bare literal would stop
        // at the zero byte and look up "a".
        ASSERT_TRUE(defaults.GetValue(std::string_view("a\0b", 3), value));
        EXPECT_EQ(value.integer, 3);
        ASSERT_TRUE(defaults.GetValue("a", value));
        EXPECT_EQ(value.integer, 1);
        defaults.RemoveValue(std::string_view("a\0", 2));
        EXPECT_TRUE(defaults.GetValue("a", value)) << "removing a longer key leaves its prefix alone";
    }
    // The removal came after Synchronize and was not saved, so the file still has the removed key
    // even though the instance is gone. The stored lines come back in the same order, with the new
    // key after them.
    EXPECT_EQ(FoundationTestFolder::Read(path), header + stored + "q b 5\n");
    // "<missing>" is what Read returns for a file it cannot open: escaped zero bytes are valid, so
    // no copy was set aside.
    EXPECT_EQ(FoundationTestFolder::Read(path + ".unreadable"), "<missing>");
}

TEST(UserDefaults, KeepsNaNPayloadsBitForBitWhenANewInstanceReadsTheFile)
{
    FoundationTestFolder folder;
    const std::string path = folder.Library() + "/prefs.defaults";
    // Quiet and signalling NaNs of both signs; a store that kept only "is NaN" would return the
    // same bits for several of them.
    const uint32_t floatBits[] = {0x7FC00000u, 0x7FC00001u, 0xFFC00000u, 0x7F800001u /* signalling */, 0xFFBFFFFFu};
    const uint64_t doubleBits[] = {0x7FF8000000000000ull, 0x7FF8000000000001ull, 0xFFF8000000000000ull,
                                   0x7FF0000000000001ull /* signalling */, 0xFFFFFFFFFFFFFFFFull};
    {
        UserDefaults defaults(path.c_str());
        for (size_t i = 0; i < std::size(floatBits); ++i)
        {
            float value;
            // Copies the bits because assigning the integer would convert its numeric value
            // instead.
            memcpy(&value, &floatBits[i], sizeof(value));
            defaults.SetFloat(("f" + std::to_string(i)).c_str(), value);
        }
        for (size_t i = 0; i < std::size(doubleBits); ++i)
        {
            double value;
            memcpy(&value, &doubleBits[i], sizeof(value));
            defaults.SetDouble(("d" + std::to_string(i)).c_str(), value);
        }
        ASSERT_TRUE(defaults.Synchronize());
    }
    UserDefaults reread(path.c_str());
    DefaultsValue value;
    for (size_t i = 0; i < std::size(floatBits); ++i)
    {
        // Names the case by its bits, since printing the values would show little more than nan
        // for each.
        SCOPED_TRACE(testing::Message() << "float bits 0x" << std::hex << floatBits[i]);
        ASSERT_TRUE(reread.GetValue(("f" + std::to_string(i)).c_str(), value));
        EXPECT_EQ(value.GetTypeCode(), 'f');
        // A cast from double could make a signalling NaN quiet, turning 0x7F800001 into
        // 0x7FC00001, so the float is fetched with GetFloat32.
        const float read = value.GetFloat32();
        uint32_t bits;
        memcpy(&bits, &read, sizeof(bits));
        // Compared as integers because a NaN is unequal even to itself.
        EXPECT_EQ(bits, floatBits[i]);
    }
    for (size_t i = 0; i < std::size(doubleBits); ++i)
    {
        SCOPED_TRACE(testing::Message() << "double bits 0x" << std::hex << doubleBits[i]);
        ASSERT_TRUE(reread.GetValue(("d" + std::to_string(i)).c_str(), value));
        EXPECT_EQ(value.GetTypeCode(), 'd');
        uint64_t bits;
        memcpy(&bits, &value.real, sizeof(bits));
        EXPECT_EQ(bits, doubleBits[i]);
    }
}
