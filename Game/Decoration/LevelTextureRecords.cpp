/*
 * Turns a level into a texture name and looks that name up in a list of records. Has just reads
 * the list and accepts a null one, while FindOrAdd needs a list and may both prune and extend it.
 */
#include "Game/Decoration/LevelTextureRecords.h"

#include "Game/LevelCatalog/PlayableEntry.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"

namespace Brenvik
{
Ref<System::String> LevelTextureRecords::KeyOf(Ref<PlayableEntry> level)
{
    Ref<System::String> id = level->get_Id();
    // An id such as a/b/c becomes a_b_c, the form the texture names are compared with.
    return id ? id->Replace(u'/', u'_') : System::String::Empty();
}

bool LevelTextureRecords::Has(Ref<LevelTextureList> records, Ref<System::String> name)
{
    for (int32_t i = 0; records && i < records->Count(); ++i)
    {
        Ref<LevelTextureRecord> record = (*records)[i];
        if (record && record->texture && System::String::Equals(record->texture->get_name().Get(), name.Get()))
            return true;
    }
    return false;
}

Ref<LevelTextureRecord> LevelTextureRecords::FindOrAdd(Ref<LevelTextureList> records, Ref<System::String> name)
{
    // Runs backwards because RemoveAt moves the later records down, and a forward loop would skip
    // the one after each removal. The search below relies on this pass: it reads every texture's
    // name without a null check.
    for (int32_t i = records->Count() - 1; i >= 0; --i)
    {
        Ref<LevelTextureRecord> record = (*records)[i];
        if (!record || !record->texture)
            records->RemoveAt(i);
    }
    for (int32_t i = 0; i < records->Count(); ++i)
        if (System::String::Equals((*records)[i]->texture->get_name().Get(), name.Get()))
            return (*records)[i];
    // The new record has no texture yet; if the caller gives it none, the next call drops it
    // again.
    Ref<LevelTextureRecord> added = ScriptRuntime::New<LevelTextureRecord>();
    records->Add(added);
    return added;
}

void LevelTextureRecords::ApplyNone(Ref<QuarnEngine::Material> material, Ref<System::String> textureProperty,
                                    Ref<System::String> colourA, Ref<System::String> colourB)
{
    material->SetTexture(textureProperty, Ref<QuarnEngine::Texture>());
    material->SetColor(colourA, QuarnEngine::Color{0.0f, 0.0f, 0.0f, 0.0f});
    material->SetColor(colourB, QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f});
}
} // namespace Brenvik
