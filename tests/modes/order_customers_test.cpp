// Customers of the order mode: arriving at the counter, taking pieces that fly into their
// glasses, leaving when served, the next in line taking the free slot, and the win when every
// order has been served. Pieces are handed to the orders directly; which cleared pieces reach
// them is the routing tests' business.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/game_constants.h"
#include "modes/order_support.h"
#include "platform/skeleton.h"

using namespace ordertest;

namespace {

constexpr float kFrame = 1.f / 60.f;

// Where a piece comes from when a test hands one to the orders: the middle of the board.
constexpr tb::Vec3 kFrom{0, -1, 0};

std::vector<GoalSpec> FiveColourOrders() {
    return {{"match_object", "red", 3},
            {"match_object", "blue", 3},
            {"match_object", "yellow", 2},
            {"match_object", "red", 2},
            {"match_object", "blue", 4}};
}

// A flying item taken away is out of the scene: freed, or kept detached among the spare nodes.
bool ItemGone(const std::weak_ptr<const void>& life, const tb::Node* item) {
    return life.expired() || (!item->parent() && !item->scene());
}

std::string BubbleText(const CharacterScript& customer) {
    return customer.txtvalue ? customer.txtvalue->text : std::string("<none>");
}

}  // namespace

TEST(OrderCustomers, ThreeWalkToTheCounterOneWaitsAndTheRestStayInTheList) {
    GameFixture fx(QuietLevel(FiveColourOrders()), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(modes.Order_Mode->activeSelf());

    ASSERT_TRUE(WaitForCounter(session, 3));
    ASSERT_EQ(modes.listGoalCurrent.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const CharacterScript& customer = *modes.listGoalCurrent[static_cast<size_t>(i)];
        EXPECT_EQ(customer._id, i);
        EXPECT_EQ(customer.Glass, modes.Glasses[static_cast<size_t>(i)]);
        EXPECT_TRUE(customer.Glass->activeSelf());
        EXPECT_TRUE(customer.Bg_item->activeSelf());
        EXPECT_NEAR(customer.node().WorldPosition().x, modes.pos->Child(i)->WorldPosition().x,
                    1e-4);
    }
    EXPECT_EQ(modes.listGoalCurrent[0]->node().name(), "Goal red");
    EXPECT_EQ(BubbleText(*modes.listGoalCurrent[0]), "3");

    // The fourth waits in the queue at the entry point; the fifth is still a goal record.
    ASSERT_EQ(modes.QueuedCustomers().size(), 1u);
    EXPECT_FALSE(modes.QueuedCustomers()[0]->actived);
    EXPECT_NEAR(modes.QueuedCustomers()[0]->node().WorldPosition().x,
                modes.pos->Child(3)->WorldPosition().x, 1e-4);
    ASSERT_EQ(modes.listGoal.size(), 1u);
    EXPECT_EQ(modes.txtgoal->text, "+1");

    const std::vector<LoadModeGame::OrderState> states = modes.OrderStates();
    ASSERT_EQ(states.size(), 5u);
    const std::vector<std::string> kinds = {"red", "blue", "yellow", "red", "blue"};
    const std::vector<bool> atCounter = {true, true, true, false, false};
    for (size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].kind, kinds[i]) << i;
        EXPECT_EQ(states[i].atCounter, atCounter[i]) << i;
    }
    EXPECT_FALSE(Contance::GAME_WIN);
}

TEST(OrderCustomers, ACustomerTakesPiecesOnlyOnceItStandsAtTheCounter) {
    GameFixture fx(QuietLevel({{"match_object", "red", 1},
                               {"match_object", "blue", 3},
                               {"match_object", "yellow", 3},
                               {"match_object", "red", 3}}),
                   30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 3));
    CharacterScript* next = modes.QueuedCustomers().at(0);

    // Serving the first red order sends the waiting red customer to its slot, a walk of 9 units
    // at 2 units a second once the served one has finished celebrating.
    modes.CheckHaveOrder("red", nullptr, kFrom);
    session.Wait(1.f);
    ASSERT_TRUE(
        RunUntil(session, [&] { return next->skeAnimation->CurrentAnimationName() == "walk"; }));
    const double walking = session.Time();
    ASSERT_TRUE(RunUntil(session, [&] { return session.Time() >= walking + 4.4; }));
    EXPECT_FALSE(next->actived);
    modes.CheckHaveOrder("red", nullptr, kFrom);
    EXPECT_EQ(next->_value, 3);
    EXPECT_TRUE(next->listEffect.empty());

    ASSERT_TRUE(RunUntil(
        session, [&] { return next->actived; }, 0.5f));
    EXPECT_NEAR(session.Time(), walking + 4.5, 2 * kFrame);
    EXPECT_EQ(next->skeAnimation->CurrentAnimationName(), "idle");
    EXPECT_TRUE(next->Bg_item->activeSelf());
    modes.CheckHaveOrder("red", nullptr, kFrom);
    EXPECT_EQ(next->_value, 2);
    EXPECT_EQ(next->listEffect.size(), 1u);
}

