/*
 * Builds a numbered catalogue entry, answers whether it can be played yet and loads its layout.
 * LoadLayoutCore requests the bytes by id and passes them to OnLayoutBytes. That decodes them,
 * stores the layout and its hash, and runs the callback last, so the callback finds both in place.
 */
#include "Game/LevelCatalog/LevelEntry.h"

#include "Game/LevelCatalog/CatalogTexts.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/LevelStatuses.h"
#include "Game/LevelData/Assets/DataAssetLoader.h"
#include "Game/LevelData/LayoutPackaging.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"

namespace Brenvik
{
using namespace KolvaneProtocolBuffersModel;
using System::Collections::Generic::List;

// kindNumber counts within the kind and sequenceNumber over the whole catalogue.
// HighestLevelTracker reads numberText back as an integer, so the format must keep the digits
// first.
void LevelEntry::Ctor(Ref<System::String> id_, Ref<System::Object> source_, Ref<System::Object> group_,
                      Ref<List<CatalogEntry>> prerequisites_, int32_t sequenceNumber_, int32_t kindNumber, int32_t kind_)
{
    PlayableEntry::Ctor(id_, source_, kind_);
    group = group_;
    prerequisites = prerequisites_.IsNull() ? ScriptRuntime::New<List<CatalogEntry>>() : prerequisites_;
    sequenceNumber = sequenceNumber_;
    numberText = FormatNumber(CatalogTexts::kLevelNumberFormat, kindNumber);
    FollowPrerequisites(prerequisites);
}

Ref<System::Collections::Generic::HashSet<int32_t>> LevelEntry::get_ValueSet()
{
    if (valueSet.IsNull())
    {
        valueSet = ScriptRuntime::New<System::Collections::Generic::HashSet<int32_t>>();
        valueSet->Add(2);
        valueSet->Add(3);
    }
    return valueSet;
}

bool LevelEntry::IsUnlocked()
{
    return LevelProgressStore::ArePrerequisitesMet(Ref<IUnlockableEntry>(this));
}

bool LevelEntry::IsOpen()
{
    return IsUnlocked() && !HasStatus(LevelStatuses::kSolved);
}

void LevelEntry::LoadLayoutCore(Ref<System::Action<>> callback)
{
    // Captured by the handler so that the entry is still there when the bytes arrive.
    Ref<LevelEntry> self(this);
    DataAssetLoader::get_Instance()->LoadBytes(id, BytesCallback::FromLambda([self, callback](Ref<System::Array<uint8_t>> bytes) {
        self->OnLayoutBytes(bytes, callback);
    }));
}

// With missing or undecodable bytes the callback does not run, so a caller must not wait on it
// alone.
void LevelEntry::OnLayoutBytes(Ref<System::Array<uint8_t>> bytes, Ref<System::Action<>> callback)
{
    if (bytes.IsNull())
    {
        LogLine(CatalogTexts::kLayoutNoBytes, true);
        return;
    }
    LogLine(CatalogTexts::kLayoutDecoding, true);
    Ref<List<StringStringPair>> metadata;
    if (ModelFileCodec::Deserialize(bytes, ScriptRuntime::Out(layout), ScriptRuntime::Out(metadata)) != ModelFileResult::Ok)
    {
        LogLine(CatalogTexts::kLayoutUndecodable, true, true);
        return;
    }
    LogLine(CatalogTexts::kLayoutDecoded, true);
    // The hash covers the layout serialized again without metadata, so the file's metadata does
    // not affect it. If that fails, the hash is 0 and the callback still runs.
    Ref<System::Array<uint8_t>> packaged;
    const bool repackaged = ModelFileCodec::Serialize(Ref<System::Object>(LayoutPackaging::ToModel(layout)), Ref<List<StringStringPair>>(),
                                                      ScriptRuntime::Out(packaged)) == ModelFileResult::Ok;
    layoutHash = repackaged ? Ostrevan::Checksum::Hash32(packaged) : 0;
    if (!callback.IsNull())
        callback->Invoke();
}
} // namespace Brenvik
