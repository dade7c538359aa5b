/*
 * Folds a text's UTF-16 code units into 32 bits, wrapping on overflow.
 */
#include "Game/LevelList/MenuComponents/StableHashing.h"

namespace Brenvik
{
uint32_t StableHashing::StableHash(Ref<System::String> text)
{
    // Null differs from the empty text, which gives kOffsetBasis.
    if (!text)
        return 0;
    uint32_t hash = kOffsetBasis;
    const char16_t* chars = text->GetChars();
    for (int32_t i = 0; i < text->GetLength(); ++i)
        hash = (hash ^ static_cast<uint32_t>(chars[i])) * kPrime;
    return hash;
}
} // namespace Brenvik
