/*
 * Converts between orientation numbers and affine turns, and reads the current orientation from
 * the screen. RotationForOrientation gives the turn measured from portrait, and the other
 * conversions use the same sign for a quarter turn, so their results can be combined. Nothing is
 * cached: the enabled mask and the interface orientation are read afresh on each call.
 */
#include "Classes/UI/OrientationSupport.h"

#include "Runtime/Graphics/ScreenManagerIPhone.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <cmath>
#include <cstdio>

int32_t ClampOrientation(int32_t orientation)
{
    // Only the upper end is clamped; 0 passes through, so a caller can still tell that there was
    // no orientation.
    return orientation > kScreenOrientationLandscapeRight ? kScreenOrientationPortrait : orientation;
}

CGAffineTransform RotationForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case kScreenOrientationPortraitUpsideDown:
        return CGAffineTransform::Rotation(M_PI);
    case kScreenOrientationLandscapeLeft:
        return CGAffineTransform::Rotation(M_PI / 2.0);
    case kScreenOrientationLandscapeRight:
        return CGAffineTransform::Rotation(-M_PI / 2.0);
    default:
        return CGAffineTransform{};
    }
}

CGAffineTransform RotationBetweenOrientations(int32_t from, int32_t to)
{
    // Going from 3 to 4 undoes +90 degrees, then applies -90, which makes half a turn.
    return RotationForOrientation(from).Inverted().Concat(RotationForOrientation(to));
}

double OrientationDiffToRotationAngle(int32_t from, int32_t to)
{
    const CGAffineTransform turn = RotationBetweenOrientations(from, to);
    return std::atan2(turn.b, turn.a);
}

int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform)
{
    // In floats, as the platform's transforms are read: a quarter turn's cosine is not exactly zero.
    constexpr double kDegreesPerRadian = 57.29577951308232;
    // Rounding to whole degrees absorbs the float error of a quarter turn. An all-zero transform
    // gives angle 0 and so leaves the orientation unchanged.
    const float angle = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    const int32_t degrees = static_cast<int32_t>(std::lround(static_cast<double>(angle) * kDegreesPerRadian));
    if (degrees == 0)
        return orientation;
    QUARN_ASSERT(degrees == 0 || degrees == 90 || degrees == -90 || degrees == 180 || degrees == -180);
    if (orientation < kScreenOrientationPortrait || orientation > kScreenOrientationLandscapeRight)
    {
        printf("rotation unhandled: %d\n", static_cast<int>(degrees));
        return orientation;
    }
    // Rows by the turn, columns by the orientation 1 to 4.
    static constexpr int32_t kHalfTurn[4] = {2, 1, 4, 3};
    static constexpr int32_t kQuarterTurn[4] = {3, 4, 2, 1};
    static constexpr int32_t kBackQuarterTurn[4] = {4, 3, 1, 2};
    const int32_t column = orientation - 1;
    if (degrees == 90)
        return kQuarterTurn[column];
    if (degrees == -90)
        return kBackQuarterTurn[column];
    // Half a turn may come out as 180 or -180; both end here.
    return kHalfTurn[column];
}

uint32_t EnabledOrientationMask()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    uint32_t mask = 0;
    // The screen manager is asked with bit n - 1 but the answer uses bit n, so all four enabled
    // give 2 + 4 + 8 + 16 = 30.
    for (int32_t orientation = kScreenOrientationPortrait; orientation <= kScreenOrientationLandscapeRight; ++orientation)
        if (screen == nullptr || screen->IsOrientationEnabled(1u << (orientation - 1)))
            mask |= 1u << orientation;
    return mask;
}

int32_t InterfaceOrientationOfController(const UIViewController*)
{
    constexpr double kEpsilon = 1.1920928955078125e-7;
    const CGPoint origin = UIScreen::Main().OriginInFixedCoordinateSpace();
    // The fixed space does not turn with the interface, so the coordinates that are not zero tell
    // which corner the origin has moved to. The tolerance absorbs rounding noise around zero.
    const bool xZero = std::fabs(origin.x) < kEpsilon;
    const bool yZero = std::fabs(origin.y) < kEpsilon;
    if (xZero && yZero)
        return kScreenOrientationPortrait;
    if (xZero)
        return kScreenOrientationLandscapeRight;
    if (yZero)
        return kScreenOrientationLandscapeLeft;
    return kScreenOrientationPortraitUpsideDown;
}

OrientationRequests OrientationRequests::FromScreenManager()
{
    return OrientationRequests{&IsOrientationRequestPending, &IsAutoRotationRequested, &HaveAllowedOrientationsChanged,
                               &GetRequestedOrientation,     &OrientationRequestWasCommitted, &EnabledOrientationMask};
}
