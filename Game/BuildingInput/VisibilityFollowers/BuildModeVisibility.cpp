/*
 * Shows the children on every joint-independent drag, whatever the link type, and hides them when
 * the builder is idle, missing or dead.
 */
#include "Game/BuildingInput/VisibilityFollowers/BuildModeVisibility.h"

#include "Game/Bridge/LinkBuilder.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

void BuildModeVisibility::FillSources()
{
    FindIfMissing(this, builder);
}

void BuildModeVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
}

void BuildModeVisibility::OnRefresh()
{
    SetVisible(Alive(builder) && builder->IsDragging());
}
} // namespace Brenvik
