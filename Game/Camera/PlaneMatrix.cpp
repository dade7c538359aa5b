/*
 * Copies an engine matrix into doubles and gives products and an inverse for column vectors, so
 * a.Times(b).Times(v) applies b first. Each operation returns a new value and leaves its operands
 * unchanged, which lets calls be chained freely.
 */
#include "Game/Camera/PlaneMatrix.h"

#include <cmath>
#include <limits>
#include <utility>

namespace Brenvik
{
PlaneMatrix::PlaneMatrix(const QuarnEngine::Matrix4x4& m)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            m_Rows[row][column] = m.get_Item(row, column);
}

PlaneMatrix PlaneMatrix::Times(const PlaneMatrix& other) const
{
    PlaneMatrix product;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            for (int k = 0; k < 4; ++k)
                product.m_Rows[row][column] += m_Rows[row][k] * other.m_Rows[k][column];
    return product;
}

PlaneVector PlaneMatrix::Times(const PlaneVector& v) const
{
    PlaneVector result{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            result[row] += m_Rows[row][k] * v[k];
    return result;
}

PlaneMatrix PlaneMatrix::Inverse() const
{
    PlaneMatrix left = *this;
    PlaneMatrix right;
    for (int i = 0; i < 4; ++i)
        right.m_Rows[i][i] = 1.0;
    // Gauss-Jordan: each pass turns one column of left into a unit column and repeats the same row
    // operations on right, so right is the inverse once left has become the identity.
    for (int column = 0; column < 4; ++column)
    {
        // Only rows from column downwards are searched, since those above already hold finished
        // pivots.
        int pivot = column;
        for (int row = column + 1; row < 4; ++row)
            if (std::fabs(left.m_Rows[row][column]) > std::fabs(left.m_Rows[pivot][column]))
                pivot = row;
        std::swap(left.m_Rows[pivot], left.m_Rows[column]);
        std::swap(right.m_Rows[pivot], right.m_Rows[column]);
        // A zero here means that no row had a usable pivot. The NaN then spreads through every row
        // of right.
        const double scale = left.m_Rows[column][column] != 0.0 ? 1.0 / left.m_Rows[column][column]
                                                                 : std::numeric_limits<double>::quiet_NaN();
        for (int k = 0; k < 4; ++k)
        {
            left.m_Rows[column][k] *= scale;
            right.m_Rows[column][k] *= scale;
        }
        for (int row = 0; row < 4; ++row)
        {
            if (row == column)
                continue;
            // Copied first, because the pass with k == column clears this entry while later ones
            // still need it.
            const double factor = left.m_Rows[row][column];
            for (int k = 0; k < 4; ++k)
            {
                left.m_Rows[row][k] -= factor * left.m_Rows[column][k];
                right.m_Rows[row][k] -= factor * right.m_Rows[column][k];
            }
        }
    }
    return right;
}
} // namespace Brenvik
