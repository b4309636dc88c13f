#pragma once
#include <string>
#include <string_view>

namespace Tovel {

class Entity;

namespace tld {

// What a map asks of whoever makes the game's entities (the entity factory,
// handed in by the map's caller): the levels know the kinds only by name.
class EntityMaker {
public:
    virtual ~EntityMaker() = default;
    // A live entity without components, for a tile collider.
    virtual Entity* CreateLive(const std::string& name) = 0;
    // Whether the game has objects of this kind (a template's member name).
    virtual bool MakesKind(std::string_view kind) const = 0;
    // A live object of a known kind from its archetype file (a bare file
    // name), or null when it cannot be made.
    virtual Entity* MakeObject(std::string_view kind, const std::string& file) = 0;
};

} // namespace tld
} // namespace Tovel
