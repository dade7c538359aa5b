#pragma once
// Every sound entry id the game's tests make the game play: the game's own sound names and the ids the
// tests give components in their scenes. The simulation fixture's sound stage holds an entry for each.
#include <string>
#include <vector>

namespace GameTests
{
inline const std::vector<std::string>& GameSoundIds()
{
    static const std::vector<std::string> ids = {
        // the game's sound names
        "turret_acquire", "projectile_bounce", "surface_bounce", "portal_enter", "portal_leave", "link_delete",
        "projectile_expired", "turret_firing", "projectile_flight", "vehicle_goal", "turret_hit", "entity_impact",
        "entity_impact_alt", "switch_impact", "launch_pad", "projectile_launch", "link_break", "speed_zone_loop",
        "joint_put_down", "joint_pick_up", "switched_off", "switched_on", "link_place", "switch_press",
        "scene_ambience", "switch_release", "part_remove", "turret_search_ended", "scene_music_bed",
        "entity_respawn", "water_splash", "link_to_road", "link_to_beam",
        // ids the tests' scenes give
        "click", "door_open", "door_close", "chime", "crash", "splash", "plain", "delayed", "placed", "placed-late",
        "thud", "first", "second", "later", "close", "a", "b", "c", "hum"};
    return ids;
}
} // namespace GameTests
