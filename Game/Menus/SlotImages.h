#pragma once
// Slot images: ten slots per level, given in scene data. SlotStore keeps, for every level (the key is the
// level's catalogue entry), exactly ten records (an entry of another length is replaced by ten empty ones
// on first use; a level without an entry gets one); SlotSource keeps the current level's records,
// re-read when the level source changes; SlotImage shows one slot's icon, tinted by its highlight, and
// keeps what it shows for a slot without an icon. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Sprite.h"

namespace QuarnEngine::UI
{
class Image;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelSource;

// What a slot shows: its sprite.
class SCRIPT_ATTR(Serializable) SlotIcon final : public System::Object
{
    SCRIPT_CLASS(SlotIcon, System::Object)

public:
    Ref<QuarnEngine::Sprite> sprite;
};

class SCRIPT_ATTR(Serializable) SlotRecord final : public System::Object
{
    SCRIPT_CLASS(SlotRecord, System::Object)

public:
    Ref<SlotIcon> icon; // none: an empty slot
    bool highlighted = false;
};

class SCRIPT_ATTR(Serializable) SlotEntry final : public System::Object
{
    SCRIPT_CLASS(SlotEntry, System::Object)

public:
    Ref<System::Object> key;
    Ref<System::Array<SlotRecord>> slots;
};

// Registered with the engine as a scriptable asset; it has no behaviour.
class SlotAsset final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(SlotAsset, QuarnEngine::ScriptableObject)
};

class SlotStore final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotStore, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kSlotCount = 10;

    void Ctor();
    Ref<System::Array<SlotRecord>> GetSlots(Ref<System::Object> key);

    Ref<System::Collections::Generic::List<SlotEntry>> entries;
    Ref<System::Collections::Generic::List<SlotEntry>> otherEntries;
};

class SlotSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotSource, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    Ref<System::Array<SlotRecord>> get_Slots();
    // None without a current level.
    Ref<SlotRecord> GetSlot(int32_t index);

    Ref<LevelSource> levelProvider;
    Ref<SlotStore> store;
    Ref<System::Array<SlotRecord>> cachedSlots;
};

class SlotImage final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotImage, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    // Components as written, not scaled to 0..1.
    QuarnEngine::Color normalColor{200.0f, 206.0f, 207.0f, 80.0f};
    QuarnEngine::Color highlightColor{200.0f, 206.0f, 207.0f, 255.0f};
    int32_t slotIndex = 0;
    Ref<SlotSource> source;
    Ref<QuarnEngine::UI::Image> image;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
