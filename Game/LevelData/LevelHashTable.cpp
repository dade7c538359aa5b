/*
 * Hashes a level document and compares such a hash with the one recorded under the level's name.
 * ComputeContentHash never reads the table, so a caller computes the hash first and then passes it
 * with the name to Check or Judge. Both lookups go through FirstEntryNamed, so the verdict and the
 * recorded number in the error come from the same entry.
 */
#include "Game/LevelData/LevelHashTable.h"

#include "Game/LevelData/Capture/LevelObjectCapture.h"
#include "Game/LevelData/LevelHashEntry.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

namespace LevelHashTableCpp
{
// Used for the log lines only: a null name prints as empty text instead of being dereferenced.
std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

// Names compare ordinally; the first entry of a name is the one that counts.
Ref<LevelHashEntry> FirstEntryNamed(const Ref<System::Collections::Generic::List<LevelHashEntry>>& entries,
                                    const Ref<System::String>& levelName)
{
    // A linear scan from the front: with entries A=5, B=7, A=9, asking for A gives 5 and the last
    // entry is never reached.
    for (int32_t i = 0; i < entries->Count(); ++i)
        if (System::String::Equals((*entries)[i]->levelName.Get(), levelName.Get()))
            return (*entries)[i];
    return Ref<LevelHashEntry>();
}
} // namespace LevelHashTableCpp

void LevelHashTable::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<LevelHashEntry>>();
    QuarnEngine::ScriptableObject::Ctor();
}

int32_t LevelHashTable::ComputeContentHash(Ref<LevelDocumentMessage> data,
                                           Ref<System::Collections::Generic::List<StringStringPair>> settings)
{
    Ref<System::Array<uint8_t>> bytes;
    // The hash covers the serialized bytes, so the settings and the order of nodes, components and
    // fields count as much as the values do.
    if (ModelFileCodec::Serialize(Ref<System::Object>(LevelObjectCapture::CloneForHash(data).Get()), settings,
                                  ScriptRuntime::Out(bytes)) != ModelFileResult::Ok)
        return 0;
    return Ostrevan::Checksum::Hash32(bytes);
}

// An unknown name is told apart from a wrong hash before any hash is compared.
int32_t LevelHashTable::Judge(Ref<System::String> levelName, int32_t contentHash) const
{
    Ref<LevelHashEntry> entry = LevelHashTableCpp::FirstEntryNamed(entries, levelName);
    if (!entry)
        return kUnknownLevel;
    return entry->contentHash == contentHash ? kMatches : kDiffers;
}

int32_t LevelHashTable::Check(Ref<System::String> levelName, int32_t contentHash)
{
    using LevelHashTableCpp::TextOf;
    // The verdict is settled before anything is logged, and a match logs nothing.
    const int32_t result = Judge(levelName, contentHash);
    if (result == kDiffers)
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Level hash table: the content of the level " + TextOf(levelName) + " hashes to " +
            std::to_string(contentHash) + ", the table records " +
            std::to_string(LevelHashTableCpp::FirstEntryNamed(entries, levelName)->contentHash)));
    else if (result == kUnknownLevel)
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("Level hash table: the level " + TextOf(levelName) + " has no entry in the table"));
    return result;
}
} // namespace Brenvik
