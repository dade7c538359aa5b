#pragma once
// The sprite atlas manager: binds sprites to atlases late, by tag. A sprite that resolves its render
// data without a live atlas asks the manager for a registered atlas carrying one of its tags (the
// lowest instance ID wins when several do); without one it waits, and at the next frame's step
// (EarlyUpdate/SpriteAtlasManagerUpdate) the script side is asked for an atlas of each waiting tag
// (SpriteAtlasManager.RequestAtlas). Registering an atlas binds the sprites waiting for its tag and is
// announced back (SpriteAtlasManager.PostRegisteredAtlas); exceptions of either call are only logged.
//
// One process-wide manager, a runtime static created at start. Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Sprite;
class SpriteAtlas;

class SpriteAtlasManager
{
public:
    explicit SpriteAtlasManager(MemLabelId label);
    virtual ~SpriteAtlasManager();
    SpriteAtlasManager(const SpriteAtlasManager&) = delete;
    SpriteAtlasManager& operator=(const SpriteAtlasManager&) = delete;

    // The registered atlas to bind the sprite to, or null after queueing the sprite's tags.
    SpriteAtlas* FindAtlasForSprite(const Sprite& sprite);
    // Records the sprite as waiting for each of its tags; a tag without waiting sprites is queued to be
    // requested from the script side.
    void QueueAtlasRequest(int32_t spriteInstanceID);
    // Lists the atlas under its tag, binds the sprites waiting for that tag and announces it to the
    // script side; an ID that names no live atlas does nothing.
    void Register(int32_t atlasInstanceID);
    // The frame step: forgets destroyed atlases, then requests the queued tags.
    void Update();

    // What the manager holds (tests and diagnostics).
    const dynamic_array<int32_t>* GetAtlasesOfTag(const char* tag) const;
    const dynamic_array<int32_t>* GetSpritesWaitingForTag(const char* tag) const;
    const dynamic_array<core::string>& GetRequestedTags() const { return m_RequestedTags; }
    bool HasPendingRequests() const { return m_HasPendingRequests; }
    bool HasDeadAtlases() const { return m_HasDeadAtlases; }
    // Forgets every atlas, waiting sprite and request (tests).
    void Clear();

private:
    using IDListByTag = core::hash_map<core::string, dynamic_array<int32_t>>;

    void RemoveDeadAtlases();
    void ProcessAtlasRequests();

    MemLabelId m_Label;
    IDListByTag m_AtlasesByTag;        // atlas IDs, ascending, no duplicates
    IDListByTag m_PendingSpritesByTag; // sprite IDs as they asked (one may ask twice)
    dynamic_array<core::string> m_RequestedTags;
    bool m_HasPendingRequests = false;
    bool m_HasDeadAtlases = false;
};

SpriteAtlasManager& GetSpriteAtlasManager();
// Names the manager's static for memory reports and lets the start-up pass create it.
void RegisterSpriteAtlasManagerStatic();
