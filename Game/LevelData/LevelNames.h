#pragma once
// The fixed names the level runtime looks for or gives: scene objects, containers, the ground tag, layers,
// the marker's material property, the quality tiers and the sound of a breaking link. Kept together so a
// scene built by the tools and the code that reads it agree in one place.

namespace Brenvik::LevelNames
{
// Scene objects whose renderers the level set-up switches off, and the forward-rendering marker.
constexpr const char* kHiddenObjectA = "Build Grid";
constexpr const char* kHiddenObjectB = "Build Area Outline";
constexpr const char* kForwardMarker = "Forward Marker";
// The marker's material float: 1 while the camera renders forward.
constexpr const char* kForwardProperty = "_ForwardRendering";

// Containers of the bridge's instances (ContainerRegistry).
constexpr const char* kJointContainer = "Bridge Joints";
constexpr const char* kLinkContainer = "Bridge Links";

// The tag of the level's ground colliders.
constexpr const char* kGroundTag = "Ground";

// Layers of intact links and of broken links by detail level (0 most detailed).
constexpr const char* kStructuralLinkLayer = "Bridge Links";
constexpr const char* kDrivableLinkLayer = "Bridge Road";
constexpr const char* kBrokenLinkLayers[3] = {"Debris", "Debris Low", "Debris Lowest"};

// The four quality tiers, lowest first: built-in quality levels, so each tier is one the player's data
// can hold.
constexpr const char* kQualityTiers[4] = {"Very Low", "Low", "Medium", "High"};

// The audio item of a breaking link.
constexpr const char* kLinkBreakSound = "link_break";
} // namespace Brenvik::LevelNames

namespace Brenvik::LevelNames
{
// The layer of portal triggers, which vehicle body sets watch.
constexpr const char* kPortalLayer = "Portals";
// The audio item of a vehicle reaching its goal zone.
constexpr const char* kGoalSound = "vehicle_goal";
// The child object under which an arrival spawner places what it spawns.
constexpr const char* kSpawnHolder = "Arrival Spawns";
} // namespace Brenvik::LevelNames