TEST(OrderCustomers, APieceFliesForOneSecondAndTheBubbleCountsDownWhenItLands) {
    GameFixture fx(QuietLevel({{"match_object", "red", 10}}), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 1));
    CharacterScript& customer = *modes.listGoalCurrent[0];
    const tb::Vec3 glassImage = customer.Glass->Child(0)->WorldPosition();

    // The count is taken at once; the item leaves from where the piece was.
    modes.CheckHaveOrder("red", nullptr, kFrom);
    EXPECT_EQ(customer._value, 9);
    ASSERT_EQ(customer.listEffect.size(), 1u);
    tb::Node* item = customer.listEffect[0].node;
    std::weak_ptr<const void> itemLife = customer.listEffect[0].life;
    EXPECT_NEAR(item->WorldPosition().x, kFrom.x, 1e-4);
    EXPECT_NEAR(item->WorldPosition().y, kFrom.y, 1e-4);
    EXPECT_EQ(item->sprite->picture, "piece_red");

    const double sent = session.Time();
    ASSERT_TRUE(RunUntil(session, [&] { return session.Time() >= sent + 1.0 - 2 * kFrame; }));
    EXPECT_EQ(BubbleText(customer), "10");
    EXPECT_EQ(customer.Glass->Child(0)->sprite->picture, "order_glass");
    // Almost there: just above the glass.
    EXPECT_NEAR(item->WorldPosition().x, glassImage.x, 0.4);
    EXPECT_NEAR(item->WorldPosition().y, glassImage.y + LoadModeGame::kAboveGlass, 0.4);

    session.Frames(3);
    EXPECT_EQ(BubbleText(customer), "9");
    // One piece of ten is a tenth served: the first of the four fill pictures.
    EXPECT_EQ(customer.Glass->Child(0)->sprite->picture, "order_glass_red_1");
    EXPECT_TRUE(customer.listEffect.empty());
    EXPECT_TRUE(ItemGone(itemLife, item));
}

TEST(OrderCustomers, TwoPiecesInFlightCompleteTheOrderOnceAtTheFirstLanding) {
    GameFixture fx(QuietLevel(FiveColourOrders()), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 3));
    CharacterScript* yellow = modes.listGoalCurrent[2];
    ASSERT_EQ(yellow->Key(), "yellow");

    modes.CheckHaveOrder("yellow", nullptr, kFrom);
    session.Wait(0.3f);
    modes.CheckHaveOrder("yellow", nullptr, kFrom);
    // A third yellow finds no order wanting it any more.
    modes.CheckHaveOrder("yellow", nullptr, kFrom);
    EXPECT_EQ(yellow->_value, 0);
    ASSERT_EQ(yellow->listEffect.size(), 2u);
    std::weak_ptr<const void> second = yellow->listEffect[1].life;
    const tb::Node* secondItem = yellow->listEffect[1].node;

    // The first landing shows the final count, takes both items away and completes the order:
    // the waiting customer moves up and the last goal joins the queue, once.
    session.Wait(0.75f);
    EXPECT_TRUE(yellow->finish);
    EXPECT_EQ(BubbleText(*yellow), "0");
    EXPECT_TRUE(yellow->itemFinish->activeSelf());
    EXPECT_FALSE(yellow->textnumber->activeSelf());
    session.Frames(2);
    EXPECT_TRUE(ItemGone(second, secondItem));
    ASSERT_EQ(modes.listGoalCurrent.size(), 3u);
    EXPECT_EQ(modes.listGoalCurrent[2]->Key(), "red");
    EXPECT_EQ(modes.listGoalCurrent[2]->_id, 2);
    EXPECT_EQ(modes.QueuedCustomers().size(), 1u);
    EXPECT_TRUE(modes.listGoal.empty());

    // Nothing more happens when the second item would have landed.
    session.Wait(0.5f);
    EXPECT_EQ(modes.listGoalCurrent.size(), 3u);
    EXPECT_EQ(modes.QueuedCustomers().size(), 1u);
}

