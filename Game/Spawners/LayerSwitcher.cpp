/*
 * Awake stores the start layer and the colliders, a hit switches the layer, and a state event or
 * disabling restores it. Each change goes through SetLayer, which also refreshes the collision
 * filters.
 */
#include "Game/Spawners/LayerSwitcher.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/Spawners/HitReceiver.h"

namespace Brenvik
{
void LayerSwitcher::Awake()
{
    StateListenerBehaviour::Awake();
    // Read before a hit can change the layer, since OnHit is subscribed only in OnEnable; each
    // reset returns to this value.
    startLayer = get_gameObject()->get_layer();
    switchedLayer = QuarnEngine::LayerMask::NameToLayer(SCRIPT_STR(kSwitchedLayerName));
    hitSource = GetComponent<HitReceiver>();
    colliders = get_gameObject()->GetComponentsInChildren<FarseerCollider>(true);
}

void LayerSwitcher::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    // Kept for the component's life, so that remove_Hit gets the delegate that add_Hit was given.
    if (!m_OnHit)
        m_OnHit = System::Action<>::Bind<&LayerSwitcher::OnHit>(this);
    if (hitSource)
        hitSource->add_Hit(m_OnHit);
}

void LayerSwitcher::OnDisable()
{
    if (hitSource && m_OnHit)
        hitSource->remove_Hit(m_OnHit);
    SetLayer(startLayer);
    StateListenerBehaviour::OnDisable();
}

void LayerSwitcher::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    SetLayer(startLayer);
}

void LayerSwitcher::OnHit()
{
    SetLayer(switchedLayer);
}

void LayerSwitcher::SetLayer(int32_t layer)
{
    if (layer < 0) // no layer carries the switched layer's name: the object stays where it is
        return;
    get_gameObject()->set_layer(layer);
    for (int32_t i = 0; colliders && i < colliders->Length(); ++i)
    {
        Ref<FarseerCollider> collider = (*colliders)[i];
        if (collider && collider->get_fixture())
            collider->ApplyLayerFilter();
    }
}
} // namespace Brenvik
