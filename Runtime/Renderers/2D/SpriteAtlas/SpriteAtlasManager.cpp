/*
 * Matches sprites to atlases by tag and asks script code for atlases that are not there yet. A
 * lookup that finds no live atlas puts the sprite on the waiting list of each of its tags, and the
 * next Update passes newly wanted tags to the script callback. When an atlas is registered, the
 * sprites waiting for its tag are bound to it and script code is told. Atlases and sprites are
 * held by instance ID and resolved at each use, so either may be destroyed in between. Script code
 * can call back in during requests and registration, which is why the loops there run over copies.
 */
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlasManager.h"

#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/Renderers/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstring>

namespace SpriteAtlasManagerCpp
{
constinit RuntimeStatic<SpriteAtlasManager, RuntimeStaticCreation::AtStartup> s_Manager(kMemSpriteAtlas);

constexpr const char* kRequestExceptionText =
    "Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.";
constexpr const char* kRegisteredExceptionText =
    "Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.";

void UpdateStep()
{
    GetSpriteAtlasManager().Update();
}

// Byte-wise order, the shorter string first on a common prefix.
bool TagLess(const core::string& a, const core::string& b)
{
    // The common prefix is compared as unsigned bytes, so the order does not depend on the locale;
    // "ab" comes before "abc" by length.
    const int order = std::memcmp(a.c_str(), b.c_str(), std::min(a.size(), b.size()));
    return order != 0 ? order < 0 : a.size() < b.size();
}

// std::unique only drops equal neighbours, so the sort has to come first: 7, 3, 7 becomes 3, 7.
// The ascending order also makes the front the lowest ID.
void SortUnique(dynamic_array<int32_t>& ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}
} // namespace SpriteAtlasManagerCpp

SpriteAtlasManager& GetSpriteAtlasManager()
{
    return *SpriteAtlasManagerCpp::s_Manager;
}

void RegisterSpriteAtlasManagerStatic()
{
    SpriteAtlasManagerCpp::s_Manager.SetAllocationNames("Managers", "SpriteAtlasManager");
    SpriteAtlasManagerCpp::s_Manager.Register();
}

SpriteAtlasManager::SpriteAtlasManager(MemLabelId label)
    : m_Label(label), m_AtlasesByTag(label), m_PendingSpritesByTag(label), m_RequestedTags(label)
{
    GetPlayerLoopStepTable().callbacks[kEarlyUpdateSpriteAtlasManagerUpdate] = &SpriteAtlasManagerCpp::UpdateStep;
}

SpriteAtlasManager::~SpriteAtlasManager()
{
    PlayerLoopCallback& step = GetPlayerLoopStepTable().callbacks[kEarlyUpdateSpriteAtlasManagerUpdate];
    // Cleared only while it is still this manager's step, so a callback installed by other code is
    // left in place.
    if (step == &SpriteAtlasManagerCpp::UpdateStep)
        step = nullptr;
}

SpriteAtlas* SpriteAtlasManager::FindAtlasForSprite(const Sprite& sprite)
{
    dynamic_array<int32_t> candidates(kMemTempAlloc);
    for (const core::string& tag : sprite.GetAtlasTags())
    {
        const dynamic_array<int32_t>* atlases = m_AtlasesByTag.find_value(tag);
        if (atlases == nullptr)
            continue;
        for (int32_t id : *atlases)
        {
            // Dead atlases are only noted here, because the list is being walked; the next Update
            // removes them.
            if (PPtr<SpriteAtlas>(id).Resolve() != nullptr)
                candidates.push_back(id);
            else
                m_HasDeadAtlases = true;
        }
    }
    // One atlas can turn up under several of the sprite's tags. Without this step it would count
    // as several matches and cause the warning below.
    SpriteAtlasManagerCpp::SortUnique(candidates);
    if (candidates.empty())
    {
        // The caller gets null now; the sprite is bound later, when an atlas with one of its tags
        // is registered.
        QueueAtlasRequest(sprite.GetInstanceID());
        return nullptr;
    }
    if (candidates.size() > 1)
    {
        core::string tags(kMemTempAlloc);
        for (int32_t id : candidates)
        {
            tags += PPtr<SpriteAtlas>(id)->GetTag();
            tags += ",";
        }
        WarningString(Format("Sprite %s matches more than one atlases (%s). Default to first atlas.", sprite.GetName(),
                             tags.c_str())
                          .c_str());
    }
    // The first atlas is the one with the lowest instance ID, not the one whose tag the sprite
    // lists first.
    return PPtr<SpriteAtlas>(candidates.front()).Resolve();
}

