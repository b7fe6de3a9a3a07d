/*
 * Exercises the node tree, component hooks, drawing clips and scene changes. The tree tests build
 * nodes outside any scene and compare lookups, transforms and copies directly. The component tests
 * attach recorders to a live scene, advance the engine one Frame at a time and compare a shared
 * journal, so the order of its lines is the result under test. The scene tests register builder
 * functions by name, ask for a load and step frames until the change takes effect. Hooks depend on
 * being in a live scene: a detached subtree stays silent until it is attached.
 */
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/renderer.h"

namespace {

using tb::Component;
using tb::Engine;
using tb::Node;
using tb::Scene;
using tb::Vec3;

constexpr float kFrame = 1 / 60.f;

// The tolerance is needed because turns go through float arithmetic, where a quarter turn need not
// give exact zeros. The exact comparison of placements further down uses its own test instead of
// this one.
void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Writes "<tag> <hook>" into a shared journal for every hook it receives.
struct Journal {
    std::vector<std::string> lines;
    // Compares whole lines, so the tag and the hook must both match; each comparison adds 0 or 1.
    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == line;
        return n;
    }
    bool Has(const std::string& line) const { return Count(line) > 0; }
};

// The updates counter goes on when a test clears the journal, so totals over several frames can be
// checked without reading lines.
class Recorder : public tb::CloneableComponent<Recorder> {
  public:
    // Inside the brackets, tag means the parameter, which is moved into the member of the same
    // name.
    Recorder(Journal* journal, std::string tag) : journal_(journal), tag(std::move(tag)) {}
    void Awake() override { Write("Awake"); }
    void Start() override { Write("Start"); }
    void Update(float) override {
        ++updates;
        Write("Update");
    }
    void OnDestroy() override { Write("OnDestroy"); }

    int updates = 0;
    int payload = 0;  // copied along with the node

  private:
    void Write(const std::string& hook) { journal_->lines.push_back(tag + " " + hook); }
    // Not owned: the journal must outlive the component, whose OnDestroy still writes through this
    // pointer.
    Journal* journal_;

  public:
    std::string tag;
};

// Cannot be copied: a copy of its node comes without it.
class Unique : public Component {};

// --- tree --------------------------------------------------------------------------------

