/*
 * Packs nine coefficients per channel into shader vectors; the default set packs 27 zeros.
 */
#include "Runtime/LightProbes/SHShaderConstants.h"

void SHToShaderConstants(const float c[kSHCoefficientCount], Vector4f out[kSHVectorCount])
{
    for (int32_t k = 0; k < 3; ++k)
    {
        const float* s = c + k * 9;
        // s[6] scales 3z² - 1: the -1 folds into this constant term.
        out[k] = Vector4f(s[3], s[1], s[2], s[0] - s[6]);
        out[3 + k] = Vector4f(s[4], s[5], 3.0f * s[6], s[7]);
    }
    out[6] = Vector4f(c[8], c[9 + 8], c[18 + 8], 1.0f);
}

void GetDefaultSHCoefficients(Vector4f out[kSHVectorCount])
{
    const float empty[kSHCoefficientCount] = {};
    SHToShaderConstants(empty, out);
}
