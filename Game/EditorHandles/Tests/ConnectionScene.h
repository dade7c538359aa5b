/*
 * Builds the objects that connection tests work on and turns the registries' lists into plain
 * vectors that can be compared. MakeConnectionScene has to run before the makers and Listeners,
 * since it adds the registries. Each maker settles the scene before it returns its highlight
 * element, so the element is ready for use.
 */
#pragma once
// The level editor scene of the object tools with what connections need: the highlight registry, the
// switch registry, and connectable objects made in code (portals in pairs, switches, switch-driven
// objects), each an editor object carrying its highlight element. The level is the player's own, in the
// editing state.
#include "Game/Highlights/HighlightRegistry.h"
#include "Game/Highlights/PairHighlight.h"
#include "Game/Highlights/SwitchHighlight.h"
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/LevelEditor/Tests/EditorToolScene.h"
#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchableObject.h"

#include <vector>

namespace GameTests
{
class ConnectionScene : public EditorToolScene
{
public:
    void MakeConnectionScene()
    {
        // The counter is static and outlives a test, so it is set back before any switch is made;
        // ids then do not depend on which tests ran earlier.
        Brenvik::Switch::nextId = 1;
        MakeScene();
        m_Highlights = m_Tools->AddComponent<Brenvik::HighlightRegistry>();
        m_Switches = m_Tools->AddComponent<Brenvik::SwitchRegistry>();
        Settle();
    }
    Ref<Brenvik::PairHighlight> MakePortal(int32_t pair, float x)
    {
        // Portals made with the same pair number become partners: MakePortal(0, 1) and
        // MakePortal(0, 4) are connected to each other.
        Ref<Brenvik::LevelEditorObject> object = Place(Brenvik::EditorObjectKindId::Portal, QuarnEngine::Vector3{x, 0.0f, 0.0f}, pair);
        Ref<Brenvik::PairHighlight> element = object->get_gameObject()->AddComponent<Brenvik::PairHighlight>();
        Settle();
        return element;
    }
    Ref<Brenvik::SwitchHighlight> MakeSwitch(bool bothLists = false)
    {
        Ref<QuarnEngine::GameObject> object = EditorObject("switch");
        object->AddComponent<Brenvik::Switch>();
        Ref<Brenvik::SwitchHighlight> element = object->AddComponent<Brenvik::SwitchHighlight>();
        // Set while the object is still inactive, so the element already has its final value when
        // it wakes.
        element->bothLists = bothLists;
        object->SetActive(true);
        Settle();
        return element;
    }
    Ref<Brenvik::SwitchTargetHighlight> MakeTarget(bool listensToOn = true)
    {
        Ref<QuarnEngine::GameObject> object = EditorObject("target");
        object->AddComponent<Brenvik::SwitchableObject>();
        Ref<Brenvik::SwitchTargetHighlight> element = object->AddComponent<Brenvik::SwitchTargetHighlight>();
        // Written before activation for the same reason as bothLists.
        element->listensToOn = listensToOn;
        object->SetActive(true);
        Settle();
        return element;
    }
    // Reads through linked without a check, so the element must come from a maker that has settled
    // it.
    static int32_t ChannelOf(const Ref<Brenvik::SwitchHighlight>& element) { return element->linked->id; }
    // The channel's on- and off-listeners.
    std::pair<std::vector<Brenvik::SwitchableObject*>, std::vector<Brenvik::SwitchableObject*>> Listeners(int32_t channel)
    {
        // The channel must already exist, because the result is used without a check. The raw
        // pointers serve for comparing identity and do not keep the objects alive.
        Ref<Brenvik::SwitchChannel> found = m_Switches->GetChannel(channel);
        std::pair<std::vector<Brenvik::SwitchableObject*>, std::vector<Brenvik::SwitchableObject*>> out;
        for (int32_t i = 0; i < found->onListeners->Count(); ++i)
            out.first.push_back((*found->onListeners)[i].Get());
        for (int32_t i = 0; i < found->offListeners->Count(); ++i)
            out.second.push_back((*found->offListeners)[i].Get());
        return out;
    }
    // Unwraps interface references to their objects, so that elements of different classes can be
    // compared by identity in one vector.
    static std::vector<System::Object*> Objects(const Ref<System::Collections::Generic::List<Brenvik::IHighlightElement>>& list)
    {
        std::vector<System::Object*> out;
        for (int32_t i = 0; i < list->Count(); ++i)
            out.push_back((*list)[i].GetObject());
        return out;
    }

    Ref<Brenvik::HighlightRegistry> m_Highlights;
    Ref<Brenvik::SwitchRegistry> m_Switches;

private:
    // An inactive editor object (of the rock kind) waiting for its components.
    Ref<QuarnEngine::GameObject> EditorObject(const char* name)
    {
        Ref<QuarnEngine::GameObject> object = Make(name);
        // Switched off before any component is added, so none of them wakes until the maker has
        // set its fields and activates the object.
        object->SetActive(false);
        object->AddComponent<Brenvik::LevelEditorObject>()->kind = kRock;
        return object;
    }
};
} // namespace GameTests
