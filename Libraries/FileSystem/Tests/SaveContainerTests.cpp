// The save-file trailer: its byte layout against bytes written by hand from the layout table, splitting
// file bytes into payload and trailer (with every way the bytes can fail to carry one), the device name's
// limit and encoding, the text form; and the registry of seen versions in the player preferences.
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "Libraries/FileSystem/Trailer/SaveContainer.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "StandIns/UIKit/DeviceProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace SaveContainerTests
{
using namespace OstrevanFiles;
using FileSystemTests::Bytes;
using FileSystemTests::BytesText;
using FileSystemTests::Text;

const std::string kSignature("OSVTRL\x1A\x01", 8);
// 2021-03-05 07:04:09 UTC: 637505246490000000 ticks with the UTC kind bit (62) set.
constexpr int64_t kTicks = 637505246490000000LL;
const std::string kTimeBytes("\x80\xFA\x7B\xDF\xA4\xDF\xD8\x48", 8);

std::string Utf32(const std::u32string& text)
{
    std::string bytes;
    for (char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((c >> shift) & 0xFF);
    return bytes;
}

// The trailer as the layout table gives it: signature, checksum, time, name in 256 bytes.
std::string TrailerBytes(const std::string& checksum, const std::string& time, const std::string& name)
{
    std::string bytes = kSignature + checksum + time + name;
    bytes.resize(bytes.size() + (256 - name.size()), '\0');
    return bytes;
}

class SaveContainerTest : public FileSystemTests::FileSystemFixture
{
protected:
    static Ref<SaveTrailer> TrailerAt(int64_t ticks, int32_t checksum)
    {
        Ref<SaveTrailer> trailer = ScriptRuntime::New<SaveTrailer>();
        trailer->Checksum = checksum;
        trailer->Timestamp = System::DateTime::FromTicks(ticks, System::DateTimeKind::Utc);
        trailer->SetDeviceName(Text("Ada"));
        return trailer;
    }
};

TEST_F(SaveContainerTest, SerializesTheLayoutTablesBytesWhenItHasATrailer)
{
    Ref<SaveContainer> container = ScriptRuntime::New<SaveContainer>();
    container->Data = Bytes("AB");
    container->CreateTrailer();
    // Adler-32 of "AB": a = 1 + 65 + 66 = 132, b = 66 + 132 = 198.
    EXPECT_EQ(container->Trailer->Checksum, (198 << 16) | 132);
    container->Trailer = TrailerAt(kTicks, (198 << 16) | 132);

    const std::string expected = "AB" + TrailerBytes(std::string("\x84\x00\xC6\x00", 4), kTimeBytes, Utf32(U"Ada"));
    ASSERT_EQ(expected.size(), 2u + 276u);
    EXPECT_EQ(BytesText(container->Serialize()), expected);

    Ref<SaveContainer> read = SaveContainer::Create(Bytes(expected));
    ASSERT_TRUE(read->Trailer);
    EXPECT_EQ(BytesText(read->Data), "AB");
    EXPECT_EQ(read->Trailer->Checksum, (198 << 16) | 132);
    EXPECT_EQ(read->Trailer->Timestamp.get_Ticks(), kTicks);
    EXPECT_EQ(read->Trailer->Timestamp.get_Kind(), System::DateTimeKind::Utc);
    EXPECT_EQ(read->Trailer->DeviceName->ToUtf8(), "Ada");
    EXPECT_EQ(read->ToString()->ToUtf8(), "Ada | 2021-03-05 07:04:09Z | 12976260 (278 bytes)");
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(SaveContainerTest, SplitsFileBytesOnlyWhereAWholeTrailerIsThere)
{
    const std::string trailer = TrailerBytes(std::string(4, '\0'), kTimeBytes, Utf32(U"Ada"));
    struct Case
    {
        const char* name;
        std::string bytes;
        bool hasTrailer;
        std::string payload;
    };
    const Case cases[] = {
        {"only a trailer", trailer, true, ""},
        {"payload and trailer", "save" + trailer, true, "save"},
        {"no signature", std::string(300, 'p'), false, std::string(300, 'p')},
        {"signature one byte early", "save" + trailer + "!", false, "save" + trailer + "!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        EXPECT_EQ(SaveTrailer::HasTrailer(Bytes(c.bytes)), c.hasTrailer);
        Ref<SaveContainer> container = SaveContainer::Create(Bytes(c.bytes));
        EXPECT_EQ(BytesText(container->Data), c.payload);
        EXPECT_EQ(static_cast<bool>(container->Trailer), c.hasTrailer);
        EXPECT_EQ(CountLogged("carries no trailer"), c.hasTrailer ? 0 : 1);
        EXPECT_EQ(CountErrors(), 0);
    }
    EXPECT_FALSE(SaveTrailer::HasTrailer(Ref<System::Array<uint8_t>>()));
    const std::string plain(300, 'p');
    EXPECT_EQ(SaveContainer::Create(Bytes(plain))->ToString()->ToUtf8(), "(no trailer, 300 bytes)");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { SaveContainer::Create(Bytes(plain))->Serialize(); }).className,
              "InvalidOperationException");
}

// Data too short to hold a trailer cannot say whether it has one: HasTrailer, and so Create, refuse it
// with an out-of-range error (null counts as empty for Create), logging nothing; the synchronisation
// routines end on that error.
TEST_F(SaveContainerTest, DataShorterThanATrailerIsRefusedAsOutOfRange)
{
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {{"empty", ""},
                          {"three bytes", "xyz"},
                          {"one byte short of a trailer", kSignature + std::string(267, 'x')}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Log.Clear();
        EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { SaveTrailer::HasTrailer(Bytes(c.bytes)); }).className,
                  "ArgumentOutOfRangeException");
        EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { SaveContainer::Create(Bytes(c.bytes)); }).className,
                  "ArgumentOutOfRangeException");
        EXPECT_EQ(m_Log.GetEntries().size(), 0u);
    }
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { SaveContainer::Create(Ref<System::Array<uint8_t>>()); }).className,
              "ArgumentOutOfRangeException");
}

