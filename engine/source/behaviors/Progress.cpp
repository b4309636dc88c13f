/*
 * Keeps the level's progress as lists of entity names and looks each entity up again on every use,
 * so a name whose entity has gone is dropped instead of followed. Positions from these lists
 * decide which narration line belongs to a respawn point and which numbered zones may fire again.
 * Index lookups such as RespawnNarration rely on the lists being sorted by x first. A respawn
 * moves the hero, restores the narration line and then rearms the zones, all from the shared
 * RespawnPoint, RespawnNarration and Progress.
 */
#include "behaviors/Progress.h"

#include "behaviors/BehaviorCheckpoint.h"
#include "behaviors/BehaviorMovementAI.h"
#include "behaviors/BehaviorNarration.h"
#include "behaviors/GameplayEvents.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "particles/ParticleSystem.h"
#include "physics/Contact.h"

#include <algorithm>

namespace Tovel {

Vector2D RespawnPoint;
int RespawnNarration = 0;
LevelProgress Progress;

namespace {

// Each rebuilt platform comes from this one file, whichever file the old platform was read from.
constexpr const char* RebuiltPlatformFile = "Moving_Platform_LR.json";

MovingPlatformReader platformReader;

Transform* TransformOf(const Entity* entity)
{
    return entity ? entity->Get<Transform>(TransformType) : nullptr;
}

Transform* LiveTransform(const std::string& name)
{
    return TransformOf(EntityManager::Get().Find(name));
}

// Drops the names whose entity has gone; the others keep their order.
void Prune(std::vector<std::string>& names)
{
    std::erase_if(names, [](const std::string& name) { return !LiveTransform(name); });
}

std::vector<Vector2D> PositionsOf(std::vector<std::string>& names)
{
    // Pruning comes first because the loop below dereferences each Transform without a test.
    Prune(names);
    std::vector<Vector2D> positions;
    positions.reserve(names.size());
    for (const std::string& name : names)
        positions.push_back(LiveTransform(name)->_translation);
    return positions;
}

void SortByX(std::vector<std::string>& names)
{
    Prune(names);
    // The sort is stable, so zones at the same x keep their reading order.
    std::ranges::stable_sort(names, {}, [](const std::string& name) { return LiveTransform(name)->_translation._x; });
}

void Record(std::vector<std::string>& names, const Entity& entity)
{
    if (TransformOf(&entity))
        names.push_back(entity._name);
}

// The live entity `prefix` + index ("Checkpoint3"), the way the readers name them.
Entity* Numbered(const char* prefix, int index)
{
    return EntityManager::Get().Find(prefix + std::to_string(index));
}

bool NumberedHasBehavior(const char* prefix, int index)
{
    const Entity* entity = Numbered(prefix, index);
    return entity && entity->HasComponent(BehaviorType);
}

// Sets the triggered flag of the numbered zones, from the newest down to the
// first one missing (older levels' zones are gone), to played(x of the zone).
template <class T, class Played>
void RearmNumbered(const char* prefix, int count, Played played)
{
    // The count grows across levels, so the walk starts at the newest number. With a count of 5
    // and only zones 3 and 4 alive, it sets 4 and 3 and stops at the missing 2.
    for (int i = count - 1; i >= 0; --i) {
        const Entity* zone = Numbered(prefix, i);
        if (!zone)
            break;
        auto* behavior = zone->Get<T>(BehaviorType);
        const Transform* transform = TransformOf(zone);
        // A zone without the behavior or a Transform is passed over but does not end the walk.
        if (behavior && transform)
            behavior->triggered = played(transform->_translation._x);
    }
}

} // namespace

Entity* HeroInContact(const Contact* contact, const Entity* owner)
{
    // This test has to stay ahead of the name checks, which read both entities without looking for
    // null.
    if (!Involves(contact, owner))
        return nullptr;
    Entity* a = contact->entityA;
    Entity* b = contact->entityB;
    // A substring match, so a name that merely contains "Slime" counts too.
    if (a->_name.find("Slime") != std::string::npos)
        return a;
    if (b->_name.find("Slime") != std::string::npos)
        return b;
    return nullptr;
}

void SetMovingPlatformReader(MovingPlatformReader reader)
{
    platformReader = std::move(reader);
}

void RecordCheckpoint(const Entity& checkpoint)
{
    Record(Progress.checkpoints, checkpoint);
}

void RecordNarrationZone(const Entity& zone)
{
    Record(Progress.narrationZones, zone);
}

void RecordMovingPlatform(const Entity& platform)
{
    Record(Progress.movingPlatforms, platform);
}

std::vector<Vector2D> CheckpointPositions()
{
    return PositionsOf(Progress.checkpoints);
}

std::vector<Vector2D> NarrationPositions()
{
    return PositionsOf(Progress.narrationZones);
}

void SortProgressLists()
{
    SortByX(Progress.checkpoints);
    SortByX(Progress.narrationZones);
}

void ResetProgress()
{
    // The two running counts are left alone, since entity names go on from them. RearmTriggers
    // reads the respawn values, so it runs after they are reset.
    Progress.checkpoints.clear();
    Progress.narrationZones.clear();
    Progress.movingPlatforms.clear();
    Progress.deaths = 0;
    RespawnPoint = {};
    RespawnNarration = 0;
    RearmTriggers();
}

void Respawn()
{
    Entity* hero = EntityManager::Get().Find("Slime");
    Transform* transform = TransformOf(hero);
    // Without a hero nothing changes: the narration stays where it was and `dying` keeps its
    // value.
    if (!transform)
        return;
    transform->SetTranslation(RespawnPoint);
    if (NumberedHasBehavior("Checkpoint", Progress.checkpointCount - 1))
        Progress.checkpointProgress = RespawnNarration;
    if (NumberedHasBehavior("Narration", Progress.narrationCount - 1))
        BehaviorNarration::SetLineIndex(RespawnNarration);
    RearmTriggers();
    Progress.dying = false;
    ParticleSystem::Get().StartRespawnEffect(hero);
}

void RearmTriggers()
{
    const float respawnX = RespawnPoint._x;
    // Strictly left counts as triggered: with the respawn point at x 120, a checkpoint at 80 is
    // set and the one at 120 itself can fire again.
    RearmNumbered<BehaviorCheckpoint>("Checkpoint", Progress.checkpointCount,
                                      [respawnX](float x) { return respawnX > x; });

    // With every line played there is no next zone: all of them count as played.
    const std::vector<Vector2D> zones = NarrationPositions();
    // With zones at 10, 50 and 90 and RespawnNarration 1, the next zone is at 50 and only the one
    // at 10 counts as played. With RespawnNarration 3 no line is left.
    const bool linesLeft = RespawnNarration >= 0 && static_cast<size_t>(RespawnNarration) < zones.size();
    const float nextZoneX = linesLeft ? zones[RespawnNarration]._x : 0.0f;
    RearmNumbered<BehaviorNarration>("Narration", Progress.narrationCount,
                                     [=](float x) { return !linesLeft || nextZoneX > x; });
}

void UpdateRespawnNarration()
{
    const std::vector<Vector2D> zones = NarrationPositions();
    // The first match is the nearest zone only while the list is sorted by x. A point at 60 with
    // zones at 10, 50 and 90 gives 2; when no zone lies further right, the old index stays.
    const auto right = std::ranges::find_if(zones, [](Vector2D zone) { return zone._x > RespawnPoint._x; });
    if (right != zones.end())
        RespawnNarration = static_cast<int>(right - zones.begin());
}

void SelectCheckpoint(int index)
{
    const std::vector<Vector2D> checkpoints = CheckpointPositions();
    if (checkpoints.empty())
        return;
    const int last = static_cast<int>(checkpoints.size()) - 1;
    int chosen = last;
    if (index == -1) {
        const auto current = std::ranges::find(checkpoints, RespawnPoint);
        const int at = static_cast<int>(current - checkpoints.begin());
        // A respawn point that equals no checkpoint starts at the first, as does one already at
        // the last. With three checkpoints, a point on index 1 leads to 2 and a point on index 2
        // wraps to 0.
        chosen = current == checkpoints.end() || at == last ? 0 : at + 1;
    } else if (index >= 0 && index <= last) {
        chosen = index;
    }
    RespawnPoint = checkpoints[chosen];
    // The narration index must be updated before Respawn, which passes it on to the narration and
    // the zones.
    UpdateRespawnNarration();
    Respawn();
}

void RebuildMovingPlatforms()
{
    std::vector<Vector2D> starts;
    EntityManager& entities = EntityManager::Get();
    // The list is emptied before any platform is read, because the reader records each new one in
    // the same list; reading inside this loop would keep refilling it.
    while (!Progress.movingPlatforms.empty()) {
        Entity* platform = entities.Find(Progress.movingPlatforms.back());
        Progress.movingPlatforms.pop_back();
        if (!platform)
            continue;
        // A platform without this behavior has no known start, so it is removed and not replaced.
        if (auto* behavior = platform->Get<BehaviorMovementAI>(BehaviorType))
            starts.push_back(behavior->start);
        // Marked, not deleted: contacts queued in this dispatch may still name
        // the platform; the entity manager removes it at its next update.
        if (platform->IsUsable())
            platform->destroyMark = true;
    }
    if (!platformReader)
        return;
    for (Vector2D start : starts)
        if (Transform* transform = TransformOf(platformReader(RebuiltPlatformFile)))
            transform->SetTranslation(start);
}

void InstallRespawnLinks(InputManager::GameLinks& links)
{
    // The links capture nothing and work on the globals, so they hold no object that could go away
    // before them.
    links.respawn = [] { Respawn(); };
    links.resetRespawnPoint = [] {
        RespawnPoint = {};
        RespawnNarration = 0;
    };
    links.checkpoints = [] { return CheckpointPositions(); };
    links.respawnPoint = [] { return RespawnPoint; };
    links.selectCheckpoint = [](int index) { SelectCheckpoint(index); };
}

} // namespace Tovel