TEST(OrderCustomers, AServedCustomerLeavesAndTheNextTakesItsSlotAfterTheWinAnimation) {
    GameFixture fx(QuietLevel(FiveColourOrders()), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 3));
    CharacterScript* served = modes.listGoalCurrent[0];
    CharacterScript* next = modes.QueuedCustomers().at(0);
    tb::Node* glass = served->Glass;
    std::weak_ptr<const void> servedLife = served->node().LifeToken();
    const float winTime = served->timeWin;
    EXPECT_FLOAT_EQ(winTime, 1.2f);  // the customers' "win" animation

    for (int i = 0; i < 3; ++i)
        modes.CheckHaveOrder("red", nullptr, kFrom);
    session.Wait(1.0f);
    const double landed = session.Time();
    ASSERT_TRUE(served->finish);
    EXPECT_EQ(served->skeAnimation->CurrentAnimationName(), "win");

    // At once the next customer takes the slot's id and glass, not yet taking pieces.
    ASSERT_EQ(modes.listGoalCurrent.size(), 3u);
    EXPECT_EQ(modes.listGoalCurrent[2], next);
    EXPECT_EQ(next->_id, 0);
    EXPECT_EQ(next->Glass, glass);
    EXPECT_FALSE(next->actived);
    EXPECT_EQ(modes.OrderStates().at(2).kind, "red");
    EXPECT_FALSE(modes.OrderStates().at(2).atCounter);

    // It waits for the win animation, then the glass is put away and it walks in.
    ASSERT_TRUE(RunUntil(session, [&] { return session.Time() >= landed + winTime - 2 * kFrame; }));
    EXPECT_TRUE(glass->activeSelf());
    EXPECT_EQ(next->skeAnimation->CurrentAnimationName(), "idle");
    session.Frames(3);
    EXPECT_FALSE(glass->activeSelf());
    EXPECT_EQ(next->skeAnimation->CurrentAnimationName(), "walk");
    EXPECT_EQ(served->Glass, nullptr);
    EXPECT_FALSE(served->Bg_item->activeSelf());

    // The served customer walks 5 units off at 5 units a second and is gone.
    ASSERT_TRUE(RunUntil(
        session, [&] { return servedLife.expired(); }, 3.f));
    EXPECT_NEAR(session.Time(), landed + winTime + 1.0, 0.1);

    // The glass comes back half a second into the walk; 9 units at 2 a second bring it in.
    ASSERT_TRUE(RunUntil(
        session, [&] { return next->actived; }, 6.f));
    EXPECT_NEAR(session.Time(), landed + winTime + 4.5, 0.05);
    EXPECT_TRUE(glass->activeSelf());
    EXPECT_EQ(glass->Child(0)->sprite->picture, "order_glass");
    EXPECT_EQ(modes.txtgoal->text, "+1");
}

TEST(OrderCustomers, TheLastOrderServedWinsTheLevelAndEmptySlotsPutTheirGlassAway) {
    GameFixture fx(QuietLevel({{"match_object", "red", 1}, {"honey", "", 2}}), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 2));
    EXPECT_TRUE(modes.QueuedCustomers().empty());
    EXPECT_FALSE(modes.Glasses[2]->activeSelf());  // no third customer, no third glass
    tb::Node* redGlass = modes.Glasses[0];

    modes.CheckHaveOrder("red", nullptr, kFrom);
    session.Wait(1.0f);
    EXPECT_FALSE(Contance::GAME_WIN);
    EXPECT_EQ(modes.listGoalCurrent.size(), 1u);
    session.Wait(1.0f - 2 * kFrame);
    EXPECT_TRUE(redGlass->activeSelf());
    session.Frames(3);
    EXPECT_FALSE(redGlass->activeSelf());

    modes.CheckHaveOrder("honey", nullptr, kFrom);
    modes.CheckHaveOrder("honey", nullptr, kFrom);
    session.Wait(1.0f - 2 * kFrame);
    EXPECT_FALSE(Contance::GAME_WIN);
    session.Frames(3);
    EXPECT_TRUE(Contance::GAME_WIN);
    EXPECT_TRUE(modes.OrderStates().empty());
}

