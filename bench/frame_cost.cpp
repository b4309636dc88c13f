// What a frame costs in the real game and in the least a 60 Hz GL program
// can do. One mode per run, so the process CPU time is that mode's alone:
//   minimal  a plain GLFW loop at 60 Hz that clears and draws one blended,
//            textured quad over the whole window
//   menu     the main menu, idle
//   level    the level, the hero walking right
//   death    the level, the hero dropped onto goop: the frames of the death
//   scenes   intro -> menu -> Yes -> level: the frames around each change and
//            the time from the Yes to the first level frame
//   soak     the level played in rounds of walking and dying: the resident
//            size every half minute (not run by frame_cost.sh)
//   shots    the level seen from the hero held at several places along it,
//            one PNG each written to the folder given instead of the
//            seconds (for comparing the picture of two builds; not timed)
// Prints one line of name=value pairs; bench/frame_cost.sh runs the modes in
// turn, pinned, and prints the ratios. Run from build*/bin with a display.
#include "behaviors/BehaviorKillBox.h"
#include "behaviors/BehaviorSystem.h"
#include "behaviors/Progress.h"
#include "core/BaseSystem.h"
#include "core/Engine.h"
#include "core/SceneIndex.h"
#include "entities/Entity.h"
#include "entities/EntityManager.h"
#include "entities/Transform.h"
#include "graphics/CameraView.h"
#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "physics/RigidBody.h"
#include "scenes/SceneManager.h"

#include <FreeImage.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace {
using namespace Tovel;

double Seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
double Now()
{
    return Seconds(CLOCK_MONOTONIC);
}

long ResidentKb()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Turn starts and CPU clocks over a measured span.
struct Span {
    std::vector<double> starts;
    double process = 0.0;
    double thread = 0.0;

    void Begin()
    {
        starts.clear();
        process = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        thread = Seconds(CLOCK_THREAD_CPUTIME_ID);
    }
    void Mark() { starts.push_back(Now()); }
    void End()
    {
        process = Seconds(CLOCK_PROCESS_CPUTIME_ID) - process;
        thread = Seconds(CLOCK_THREAD_CPUTIME_ID) - thread;
    }
    std::vector<double> Intervals() const
    {
        std::vector<double> intervals;
        for (size_t i = 1; i < starts.size(); ++i)
            intervals.push_back((starts[i] - starts[i - 1]) * 1000.0);
        return intervals;
    }
    double Wall() const { return starts.size() > 1 ? starts.back() - starts.front() : 0.0; }
};

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

// Whole-process and main-thread CPU per frame, and how the frames were spaced.
void PrintCost(const char* mode, const Span& span)
{
    const std::vector<double> intervals = span.Intervals();
    const double frames = static_cast<double>(intervals.size());
    const double wall = span.Wall();
    const auto late = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 16.7 + 1.0; });
    const auto onBeat = std::count_if(intervals.begin(), intervals.end(),
                                      [](double ms) { return std::fabs(ms - 1000.0 / 60.0) <= 1.0; });
    std::printf("mode=%s frames=%.0f hz=%.2f process_core=%.3f main_ms=%.3f median_ms=%.3f max_ms=%.3f late=%ld "
                "on_beat=%.1f rss_kb=%ld\n",
                mode, frames, frames / wall, span.process / wall, span.thread / frames * 1000.0,
                Percentile(intervals, 0.5), Percentile(intervals, 1.0), static_cast<long>(late),
                onBeat / frames * 100.0, ResidentKb());
}

// -- the minimal frame ----------------------------------------------------------

