// The session's hold on a scene's component: found once, and found again when the scene changes
// or the node holding it goes, never left pointing at what is gone.
#include "tools/game_session.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/scene.h"

namespace {

constexpr float kFrame = 1 / 60.f;

struct Marker : tb::Component {
    explicit Marker(int id) : id(id) {}
    int id;
};

TEST(SceneComponent, FollowsTheOpenSceneAndTheNodeHoldingIt) {
    tb::Engine engine{tb::EngineOptions{}};
    int built = 0;
    engine.scenes().Register("Marked", [&](tb::Scene& scene) {
        scene.root().CreateChild("holder")->AddComponent<Marker>(++built);
    });
    engine.scenes().Register("Plain", [](tb::Scene&) {});
    SceneComponent<Marker> handle;
    EXPECT_EQ(handle.Get(engine.scenes()), nullptr) << "no scene open";

    ASSERT_TRUE(engine.scenes().LoadScene("Marked"));
    engine.Frame(kFrame);
    Marker* first = handle.Get(engine.scenes());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(handle.Get(engine.scenes()), first);

    // The holder goes at the end of the frame that destroys it.
    first->node().Destroy();
    engine.Frame(kFrame);
    EXPECT_EQ(handle.Get(engine.scenes()), nullptr);

    ASSERT_TRUE(engine.scenes().LoadScene("Plain"));
    engine.Frame(kFrame);
    EXPECT_EQ(handle.Get(engine.scenes()), nullptr);

    // The same scene opened again is a new tree, whatever address it lands at.
    ASSERT_TRUE(engine.scenes().LoadScene("Marked"));
    engine.Frame(kFrame);
    Marker* second = handle.Get(engine.scenes());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->id, 2);
    ASSERT_TRUE(engine.scenes().LoadScene("Marked"));
    engine.Frame(kFrame);
    ASSERT_NE(handle.Get(engine.scenes()), nullptr);
    EXPECT_EQ(handle.Get(engine.scenes())->id, 3);
}

}  // namespace
