/*
 * Scenes built in code are loaded through a fresh engine, and the tests read back what the
 * components did to their nodes. A component's fields are set while its node is detached, and the
 * node joins the scene last. No frame is run, so the results must be there when LoadScene returns.
 */
#include "shell/layout.h"

#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

TEST(ScrollableList, EveryItemGetsAPlaceRowByRow) {
    struct Case {
        int items, columns, rows;
    };
    // 10 items in 4 columns need 3 rows, though 10 is a multiple of 10 / 4 = 2.
    const Case cases[] = {{10, 1, 10}, {10, 3, 4}, {10, 4, 3}, {12, 4, 3}, {4, 4, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ScrollableList::RowsFor(c.items, c.columns), c.rows)
            << c.items << " in " << c.columns;
}

TEST(ScrollableList, LaysOutNamedCopiesInsideItsWidth) {
    tb::Engine engine;
    engine.scenes().Register("List", [](tb::Scene& scene) {
        tb::Node* templ = scene.root().CreateChild("Template");
        templ->SetActive(false);
        templ->CreateChild("Picture");
        auto holder = std::make_unique<tb::Node>("Rewards");
        auto* list = holder->AddComponent<ScrollableList>();
        list->item = templ;
        list->itemSize = {2, 3};
        list->itemCount = 5;
        list->columnCount = 2;
        list->width = 8;
        scene.root().AddChild(std::move(holder));
    });
    engine.scenes().LoadScene("List");
    tb::Node* rewards = engine.scenes().Active()->root().Find("Rewards");
    ASSERT_NE(rewards, nullptr);
    ASSERT_EQ(rewards->ChildCount(), 5u);
    // A name holds the item's index from 0 and its row from 1: with 2 columns, item 3 falls in row
    // 2.
    EXPECT_EQ(rewards->Child(0)->name(), "Rewards item at (0,1)");
    EXPECT_EQ(rewards->Child(3)->name(), "Rewards item at (3,2)");
    EXPECT_EQ(rewards->Child(4)->name(), "Rewards item at (4,3)");
    EXPECT_FLOAT_EQ(rewards->GetComponent<ScrollableList>()->height, 18.f);  // 3 rows of 6
    // Width 8 over 2 columns gives 4 each, so an item 2 wide is scaled by 2 and its height of 3
    // becomes 6.
    EXPECT_FLOAT_EQ(rewards->Child(0)->localScale.x, 2.f);
    // Positions are item centres. The second column spans x 0 to 4, giving 2; the third row spans
    // y -12 to -18, giving -15.
    EXPECT_FLOAT_EQ(rewards->Child(1)->localPosition.x, 2.f);
    EXPECT_FLOAT_EQ(rewards->Child(4)->localPosition.y, -15.f);
    EXPECT_NE(rewards->Child(2)->Find("Picture"), nullptr);
}

TEST(ScrollableList, FewerItemsThanColumnsAddNothing) {
    tb::Engine engine;
    tb::log::Capture log;
    engine.scenes().Register("List", [](tb::Scene& scene) {
        tb::Node* templ = scene.root().CreateChild("Template");
        auto holder = std::make_unique<tb::Node>("Short");
        auto* list = holder->AddComponent<ScrollableList>();
        list->item = templ;
        // One item cannot fill a row of 3, so nothing is added and a log line says so.
        list->itemCount = 1;
        list->columnCount = 3;
        scene.root().AddChild(std::move(holder));
    });
    engine.scenes().LoadScene("List");
    EXPECT_EQ(engine.scenes().Active()->root().Find("Short")->ChildCount(), 0u);
    EXPECT_TRUE(log.contains("cannot fill"));
}

TEST(SortText, PutsItsNodeOnItsLayer) {
    tb::Engine engine;
    engine.scenes().Register("Text", [](tb::Scene& scene) {
        auto caption = std::make_unique<tb::Node>("Caption");
        auto* sort = caption->AddComponent<SortText>();
        sort->sortingLayerName = 70;
        sort->sortingOrder = 4;
        scene.root().AddChild(std::move(caption));
    });
    engine.scenes().LoadScene("Text");
    tb::Node* caption = engine.scenes().Active()->root().Find("Caption");
    // The layer is a number, despite the field's name, and reaches the node during the load.
    EXPECT_EQ(caption->sortingLayer, 70);
    EXPECT_EQ(caption->sortingOrder, 4);
}

}  // namespace
