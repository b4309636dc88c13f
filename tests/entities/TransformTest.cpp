/*
 * Checks when a transform announces a change and how it builds its model matrix. The setters
 * compare the new value with the old one and send an event, with the owning entity as its data,
 * only when they differ. The fixture records these events in `log`. The matrix is stored by
 * columns, with the translation in elements 12 to 14, and positive angles turn clockwise.
 */
#include "entities/Entity.h"
#include "entities/Transform.h"

#include "TestSupport.h"

#include <cmath>
#include <numbers>

namespace Tovel {
namespace {

class TransformEvents : public Testing::DirectorTest {
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        for (EventId id : {onMove, onRotate, onScale})
            Director::Get().AddListener(id, this, &TransformEvents::Note, "t");
        // Tell the three events apart by listening with separate handlers.
        Director::Get().RemoveListener(onRotate, this, &TransformEvents::Note);
        Director::Get().RemoveListener(onScale, this, &TransformEvents::Note);
        Director::Get().AddListener(onRotate, this, &TransformEvents::NoteRotate, "t");
        Director::Get().AddListener(onScale, this, &TransformEvents::NoteScale, "t");
        transform = new Transform({0.0f, 0.0f}, "trafo", 0.0f);
        // The events carry the owner, so the transform must belong to an entity before a setter is
        // called.
        entity.AddComponent(transform);
    }
    void Note(EventData data) { log.push_back({"move", data}); }
    void NoteRotate(EventData data) { log.push_back({"rotate", data}); }
    void NoteScale(EventData data) { log.push_back({"scale", data}); }

    std::vector<std::pair<std::string, EventData>> log;
    Entity entity{"owner"};
    Transform* transform = nullptr;
};

TEST_F(TransformEvents, UnchangedValuesSendNothing)
{
    // Builds the matrix first, so that the changed flag is down and a setter that raised it
    // needlessly would show.
    transform->GetModelMatrix();
    transform->SetTranslation({0.0f, 0.0f});
    transform->SetRotation(0.0f);
    transform->SetScale({1.0f, 1.0f});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(transform->IsChanged());
}

TEST_F(TransformEvents, SettersSendInOrderWithTheOwner)
{
    transform->SetTranslation({0.0f, 2.0f}); // only y differs
    transform->SetRotation(1.0f);
    transform->SetScale({2.0f, 1.0f});
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, "move");
    EXPECT_EQ(log[1].first, "rotate");
    EXPECT_EQ(log[2].first, "scale");
    for (const auto& [name, data] : log)
        EXPECT_EQ(data, &entity);
    EXPECT_TRUE(transform->IsChanged());
}

TEST_F(TransformEvents, NaNNeverComparesEqual)
{
    // NaN is unequal even to itself, so the setter sees a difference both times and sends two
    // events.
    transform->SetTranslation({NAN, 0.0f});
    transform->SetTranslation({NAN, 0.0f});
    EXPECT_EQ(log.size(), 2u);
}

TEST(TransformMatrix, TranslationRotationScale)
{
    Transform moved({2.0f, 3.0f}, "m", 0.0f);
    const Matrix4& m = moved.GetModelMatrix();
    EXPECT_FLOAT_EQ(m[12], 2.0f);
    EXPECT_FLOAT_EQ(m[13], 3.0f);
    EXPECT_FLOAT_EQ(m[14], 0.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);

    Transform turned({0.0f, 0.0f}, "r", std::numbers::pi_v<float> / 2.0f);
    const Matrix4& r = turned.GetModelMatrix();
    // (1, 0) maps to column 0: a quarter turn clockwise lands on (0, -1).
    EXPECT_NEAR(r[0], 0.0f, 1e-6f);
    EXPECT_NEAR(r[1], -1.0f, 1e-6f);

    Transform full({5.0f, -1.0f}, "f", 0.3f);
    full._scale = {2.0f, 0.5f};
    // Writing `_scale` directly bypasses the setter, so the change has to be marked by hand for
    // the matrix to take it in.
    full.MarkChanged();
    const Matrix4& f = full.GetModelMatrix();
    // M * (1, 1): scaled to (2, 0.5), rotated clockwise by 0.3, then moved.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    const float px = 2.0f, py = 0.5f;
    // Multiplying by (1, 1) adds column 0, column 1 and the translation. With c = 0.955 and s =
    // 0.296 the point lands near (7.058, -1.113); scaling after the rotation instead of before
    // would give another point.
    EXPECT_NEAR(f[0] * 1 + f[4] * 1 + f[12], c * px + s * py + 5.0f, 1e-5f);
    EXPECT_NEAR(f[1] * 1 + f[5] * 1 + f[13], -s * px + c * py - 1.0f, 1e-5f);
}

} // namespace
} // namespace Tovel
