#pragma once
#include <string>

namespace Tovel {

class Entity;
class EntityFactory;

// Readers of the level objects' archetype files (see README.md for the keys).
// Each instantiates its kind's archetype, registers the copy as a live entity,
// applies the file's values and returns it; null when the file cannot be read,
// its root is not an object or it lacks the kind's member.
Entity* ReadMovingPlatform(EntityFactory& factory, const std::string& file);
Entity* ReadGoop(EntityFactory& factory, const std::string& file);
Entity* ReadMushroom(EntityFactory& factory, const std::string& file);
Entity* ReadWall(EntityFactory& factory, const std::string& file);
Entity* ReadCollectable(EntityFactory& factory, const std::string& file);
Entity* ReadRock(EntityFactory& factory, const std::string& file);
Entity* ReadHero(EntityFactory& factory, const std::string& file);
// The file is not opened: a checkpoint or narration zone is the archetype as it stands.
Entity* ReadCheckpoint(EntityFactory& factory, const std::string& file);
Entity* ReadNarration(EntityFactory& factory, const std::string& file);
// There is no dryad archetype: always null.
Entity* ReadDryad(EntityFactory& factory, const std::string& file);

// The program-wide counters that make entity names unique; never reset.
struct NameCounters {
    unsigned movingPlatforms = 0;
    unsigned goop = 0;
    unsigned collectables = 0;
    unsigned rocks = 0;
    unsigned mushrooms = 0;
};
NameCounters& ReaderCounters();

} // namespace Tovel
