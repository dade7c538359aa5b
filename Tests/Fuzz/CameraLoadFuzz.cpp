// Cameras loaded from stored data: the stored fields after the game object reference come from
// outside and are read through the streamed reader; the consistency check and the awake run; then
// the matrices, pixel rects and conversions are asked for with points from the input. Checks that
// nothing crashes or touches freed memory, that the repaired fields are in range and finite, that
// the pixel rects lie within the screen, and that no object is left behind.
//
// Input: screen width and height (16 bits each), three screen points (three raw floats each), a
// byte choosing physical, explicit or implicit projection, then the stored fields from m_Enabled on.
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cmath>

namespace CameraLoadFuzz
{
Vector2f s_Screen;

Vector2f Screen()
{
    return s_Screen;
}

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    GetMessageHandler().ResolveCallbacks();
    SetCameraScreenSizeSource(&Screen);
}

bool Within(const Rectf& r, const Vector2f& screen)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.x >= 0.0f && r.y >= 0.0f && r.width >= 0.0f && r.height >= 0.0f && r.x + r.width <= screen.x + 0.5f &&
           r.y + r.height <= screen.y + 0.5f;
}
} // namespace CameraLoadFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CameraLoadFuzz;
    StartOnce();
    const size_t objectsBefore = GetLiveObjectCount();
    FuzzInput input(data, size);
    s_Screen = Vector2f(input.U16(), input.U16());
    Vector3f points[3];
    for (Vector3f& p : points)
        p = Vector3f(input.Float(), input.Float(), input.Float());
    const uint8_t mode = input.Byte();

    // A null game object reference, then the input's fields.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_initialized(12, 0);
    while (!input.IsEmpty())
        bytes.push_back(input.Byte());

    Camera* camera = Object::Produce<Camera>(0, kMemBaseObject, ObjectCreationMode::Default);
    camera->Reset();
    {
        StreamedBinaryRead read(0, camera->GetMemoryLabel());
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        camera->TransferRead(read);
        read.GetCachedReader().End();
    }
    camera->CheckConsistency();
    camera->AwakeFromLoad(AwakeFromLoadMode::Default);

    FUZZ_CHECK(std::isfinite(camera->GetNear()) && std::isfinite(camera->GetFar()));
    FUZZ_CHECK(!(camera->GetFar() < camera->GetNear() + 0.01f));
    FUZZ_CHECK(camera->GetFieldOfView() >= 1e-5f && camera->GetFieldOfView() <= 179.0f);
    FUZZ_CHECK(camera->GetRenderingPath() >= -1 && camera->GetRenderingPath() <= 3);
    FUZZ_CHECK(Within(camera->GetPixelRect(), s_Screen));
    FUZZ_CHECK(Within(camera->GetRoundedPixelRect(), s_Screen));
    FUZZ_CHECK(camera->GetPixelWidth() >= 0 && camera->GetPixelHeight() >= 0);

    if (mode % 3 == 0)
        camera->SetUsePhysicalProperties(true);
    else if (mode % 3 == 1)
        camera->SetProjectionMatrix(camera->GetProjectionMatrix());
    for (const Vector3f& p : points)
    {
        camera->ScreenToWorldPoint(p);
        camera->ViewportToWorldPoint(p);
        camera->WorldToScreenPoint(p);
        camera->WorldToViewportPoint(p);
        camera->ScreenToViewportPoint(p);
        camera->ScreenPointToRay(Vector2f(p.x, p.y));
        camera->ViewportToCameraPoint(p);
        Vector3f corners[4];
        camera->GetFrustumCorners(Rectf(p.x, p.y, p.z, p.z), p.z, kCameraEyeMono, corners);
        camera->GetFrustumSizeAtDistance(p.z);
    }
    camera->GetSkyboxProjectionMatrix(camera->GetNear());
    camera->GetProjectionNear();
    camera->GetProjectionFar();
    camera->IsValidToRender();
    camera->GetLensShiftOffset();

    DestroySingleObject(camera);
    FUZZ_CHECK(GetLiveObjectCount() == objectsBefore);
    return 0;
}