TEST_F(SaveContainerTest, KeepsAllBytesAsPayloadWhenTheTrailersTimeIsOutOfRange)
{
    // Ticks all ones: far past the last day of year 9999.
    const std::string bytes = "save" + TrailerBytes(std::string(4, '\0'), std::string(8, '\xFF').replace(7, 1, "\x3F"), "");
    Ref<SaveContainer> container = SaveContainer::Create(Bytes(bytes));
    EXPECT_EQ(BytesText(container->Data), bytes);
    EXPECT_FALSE(container->Trailer);
    EXPECT_EQ(CountErrors(), 1);
    EXPECT_EQ(CountLogged("unreadable trailer"), 1);
}

TEST_F(SaveContainerTest, DeviceNamesKeepTheirFirst64CharactersAndReadBadUnitsAsReplacements)
{
    Ref<SaveTrailer> trailer = TrailerAt(kTicks, 7);
    const std::string seventy(70, 'n');
    trailer->SetDeviceName(Text(seventy.c_str()));
    EXPECT_EQ(trailer->DeviceName->ToUtf8(), std::string(64, 'n'));
    Ref<SaveContainer> container = ScriptRuntime::New<SaveContainer>();
    container->Data = Bytes("");
    container->Trailer = trailer;
    EXPECT_EQ(SaveContainer::Create(container->Serialize())->Trailer->DeviceName->ToUtf8(), std::string(64, 'n'));

    // A surrogate and a unit past U+10FFFF in the name field.
    const std::string badName = Utf32(U"A") + std::string("\x00\xD8\x00\x00", 4) + std::string("\x00\x00\x11\x00", 4);
    Ref<SaveContainer> bad = SaveContainer::Create(Bytes(TrailerBytes(std::string(4, '\0'), kTimeBytes, badName)));
    ASSERT_TRUE(bad->Trailer);
    EXPECT_EQ(bad->Trailer->DeviceName->View(), u"A\uFFFD\uFFFD");

    DeviceProfile profile;
    profile.name = core::string("Bea's phone", kMemUtility);
    SetDeviceProfile(profile);
    container->TouchTrailer();
    EXPECT_EQ(container->Trailer->DeviceName->ToUtf8(), "Bea's phone");
    EXPECT_EQ(container->Trailer->Checksum, 7);
    EXPECT_EQ(container->Trailer->Timestamp.get_Kind(), System::DateTimeKind::Utc);
}

TEST_F(SaveContainerTest, SeenVersionsKeepOneEntryPerVersionAndTheNewest20)
{
    Ref<System::String> file = Text("progress.sav");
    Ref<SaveTrailer> first = TrailerAt(kTicks, 11);
    EXPECT_FALSE(SaveContainer::IsSeenVersion(file, first));
    SaveContainer::RegisterSeenVersion(file, first);
    SaveContainer::RegisterSeenVersion(file, first);
    Ref<System::String> key = Text("SeenSaveVersions.progress.sav");
    const std::string once = QuarnEngine::PlayerPrefs::GetString(key)->ToUtf8();
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(once.find('|'), once.size() - 1) << once; // one entry
    EXPECT_TRUE(SaveContainer::IsSeenVersion(file, first));
    EXPECT_FALSE(SaveContainer::IsSeenVersion(Text("other.sav"), first));

    for (int i = 1; i <= 20; ++i)
        SaveContainer::RegisterSeenVersion(file, TrailerAt(kTicks + i * System::DateTime::kTicksPerSecond, 11));
    const std::string list = QuarnEngine::PlayerPrefs::GetString(key)->ToUtf8();
    EXPECT_EQ(std::count(list.begin(), list.end(), '|'), 20);
    EXPECT_FALSE(SaveContainer::IsSeenVersion(file, first));
    EXPECT_TRUE(SaveContainer::IsSeenVersion(file, TrailerAt(kTicks + System::DateTime::kTicksPerSecond, 11)));
    EXPECT_TRUE(SaveContainer::IsSeenVersion(file, TrailerAt(kTicks + 20 * System::DateTime::kTicksPerSecond, 11)));
}

TEST_F(SaveContainerTest, SeenVersionCountsOnlyWholeEntriesWhenATokenIsTheTailOfAnother)
{
    Ref<SaveTrailer> trailer = TrailerAt(kTicks, 5);
    SaveContainer::RegisterSeenVersion(Text("probe"), trailer);
    const std::string entry = QuarnEngine::PlayerPrefs::GetString(Text("SeenSaveVersions.probe"))->ToUtf8();
    struct Case
    {
        std::string list;
        bool seen;
    };
    const Case cases[] = {
        {"9" + entry, false},             // the token is the tail of a longer entry
        {"9" + entry + entry, true},       // a later whole entry still counts
        {"12|" + entry, true},
        {entry + "34|", true},
        {entry.substr(0, entry.size() - 1), false}, // no terminator
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        QuarnEngine::PlayerPrefs::SetString(Text("SeenSaveVersions.slot"), Text(c.list.c_str()));
        EXPECT_EQ(SaveContainer::IsSeenVersion(Text("slot"), trailer), c.seen);
    }
}
} // namespace SaveContainerTests
