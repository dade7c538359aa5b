#pragma once
// Points drawn uniformly from simple shapes with a Rand. The number and order of draws is fixed, so a
// seeded generator gives the same points everywhere: inside the unit ball 3, on the unit sphere 2,
// inside the unit disc 2. Not synchronized (the Rand's owner calls).
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

Vector3f RandomPointInsideUnitSphere(Rand& rand);
Vector3f RandomPointOnUnitSphere(Rand& rand);
Vector2f RandomPointInsideUnitCircle(Rand& rand);
