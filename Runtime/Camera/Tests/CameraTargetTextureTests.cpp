/*
 * Checks that a loose camera's target texture getter gives back the render texture it was given,
 * and null before one is set and after it is cleared.
 */
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Graphics/RenderTexture.h"

TEST_F(CameraTest, TargetTextureReferenceResolvesToItsRenderTextureOnly)
{
    Camera& camera = MakeLooseCamera();
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    camera.SetTargetTexture(texture);
    EXPECT_EQ(camera.GetTargetTextureInstanceID(), texture->GetInstanceID());
    EXPECT_EQ(camera.GetTargetTexture(), texture);
    // Cleared, the reference names none.
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    // The camera names no texture by now; TearDown destroys the camera itself later.
    DestroySingleObject(texture);
}
