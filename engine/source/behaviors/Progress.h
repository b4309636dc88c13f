#pragma once
#include "entities/Vector2D.h"
#include "input/InputManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tovel {

class Entity;
class ParticleComponent;
struct Contact;

// Where the hero reappears after a death; (0, 0) means unset, and the hero
// reader then keeps the hero's own position.
extern Vector2D RespawnPoint;
// Narration lines already played when the hero reaches RespawnPoint, which is
// also the index of the next line.
extern int RespawnNarration;

// How far the hero has got through the current level, shared by the
// checkpoints, kill boxes and narration zones and filled by the readers.
struct LevelProgress {
    // The lists name live entities, in reading order until the level scene
    // sorts them by x. Entries whose entity has gone are skipped and pruned,
    // so a reload or a destroyed zone never leaves a dangling position.
    std::vector<std::string> checkpoints;
    std::vector<std::string> narrationZones;
    std::vector<std::string> movingPlatforms;
    // Never reset: checkpoint and narration names keep growing across levels.
    int checkpointCount = 0;
    int narrationCount = 0;
    // Narration lines played so far, as last reported by onNarration.
    int checkpointProgress = 0;
    // Deaths since the level was entered (a reload keeps them), for the credits.
    int deaths = 0;
    // A death is in progress; its respawn has happened.
    bool dying = false;
    bool respawned = false;
    // The current death's effect. Its particles never expire, so the respawn
    // ends it rather than leave one more effect running per death.
    std::weak_ptr<ParticleComponent> deathEffect;
};

extern LevelProgress Progress;

// The hero of a trigger or ground contact that concerns `owner`: the first of
// the two entities whose name contains "Slime" (A first). Null unless both
// entities are usable and one of them is `owner`.
Entity* HeroInContact(const Contact* contact, const Entity* owner);

// Reads a moving-platform file (a bare name such as "Moving_Platform_LR.json")
// into a new live platform, records it with RecordMovingPlatform and returns
// it; null when the file yields no platform. The entity factory installs it;
// until then RebuildMovingPlatforms only removes the old platforms.
using MovingPlatformReader = std::function<Entity*(const std::string& fileName)>;
void SetMovingPlatformReader(MovingPlatformReader reader);

// The readers record what they made (only entities with a Transform count).
void RecordCheckpoint(const Entity& checkpoint);
void RecordNarrationZone(const Entity& zone);
void RecordMovingPlatform(const Entity& platform);

// Translations of the live entries, in list order.
std::vector<Vector2D> CheckpointPositions();
std::vector<Vector2D> NarrationPositions();

// Orders the checkpoint and narration lists by x, left to right, once a
// level has been read.
void SortProgressLists();
// Leaving a level: empties the three lists, unsets the respawn point, sets
// the narration back to the first line and rearms what is left.
void ResetProgress();

// Puts the hero at RespawnPoint, restores the narration and rearms the zones.
void Respawn();
// Checkpoints at or right of the respawn point may fire again; narration
// zones left of the next line's zone count as played.
void RearmTriggers();
// RespawnNarration <- index of the first narration zone right of RespawnPoint.
void UpdateRespawnNarration();
// Moves the respawn point to checkpoint `index` and respawns; -1 picks the
// one after the respawn point's (wrapping), other bad indices the last.
void SelectCheckpoint(int index);
// Replaces every moving platform by a fresh copy read from
// "Moving_Platform_LR.json", placed where the old one started.
void RebuildMovingPlatforms();

// Puts the respawn and checkpoint operations behind the debug keys (Shift+R,
// Alt+R, Alt+arrows); the scene manager does so at start-up.
void InstallRespawnLinks(InputManager::GameLinks& links);

} // namespace Tovel