TEST(OrderCustomers, ALevelWithoutGoalsHasNoCustomerAndIsNotWonByThem) {
    GameFixture fx(QuietLevel({}), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    session.Wait(8.f);
    EXPECT_TRUE(modes.listGoalCurrent.empty());
    EXPECT_TRUE(modes.QueuedCustomers().empty());
    EXPECT_TRUE(modes.OrderStates().empty());
    modes.CheckHaveOrder("red", nullptr, kFrom);
    session.Wait(2.f);
    EXPECT_FALSE(Contance::GAME_WIN);
}

TEST(OrderCustomers, TheFirstLevelOpensWithTheFourthCustomer) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        GameFixture fx(QuietLevel({{"match_object", "red", 5}, {"match_object", "blue", 5}}), 1,
                       seed);
        ASSERT_TRUE(fx.opened());
        LoadModeGame& modes = Modes(fx.session());
        ASSERT_FALSE(modes.listGoalCurrent.empty());
        tb::Node* body = modes.listGoalCurrent[0]->node().Find("Body");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetComponent<tb::SkeletonAnimation>()->picturePrefix(), "char_customer_4")
            << "seed " << seed;
    }
}

TEST(OrderCustomers, GlassesAreDressedForTheirOrderAndFillInStages) {
    GameFixture fx(QuietLevel({{"honey", "", 3}, {"muffin", "", 3}, {"match_object", "red", 3}}),
                   30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 3));
    tb::Node* cup = modes.Glasses[0];
    tb::Node* plate = modes.Glasses[1];
    tb::Node* glass = modes.Glasses[2];
    EXPECT_EQ(cup->Child(0)->sprite->picture, "order_honey_cup");
    EXPECT_NEAR(cup->localPosition.y, LoadModeGame::kCupHeight, 1e-5);
    EXPECT_EQ(plate->Child(0)->sprite->picture, "order_muffin_plate");
    EXPECT_NEAR(plate->localPosition.y, LoadModeGame::kPlateHeight, 1e-5);
    EXPECT_NEAR(plate->Child(0)->localScale.x, LoadModeGame::kPlateImageScale, 1e-5);
    EXPECT_EQ(glass->Child(0)->sprite->picture, "order_glass");

    // Two muffins of three: the second of three stages, shown on the plate's second picture;
    // the honey cup's own picture is replaced.
    modes.CheckHaveOrder("muffin", nullptr, kFrom);
    modes.CheckHaveOrder("muffin", nullptr, kFrom);
    modes.CheckHaveOrder("honey", nullptr, kFrom);
    session.Wait(1.1f);
    EXPECT_EQ(plate->Child(0)->sprite->picture, "order_muffin_plate");
    EXPECT_TRUE(plate->Child(1)->activeSelf());
    EXPECT_EQ(plate->Child(1)->sprite->picture, "order_muffin_2");
    EXPECT_EQ(cup->Child(0)->sprite->picture, "order_honey_cup_1");
}

TEST(OrderCustomers, FillStagesSplitTheServedShareEvenly) {
    struct Case {
        int origin, value, sprites, stage;
    };
    const Case cases[] = {
        {10, 10, 4, -1},  // nothing served yet
        {10, 9, 4, 0},    // 10 %
        {10, 8, 4, 0},    // 20 % <= 25 %
        {10, 7, 4, 1},    // 30 %
        {10, 5, 4, 1},    // 50 %
        {10, 4, 4, 2},    // 60 %
        {10, 0, 4, 3},    // all of it
        {3, 2, 3, 0},     // 33 %
        {3, 1, 3, 1},     // 66 % just reaches the second third
        {5, 3, 0, -1},    // no fill pictures
        {0, 0, 4, -1},    // an order of nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharacterScript::FillStage(c.origin, c.value, c.sprites), c.stage)
            << c.origin << " " << c.value << " " << c.sprites;
}

TEST(OrderCustomers, PiecesGoToTheEarliestOrderThatStillWantsThem) {
    GameFixture fx(QuietLevel({{"match_object", "red", 2}, {"match_object", "red", 2}}), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 2));
    // The second customer reached the counter first; the order of the list still decides.
    std::vector<std::vector<int>> seen;
    for (int i = 0; i < 4; ++i) {
        modes.CheckHaveOrder("red", nullptr, kFrom);
        seen.push_back(Wanted(modes));
    }
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2}, {0, 2}, {0, 1}, {0, 0}}));
}

