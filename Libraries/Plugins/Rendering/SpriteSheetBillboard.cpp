/*
 * Plays a grid of texture frames on a quad it builds itself. Awake makes the mesh, renderer and
 * optional light and looks up the viewer once; OnEnable resets the clock, scale, roll and finished
 * flag, so it must run before a replay. Update turns the quad, converts the time since startTime
 * into a frame position, and either shows that frame or hides the quad. Once hidden, the object
 * stays until HasDiedAway agrees, while the light goes on fading.
 */
#include "Libraries/Plugins/Rendering/SpriteSheetBillboard.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/QuarnException.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Time.h"

#include <cmath>

namespace OstrevanPlugins
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

void SpriteSheetBillboard::BuildQuad()
{
    quadMesh = get_gameObject()->AddComponent<QuarnEngine::MeshFilter>()->get_mesh();
    quadRenderer = get_gameObject()->AddComponent<QuarnEngine::MeshRenderer>();
    const Ref<System::Array<Vector3>> vertices = System::Array<Vector3>::New(4);
    (*vertices)[0] = Vector3{-0.5f, -0.5f, 0.0f};
    (*vertices)[1] = Vector3{-0.5f, 0.5f, 0.0f};
    (*vertices)[2] = Vector3{0.5f, 0.5f, 0.0f};
    (*vertices)[3] = Vector3{0.5f, -0.5f, 0.0f};
    const Ref<System::Array<Vector2>> uv = System::Array<Vector2>::New(4);
    (*uv)[0] = Vector2{0.0f, 0.0f};
    (*uv)[1] = Vector2{0.0f, 1.0f};
    (*uv)[2] = Vector2{1.0f, 1.0f};
    (*uv)[3] = Vector2{1.0f, 0.0f};
    // Clockwise seen from the viewer, which looks along the quad's -z once the object faces it.
    const Ref<System::Array<int32_t>> triangles = System::Array<int32_t>::New(6);
    // Indices into the four corners above, as two triangles sharing the 0 to 2 diagonal. Reversing
    // either triple would turn that half away from the viewer.
    const int32_t order[6] = {0, 2, 1, 0, 3, 2};
    for (int32_t i = 0; i < 6; ++i)
        (*triangles)[i] = order[i];
    quadMesh->set_vertices(vertices);
    quadMesh->set_uv(uv);
    quadMesh->SetTriangles(triangles, 0);
    quadRenderer->set_shadowCastingMode(QuarnEngine::Rendering::ShadowCastingMode::Off);
    quadRenderer->set_receiveShadows(false);
    // Normals are derived from the positions and the winding, so this has to follow set_vertices
    // and SetTriangles.
    quadMesh->RecalculateNormals();
    quadRenderer->set_sharedMaterial(material);
}

Ref<QuarnEngine::Transform> SpriteSheetBillboard::FindViewer()
{
    try
    {
        const Ref<QuarnEngine::GameObject> found =
            QuarnEngine::GameObject::FindWithTag(System::String::FromUtf8(kViewerTag));
        return found ? found->get_transform() : nullptr;
    }
    catch (const ScriptRuntime::ManagedException& error)
    {
        // A project without the tag has no object carrying it either.
        if (!error.Is<QuarnEngine::QuarnException>())
            throw;
        return nullptr;
    }
}

void SpriteSheetBillboard::Awake()
{
    // Goes first because it creates quadRenderer, which the last line of Awake uses.
    BuildQuad();
    viewer = FindViewer();
    if (!viewer)
        QuarnEngine::Debug::LogWarning(Ref<System::Object>(System::String::FromUtf8(kNoViewerWarning).Get()));
    soundSource = GetComponent<QuarnEngine::AudioSource>();
    if (addLight)
    {
        light = get_gameObject()->AddComponent<QuarnEngine::Light>();
        light->set_color(lightColor);
        light->set_range(lightRange);
    }
    // Hidden until ShowFrame has set a texture window; otherwise the quad could appear with the
    // whole sheet on it.
    quadRenderer->set_enabled(false);
}

void SpriteSheetBillboard::OnEnable()
{
    startTime = QuarnEngine::Time::get_time();
    get_transform()->set_localScale(startScale);
    // Picked once per enable and kept, so the quad holds one tilt for the whole play instead of
    // jittering.
    roll = randomRoll ? QuarnEngine::Random::Range(-kMaxRoll, kMaxRoll) : 0.0f;
    finished = false;
}

