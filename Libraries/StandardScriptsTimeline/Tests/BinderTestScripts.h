#pragma once
// Script classes the binder tests put on timelines: tracks binding a game object, a component and a
// scriptable object, and the component they bind.
#include "Packages/Timeline/BindingTypeAttribute.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace BinderTests
{
void RegisterBinderTestScripts();

// What the component track binds.
class BoundReceiver final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(BoundReceiver, QuarnEngine::MonoBehaviour)
};

class SCRIPT_ATTR(QuarnEngine::Timeline::BindingTypeAttribute(typeof(QuarnEngine::GameObject))) ObjectTrack final
    : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(ObjectTrack, QuarnEngine::Timeline::TrackBase)
};

class SCRIPT_ATTR(QuarnEngine::Timeline::BindingTypeAttribute(typeof(BinderTests::BoundReceiver))) ReceiverTrack final
    : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(ReceiverTrack, QuarnEngine::Timeline::TrackBase)
};

// Neither a game object nor a component: bound to nothing.
class SCRIPT_ATTR(QuarnEngine::Timeline::BindingTypeAttribute(typeof(QuarnEngine::ScriptableObject))) AssetTrack final
    : public QuarnEngine::Timeline::TrackBase
{
    SCRIPT_CLASS(AssetTrack, QuarnEngine::Timeline::TrackBase)
};
} // namespace BinderTests
