#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The real executable under real X input: intro, menu, level, pause, options,
// credits and quitting through the confirmation (tests/game/drive_game.sh).
// TOVEL_SCREENSHOTS names a folder for a picture of each screen.
TEST(GameRun, WholeFlowUnderRealInput)
{
    const std::filesystem::path game = std::filesystem::current_path() / "mirewick";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    std::string command = "bash '" TOVEL_TEST_SOURCE "/game/drive_game.sh' '" + game.string() + "'";
    if (const char* shots = std::getenv("TOVEL_SCREENSHOTS"))
        command += std::string(" '") + shots + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// F11 to a window, quit through the close button's question during the
// logos, start again: the window opens where it was, inside the screen
// (tests/game/window_settings.sh, with a scratch configuration folder).
TEST(GameRun, AWindowChosenOnceIsTheNextStartsWindow)
{
    const std::filesystem::path game = std::filesystem::current_path() / "mirewick";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    const std::string command = "bash '" TOVEL_TEST_SOURCE "/game/window_settings.sh' '" + game.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