// Without a viewer it returns before the roll is written, so the object keeps the rotation it was
// given.
void SpriteSheetBillboard::FaceViewer()
{
    if (!viewer)
        return;
    const Ref<QuarnEngine::Transform> own = get_transform();
    const Vector3 target = viewer->get_position();
    const Vector3 position = own->get_position();
    switch (static_cast<BillboardMode>(billboardMode))
    {
    case BillboardMode::FaceViewer:
        own->LookAt(target);
        break;
    case BillboardMode::VerticalAxis:
        // Aiming at the viewer's x and z but at the object's own height leaves only a turn about
        // the vertical axis, so the quad stays upright.
        own->LookAt(Vector3{target.x, position.y, target.z});
        break;
    case BillboardMode::HorizontalAxis:
        own->LookAt(Vector3{position.x, target.y, target.z});
        break;
    default:
        break;
    }
    // LookAt sets the whole rotation, so the roll is put back into z after it each frame. A mode
    // outside the enum skips LookAt but still gets the roll.
    const Vector3 angles = own->get_eulerAngles();
    own->set_eulerAngles(Vector3{angles.x, angles.y, roll});
}

// Example with 4 columns and 2 rows: the size is (0.25, 0.5). Frame 5.5 gives column floor(1.5) =
// 1 and row floor(1.375) = 1, so the offset is (0.25, 0). Texture v runs upward, hence the
// subtraction from 1 that puts row 0 at the top. Both counts must be above zero.
std::pair<Vector2, Vector2> SpriteSheetBillboard::FrameWindow(float frame, int32_t columns_, int32_t rows_)
{
    const Vector2 size{1.0f / static_cast<float>(columns_), 1.0f / static_cast<float>(rows_)};
    const Vector2 offset{std::floor(std::fmod(frame, static_cast<float>(columns_))) * size.x,
                         1.0f - size.y - size.y * std::floor(frame / static_cast<float>(columns_))};
    return {offset, size};
}

bool SpriteSheetBillboard::HasDiedAway()
{
    if (soundSource && soundSource->get_isPlaying())
        return false;
    return !(addLight && light && light->get_intensity() > 0.0f);
}

void SpriteSheetBillboard::ShowFrame(float elapsed)
{
    // Wraps over the cells of the grid: on 4 by 2, elapsed 9.5 becomes 1.5, which FrameWindow
    // floors to the second cell.
    float frame = std::fmod(elapsed, static_cast<float>(columns * rows));
    if (frame == static_cast<float>(frameCount))
    {
        startTime = QuarnEngine::Time::get_time();
        frame = 0.0f;
    }
    const auto [offset, size] = FrameWindow(frame, columns, rows);
    const Ref<QuarnEngine::Material> own = quadRenderer->get_material();
    own->SetTextureOffset(System::String::FromUtf8(kMainTexture), offset);
    own->SetTextureScale(System::String::FromUtf8(kMainTexture), size);
    // Growth is per second and added equally to each axis: 2 over a frame of 0.5 s adds 1. A
    // negative value shrinks the quad.
    const float growth = scaleGrowth * QuarnEngine::Time::get_deltaTime();
    const Vector3 scale = get_transform()->get_localScale();
    get_transform()->set_localScale(Vector3{scale.x + growth, scale.y + growth, scale.z + growth});
    quadRenderer->set_enabled(true);
}

void SpriteSheetBillboard::Update()
{
    FaceViewer();
    // Measured in frames, not seconds: 0.5 s at 10 frames per second is 5.
    const float elapsed = (QuarnEngine::Time::get_time() - startTime) * static_cast<float>(framesPerSecond);
    // With 8 frames at 10 per second a one-shot play ends after 0.8 s. The finished flag latches,
    // so only OnEnable starts the play again.
    if ((playOnce && elapsed > static_cast<float>(frameCount)) || finished)
    {
        finished = true;
        quadRenderer->set_enabled(false);
        if (HasDiedAway())
            QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(get_gameObject().Get()));
    }
    else
    {
        ShowFrame(elapsed);
    }
    // Runs in both branches, because a finished effect waits for the intensity to reach zero
    // before it is destroyed.
    if (addLight && light && lightFadeSpeed != 0.0f)
        light->set_intensity(light->get_intensity() - lightFadeSpeed * QuarnEngine::Time::get_deltaTime());
}
} // namespace OstrevanPlugins
