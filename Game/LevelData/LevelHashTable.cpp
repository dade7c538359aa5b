#include "Game/LevelData/LevelHashTable.h"

#include "Game/LevelData/LevelObjectCapture.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;

namespace LevelHashTableCpp
{
std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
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
    if (ModelFileCodec::Serialize(Ref<System::Object>(LevelObjectCapture::CloneForHash(data).Get()), settings,
                                  ScriptRuntime::Out(bytes)) != ModelFileResult::Ok)
        return 0;
    return Ostrevan::Checksum::Hash32(bytes);
}

int32_t LevelHashTable::Check(Ref<System::String> levelName, int32_t contentHash)
{
    using LevelHashTableCpp::TextOf;
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        Ref<LevelHashEntry> entry = (*entries)[i];
        if (!System::String::Equals(entry->levelName.Get(), levelName.Get()))
            continue;
        if (entry->contentHash == contentHash)
            return kMatches;
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "Level hash table: the content of the level " + TextOf(levelName) + " hashes to " +
            std::to_string(contentHash) + ", the table records " + std::to_string(entry->contentHash)));
        return kDiffers;
    }
    QuarnEngine::Debug::LogError(
        System::String::FromUtf8("Level hash table: the level " + TextOf(levelName) + " has no entry in the table"));
    return kUnknownLevel;
}
} // namespace Brenvik
