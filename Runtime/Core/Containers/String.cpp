/*
 * Writes by size, so inner NULs pass and field width is ignored.
 */
#include "Runtime/Core/Containers/String.h"

#include <ostream>

namespace core
{
std::ostream& operator<<(std::ostream& out, const string& text)
{
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}
} // namespace core
