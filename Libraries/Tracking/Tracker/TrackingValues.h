#pragma once
// The tracker's value utilities: numbers turned into coarse buckets (analytics services count distinct
// parameter values, so amounts, scores and times go out as ranges), logarithmic or linear, as bounds or
// as labels, and the conversion between 21 currencies through a fixed table of their value in US
// dollars. Tracker and TrackerBackend offer them as their statics. Pure functions; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan::Tracker::TrackingValues
{
// Bucket arithmetic is single precision with the engine's float-to-int rounding, so a label is the same
// on every device. Callers keep steps above 0 and max above 1 (otherwise the float arithmetic yields
// infinities or not-a-number values).
int32_t LogBucketBound(int32_t value, int32_t max, int32_t steps, bool upper);
ScriptRuntime::Ref<System::String> LogBucketLabel(int32_t value, int32_t max, int32_t steps);
int32_t LinearBucketBound(int32_t value, int32_t min, int32_t max, int32_t steps, bool upper);
ScriptRuntime::Ref<System::String> LinearBucketLabel(int32_t value, int32_t min, int32_t max, int32_t steps);

// The value of one unit in US dollars for an exact (case-sensitive) ISO 4217 code of the table, else 0.
double UsdValue(const System::String* code);
// Both codes upper-cased first; 0 when the target is not in the table. A null code raises
// NullReferenceException.
double ConvertCurrency(const System::String* from, const System::String* to, double amount);
} // namespace Ostrevan::Tracker::TrackingValues
