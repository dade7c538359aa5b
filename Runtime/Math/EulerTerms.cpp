/*
 * Fills in, for one rotation order, the formula of each axis without evaluating any trigonometry.
 * In each order the middle axis gets the arcsine term, built from the same s that the callers test
 * for the singular case, and the two outer axes get arctangent terms.
 */
#include "Runtime/Math/EulerTerms.h"

namespace EulerTerms
{
EulerAngleTerm Atan2Term(float numerator, float denominator) { return EulerAngleTerm{false, numerator, denominator}; }
EulerAngleTerm AsinTerm(float sign, float argument) { return EulerAngleTerm{true, sign, argument}; }
} // namespace EulerTerms

bool GetEulerRegularTerms(const Quaternionf& q, EulerOrder order, EulerRegularTerms* terms)
{
    using EulerTerms::AsinTerm;
    using EulerTerms::Atan2Term;
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    // Scaling q by k multiplies both arctangent arguments by k * k, so those angles do not change.
    // The arcsine argument grows by the same factor with nothing to cancel it.
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    EulerAngleTerm* angle = terms->angle;

    switch (order)
    {
    case EulerOrder::XYZ:
        terms->s = x * z - y * w;
        angle[0] = Atan2Term(2.0f * (y * z + x * w), ww - xx - yy + zz);
        // A positive y turn makes s negative in this order, hence the sign of -1.
        angle[1] = AsinTerm(-1.0f, 2.0f * terms->s);
        angle[2] = Atan2Term(2.0f * (x * y + z * w), ww + xx - yy - zz);
        return true;
    case EulerOrder::XZY:
        terms->s = x * y + z * w;
        angle[0] = Atan2Term(2.0f * (x * w - y * z), ww - xx + yy - zz);
        angle[1] = Atan2Term(2.0f * (y * w - x * z), ww + xx - yy - zz);
        angle[2] = AsinTerm(1.0f, 2.0f * terms->s);
        return true;
    case EulerOrder::YZX:
        terms->s = x * y - z * w;
        angle[0] = Atan2Term(2.0f * (y * z + x * w), ww - xx + yy - zz);
        angle[1] = Atan2Term(2.0f * (x * z + y * w), ww + xx - yy - zz);
        angle[2] = AsinTerm(-1.0f, 2.0f * terms->s);
        return true;
    case EulerOrder::YXZ:
        terms->s = y * z + x * w;
        angle[0] = AsinTerm(1.0f, 2.0f * terms->s);
        angle[1] = Atan2Term(2.0f * (y * w - x * z), ww - xx - yy + zz);
        angle[2] = Atan2Term(2.0f * (z * w - x * y), ww - xx + yy - zz);
        return true;
    case EulerOrder::ZXY:
        terms->s = y * z - x * w;
        angle[0] = AsinTerm(-1.0f, 2.0f * terms->s);
        // A 30 degree turn about y has y = 0.2588 and w = 0.9659, giving atan2(0.5, 0.866), which
        // is 30 degrees again.
        angle[1] = Atan2Term(2.0f * (x * z + y * w), ww - xx - yy + zz);
        angle[2] = Atan2Term(2.0f * (x * y + z * w), ww - xx + yy - zz);
        return true;
    case EulerOrder::ZYX:
        terms->s = x * z + y * w;
        angle[0] = Atan2Term(2.0f * (x * w - y * z), ww - xx - yy + zz);
        angle[1] = AsinTerm(1.0f, 2.0f * terms->s);
        angle[2] = Atan2Term(2.0f * (z * w - x * y), ww + xx - yy - zz);
        return true;
    }
    // Nothing has been written to terms on this path.
    return false;
}
