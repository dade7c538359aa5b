/*
 * Draws a request's variant; the weighted list copies candidates and weights at the first draw
 * that needs it, so later edits of those arrays don't change its odds.
 */
#include "Game/SceneStates/SceneStateRequest.h"

namespace Brenvik
{
int32_t SceneStateRequest::ChooseVariant()
{
    const int32_t count = candidates ? candidates->Length() : 0;
    if (count == 1)
        return (*candidates)[0];
    if (!weightedChoice)
    {
        weightedChoice = ScriptRuntime::New<Ostrevan::WeightedRandomList<int32_t>>();
        const int32_t weighted = weights ? weights->Length() : 0;
        for (int32_t i = 0; i < count; ++i)
            weightedChoice->Add((*candidates)[i], i < weighted ? (*weights)[i] : 0.0);
    }
    return weightedChoice->PickValue();
}
} // namespace Brenvik
