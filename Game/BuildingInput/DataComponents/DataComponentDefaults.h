#pragma once
// The shared defaults that the text and keyed data components' constructors set.

namespace Brenvik
{
namespace DataComponentDefaults
{
constexpr const char* kSharedKey = "default";
constexpr const char* kText = "";
} // namespace DataComponentDefaults
} // namespace Brenvik
