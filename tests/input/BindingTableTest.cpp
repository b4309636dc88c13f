/*
 * Checks the table that ties key and pad names to actions and menu commands, first alone and then
 * through InputManager. The shipped file is loaded for each test of the first group, and changes
 * are made on copies and compared as whole maps of names, so a key lost from an unrelated action
 * shows up too. The last group checks that a rebinding reaches the manager's own key map and its
 * listeners. Order matters in these lists, because a name's position is its slot.
 */
#include "input/BindingTable.h"

#include "input/InputFixture.h"

#include <GLFW/glfw3.h>

namespace Tovel {
namespace {

using Names = std::map<std::string, std::vector<std::string>>;

// The shipped table, as the game reads it.
class ShippedBindings : public ::testing::Test {
protected:
    // The path is relative, so the tests must run from the folder that holds Assets. A failed load
    // ends the test here, before its body could use an empty table.
    void SetUp() override { ASSERT_TRUE(table.Load("Assets/Data/JSON/Bindings.json")); }
    BindingTable table;
};

// The starting point of each rebinding and the expected result of each refused one. A change to
// the shipped keys has to be repeated here and in the case tables below.
const Names Shipped = {{"WalkLeft", {"A", "Left"}},
                       {"WalkRight", {"D", "Right"}},
                       {"Duck", {"S", "Down"}},
                       {"Jump", {"W", "Space"}},
                       {"Pause", {"Escape"}}};

TEST_F(ShippedBindings, NamesEveryActionWithKeysAndPadButtons)
{
    EXPECT_EQ(table.KeyNames(), Shipped);
    for (const BindingTable::Action& action : table.Actions()) {
        SCOPED_TRACE(action.name);
        EXPECT_FALSE(action.pad.empty());
        for (int code : action.pad)
            EXPECT_TRUE(BindingTable::IsPadCode(code));
    }
    EXPECT_EQ(table.KeyCode("Space"), GLFW_KEY_SPACE);
    EXPECT_EQ(table.KeyName(GLFW_KEY_KP_ENTER), "KeypadEnter");
    // Pad buttons are moved up by PadCodeBase, so keys and buttons share one range of codes and
    // MenuCommandsOf can take either.
    EXPECT_EQ(table.PadCode("Start"), BindingTable::PadCodeBase + GLFW_GAMEPAD_BUTTON_START);
    EXPECT_EQ(table.MenuCommandsOf(GLFW_KEY_ESCAPE), std::vector<MenuCommand>{MenuCommand::Back});
    EXPECT_EQ(table.MenuCommandsOf(table.PadCode("A")), std::vector<MenuCommand>{MenuCommand::Press});
    EXPECT_TRUE(table.MenuCommandsOf(GLFW_KEY_Q).empty());
}

// One call of Rebind with the result it should return and the complete table it should leave
// behind.
struct RebindCase {
    const char* what;
    InputAction action;
    size_t slot;
    int key;
    bool changed;
    Names after;
};

TEST_F(ShippedBindings, RebindingPutsTheKeyInItsSlotAndSwapsWhatItTakes)
{
    // A taken key is traded for the one it replaces: Jump's slot 0 holds W, so when A goes there,
    // WalkLeft gets W in the slot A came from. Pause's slot 1 is empty and has nothing to give
    // back, so WalkRight loses D and its Right moves up to slot 0. The refused cases return false
    // and leave the table as it was.
    const RebindCase cases[] = {
        {"a free key",
         WalkLeft,
         0,
         GLFW_KEY_Q,
         true,
         {{"WalkLeft", {"Q", "Left"}},
          {"WalkRight", {"D", "Right"}},
          {"Duck", {"S", "Down"}},
          {"Jump", {"W", "Space"}},
          {"Pause", {"Escape"}}}},
        {"another action's key swaps",
         Jump,
         0,
         GLFW_KEY_A,
         true,
         {{"WalkLeft", {"W", "Left"}},
          {"WalkRight", {"D", "Right"}},
          {"Duck", {"S", "Down"}},
          {"Jump", {"A", "Space"}},
          {"Pause", {"Escape"}}}},
        {"its own second key swaps the slots",
         Jump,
         0,
         GLFW_KEY_SPACE,
         true,
         {{"WalkLeft", {"A", "Left"}},
          {"WalkRight", {"D", "Right"}},
          {"Duck", {"S", "Down"}},
          {"Jump", {"Space", "W"}},
          {"Pause", {"Escape"}}}},
        {"an empty slot takes the key away",
         Pause,
         1,
         GLFW_KEY_D,
         true,
         {{"WalkLeft", {"A", "Left"}},
          {"WalkRight", {"Right"}},
          {"Duck", {"S", "Down"}},
          {"Jump", {"W", "Space"}},
          {"Pause", {"Escape", "D"}}}},
        {"the same key", Duck, 0, GLFW_KEY_S, false, Shipped},
        {"a reserved key", Jump, 0, GLFW_KEY_F11, false, Shipped},
        {"a key the table cannot name", Jump, 0, GLFW_KEY_WORLD_1, false, Shipped},
        {"the slot of a reserved key", Pause, 0, GLFW_KEY_P, false, Shipped},
        {"a slot past the last", Jump, 2, GLFW_KEY_P, false, Shipped},
    };
    for (const RebindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the shipped keys, so their order does not matter.
        BindingTable copy = table;
        EXPECT_EQ(copy.Rebind(c.action, c.slot, c.key), c.changed);
        EXPECT_EQ(copy.KeyNames(), c.after);
    }
}

TEST_F(ShippedBindings, KeyNamesRoundTripAndTheMapWins)
{
    BindingTable copy = table;
    copy.SetKeyNames(table.KeyNames());
    EXPECT_EQ(copy.KeyNames(), Shipped);

    // W moves from jumping to ducking; unknown names are skipped; actions the
    // map leaves out keep their keys.
    copy.SetKeyNames({{"Duck", {"W", "NoSuchKey", "W", "X", "Z"}}, {"Fly", {"F"}}});
    // Traced for Duck: W is taken from Jump, NoSuchKey is unknown, the second W is already there,
    // X fills the second slot and Z finds none left. Jump keeps only Space, and Fly is no action.
    EXPECT_EQ(copy.KeyNames(), (Names{{"WalkLeft", {"A", "Left"}},
                                      {"WalkRight", {"D", "Right"}},
                                      {"Duck", {"W", "X"}},
                                      {"Jump", {"Space"}},
                                      {"Pause", {"Escape"}}}));
}

TEST(BindingFile, BadFilesGiveAnEmptyOrPartialTable)
{
    BindingTable table;
    EXPECT_FALSE(table.Load(std::string(TOVEL_TEST_DATA) + "/input/BindingsBroken.json"));
    // A file that cannot be parsed leaves no actions behind, so a caller that ignores the result
    // still meets an empty table.
    EXPECT_TRUE(table.Actions().empty());
    EXPECT_FALSE(table.Load(std::string(TOVEL_TEST_DATA) + "/input/NoSuchFile.json"));
    // The names of the keys come from the file as well: without one even A is unknown, and -1 says
    // so.
    EXPECT_EQ(table.KeyCode("A"), -1);

    // Unknown names and actions are skipped, a key stays with the first
    // action naming it, and no action gets more keys than its slots.
    ASSERT_TRUE(table.Load(std::string(TOVEL_TEST_DATA) + "/input/BindingsOdd.json"));
    EXPECT_EQ(table.KeyNames(), (Names{{"WalkLeft", {"A"}}, {"Jump", {"C", "D"}}}));
    // Find is dereferenced unchecked, which relies on the comparison above having shown that
    // WalkLeft was loaded.
    EXPECT_TRUE(table.Find(WalkLeft)->pad.empty());
    EXPECT_EQ(table.MenuCommandsOf(GLFW_KEY_E), std::vector<MenuCommand>{MenuCommand::Press});
    EXPECT_TRUE(table.MenuCommandsOf(GLFW_KEY_B).empty());
}

class Rebinding : public Testing::InputTest {};

TEST_F(Rebinding, TellsItsListenersOnlyOfAChange)
{
    std::vector<Names> told;
    // The listener keeps a reference to a local, so nothing may rebind a key once this test's body
    // has ended.
    Manager().OnRebind([&told](const Names& names) { told.push_back(names); });
    // W is already in that slot, so nothing changes and nobody is told.
    EXPECT_FALSE(Manager().Rebind(Jump, 0, GLFW_KEY_W));
    EXPECT_TRUE(Manager().Rebind(Jump, 0, GLFW_KEY_J));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].at("Jump"), (std::vector<std::string>{"J", "Space"}));
    // The manager's map runs from key code to action and has to follow the table at once: J is in
    // and W is out.
    EXPECT_EQ(Manager().Bindings().at(GLFW_KEY_J), Jump);
    EXPECT_FALSE(Manager().Bindings().contains(GLFW_KEY_W));

    // Loading the settings' names is no rebinding.
    Manager().SetKeyNames({{"Jump", {"K"}}});
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(Manager().Bindings().at(GLFW_KEY_K), Jump);
}

} // namespace
} // namespace Tovel