TEST(SceneTree, ChildrenByIndexAndByNamePath) {
    Node root("root");
    Node* a = root.CreateChild("a");
    Node* b = root.CreateChild("b");
    Node* a1 = a->CreateChild("x");
    Node* a2 = a->CreateChild("y");
    // Nodes named "x" sit under a, under a/y and under b, so a lookup that took the first match
    // anywhere in the tree would fail the cases below.
    Node* deep = a2->CreateChild("x");
    b->CreateChild("x");

    EXPECT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(root.Child(0), a);
    EXPECT_EQ(root.Child(1), b);
    EXPECT_EQ(root.Child(2), nullptr);
    EXPECT_EQ(a2->SiblingIndex(), 1);
    EXPECT_EQ(a2->parent(), a);

    struct Case {
        const char* path;
        Node* expected;
    };
    // The first part of a path must name a direct child, so plain "x" finds nothing. An empty
    // part, as in "a//x", is not skipped, and a path that runs on past a leaf gives null.
    const Case cases[] = {
        {"a", a},       {"a/x", a1},      {"a/y/x", deep},      {"b/x", b->Child(0)},
        {"x", nullptr}, {"a/z", nullptr}, {"a/y/x/q", nullptr}, {"a//x", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.Find(c.path), c.expected) << c.path;

    // Moving a child keeps the tree consistent on both sides.
    a1->SetParent(b);
    EXPECT_EQ(a->ChildCount(), 1u);
    EXPECT_EQ(b->ChildCount(), 2u);
    // A moved child goes to the end of its new parent's list, behind the "x" already there.
    EXPECT_EQ(b->Child(1), a1);
    EXPECT_EQ(a1->parent(), b);
    EXPECT_EQ(root.Find("a/x"), nullptr);
}

TEST(SceneTree, WorldTransformThroughScaledAndTurnedParents) {
    Node root("root");
    Node* board = root.CreateChild("board");
    board->localPosition = {10, 0, 0};
    board->localScale = {2, 2, 1};
    board->localEulerAngles = {0, 0, 90};
    Node* cell = board->CreateChild("cell");
    cell->localPosition = {1, 0, 0};
    Node* piece = cell->CreateChild("piece");
    piece->localPosition = {0, 0.5f, 0};
    piece->localScale = {0.5f, 0.5f, 1};

    // Scale 2 and a quarter turn: (1, 0) lands 2 units above the board, (0, 0.5) one to its left.
    ExpectNear(cell->WorldPosition(), {10, 2, 0}, "cell");
    // From the inside out: (0, 0.5) plus the cell's (1, 0) is (1, 0.5), doubled is (2, 1), turned
    // a quarter is (-1, 2), and adding the board's (10, 0) gives (9, 2).
    ExpectNear(piece->WorldPosition(), {9, 2, 0}, "piece");
    // The scales multiply down the chain: the board's 2 times the cell's 1 times the piece's 0.5
    // is 1.
    ExpectNear(piece->WorldScale(), {1, 1, 1}, "piece scale");
    EXPECT_NEAR(piece->WorldRotation(), 90.f, 1e-4f);

    // Setting a world position and reading it back, through the same parents.
    const Vec3 targets[] = {{0, 0, 0}, {3.5f, -7.25f, 0}, {10, 2, 0}};
    // The last target is the cell's own world position, which makes the piece's local position
    // zero.
    for (Vec3 target : targets) {
        piece->SetWorldPosition(target);
        ExpectNear(piece->WorldPosition(), target, "round trip");
    }
    piece->SetWorldPosition({12, 2, 0});  // 2 right of the cell: down 1 in the turned frame
    // The inverse undoes the steps in reverse: (12, 2) less the board's (10, 0) is (2, 2), turned
    // back is (2, -2), halved is (1, -1), and less the cell's (1, 0) is (0, -1).
    ExpectNear(piece->localPosition, {0, -1, 0}, "local after SetWorldPosition");

    // Re-parenting that keeps the world position.
    Vec3 before = piece->WorldPosition();
    // The second argument asks to keep the world position, so the local one is worked out anew.
    // The root has no offset, turn or scale of its own here, so both come out as (12, 2, 0).
    piece->SetParent(&root, true);
    ExpectNear(piece->WorldPosition(), before, "kept on re-parenting");
    ExpectNear(piece->localPosition, before, "under the root local is world");
}

// Placing a chain of odd scales and turns from each parent's placement gives, bit for bit, the
// positions and local points the node works out on its own: a walk may use either.
TEST(SceneTree, PlacementFromTheParentMatchesTheNodesOwnTransformExactly) {
    Node root("root");
    root.localPosition = {0.3f, -1.7f, 0.1f};
    Node* n = &root;
    std::vector<Node*> chain{n};
    // Each level mixes an uneven scale with a different turn, from -22.7 degrees at i = 1 to 63.8
    // at i = 6. Such values rarely round cleanly, so a change in the order of the arithmetic is
    // likely to show in the last bits.
    for (int i = 1; i < 7; ++i) {
        n = n->CreateChild("n" + std::to_string(i));
        n->localPosition = {0.37f * i, -0.91f / i, 0.05f * i};
        n->localScale = {1.1f + 0.13f * i, 0.7f + 0.07f * i, 1.f};
        n->localEulerAngles = {0, 0, 17.3f * i - 40.f};
        chain.push_back(n);
    }
    // Plain equality on purpose: a tolerance would hide the small differences this test is there
    // to catch.
    auto same = [](Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    Node::Placement placed = root.WorldPlacement();
    for (size_t i = 1; i < chain.size(); ++i) {
        const Vec3 world{1.234f, -5.678f, 0.9f};
        // At this point placed still belongs to the parent, so applying it to the local position
        // must give the node's world position.
        EXPECT_TRUE(same(placed.Apply(chain[i]->localPosition), chain[i]->WorldPosition())) << i;
        // From here on placed is the node's own placement, and it serves as the parent's in the
        // next round. Moving this above the previous check would break that check.
        placed = chain[i]->PlacementUnder(placed);
        EXPECT_TRUE(same(placed.origin, chain[i]->WorldPosition())) << i;
        EXPECT_TRUE(
            same(placed.Apply({0.5f, -0.25f, 1}), chain[i]->TransformPoint({0.5f, -0.25f, 1})))
            << i;
        // This variant takes the node's world origin from the caller, and it has to agree with the
        // one that finds the origin by itself.
        EXPECT_TRUE(same(chain[i]->InverseTransformPointAt(world, placed.origin),
                         chain[i]->InverseTransformPoint(world)))
            << i;
    }
}

TEST(SceneTree, CloneMakesADeepIndependentCopy) {
    Journal journal;
    Node original("template");
    original.localPosition = {1, 2, 3};
    original.localScale = {2, 3, 1};
    original.localEulerAngles = {0, 0, 45};
    original.sortingLayer = 4;
    original.sortingOrder = 7;
    original.AddSprite("candy_red").color = tb::Color::Rgb(0xff0000);
    original.AddText("5").size = 0.8f;
    original.AddImage("bar").fillAmount = 0.25f;
    original.AddCollider({1, 1}, 15).offset = {0.5f, 0};
    auto* recorder = original.AddComponent<Recorder>(&journal, "template");
    recorder->payload = 42;
    original.AddComponent<Unique>();
    Node* overlay = original.CreateChild("overlay");
    overlay->AddSprite("lock");
    overlay->SetActive(false);
    overlay->CreateChild("inner")->AddComponent<Recorder>(&journal, "inner");

    // The caller owns the copy, which has no parent until it is added to one.
    std::unique_ptr<Node> copy = original.Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->name(), "template");
    EXPECT_EQ(copy->localPosition, original.localPosition);
    EXPECT_EQ(copy->localScale, original.localScale);
    EXPECT_EQ(copy->localEulerAngles, original.localEulerAngles);
    EXPECT_EQ(copy->sortingLayer, 4);
    EXPECT_EQ(copy->sortingOrder, 7);
    // An assertion that ends the test, since the lines below dereference all four parts.
    ASSERT_TRUE(copy->sprite && copy->text && copy->image && copy->collider);
    EXPECT_NE(copy->sprite.get(), original.sprite.get());
    EXPECT_EQ(copy->sprite->picture, "candy_red");
    EXPECT_EQ(copy->sprite->color, tb::Color::Rgb(0xff0000));
    EXPECT_FLOAT_EQ(copy->text->size, 0.8f);
    EXPECT_FLOAT_EQ(copy->image->fillAmount, 0.25f);
    EXPECT_EQ(copy->collider->layer, 15);
    EXPECT_EQ(copy->collider->offset, (tb::Vec2{0.5f, 0}));

    auto* copiedRecorder = copy->GetComponent<Recorder>();
    ASSERT_TRUE(copiedRecorder);
    EXPECT_NE(copiedRecorder, recorder);
    EXPECT_EQ(copiedRecorder->payload, 42);
    // The copied component must point at the new node; if it kept the old one, its work would land
    // on the template.
    EXPECT_EQ(&copiedRecorder->node(), copy.get());
    EXPECT_EQ(copy->GetComponent<Unique>(), nullptr) << "a component that cannot be copied stays";
    // Only the Recorder came along, so the Unique left no empty entry behind.
    EXPECT_EQ(copy->components().size(), 1u);

    Node* copiedOverlay = copy->Find("overlay");
    ASSERT_TRUE(copiedOverlay);
    EXPECT_NE(copiedOverlay, overlay);
    EXPECT_EQ(copiedOverlay->parent(), copy.get());
    EXPECT_FALSE(copiedOverlay->activeSelf());
    // The path runs through the inactive overlay: being inactive does not hide a node from Find.
    auto* inner = copy->Find("overlay/inner")->GetComponent<Recorder>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(&inner->node(), copy->Find("overlay/inner"));

    // Changing the copy leaves the template alone.
    copy->sprite->picture = "candy_blue";
    copy->localPosition = {0, 0, 0};
    copiedRecorder->payload = 1;
    copiedOverlay->CreateChild("extra");
    EXPECT_EQ(original.sprite->picture, "candy_red");
    EXPECT_EQ(original.localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(recorder->payload, 42);
    EXPECT_EQ(overlay->ChildCount(), 1u);

    // Outside a scene nothing wakes; copies wake once they join a scene.
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(copiedRecorder->IsAwake());
}

// --- components in a running engine --------------------------------------------------------

// An engine with one scene "Stage" open, built empty.
struct Stage {
    Stage() {
        engine.scenes().Register("Stage", [](Scene&) {});
        // With no scene open yet, the load takes effect at once, and the tests use root() before
        // running any frame. Later changes of scene wait for the end of a frame.
        EXPECT_TRUE(engine.scenes().LoadScene("Stage"));
    }
    // Dereferences the active scene without a check, so it relies on the load in the constructor.
    Node& root() { return engine.scenes().Active()->root(); }
    Journal journal;  // first: the scene's components still write to it while the engine ends
    Engine engine{tb::EngineOptions{}};
};

TEST(SceneComponents, AwakeOnAttachStartBeforeTheFirstUpdate) {
    Stage stage;
    // Added to a node of the live scene: awake at once.
    Node* a = stage.root().CreateChild("a");
    a->AddComponent<Recorder>(&stage.journal, "a");
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"a Awake"}));

    // Built detached, then attached: the whole subtree wakes, parent first.
    auto built = std::make_unique<Node>("b");
    built->AddComponent<Recorder>(&stage.journal, "b");
    built->CreateChild("c")->AddComponent<Recorder>(&stage.journal, "c");
    // Still only the line from "a": building a detached subtree wakes nothing.
    EXPECT_EQ(stage.journal.lines.size(), 1u);
    // Ownership passes to the scene's root, so built is null after this line.
    stage.root().AddChild(std::move(built));
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"a Awake", "b Awake", "c Awake"}));

    stage.journal.lines.clear();
    stage.engine.Frame(kFrame);
    // Every Start of the frame runs before any Update.
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"a Start", "b Start", "c Start",
                                                             "a Update", "b Update", "c Update"}));
    stage.journal.lines.clear();
    stage.engine.Frame(kFrame);
    // Start does not come again; it runs once for each component.
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"a Update", "b Update", "c Update"}));
}