GLuint Compile(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

int RunMinimal(double seconds)
{
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    GLFWwindow* window = glfwCreateWindow(mode->width, mode->height, "Minimal frame", nullptr, nullptr);
    if (!window)
        return 1;
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    glewExperimental = GL_TRUE;
    glewInit();

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, "#version 330 core\n"
                                                      "layout(location = 0) in vec2 corner;\n"
                                                      "out vec2 uv;\n"
                                                      "void main() { uv = corner * 0.5 + 0.5;"
                                                      " gl_Position = vec4(corner, 0.0, 1.0); }\n"));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, "#version 330 core\n"
                                                        "in vec2 uv; uniform sampler2D image; out vec4 color;\n"
                                                        "void main() { color = texture(image, uv); }\n"));
    glLinkProgram(program);
    glUseProgram(program);

    constexpr float corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLuint array = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);

    constexpr int side = 256;
    std::vector<unsigned char> pixels(side * side * 4);
    for (int i = 0; i < side * side; ++i) {
        pixels[i * 4 + 0] = static_cast<unsigned char>(i % side);
        pixels[i * 4 + 1] = static_cast<unsigned char>(i / side);
        pixels[i * 4 + 2] = 128;
        pixels[i * 4 + 3] = 200;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClearColor(0.15f, 0.1f, 0.2f, 1.0f);

    // Settle for a second, then measure. Like the game, each frame presents
    // the one drawn before, draws the next and sleeps to its absolute deadline.
    const int settleFrames = 60;
    const int frames = settleFrames + static_cast<int>(seconds * 60.0);
    Span span;
    double deadline = Now();
    for (int frame = 0; frame <= frames; ++frame) {
        if (frame == settleFrames)
            span.Begin();
        if (frame >= settleFrames)
            span.Mark();
        if (frame > 0)
            glfwSwapBuffers(window);
        glfwPollEvents();
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glFlush();
        deadline += 1.0 / 60.0;
        double whole = 0.0;
        const double fraction = std::modf(deadline, &whole);
        const timespec until{static_cast<time_t>(whole), static_cast<long>(fraction * 1e9)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    span.End();
    PrintCost("minimal", span);
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}

// -- the game -----------------------------------------------------------------

enum class Mode { Menu, Level, Death, Scenes, Soak, Shots };

// Leads the game from the intro to the scene being measured, one step per
// turn, and records the turns; runs last in the turn, right after the frame
// controller's wait, so its marks fall where the next frame is presented.
class Driver : public BaseSystem {
public:
    static Driver& Get()
    {
        static Driver driver;
        return driver;
    }
    Driver() : BaseSystem("Frame Cost Driver") { RegisterLifecycle(this, "FrameCostDriver::FrameCostDriver"); }

    void Init(EventData) override
    {
        if (mode == Mode::Shots)
            Director::Get().AddListener(onCameraViewMoved, this, &Driver::HoldCamera, "FrameCostDriver::Init");
    }
    void Shutdown(EventData) override
    {
        Director::Get().RemoveListener(onCameraViewMoved, this, &Driver::HoldCamera);
        RemoveStartListeners(this);
    }
    void Update(EventData) override;

    Mode mode = Mode::Menu;
    double seconds = 10.0;
    std::string shotFolder;
    bool failed = false;

private:
    void Quit() { Director::Get().Send(onSceneChange, ConstData(&SceneIndex::Quit)); }
    void PressKey(int key, bool down)
    {
        int code = key;
        Director::Get().Send(down ? onSimulatedKeyPress : onSimulatedKeyRelease, &code);
    }
    bool DropHeroOnGoop();
    void ReportChange(const char* name, const Span& around);

    void Soak();
    void Shots();
    // The camera put exactly where the shot wants it: how far the following
    // camera gets depends on the turns' lengths, so two builds would differ.
    void HoldCamera(EventData)
    {
        if (heldCamera) {
            CameraView.x = heldAt._x;
            CameraView.y = heldAt._y;
        }
    }
    bool heldCamera = false;
    Vector2D heldAt;

    enum class Step { Intro, ToMenu, Menu, ToLevel, Level, Dying, Done };
    Step step = Step::Intro;
    int turnsInStep = 0;
    int scene = -1;
    Span span;
    Span change;
    int respawnTurn = 0;
    double clickAt = 0.0;
    double changeTurnAt = 0.0;
    double firstLevelFrameAt = 0.0;
    std::string changeReport;
};

BaseSystem& AccessDriver()
{
    return Driver::Get();
}

bool Driver::DropHeroOnGoop()
{
    Entity* hero = EntityManager::Get().Find("Slime");
    if (!hero)
        return false;
    for (const auto& [name, entry] : BehaviorSystem::Get().Entries()) {
        auto* killBox = dynamic_cast<BehaviorKillBox*>(entry.behavior);
        Entity* goop = killBox ? killBox->GetOwner() : nullptr;
        const auto* where = goop ? goop->Get<Transform>(TransformType) : nullptr;
        auto* heroAt = hero->Get<Transform>(TransformType);
        if (!where || !heroAt)
            continue;
        heroAt->SetTranslation({where->_translation._x, where->_translation._y + 1.0f});
        if (auto* body = hero->Get<RigidBody>(RigidBodyType))
            body->_velocity = {};
        return true;
    }
    return false;
}

void Driver::ReportChange(const char* name, const Span& around)
{
    // The change's frames: from half a second before the request to half a second after.
    const std::vector<double> intervals = around.Intervals();
    char line[160];
    std::snprintf(line, sizeof line, " %s_max_ms=%.1f %s_over_17ms=%ld", name, Percentile(intervals, 1.0), name,
                  static_cast<long>(
                      std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 16.7 + 1.0; })));
    changeReport += line;
}

