/*
 * Checks the registry that describes engine types by name, size and members. Sending the
 * initialize event fills it, basic types first and composites built on them after, and the
 * terminate event empties it for good. Lookup is by exact name, and the first registration of a
 * name stays.
 */
#include "entities/MetaManager.h"
#include "entities/Transform.h"

#include "TestSupport.h"

#include <cstring>

namespace Tovel {
namespace {

using MetaRegistry = Testing::DirectorTest;

TEST_F(MetaRegistry, InitRegistersTheEngineTypes)
{
    MetaManager meta;
    Director::Get().Send(onEngineInitialize);
    const TypeRecord* transform = meta.FindType("Transform");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->size, static_cast<int>(sizeof(Transform)));
    std::vector<std::string> names;
    for (const MemberRecord& member : transform->members)
        names.push_back(member.name);
    // The members a transform shares with other components come first, so `_translation` is at
    // index 2.
    EXPECT_EQ(names, (std::vector<std::string>{"_name", "_type", "_translation", "_scale", "_rotation"}));
    const MemberRecord& translation = transform->members[2];
    ASSERT_EQ(translation.type.size(), 1u);
    EXPECT_EQ(translation.type[0].name, "Vector2D");
    EXPECT_EQ(translation.type[0].members.size(), 2u);
    // The recorded offset really addresses the member.
    Transform probe({0.0f, 0.0f}, "probe", 0.0f);
    const Vector2D written{4.0f, -2.0f};
    // Writing through the recorded byte offset and reading the named member back proves the
    // offset, where comparing two numbers would not.
    std::memcpy(reinterpret_cast<char*>(&probe) + translation.offset, &written, sizeof written);
    EXPECT_EQ(probe._translation, written);
    EXPECT_EQ(meta.Types().front().name, "float");
    EXPECT_NE(meta.FindType("RigidBody"), nullptr);
    EXPECT_NE(meta.FindType("Entity"), nullptr);
    EXPECT_EQ(meta.FindType("transform"), nullptr);
}

TEST_F(MetaRegistry, FirstRegistrationOfANameWins)
{
    MetaManager meta;
    meta.RegisterType({{}, "Scene", 8});
    meta.RegisterType({{}, "Scene", 99});
    EXPECT_EQ(meta.FindType("Scene")->size, 8);
    EXPECT_EQ(meta.Types().size(), 1u);
}

TEST_F(MetaRegistry, CompositesWaitForTheBasicTypes)
{
    // Without the initialize event the basic types are absent, and the composite is dropped.
    MetaManager meta;
    meta.RegisterComposite("Scene", 8, {{"_entities", 0, "EntityList"}});
    EXPECT_EQ(meta.FindType("Scene"), nullptr);
}

TEST_F(MetaRegistry, ShutdownEmptiesAndStopsListening)
{
    MetaManager meta;
    Director::Get().Send(onEngineInitialize);
    Director::Get().Send(onEngineTerminate);
    EXPECT_TRUE(meta.Types().empty());
    // A second initialize must change nothing, as the manager no longer listens.
    Director::Get().Send(onEngineInitialize);
    EXPECT_TRUE(meta.Types().empty());
}

} // namespace
} // namespace Tovel
