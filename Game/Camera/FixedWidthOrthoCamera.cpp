/*
 * Turns a world width into an orthographic half-height for the camera fetched on wake: width 3 at
 * aspect 1.5 gives 1.
 */
#include "Game/Camera/FixedWidthOrthoCamera.h"

#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void FixedWidthOrthoCamera::Awake()
{
    orthoCamera = get_gameObject()->GetComponent<QuarnEngine::Camera>();
    ApplySize();
}

void FixedWidthOrthoCamera::ApplySize()
{
    orthoCamera->set_orthographicSize(visibleWidth * 0.5f / orthoCamera->get_aspect());
}
} // namespace Brenvik