// Four-second rounds of play: walk right, walk back, die on the goop and
// respawn; the resident size after every half minute.
void Driver::Soak()
{
    constexpr int round = 240;
    const int inRound = turnsInStep % round;
    if (inRound == 1)
        PressKey(GLFW_KEY_D, true);
    if (inRound == 120) {
        PressKey(GLFW_KEY_D, false);
        PressKey(GLFW_KEY_A, true);
    }
    if (inRound == 180) {
        PressKey(GLFW_KEY_A, false);
        if (!Progress.dying)
            DropHeroOnGoop();
    }
    if (turnsInStep % 1800 == 0)
        std::printf("mode=soak minute=%.1f rss_kb=%ld\n", turnsInStep / 3600.0, ResidentKb());
    std::fflush(stdout);
    if (turnsInStep >= static_cast<int>(seconds * 60.0)) {
        Quit();
        step = Step::Done;
    }
}

// The hero held still at each place in turn for two seconds, so the camera
// comes to rest, then the frame just drawn (not yet presented) saved.
void Driver::Shots()
{
    // From the hero's start at the level's left end, in world units.
    static constexpr float places[][2] = {{0, 0},   {15, 0},  {40, 2},  {80, 4}, {130, 2},
                                          {180, 0}, {230, 5}, {290, 3}, {345, 2}};
    constexpr int hold = 120;
    static Vector2D start;
    Entity* hero = EntityManager::Get().Find("Slime");
    auto* at = hero ? hero->Get<Transform>(TransformType) : nullptr;
    if (!at) {
        std::fprintf(stderr, "frame_cost: no hero to place\n");
        failed = true;
        Quit();
        step = Step::Done;
        return;
    }
    if (turnsInStep == 1)
        start = at->_translation;
    const size_t place = static_cast<size_t>(turnsInStep / hold);
    if (place >= std::size(places)) {
        Quit();
        step = Step::Done;
        return;
    }
    at->SetTranslation({start._x + places[place][0], start._y + places[place][1]});
    heldCamera = true;
    heldAt = {start._x + places[place][0], start._y + places[place][1] + 1.5f};
    if (auto* body = hero->Get<RigidBody>(RigidBodyType))
        body->_velocity = {};
    if (turnsInStep % hold != hold - 1)
        return;
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, FreeImage_GetBits(bitmap));
    const std::string file = shotFolder + "/place" + std::to_string(place) + ".png";
    FreeImage_Save(FIF_PNG, bitmap, file.c_str(), 0);
    FreeImage_Unload(bitmap);
    std::printf("mode=shots place=%zu x=%.3f y=%.3f file=%s\n", place, at->_translation._x, at->_translation._y,
                file.c_str());
    std::fflush(stdout);
}

