#pragma once
// Sound models for tests: entries with clip-less entry-reference variants, categories of entries, and an
// active game object with an audio controller holding the categories, which wakes only after they are set
// (so a main controller builds its id map from them). Destroying the controller's game object ends it and
// its default prefab. Main thread.
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "ScriptAPI/Core/GameObject.h"

#include <initializer_list>
#include <vector>

namespace AudioToolkitTestSupport
{
using OstrevanAudio::AudioController;
using OstrevanAudio::AudioVariant;
using OstrevanAudio::SoundCategory;
using OstrevanAudio::SoundEntry;
using ScriptRuntime::Ref;

inline Ref<System::String> Str(const char* text)
{
    return System::String::FromUtf8(text);
}

// A variant playing the entry named target with that weight (usable without a clip).
inline Ref<AudioVariant> ReferenceVariant(const char* target, float weight = 1.0f)
{
    Ref<AudioVariant> variant = ScriptRuntime::New<AudioVariant>();
    variant->kind = static_cast<int32_t>(OstrevanAudio::AudioVariantKind::EntryReference);
    variant->referencedEntryID = Str(target);
    variant->weight = weight;
    return variant;
}

// A variant playing the clip.
inline Ref<AudioVariant> ClipVariant(const Ref<QuarnEngine::AudioClip>& clip, float weight = 1.0f)
{
    Ref<AudioVariant> variant = ScriptRuntime::New<AudioVariant>();
    variant->clip = clip;
    variant->weight = weight;
    return variant;
}

inline Ref<SoundEntry> Entry(const char* id, std::vector<Ref<AudioVariant>> variants = {})
{
    Ref<SoundEntry> entry = ScriptRuntime::New<SoundEntry>();
    entry->entryID = Str(id);
    entry->variants = System::Array<AudioVariant>::New(static_cast<int32_t>(variants.size()));
    for (size_t i = 0; i < variants.size(); ++i)
        (*entry->variants)[static_cast<int32_t>(i)] = variants[i];
    return entry;
}

inline Ref<SoundCategory> Category(const char* name, float volume = 1.0f, std::vector<Ref<SoundEntry>> entries = {},
                                   const char* parentName = nullptr)
{
    Ref<SoundCategory> category = ScriptRuntime::New<SoundCategory>();
    category->name = Str(name);
    category->volume = volume;
    if (parentName != nullptr)
        category->parentName = Str(parentName);
    category->entries = System::Array<SoundEntry>::New(static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        (*category->entries)[static_cast<int32_t>(i)] = entries[i];
    return category;
}

struct ControllerOptions
{
    bool supplementary = false;
    // A default audio-object prefab (an inactive child holding an AudioObject); off, the main controller
    // logs its missing-prefab error when it wakes.
    bool withDefaultPrefab = true;
    bool poolObjects = false;
    bool releaseClipsOnDestroy = false;
    // The default prefab also carries an AudioSource, so its copies can play.
    bool withSources = false;
};

inline Ref<AudioController> MakeController(const char* objectName, std::vector<Ref<SoundCategory>> categories,
                                           ControllerOptions options = {})
{
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(Str(objectName));
    holder->SetActive(false);
    Ref<AudioController> controller = holder->AddComponent<AudioController>();
    controller->supplementary = options.supplementary;
    controller->poolObjects = options.poolObjects;
    controller->releaseClipsOnDestroy = options.releaseClipsOnDestroy;
    if (options.withDefaultPrefab)
    {
        Ref<QuarnEngine::GameObject> prefab = ScriptRuntime::New<QuarnEngine::GameObject>(Str("audio object"));
        prefab->SetActive(false);
        if (options.withSources)
        {
            prefab->AddComponent<QuarnEngine::AudioSource>();
            if (options.poolObjects)
                prefab->AddComponent<Ostrevan::PoolableObject>();
        }
        prefab->AddComponent<OstrevanAudio::AudioObject>();
        prefab->get_transform()->SetParent(holder->get_transform(), false);
        controller->defaultObjectPrefab = prefab;
    }
    controller->soundCategories = System::Array<SoundCategory>::New(static_cast<int32_t>(categories.size()));
    for (size_t i = 0; i < categories.size(); ++i)
    {
        categories[i]->set_controller(controller);
        (*controller->soundCategories)[static_cast<int32_t>(i)] = categories[i];
    }
    holder->SetActive(true);
    return controller;
}

inline void DestroyController(const Ref<AudioController>& controller)
{
    if (controller)
        QuarnEngine::Object::DestroyImmediate(controller->get_gameObject());
}
} // namespace AudioToolkitTestSupport