TEST(SceneComponents, ComponentsAddedDuringAFrameBeginNextFrame) {
    Stage stage;
    struct Spawner : Component {
        Journal* journal = nullptr;
        bool done = false;
        void Update(float) override {
            // Without this flag a further "late" node would be added in every frame.
            if (done) return;
            done = true;
            node().CreateChild("late")->AddComponent<Recorder>(journal, "late");
        }
    };
    // The journal is set after AddComponent has already woken the component, which is fine because
    // only Update uses it.
    stage.root().CreateChild("spawner")->AddComponent<Spawner>()->journal = &stage.journal;
    stage.engine.Frame(kFrame);
    // Awake comes at once, in the middle of the frame, while Start and the first Update are held
    // back until the next one.
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"late Awake"}));
    stage.engine.Frame(kFrame);
    EXPECT_EQ(stage.journal.lines,
              (std::vector<std::string>{"late Awake", "late Start", "late Update"}));
}

TEST(SceneComponents, InactiveNodesAndDisabledComponentsAreNotUpdated) {
    Stage stage;
    Node* parent = stage.root().CreateChild("parent");
    auto* parentRec = parent->AddComponent<Recorder>(&stage.journal, "parent");
    Node* child = parent->CreateChild("child");
    auto* childRec = child->AddComponent<Recorder>(&stage.journal, "child");
    Node* other = stage.root().CreateChild("other");
    auto* otherRec = other->AddComponent<Recorder>(&stage.journal, "other");

    stage.engine.Frame(kFrame);
    ASSERT_EQ(parentRec->updates, 1);

    parent->SetActive(false);
    // This switches off a single component and leaves its node active, unlike SetActive on the
    // parent, which silences the whole subtree.
    otherRec->enabled = false;
    for (int i = 0; i < 3; ++i)
        stage.engine.Frame(kFrame);
    EXPECT_EQ(parentRec->updates, 1);
    EXPECT_EQ(childRec->updates, 1) << "a child of an inactive node is inactive too";
    EXPECT_EQ(otherRec->updates, 1);
    // The child's own flag is untouched, so it comes back by itself once the parent is active
    // again.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());

    parent->SetActive(true);
    otherRec->enabled = true;
    stage.engine.Frame(kFrame);
    EXPECT_EQ(parentRec->updates, 2);
    EXPECT_EQ(childRec->updates, 2);
    EXPECT_EQ(otherRec->updates, 2);

    // One that starts out inactive or disabled starts only once it may run.
    stage.journal.lines.clear();
    Node* hidden = stage.root().CreateChild("hidden");
    // Made inactive before the component is added, so the recorder has no active moment in which
    // it could start.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>(&stage.journal, "hidden");
    auto* off = stage.root().CreateChild("off")->AddComponent<Recorder>(&stage.journal, "off");
    off->enabled = false;
    stage.engine.Frame(kFrame);
    EXPECT_FALSE(stage.journal.Has("hidden Start"));
    EXPECT_FALSE(stage.journal.Has("off Start"));
    hidden->SetActive(true);
    off->enabled = true;
    stage.engine.Frame(kFrame);
    EXPECT_EQ(stage.journal.Count("hidden Start"), 1);
    EXPECT_EQ(stage.journal.Count("off Start"), 1);
    // Start and the first Update fall in the same frame, the first one in which the component may
    // run.
    EXPECT_EQ(stage.journal.Count("hidden Update"), 1);
}