void SpriteAtlasManager::QueueAtlasRequest(int32_t spriteInstanceID)
{
    const Sprite* sprite = PPtr<Sprite>(spriteInstanceID).Resolve();
    if (sprite == nullptr || sprite->GetAtlasTags().empty())
        return;
    for (const core::string& tag : sprite->GetAtlasTags())
    {
        // An existing list means the tag was already queued for a request, so the sprite just
        // joins it. Only the first sprite to wait for a tag adds the tag to the requests.
        if (dynamic_array<int32_t>* waiting = m_PendingSpritesByTag.find_value(tag))
        {
            waiting->push_back(spriteInstanceID);
            continue;
        }
        m_PendingSpritesByTag.try_emplace(tag, kMemDynamicArray).first->second.push_back(spriteInstanceID);
        if (!std::binary_search(m_RequestedTags.begin(), m_RequestedTags.end(), tag, &SpriteAtlasManagerCpp::TagLess))
            m_RequestedTags.emplace_back(tag.c_str(), tag.size(), m_Label);
        m_HasPendingRequests = true;
    }
}

void SpriteAtlasManager::Register(int32_t atlasInstanceID)
{
    SpriteAtlas* atlas = PPtr<SpriteAtlas>(atlasInstanceID).Resolve();
    if (atlas == nullptr)
        return;
    const core::string tag(atlas->GetTag().c_str(), atlas->GetTag().size(), kMemTempAlloc);
    if (dynamic_array<int32_t>* atlases = m_AtlasesByTag.find_value(tag))
    {
        // Registering the same atlas again leaves a single entry.
        atlases->push_back(atlasInstanceID);
        SpriteAtlasManagerCpp::SortUnique(*atlases);
    }
    else
    {
        m_AtlasesByTag.try_emplace(core::string(tag.c_str(), tag.size(), m_Label), m_Label)
            .first->second.push_back(atlasInstanceID);
    }
    // The atlas is already in the tag map at this point, so a lookup made while sprites are being
    // bound finds it instead of queueing another request.
    if (dynamic_array<int32_t>* found = m_PendingSpritesByTag.find_value(tag))
    {
        // Binding notifies the sprites' users, who may ask for atlases again: work on a copy of the list
        // taken out of the map.
        dynamic_array<int32_t> waiting(std::move(*found));
        // Erased before the binding starts: a sprite that begins to wait for this tag during the
        // loop gets a new list, which a later erase would throw away.
        m_PendingSpritesByTag.erase(tag);
        for (int32_t id : waiting)
            if (Sprite* sprite = PPtr<Sprite>(id).Resolve())
                sprite->BindToAtlas(atlasInstanceID);
    }
    // Binding may have destroyed nothing, but script code may have: the atlas is looked up again.
    atlas = PPtr<SpriteAtlas>(atlasInstanceID).Resolve();
    // An atlas destroyed during the binding is not announced. Its ID stays under the tag until
    // dead atlases are removed.
    if (atlas == nullptr)
        return;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::Q2D::SpriteAtlasManagerProxy::PostRegisteredAtlas(GetOrCreateScriptingWrapper(atlas),
                                                                            &exception);
    // An exception from a listener is only logged; the registration and the bindings made above
    // stand.
    if (exception != nullptr)
        ScriptingLogException(exception, 0, SpriteAtlasManagerCpp::kRegisteredExceptionText, true);
}

void SpriteAtlasManager::Update()
{
    // The flag is set by a lookup that met a dead atlas, so frames without one skip the walk over
    // all tags.
    if (m_HasDeadAtlases)
    {
        RemoveDeadAtlases();
        m_HasDeadAtlases = false;
    }
    if (m_HasPendingRequests)
        ProcessAtlasRequests();
}