void Driver::Update(EventData)
{
    const double now = Now();
    const int current = SceneManager::Get().Current();
    const bool sceneChanged = current != scene;
    scene = current;
    ++turnsInStep;
    constexpr int settle = 60;
    constexpr int aroundChange = 30;
    const int measuredTurns = static_cast<int>(seconds * 60.0);
    // The frames before a scene change is asked for, timed with the change.
    const auto watchComingChange = [&] {
        if (mode == Mode::Scenes && turnsInStep == settle - aroundChange)
            change.Begin();
        if (mode == Mode::Scenes && turnsInStep > settle - aroundChange)
            change.Mark();
    };

    switch (step) {
    case Step::Intro:
        watchComingChange();
        if (turnsInStep < settle)
            return;
        Director::Get().Send(onSceneChange, ConstData(&SceneIndex::Menu));
        step = Step::ToMenu;
        turnsInStep = 0;
        return;
    case Step::ToMenu:
        if (mode == Mode::Scenes)
            change.Mark();
        if (turnsInStep < aroundChange)
            return;
        if (mode == Mode::Scenes)
            ReportChange("intro_to_menu", change);
        step = Step::Menu;
        turnsInStep = 0;
        return;
    case Step::Menu:
        if (mode == Mode::Menu) {
            if (turnsInStep == settle)
                span.Begin();
            if (turnsInStep >= settle)
                span.Mark();
            if (turnsInStep < settle + measuredTurns)
                return;
            span.End();
            PrintCost("menu", span);
            Quit();
            step = Step::Done;
            return;
        }
        watchComingChange();
        if (turnsInStep < settle)
            return;
        // The main menu's Play, then Yes in its question.
        Director::Get().Send(onTrySceneChange, ConstData(&SceneIndex::Level));
        Director::Get().Send(onConfirmative);
        clickAt = now;
        step = Step::ToLevel;
        turnsInStep = 0;
        return;
    case Step::ToLevel:
        if (mode == Mode::Scenes)
            change.Mark();
        if (current == SceneIndex::Level && sceneChanged)
            changeTurnAt = now;
        // The turn after the level loaded draws its first frame, presented
        // at the top of the next turn, which starts right after this mark.
        if (changeTurnAt > 0.0 && firstLevelFrameAt == 0.0 && now > changeTurnAt)
            firstLevelFrameAt = now;
        if (current != SceneIndex::Level || turnsInStep < aroundChange || firstLevelFrameAt == 0.0)
            return;
        if (mode == Mode::Scenes) {
            ReportChange("yes_to_level", change);
            std::printf("mode=scenes%s click_to_level_ms=%.1f rss_kb=%ld\n", changeReport.c_str(),
                        (firstLevelFrameAt - clickAt) * 1000.0, ResidentKb());
            Quit();
            step = Step::Done;
            return;
        }
        step = Step::Level;
        turnsInStep = 0;
        return;
    case Step::Level:
        if (mode == Mode::Soak) {
            Soak();
            return;
        }
        if (mode == Mode::Shots) {
            Shots();
            return;
        }
        if (turnsInStep == settle) {
            if (mode == Mode::Level) {
                PressKey(GLFW_KEY_D, true);
            } else if (!DropHeroOnGoop()) {
                std::fprintf(stderr, "frame_cost: no goop to drop the hero on\n");
                failed = true;
                Quit();
                step = Step::Done;
                return;
            }
        }
        if (mode == Mode::Level) {
            // Walking from a second in, once the hero is at speed.
            if (turnsInStep == 2 * settle)
                span.Begin();
            if (turnsInStep >= 2 * settle)
                span.Mark();
            if (turnsInStep < 2 * settle + measuredTurns)
                return;
            span.End();
            PressKey(GLFW_KEY_D, false);
            PrintCost("level", span);
            Quit();
            step = Step::Done;
            return;
        }
        if (Progress.dying) {
            span.Begin();
            span.Mark();
            step = Step::Dying;
            turnsInStep = 0;
        } else if (turnsInStep > 4 * settle) {
            std::fprintf(stderr, "frame_cost: the hero did not die on the goop\n");
            failed = true;
            Quit();
            step = Step::Done;
        }
        return;
    case Step::Dying:
        // Through the respawn and a second after it.
        span.Mark();
        if (Progress.respawned && respawnTurn == 0)
            respawnTurn = turnsInStep;
        if ((respawnTurn == 0 || turnsInStep < respawnTurn + settle) && turnsInStep < 10 * settle)
            return;
        span.End();
        PrintCost("death", span);
        Quit();
        step = Step::Done;
        return;
    case Step::Done: return;
    }
}

int RunGame(Mode mode, double seconds, const std::string& shotFolder = "")
{
    Driver::Get().mode = mode;
    Driver::Get().seconds = seconds;
    Driver::Get().shotFolder = shotFolder;
    std::vector<Engine::SystemAccessor> systems = Engine::GameSystems();
    systems.push_back(&AccessDriver);
    {
        Engine engine(systems);
    }
    return Driver::Get().failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (mode == "minimal")
        return RunMinimal(seconds);
    if (mode == "menu")
        return RunGame(Mode::Menu, seconds);
    if (mode == "level")
        return RunGame(Mode::Level, seconds);
    if (mode == "death")
        return RunGame(Mode::Death, seconds);
    if (mode == "scenes")
        return RunGame(Mode::Scenes, seconds);
    if (mode == "shots")
        return RunGame(Mode::Shots, 0.0, argc > 2 ? argv[2] : ".");
    if (mode == "soak")
        return RunGame(Mode::Soak, seconds);
    std::fprintf(stderr, "usage: frame_cost minimal|menu|level|death|scenes|soak [seconds] | shots folder\n");
    return 2;
}
