// The hero played with a gamepad: the pad reaches the controller through the
// same input actions as the keys, so it walks and jumps exactly as they do.
#include "gameplay/GameplayFixture.h"
#include "input/InputSystem.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace Tovel {
namespace {

class PadPlay : public Testing::GameplayScene {
protected:
    void SetUp() override
    {
        GameplayScene::SetUp();
        // Its own input system, reading the test's pad once a turn.
        input = std::make_unique<InputSystem>();
        input->SetPadSource([this] { return pad; });
        input->Manager().Init();
        // Keys come in at the same point of the turn as the pad's reading,
        // so both ways hold their controls for the same turns.
        Director::Get().AddListener(onEngineUpdate, this, &PadPlay::ApplyKey, "test");
    }
    void ApplyKey(EventData)
    {
        if (keyChange)
            keyChange();
        keyChange = nullptr;
    }
    void TearDown() override
    {
        input.reset();
        GameplayScene::TearDown();
    }

    struct Run {
        float peak = 0.0f;
        unsigned pushes = 0;
        float walked = 0.0f;
    };
    // A jump held for 20 turns, then a walk to the right for 40 turns.
    Run Play(const std::function<void(InputAction, bool)>& hold)
    {
        Tiles("Floor", -6.0f, 0.0f, 19);
        Entity* hero = Slime({0.0f, 0.01f});
        Turns(30);
        Run run;
        hold(Jump, true);
        for (int turn = 0; turn < 150; ++turn) {
            if (turn == 20)
                hold(Jump, false);
            Turn();
            run.peak = std::max(run.peak, Feet(hero));
        }
        run.pushes = controller->jump_pushes;
        const float start = Position(hero)._x;
        hold(WalkRight, true);
        Turns(40);
        hold(WalkRight, false);
        Turns(5);
        run.walked = Position(hero)._x - start;
        Unload();
        return run;
    }

public:
    std::optional<PadState> pad = PadState{};
    std::function<void()> keyChange;

protected:
    std::unique_ptr<InputSystem> input;
};

TEST_F(PadPlay, JumpsAsHighAndWalksAsFarAsTheKeys)
{
    const Run byKeys = Play([this](InputAction action, bool down) {
        const int key = action == Jump ? GLFW_KEY_SPACE : GLFW_KEY_D;
        keyChange = [key, down] { InputSystem::KeyCallback(nullptr, key, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0); };
    });
    const Run byButtons = Play([this](InputAction action, bool down) {
        pad->buttons[action == Jump ? GLFW_GAMEPAD_BUTTON_A : GLFW_GAMEPAD_BUTTON_DPAD_RIGHT] = down;
    });
    const Run byStick = Play([this](InputAction action, bool down) {
        if (action == Jump)
            pad->buttons[GLFW_GAMEPAD_BUTTON_A] = down;
        else
            pad->axes[GLFW_GAMEPAD_AXIS_LEFT_X] = down ? 1.0f : 0.0f;
    });
    ASSERT_GT(byKeys.peak, 1.0f); // a held jump
    ASSERT_GT(byKeys.walked, 1.0f);
    for (const Run* run : {&byButtons, &byStick}) {
        EXPECT_FLOAT_EQ(run->peak, byKeys.peak);
        EXPECT_EQ(run->pushes, byKeys.pushes);
        EXPECT_FLOAT_EQ(run->walked, byKeys.walked);
    }
}

} // namespace
} // namespace Tovel
