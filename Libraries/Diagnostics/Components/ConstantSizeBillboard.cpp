/*
 * Keeps a world-space element facing the camera at a steady apparent size and draws its graphics
 * over the scene. Awake caches the transform that FaceCamera needs every frame, and Start hands
 * the overlay material to the graphics once.
 */
#include "Libraries/Diagnostics/Components/ConstantSizeBillboard.h"

#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace OstrevanDiagnostics
{
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

Ref<QuarnEngine::Material> ConstantSizeBillboard::get_OverlayMaterial()
{
    if (!overlayMaterial)
    {
        // Built on first use as a copy, so the depth-test change does not reach the default
        // material other canvases use.
        overlayMaterial = ScriptRuntime::New<QuarnEngine::Material>(QuarnEngine::Canvas::GetDefaultCanvasMaterial());
        overlayMaterial->SetFloat(QuarnEngine::Shader::PropertyToID(SCRIPT_STR(kDepthTestProperty)), kAlwaysDepthTest);
    }
    return overlayMaterial;
}

void ConstantSizeBillboard::Awake()
{
    cachedTransform = get_transform();
}

void ConstantSizeBillboard::Start()
{
    ApplyMaterial();
}

void ConstantSizeBillboard::ApplyMaterial()
{
    const Ref<System::Array<QuarnEngine::Component>> graphics =
        GetComponentsInChildren(ScriptRuntime::TypeOf<QuarnEngine::UI::Graphic>(), false);
    for (int32_t i = 0; i < graphics->Length(); ++i)
        ScriptRuntime::Cast<QuarnEngine::UI::Graphic>((*graphics)[i].Get())->set_material(get_OverlayMaterial());
}

void ConstantSizeBillboard::LateUpdate()
{
    FaceCamera(QuarnEngine::Camera::get_main());
}

void ConstantSizeBillboard::FaceCamera(Ref<QuarnEngine::Camera> camera)
{
    if (!camera)
        return;
    const Ref<QuarnEngine::Transform> view = camera->get_transform();
    cachedTransform->set_rotation(view->get_rotation());
    const Vector3 position = cachedTransform->get_position();
    const Vector3 eye = view->get_position();
    // Depth is measured along the view direction, not as straight distance. With scale 0.1, an
    // element 10 units deep gets size 1 and one 20 deep gets size 2, which cancels the perspective
    // shrinking.
    const float depth =
        Vector3::Dot(Vector3{position.x - eye.x, position.y - eye.y, position.z - eye.z}, view->get_forward());
    const float size = scale * depth;
    cachedTransform->set_localScale(Vector3{size, size, size});
}
} // namespace OstrevanDiagnostics