TEST(OrderCustomers, OneCandyServesEveryCandyOrderThatAcceptsItsColour) {
    GameFixture fx(QuietLevel({{"candy", "any", 5}, {"candy", "red", 5}, {"candy", "blue", 5}}),
                   30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 3));
    Tile* candy = session.GridAt(2, 2)->tile;
    ASSERT_NE(candy, nullptr);

    candy->tileData.tileColor = TileData::TileColor::red;
    modes.CheckHaveOrder("candy", candy);
    EXPECT_EQ(Wanted(modes), (std::vector<int>{4, 4, 5}));
    // Every order that took it gets its own item: the "any" order the blue one.
    EXPECT_EQ(modes.listGoalCurrent[0]->listEffect.at(0).node->sprite->picture, "piece_blue");
    EXPECT_EQ(modes.listGoalCurrent[1]->listEffect.at(0).node->sprite->picture, "piece_red");

    // A candy of no piece colour is only good for the "any" order.
    candy->tileData.tileColor = TileData::TileColor::honey;
    modes.CheckHaveOrder("candy", candy);
    EXPECT_EQ(Wanted(modes), (std::vector<int>{3, 4, 5}));

    // A red piece is no candy.
    modes.CheckHaveOrder("red", candy);
    EXPECT_EQ(Wanted(modes), (std::vector<int>{3, 4, 5}));

    const std::vector<LoadModeGame::OrderState> states = modes.OrderStates();
    EXPECT_EQ(states[0].kind, "candy");
    EXPECT_EQ(states[1].kind, "candy_red");
    EXPECT_EQ(states[2].kind, "candy_blue");
}

TEST(OrderCustomers, KindsOutsideTheKnownPiecesAreIgnored) {
    // (A level that asks for a kind no customer can be served is refused when it is read.)
    GameFixture fx(QuietLevel({{"muffin", "", 3}, {"coconut_2", "", 3}}), 30);
    ASSERT_TRUE(fx.opened());
    GameSession& session = fx.session();
    LoadModeGame& modes = Modes(session);
    ASSERT_TRUE(WaitForCounter(session, 2));
    modes.CheckHaveOrder("sugar", nullptr, kFrom);
    modes.CheckHaveOrder("coconut", nullptr, kFrom);
    modes.CheckHaveOrder("", nullptr, kFrom);
    EXPECT_EQ(Wanted(modes), (std::vector<int>{3, 3}));
    modes.CheckHaveOrder("coconut_2", nullptr, kFrom);
    EXPECT_EQ(Wanted(modes), (std::vector<int>{3, 2}));
    EXPECT_EQ(modes.OrderStates()[1].kind, "coconut");
    // The coconut flies as the tenth item.
    EXPECT_EQ(modes.listGoalCurrent[1]->listEffect.at(0).node->sprite->picture,
              "obstacle_coconut_2");
}

TEST(OrderCustomers, AGlassHandedOnIsDressedForItsNextOrder) {
    struct Case {
        GoalSpec next;
        const char* picture;
        float height;
    };
    // A served red order leaves its glass full of red; the next order's look replaces it, and
    // the chestnuts, which have no look of their own, get the plain glass.
    const Case cases[] = {
        {{"honey", "", 3}, "order_honey_cup", LoadModeGame::kCupHeight},
        {{"muffin", "", 3}, "order_muffin_plate", LoadModeGame::kPlateHeight},
        {{"hatde", "", 3}, "order_glass", LoadModeGame::kCupHeight},
        {{"match_object", "yellow", 3}, "order_glass", LoadModeGame::kCupHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next.objectType);
        GameFixture fx(QuietLevel({{"match_object", "red", 1},
                                   {"match_object", "blue", 3},
                                   {"match_object", "green", 3},
                                   c.next}),
                       30);
        ASSERT_TRUE(fx.opened());
        GameSession& session = fx.session();
        LoadModeGame& modes = Modes(session);
        ASSERT_TRUE(WaitForCounter(session, 3));
        tb::Node* glass = modes.Glasses[0];
        CharacterScript* next = modes.QueuedCustomers().at(0);

        modes.CheckHaveOrder("red", nullptr, kFrom);
        session.Wait(1.1f);
        EXPECT_EQ(glass->Child(0)->sprite->picture, "order_glass_red_4");
        ASSERT_TRUE(RunUntil(session, [&] { return next->actived; }));
        EXPECT_EQ(next->Glass, glass);
        EXPECT_TRUE(glass->activeSelf());
        EXPECT_EQ(glass->Child(0)->sprite->picture, c.picture);
        EXPECT_NEAR(glass->localPosition.y, c.height, 1e-5);
        EXPECT_FALSE(glass->Child(1)->activeSelf());
    }
}