TEST(SceneComponents, DestroyRemovesTheSubtreeAtTheEndOfTheFrame) {
    Stage stage;
    // Destroys its target from its Update; first in tree order, so it runs before the target.
    struct Killer : Component {
        Node* target = nullptr;
        void Update(float) override {
            if (target) target->Destroy();
            // Cleared after use, because the target is freed at the end of the frame and the
            // pointer would dangle in the next one.
            target = nullptr;
        }
    };
    auto* killer = stage.root().CreateChild("killer")->AddComponent<Killer>();
    Node* doomed = stage.root().CreateChild("doomed");
    doomed->AddComponent<Recorder>(&stage.journal, "doomed");
    doomed->CreateChild("kid")->AddComponent<Recorder>(&stage.journal, "kid");
    stage.root().CreateChild("keeper")->AddComponent<Recorder>(&stage.journal, "keeper");
    // The token expires when the node is freed, so the test can see that happen without touching a
    // node pointer that no longer holds.
    std::weak_ptr<const void> life = doomed->LifeToken();
    std::weak_ptr<const void> kidLife = doomed->Child(0)->LifeToken();
    stage.engine.Frame(kFrame);  // everyone starts

    // Marked at once, and the whole subtree with it, but still in the tree.
    stage.journal.lines.clear();
    // Called between frames, so it only marks the nodes; the next Frame skips their updates, ends
    // them and takes them out of the tree.
    doomed->Destroy();
    EXPECT_TRUE(doomed->IsDestroyed());
    EXPECT_TRUE(doomed->Child(0)->IsDestroyed());
    EXPECT_EQ(stage.root().Find("doomed"), doomed);
    EXPECT_FALSE(life.expired());
    stage.engine.Frame(kFrame);
    EXPECT_FALSE(stage.journal.Has("doomed Update"));
    EXPECT_FALSE(stage.journal.Has("kid Update"));
    EXPECT_EQ(stage.journal.Count("doomed OnDestroy"), 1);
    EXPECT_EQ(stage.journal.Count("kid OnDestroy"), 1);
    EXPECT_TRUE(stage.journal.Has("keeper Update"));
    EXPECT_FALSE(stage.journal.Has("keeper OnDestroy"));
    // The doomed pointer dangles from here on, and only the life tokens may still be asked about
    // the node.
    EXPECT_EQ(stage.root().Find("doomed"), nullptr);
    EXPECT_TRUE(life.expired());
    EXPECT_TRUE(kidLife.expired());

    // Destroyed during a frame by a component that runs earlier: no Update that frame either.
    Node* victim = stage.root().CreateChild("victim");
    victim->AddComponent<Recorder>(&stage.journal, "victim");
    stage.engine.Frame(kFrame);
    stage.journal.lines.clear();
    killer->target = victim;
    stage.engine.Frame(kFrame);
    // The killer runs first and marks the victim, the keeper updates as usual, and the victim's
    // OnDestroy follows after the updates, with no "victim Update" in between.
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"keeper Update", "victim OnDestroy"}));

    // A later frame ends nothing more.
    stage.journal.lines.clear();
    stage.engine.Frame(kFrame);
    EXPECT_EQ(stage.journal.lines, (std::vector<std::string>{"keeper Update"}));
}

