#include "core/EventId.h"

#include <gtest/gtest.h>

#include <set>

namespace Tovel {
namespace {

TEST(EventCatalogue, NamesResolveExactly)
{
    struct Case {
        const char* name;
        EventId expected;
    } cases[] = {
        {"onSceneChange", onSceneChange},
        {"onscenechange", EventIdCount},
        {"", onEngineInitialize}, // the first unnamed entry
        {"onEngineInitialize", onEngineInitialize},
        {"onParticleSReset", onParticleSReset},
        {"MouseonButton", MouseonButton},
        {"onSceneChange ", EventIdCount},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EventIdByName(c.name), c.expected) << '"' << c.name << '"';
    EXPECT_EQ(EventIdByName("onSceneChange"), 76);
    EXPECT_EQ(EventIdCount, 116);
}

TEST(EventCatalogue, TableHoldsEveryNamedIdOnceInOrder)
{
    std::set<std::string_view> names;
    int previous = -1;
    for (int i = 0; i < 114; ++i) {
        const EventName& entry = EventNameTable[i];
        EXPECT_GT(entry.id, previous);
        EXPECT_NE(entry.id, 75);
        EXPECT_NE(entry.id, 82);
        EXPECT_FALSE(entry.name.empty());
        EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
        previous = entry.id;
    }
    EXPECT_EQ(previous, 115);
    for (int i = 114; i < 116; ++i) {
        EXPECT_EQ(EventNameTable[i].id, 0);
        EXPECT_TRUE(EventNameTable[i].name.empty());
    }
}

} // namespace
} // namespace Tovel