void SpriteAtlasManager::RemoveDeadAtlases()
{
    // Erasing from the map while walking it would upset the iteration, so emptied tags are
    // collected first. They are copies, since the erase destroys the key stored in the map.
    dynamic_array<core::string> emptied(kMemTempAlloc);
    for (auto& [tag, atlases] : m_AtlasesByTag)
    {
        atlases.erase(std::remove_if(atlases.begin(), atlases.end(),
                                     [](int32_t id) { return PPtr<SpriteAtlas>(id).Resolve() == nullptr; }),
                      atlases.end());
        if (atlases.empty())
            emptied.emplace_back(tag.c_str(), tag.size(), kMemTempAlloc);
    }
    for (const core::string& tag : emptied)
        m_AtlasesByTag.erase(tag);
}

void SpriteAtlasManager::ProcessAtlasRequests()
{
    if (m_RequestedTags.empty())
        return;
    // Sorting brings equal tags together so that the next step can drop the repeats, and each tag
    // is requested once in a pass.
    std::stable_sort(m_RequestedTags.begin(), m_RequestedTags.end(), &SpriteAtlasManagerCpp::TagLess);
    m_RequestedTags.erase(std::unique(m_RequestedTags.begin(), m_RequestedTags.end()), m_RequestedTags.end());
    // A listener may queue further tags while it is called: the pass works on its own copy.
    dynamic_array<core::string> tags(m_RequestedTags, kMemTempAlloc);
    for (const core::string& tag : tags)
    {
        ScriptingExceptionPtr exception = nullptr;
        const bool listened = Scripting::QuarnEngine::Q2D::SpriteAtlasManagerProxy::RequestAtlas(tag.c_str(), &exception);
        if (exception != nullptr)
        {
            ScriptingLogException(exception, 0, SpriteAtlasManagerCpp::kRequestExceptionText, true);
            // When the listener was reached, the whole list is dropped, including tags this pass
            // had not come to. The sprites stay on their waiting lists, so registering an atlas
            // still binds them.
            if (listened)
                m_RequestedTags.clear();
            m_HasPendingRequests = false;
            return;
        }
        if (!listened)
        {
            WarningString(Format("SpriteAtlasManager.atlasRequested wasn't listened to while %s requested.", tag.c_str())
                              .c_str());
            // The tags are kept but the flag is cleared, so the warning does not come back every
            // frame. The next newly wanted tag sets the flag again, and the whole list is then
            // tried once more.
            m_HasPendingRequests = false;
            return;
        }
    }
    // Tags that listeners queued during the pass stay for the next one.
    m_RequestedTags.erase(std::remove_if(m_RequestedTags.begin(), m_RequestedTags.end(),
                                         [&tags](const core::string& tag) {
                                             return std::find(tags.begin(), tags.end(), tag) != tags.end();
                                         }),
                          m_RequestedTags.end());
    // If a listener queues "fx" during a pass over "ui", only "fx" is left and the next Update
    // requests it.
    m_HasPendingRequests = !m_RequestedTags.empty();
}

// Null when no atlas is stored under the tag. The list may still hold IDs of destroyed atlases, so
// callers have to resolve each one.
const dynamic_array<int32_t>* SpriteAtlasManager::GetAtlasesOfTag(const char* tag) const
{
    return m_AtlasesByTag.find_value(core::string(tag, kMemTempAlloc));
}

// Null again once an atlas with the tag is registered, because that takes the list out of the map.
const dynamic_array<int32_t>* SpriteAtlasManager::GetSpritesWaitingForTag(const char* tag) const
{
    return m_PendingSpritesByTag.find_value(core::string(tag, kMemTempAlloc));
}

// Sprites already bound keep their atlas, and the frame step stays installed; with both flags
// cleared it finds nothing to do.
void SpriteAtlasManager::Clear()
{
    m_AtlasesByTag.clear();
    m_PendingSpritesByTag.clear();
    m_RequestedTags.clear();
    m_HasPendingRequests = false;
    m_HasDeadAtlases = false;
}