// --- scenes ------------------------------------------------------------------------------

// Lives for the whole run, like the game's process-wide records.
int gLevelNumber = 0;

// --- drawing ------------------------------------------------------------------------------

// A clip set on a node holds for its whole subtree; a child's own clip narrows it, a subtree
// clipped to nothing is not drawn, and nodes outside the clipped subtree are drawn unclipped.
TEST(SceneDrawing, ClipRectsReachTheDrawCommandsOfTheirSubtree) {
    Stage stage;
    Node* board = stage.root().CreateChild("board");
    board->clip = tb::ClipRect::Below(4.5f);
    Node* piece = board->CreateChild("piece");
    piece->AddSprite("candy_red");
    Node* mark = piece->CreateChild("mark");
    mark->AddSprite("mark");
    mark->clip = tb::ClipRect{{-1, -10}, {1, 10}};
    Node* gone = board->CreateChild("gone");
    gone->clip = tb::ClipRect::Above(5.f);  // nothing is both below 4.5 and above 5
    gone->AddSprite("candy_blue");
    gone->CreateChild("under")->AddSprite("candy_green");
    stage.root().CreateChild("hud")->AddSprite("score");

    std::vector<tb::DrawCommand> drawn;
    stage.engine.scenes().Active()->CollectDrawCommands(drawn);
    std::map<std::string, std::optional<tb::ClipRect>> clips;
    // Keyed by node name, so every drawn node in this test needs a name of its own. The board has
    // no sprite and adds no entry.
    for (const tb::DrawCommand& c : drawn)
        clips[c.node->name()] = c.clip;
    ASSERT_EQ(clips.size(), 3u) << "the subtree clipped to nothing is left out";
    EXPECT_EQ(clips.at("piece"), tb::ClipRect::Below(4.5f));
    // The overlap of both clips: the sides and the bottom come from the mark's own clip, and the
    // top is the lower of its 10 and the board's 4.5.
    EXPECT_EQ(clips.at("mark"), (tb::ClipRect{{-1, -10}, {1, 4.5f}}));
    EXPECT_FALSE(clips.at("hud").has_value());

    // Taking the clip away shows the node whole again; a copy keeps its template's clip.
    board->clip.reset();
    // An inherited clip is not stored on the child, so the piece has none of its own to pass on.
    EXPECT_EQ(piece->Clone()->clip, std::nullopt);
    EXPECT_EQ(mark->Clone()->clip, mark->clip);
    drawn.clear();
    stage.engine.scenes().Active()->CollectDrawCommands(drawn);
    // Piece, mark and hud as before, and now gone and under too: without the board's limit, the
    // clip above 5 no longer comes out empty.
    EXPECT_EQ(drawn.size(), 5u);
    for (const tb::DrawCommand& c : drawn)
        if (c.node == piece) {
            EXPECT_FALSE(c.clip.has_value());
        }
}

