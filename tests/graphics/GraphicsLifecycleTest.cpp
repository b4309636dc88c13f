#include "core/Engine.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/GraphicsTestSupport.h"
#include "graphics/Sprite.h"

#include <memory>

namespace Tovel::Testing {
namespace {

// Ends the run after a few turns, noting whether the window was up in each.
class QuitAfterTurns : public BaseSystem {
public:
    QuitAfterTurns(const GraphicsSystem& graphics, int turns) : BaseSystem("Quitter"), graphics(graphics), turns(turns)
    {
        RegisterLifecycle(this, "Tovel::QuitAfterTurns::QuitAfterTurns");
    }
    void Init(EventData) override {}
    void Update(EventData) override
    {
        windowSeen.push_back(graphics.Window() != nullptr);
        if (static_cast<int>(windowSeen.size()) == turns)
            Director::Get().Queue(onEngineTerminate);
    }
    void Shutdown(EventData) override { windowAtShutdown = graphics.Window() != nullptr; }

    const GraphicsSystem& graphics;
    int turns;
    std::vector<bool> windowSeen;
    bool windowAtShutdown = true;
};

class GraphicsLifecycleTest : public DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        // This case runs its own system and window; the shared one closes first.
        if (GraphicsSystem::Get().Window())
            GraphicsSystem::Get().Shutdown(nullptr);
        // Whatever the shared system registered when first reached goes too.
        Director::Get().Reset();
    }
};

GraphicsSystem* runGraphics = nullptr;
QuitAfterTurns* runQuitter = nullptr;

TEST_F(GraphicsLifecycleTest, EngineOpensTheWindowFirstAndClosesItAtTheEnd)
{
    auto graphics = std::make_unique<GraphicsSystem>();
    auto quitter = std::make_unique<QuitAfterTurns>(*graphics, 3);
    runGraphics = graphics.get();
    runQuitter = quitter.get();
    Engine engine({[]() -> BaseSystem& { return *runGraphics; }, []() -> BaseSystem& { return *runQuitter; }});

    EXPECT_EQ(quitter->windowSeen, (std::vector<bool>{true, true, true}));
    // Graphics shuts down first, so later systems see the window gone.
    EXPECT_FALSE(quitter->windowAtShutdown);
    EXPECT_EQ(graphics->Window(), nullptr);
    EXPECT_TRUE(graphics->Drawables().empty());
    EXPECT_TRUE(graphics->Textures().empty());

    // Only the terminate listener, which was running, stays registered.
    auto registeredBy = [&](EventId id) {
        int count = 0;
        for (const Director::Listener* listener : Director::Get().ListenersOf(id))
            count += listener->object == static_cast<BaseSystem*>(graphics.get()) ||
                     listener->object == static_cast<GraphicsSystem*>(graphics.get());
        return count;
    };
    for (EventId id : {onEngineInitialize, onEngineUpdate, onBackgroundChanged, onCursorSet})
        EXPECT_EQ(registeredBy(id), 0) << "event " << static_cast<int>(id);
    EXPECT_EQ(registeredBy(onEngineTerminate), 1);
}

TEST_F(GraphicsLifecycleTest, ConstructorRegistersItsFiveListenersInOrder)
{
    GraphicsSystem graphics;
    for (EventId id : {onEngineInitialize, onEngineUpdate, onEngineTerminate, onBackgroundChanged, onCursorSet}) {
        const auto listeners = Director::Get().ListenersOf(id);
        ASSERT_EQ(listeners.size(), 1u) << "event " << static_cast<int>(id);
        EXPECT_EQ(listeners[0]->registrant, "Tovel::GraphicsSystem::GraphicsSystem");
    }
    EXPECT_EQ(graphics.Name(), "Graphics System");
}

// Records stay valid after Shutdown: a sprite made before it can still be destroyed.
TEST_F(GraphicsLifecycleTest, TextureRecordsOutliveShutdown)
{
    GraphicsSystem& graphics = GraphicsSystem::Get();
    graphics.Init(nullptr);
    auto sprite = std::make_unique<Sprite>("Assets/Art/default.png", 0.0f);
    Texture* texture = sprite->GetTextureRef()->texture;
    EXPECT_EQ(graphics.Textures().size(), 1u);
    graphics.Shutdown(nullptr);
    EXPECT_TRUE(graphics.Textures().empty());
    EXPECT_EQ(texture->path, "Assets/Art/default.png");
    sprite.reset();
    EXPECT_TRUE(graphics.Drawables().empty());
}

// Before the window exists (tools, tests of other parts) textures keep their
// size but no GL name; nothing touches GL without a context.
TEST_F(GraphicsLifecycleTest, TexturesBeforeTheWindowKeepTheirSize)
{
    GraphicsSystem& graphics = GraphicsSystem::Get();
    ASSERT_EQ(graphics.Window(), nullptr);
    TextureRef* ref = graphics.CreateTextureRef("Assets/Art/Characters/Slime/slime.png", {0.0f, 0.0f}, 0);
    EXPECT_EQ(ref->texture->name, 0u);
    EXPECT_EQ(ref->size, (Vector2D{64.0f, 64.0f}));
    {
        Sprite sprite("Assets/Art/Characters/Slime/slime.png", 0.0f);
    }
    EXPECT_TRUE(graphics.Drawables().empty());
    // Forget the empty record so later cases load the image for real.
    graphics.Shutdown(nullptr);
    EXPECT_TRUE(graphics.Textures().empty());
}

} // namespace
} // namespace Tovel::Testing
