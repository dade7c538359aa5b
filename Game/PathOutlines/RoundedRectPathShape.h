#pragma once
// RoundedRectPathShape: the outline of a rectangle with rounded corners (or of a circle) as big as the
// object's local scale, for the PolylinePath on the same object: 52 points clockwise from the left end
// of the bottom edge, 11 per corner arc (7.5 degree steps), points that fall together removed. Each
// point is divided by the object's world scale, so the path, which applies the object's transform, has
// exactly that size in the world. ApplySettings (on enable, and when the level editor changes the
// settings) snaps the radii to 0.25 and fits them to the size; ConstrainScale fits a new scale before
// it is applied (at least 0.5 a side, a circle's sides equal). Signs of the scale are kept. Main thread.
#include "Game/PhysicsComponents/ShapePointSource.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
class RoundedRectPathShape final : public ShapePointSource
{
    SCRIPT_CLASS(RoundedRectPathShape, ShapePointSource)

public:
    void Ctor();
    bool get_Closed() override { return true; }
    Ref<System::Collections::Generic::List<PathPoint>> get_Points() override;
    PathPoint ToPathPoint(float x, float y);
    void AddArc(Ref<System::Collections::Generic::List<PathPoint>> list, QuarnEngine::Vector2 centre, float startAngle);
    static void RemoveDuplicates(Ref<System::Collections::Generic::List<PathPoint>> list);
    void ApplySettings();
    QuarnEngine::Vector3 ConstrainScale(bool xDrives, QuarnEngine::Vector3 scale);
    void OnEnable()
    {
        ShapePointSource::OnEnable();
        ApplySettings();
    }
    void Start();

    bool isCircle = false;
    float maxRadius = 0.25f;
    float cornerRadius = 0.25f;

    SCRIPT_HIDDEN static constexpr int32_t kArcPoints = 11;
    SCRIPT_HIDDEN static constexpr float kGrid = 0.25f;
    SCRIPT_HIDDEN static constexpr float kSmallestSide = 0.5f;
};
} // namespace Brenvik
