#pragma once
// The camera's call into the sky's drawing (Runtime/Lighting/Skybox.h), which sits above the camera
// layer: the start-up installs it with the object model and removes it at clean-up. Without it a camera
// that clears to the sky draws none and runs no skybox events, as when it has no sky material. Main thread.
class Camera;
class Material;

using SkyboxDraw = void (*)(Material* material, const Camera& camera);

void SetSkyboxDraw(SkyboxDraw draw);
SkyboxDraw GetSkyboxDraw();
