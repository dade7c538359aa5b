/*
 * Reads a decimal number in one pass over the text, with position serving both as cursor and as
 * the length reported back.
 */
#include "Runtime/Utilities/SimpleStringToFloat.h"

#include <cfloat>
#include <cmath>

float SimpleStringToFloat(core::string_ref text, int* outLength)
{
    size_t position = 0;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
    {
        negative = text[position] == '-';
        ++position;
    }
    double value = 0.0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9')
    {
        value = value * 10.0 + (text[position] - '0');
        ++position;
    }
    if (position < text.size() && text[position] == '.')
    {
        ++position;
        // Weight of the next fractional digit: "1.25" goes from 1 to 1.2 with 0.1 and to 1.25 with
        // 0.01, within double rounding.
        double factor = 0.1;
        while (position < text.size() && text[position] >= '0' && text[position] <= '9')
        {
            value += (text[position] - '0') * factor;
            factor *= 0.1;
            ++position;
        }
    }
    if (negative)
        value = -value;
    // Set before the range check, so a number that ends up as infinity still reports its length.
    if (outLength != nullptr)
        *outLength = static_cast<int>(position);
    // A double beyond float's range has no float value (the conversion would be undefined).
    if (std::fabs(value) > static_cast<double>(FLT_MAX))
        return negative ? -INFINITY : INFINITY;
    return static_cast<float>(value);
}
