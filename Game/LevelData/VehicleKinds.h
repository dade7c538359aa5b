#pragma once
// The vehicle kinds the game tells apart by name; plain numbers, as levels store a vehicle's kind.
#include <cstdint>

namespace Brenvik::VehicleKinds
{
constexpr int32_t kPlayer = 0;       // the player's own vehicles: the only kind that counts portal passages
constexpr int32_t kPortalBarred = 3; // never enters portals
} // namespace Brenvik::VehicleKinds