TEST(SceneManager, ChangingSceneEndsTheOldOneAndBuildsTheNew) {
    // Declared before the engine so that it is destroyed after it, since components may still
    // write here while the engine ends.
    Journal journal;
    Engine engine{tb::EngineOptions{}};
    engine.scenes().Register("Home", [&](Scene& scene) {
        scene.root().CreateChild("menu")->AddComponent<Recorder>(&journal, "menu");
    });
    engine.scenes().Register("GamePlay", [&](Scene& scene) {
        scene.root().CreateChild("board")->AddComponent<Recorder>(&journal, "board");
    });
    auto* keeper = engine.scenes().Persistent().root().CreateChild("music")->AddComponent<Recorder>(
        &journal, "music");
    ASSERT_TRUE(engine.scenes().LoadScene("Home"));
    ASSERT_EQ(engine.scenes().Active()->name(), "Home");
    // The index follows the order of registration from zero: Home is 0 and GamePlay is 1.
    EXPECT_EQ(engine.scenes().BuildIndex("GamePlay"), 1);
    engine.Frame(kFrame);

    gLevelNumber = 57;
    journal.lines.clear();
    ASSERT_TRUE(engine.scenes().LoadScene("GamePlay"));
    EXPECT_EQ(engine.scenes().Active()->name(), "Home") << "the change waits for the frame's end";
    engine.Frame(kFrame);
    EXPECT_EQ(engine.scenes().Active()->name(), "GamePlay");
    // The persistent tree updates before the scene, the old scene ends before the new one is
    // built, and the new board wakes in this frame but does not start until the next.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"music Update", "menu Update",
                                                       "menu OnDestroy", "board Awake"}));
    EXPECT_EQ(engine.scenes().Active()->root().Find("menu"), nullptr);
    ASSERT_NE(engine.scenes().Active()->root().Find("board"), nullptr);

    engine.Frame(kFrame);
    EXPECT_TRUE(journal.Has("board Start"));
    EXPECT_EQ(gLevelNumber, 57);
    // One update for each of the three frames run so far, with the change of scene in the second.
    EXPECT_EQ(keeper->updates, 3) << "the persistent tree lives on";
    EXPECT_FALSE(journal.Has("music OnDestroy"));
}

