/*
 * Drives material properties, timed destruction and projectile launches from engine messages. The
 * two material behaviours fetch their material once in Awake, and a missing renderer shows only at
 * the first write, as a null reference. The ripple shares one intensity between its collision
 * handler, which raises it, and Update, which fades it.
 */
#include "Libraries/Plugins/Components/MaterialBehaviours.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>

namespace OstrevanPlugins
{
namespace MaterialBehavioursCpp
{
// The own renderer's material; null without a renderer (the first use fails).
Ref<QuarnEngine::Material> OwnMaterial(QuarnEngine::Component& component)
{
    Ref<QuarnEngine::Renderer> renderer = component.GetComponent<QuarnEngine::Renderer>();
    return renderer ? renderer->get_material() : Ref<QuarnEngine::Material>();
}

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}
} // namespace MaterialBehavioursCpp
using namespace MaterialBehavioursCpp;

void MaterialFloatSwitch::Awake()
{
    material = OwnMaterial(*this);
}

void MaterialFloatSwitch::SetValue(bool on)
{
    if (!material)
        ScriptRuntime::ThrowNullReference();
    material->SetFloat(Text(kProperty), on ? 1.0f : 0.0f);
}

void DestroyAfterDelay::Start()
{
    QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(get_gameObject()), delay);
}

void ImpactRippleMaterial::Awake()
{
    material = OwnMaterial(*this);
}

// Checked on each use, not in Awake, so an object without a renderer wakes normally and fails at
// its first hit.
Ref<QuarnEngine::Material>& ImpactRippleMaterial::Material()
{
    if (!material)
        ScriptRuntime::ThrowNullReference();
    return material;
}

void ImpactRippleMaterial::OnCollisionEnter(Ref<QuarnEngine::Collision> collision)
{
    Ref<System::Array<QuarnEngine::ContactPoint>> contacts = collision->get_contacts();
    for (int32_t i = 0; i < contacts->Length(); ++i)
    {
        // Taken in object space, so the centre keeps its place on the object while the object
        // moves. Each contact overwrites the one before, so with several the last one sets the
        // centre.
        const QuarnEngine::Vector3 p = get_transform()->InverseTransformPoint((*contacts)[i].get_point());
        Material()->SetColor(Text(kCenterProperty), {p.x, p.y, p.z, 0.0f});
        intensity = kHitIntensity;
        Material()->SetFloat(Text(kIntensityProperty), intensity);
    }
}

void ImpactRippleMaterial::Update()
{
    if (intensity <= 0.0f)
        return;
    // From 500, a frame of 0.02 s takes off 20, so the ripple reaches 0 after 25 such frames. That
    // 0 is still written below; from then on the early return above ends the material writes.
    intensity = std::max(intensity - QuarnEngine::Time::get_deltaTime() * kFadePerSecond, 0.0f);
    Material()->SetFloat(Text(kIntensityProperty), intensity);
}

void ClickProjectileLauncher::Update()
{
    if (QuarnEngine::Input::GetButtonDown(Text(kFireButton)))
        Launch();
}

Ref<QuarnEngine::Rigidbody> ClickProjectileLauncher::Launch()
{
    Ref<QuarnEngine::Camera> camera = QuarnEngine::Camera::get_main();
    if (!camera || !projectile)
        ScriptRuntime::ThrowNullReference();
    const QuarnEngine::Vector3 mouse = QuarnEngine::Input::get_mousePosition();
    // The third coordinate carries aimDistance, the depth at which the pointer becomes a world
    // point.
    const QuarnEngine::Vector3 target = camera->ScreenToWorldPoint({mouse.x, mouse.y, aimDistance});
    Ref<QuarnEngine::Rigidbody> body = ScriptRuntime::Cast<QuarnEngine::Rigidbody>(
        QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(projectile), get_transform()->get_position(),
                                         QuarnEngine::Quaternion::get_identity())
            .Get());
    Ref<QuarnEngine::Transform> transform = body->get_transform();
    // Turned before the push: the clone is made with the identity rotation, and the force below
    // follows its forward axis.
    transform->LookAt(target);
    body->AddForce(transform->get_forward() * force);
    return body;
}
} // namespace OstrevanPlugins
