// A sprite atlas's stored form from the data files: read through the converting reader from a stored
// type tree and data that both come from outside, then through the streamed reader on the same bytes.
// Checks that nothing crashes, hangs or reads outside the data; that every stored entry is found again
// by its key (the map holds no key twice); and that a sprite of an entry's key binds to the atlas,
// registered with the atlas manager, and takes the entry's rectangle.
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

#include <cstring>

namespace SpriteAtlasLoadFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckAtlas(SpriteAtlas& atlas)
{
    size_t entries = 0;
    Sprite* sprite = Object::Produce<Sprite>();
    sprite->Reset();
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.emplace_back(atlas.GetTag().c_str(), atlas.GetTag().size(), kMemTempAlloc);
    sprite->SetAtlasTags(tags);
    GetSpriteAtlasManager().Register(atlas.GetInstanceID());
    for (const auto& [key, data] : atlas.GetRenderDataMap())
    {
        ++entries;
        sprite->SetRenderDataKey(key);
        const SpriteAtlasData* found = atlas.FindRenderData(*sprite);
        FUZZ_CHECK(found == &data);
        sprite->BindToAtlas(atlas.GetInstanceID());
        FUZZ_CHECK(std::memcmp(&sprite->GetRenderData().textureRect, &data.textureRect, sizeof(Rectf)) == 0);
        sprite->PrepareRenderData(false);
    }
    FUZZ_CHECK(entries == atlas.GetRenderDataMap().size());
    DestroySingleObject(sprite);
    GetSpriteAtlasManager().Update();
    GetSpriteAtlasManager().Clear();
}
} // namespace SpriteAtlasLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    SpriteAtlasLoadFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    SpriteAtlas* atlas = Object::Produce<SpriteAtlas>();
    SafeReadInto(*atlas, input);
    SpriteAtlasLoadFuzz::CheckAtlas(*atlas);
    StreamedReadInto(*atlas, input);
    SpriteAtlasLoadFuzz::CheckAtlas(*atlas);
    DestroySingleObject(atlas);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    SpriteAtlasLoadFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    SpriteAtlas* atlas = Object::Produce<SpriteAtlas>();
    atlas->Reset();
    atlas->SetName("Atlas");
    atlas->SetTag("ui");
    Sprite* sprites[2];
    for (int i = 0; i < 2; ++i)
    {
        sprites[i] = Object::Produce<Sprite>();
        sprites[i]->Reset();
        sprites[i]->SetName(i == 0 ? "Wheel" : "Bolt");
        std::pair<GUID, int64_t> key;
        key.first.data[0] = 0x1234u + i;
        key.second = 100 + i;
        sprites[i]->SetRenderDataKey(key);
        SpriteAtlasData entry;
        entry.textureRect = Rectf(32.0f * i, 0, 32, 16);
        entry.uvTransform = Vector4f(32, 16, 32, 8);
        entry.settingsRaw = 3;
        atlas->AddRenderData(*sprites[i], entry);
    }
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*atlas, tree, stored);
    bool ok = WriteSeed(folder, "seed-atlas", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) &&
         ok;
    ok = WriteSeed(folder, "seed-swapped", MakeSeed(tree, stored, {}, 1)) && ok;
    for (Sprite* sprite : sprites)
        DestroySingleObject(sprite);
    DestroySingleObject(atlas);
    return ok ? 0 : 1;
}
#endif