TEST(SceneManager, BackgroundLoadRisesToOneOverFrames) {
    Journal journal;
    Engine engine{tb::EngineOptions{}};
    engine.scenes().Register("Loading", [](Scene&) {});
    engine.scenes().Register("Home", [&](Scene& scene) {
        scene.root().CreateChild("menu")->AddComponent<Recorder>(&journal, "menu");
    });
    ASSERT_TRUE(engine.scenes().LoadScene("Loading"));

    std::shared_ptr<tb::SceneLoad> load = engine.scenes().LoadSceneAsync("Home");
    ASSERT_TRUE(load);
    EXPECT_FLOAT_EQ(load->progress, 0.f);
    EXPECT_FALSE(load->isDone);
    float last = load->progress;
    int frames = 0;
    // The limit turns a load that never finishes into a failed check below instead of an endless
    // loop.
    while (!load->isDone && frames < 100) {
        EXPECT_EQ(engine.scenes().Active()->name(), "Loading");
        engine.Frame(kFrame);
        ++frames;
        EXPECT_GE(load->progress, last);
        last = load->progress;
        if (!load->isDone) {
            // A progress of 1 is kept for a finished load, so a progress bar cannot look full
            // while the old scene is still open.
            EXPECT_LT(load->progress, 1.f);
        }
    }
    EXPECT_TRUE(load->isDone);
    EXPECT_GT(frames, 1) << "it takes more than one frame";
    EXPECT_FLOAT_EQ(load->progress, 1.f);
    EXPECT_EQ(engine.scenes().Active()->name(), "Home");
    EXPECT_TRUE(journal.Has("menu Awake"));
}

TEST(SceneManager, BackgroundLoadWaitsForActivation) {
    Engine engine{tb::EngineOptions{}};
    engine.scenes().Register("Loading", [](Scene&) {});
    engine.scenes().Register("Home", [](Scene&) {});
    ASSERT_TRUE(engine.scenes().LoadScene("Loading"));
    auto load = engine.scenes().LoadSceneAsync("Home");
    ASSERT_TRUE(load);
    // Cleared before the first frame runs, so the load has had no chance to activate the scene.
    load->allowSceneActivation = false;
    for (int i = 0; i < 20; ++i)
        engine.Frame(kFrame);
    EXPECT_FALSE(load->isDone);
    EXPECT_LT(load->progress, 1.f);
    EXPECT_EQ(engine.scenes().Active()->name(), "Loading");
    load->allowSceneActivation = true;
    // One frame is enough now: the loading was done while activation was held back, and only the
    // change of scene was left.
    engine.Frame(kFrame);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(engine.scenes().Active()->name(), "Home");
}

TEST(SceneManager, UnknownScenesAreRefused) {
    Engine engine{tb::EngineOptions{}};
    engine.scenes().Register("Home", [](Scene&) {});
    ASSERT_TRUE(engine.scenes().LoadScene("Home"));
    tb::log::Capture capture;
    EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
    EXPECT_EQ(engine.scenes().LoadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(engine.scenes().Has("Nowhere"));
    EXPECT_EQ(engine.scenes().BuildIndex("Nowhere"), -1);
    EXPECT_TRUE(capture.contains("Nowhere"));
    // A change of scene takes effect at the end of a frame, so one queued by mistake would only
    // show after this.
    engine.Frame(kFrame);
    EXPECT_EQ(engine.scenes().Active()->name(), "Home");
}

}  // namespace
