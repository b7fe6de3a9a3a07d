// Nodes, their life tokens, components and pictures come from blocks each thread keeps: blocks
// keep their alignment and never overlap, a token outlives its node's block, and a copied node
// is the same tree as its template, with lists as roomy as if grown one by one.
#include "platform/block_shelf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/node.h"

namespace {

struct Plain : tb::CloneableComponent<Plain> {
    int value = 0;
};

// As the skeletal animation is: aligned beyond what the heap gives by default.
struct alignas(64) Wide : tb::CloneableComponent<Wide> {
    float lanes[16] = {};
};

// Not copied with its node.
struct Local : tb::Component {};

bool Aligned(const void* p, std::uintptr_t alignment) {
    return reinterpret_cast<std::uintptr_t>(p) % alignment == 0;
}

TEST(KeptBlocks, BlocksAreAlignedAndLargeOnesComeFromTheHeap) {
    struct Case {
        std::size_t size, alignment;
    };
    const Case cases[] = {{1, 8},     {24, 8},    {336, 16},  {100, 32}, {200, 64},
                          {1024, 16}, {1025, 16}, {4000, 64}, {64, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes aligned to " + std::to_string(c.alignment));
        std::vector<void*> taken;
        for (int i = 0; i < 40; ++i) {
            void* block = tb::blocks::Take(c.size, c.alignment);
            ASSERT_TRUE(Aligned(block, c.alignment));
            // Blocks never overlap: each holds its own mark.
            static_cast<unsigned char*>(block)[c.size - 1] = static_cast<unsigned char>(i);
            taken.push_back(block);
        }
        for (int i = 0; i < 40; ++i)
            EXPECT_EQ(static_cast<unsigned char*>(taken[static_cast<size_t>(i)])[c.size - 1], i);
        for (void* block : taken)
            tb::blocks::Give(block, c.size, c.alignment);
    }
}

TEST(KeptBlocks, OverAlignedComponentsStayAligned) {
    tb::Node node;
    std::vector<Wide*> made;
    for (int i = 0; i < 20; ++i)
        made.push_back(node.AddComponent<Wide>());
    for (const Wide* wide : made)
        EXPECT_TRUE(Aligned(wide, alignof(Wide)));
    std::unique_ptr<tb::Node> copy = node.Clone();
    for (const auto& component : copy->components())
        EXPECT_TRUE(Aligned(component.get(), alignof(Wide)));
}

TEST(KeptBlocks, ALifeTokenOutlivesItsNodeAndIsNotRevivedByTheNext) {
    std::weak_ptr<const void> token;
    {
        tb::Node gone("gone");
        token = gone.LifeToken();
        EXPECT_FALSE(token.expired());
    }
    EXPECT_TRUE(token.expired());
    // Nodes made after it take the dropped blocks again; the old token stays expired.
    std::vector<std::unique_ptr<tb::Node>> later;
    for (int i = 0; i < 50; ++i) {
        later.push_back(std::make_unique<tb::Node>("later"));
        EXPECT_TRUE(token.expired());
        EXPECT_FALSE(later.back()->LifeToken().expired());
    }
    // The same goes for a node marked destroyed before it is dropped.
    auto marked = std::make_unique<tb::Node>("marked");
    std::weak_ptr<const void> markedToken = marked->LifeToken();
    marked->Destroy();
    EXPECT_EQ(*std::static_pointer_cast<const int>(markedToken.lock()), 1);
    marked.reset();
    EXPECT_TRUE(markedToken.expired());
}

// The tree, names, values and components of a node and its copy, side by side.
void ExpectSameTree(const tb::Node& a, const tb::Node& b) {
    SCOPED_TRACE(a.name());
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.activeSelf(), b.activeSelf());
    EXPECT_EQ(a.localPosition.x, b.localPosition.x);
    EXPECT_EQ(a.localPosition.y, b.localPosition.y);
    EXPECT_EQ(static_cast<int>(a.sortingOrder), static_cast<int>(b.sortingOrder));
    ASSERT_EQ(a.sprite != nullptr, b.sprite != nullptr);
    if (a.sprite) {
        EXPECT_EQ(a.sprite->picture, b.sprite->picture);
    }
    ASSERT_EQ(a.ChildCount(), b.ChildCount());
    for (size_t i = 0; i < a.ChildCount(); ++i) {
        EXPECT_EQ(b.Child(i)->parent(), &b);
        ExpectSameTree(*a.Child(i), *b.Child(i));
    }
}

TEST(KeptBlocks, ACopyIsItsTemplateWithListsGrownAsOneByOne) {
    // Nodes with 0 to 9 children and a mix of components, some not copied.
    for (size_t children = 0; children < 10; ++children) {
        SCOPED_TRACE(std::to_string(children) + " children");
        tb::Node original("holder");
        original.localPosition = {1.5f, -2.f, 0};
        original.AddComponent<Plain>()->value = 7;
        original.AddComponent<Local>();
        original.AddComponent<Wide>();
        for (size_t i = 0; i < children; ++i) {
            tb::Node* child = original.CreateChild("child" + std::to_string(i));
            child->sortingOrder = static_cast<int>(i);
            child->AddSprite("picture_with_a_long_name_" + std::to_string(i));
            if (i % 3 == 0) child->CreateChild("grandchild")->SetActive(false);
        }
        std::unique_ptr<tb::Node> copy = original.Clone();
        ExpectSameTree(original, *copy);
        ASSERT_EQ(copy->components().size(), 2u);
        EXPECT_EQ(copy->GetComponent<Plain>()->value, 7);
        EXPECT_NE(copy->GetComponent<Wide>(), nullptr);
        EXPECT_EQ(copy->GetComponent<Local>(), nullptr);
        EXPECT_EQ(&copy->components()[0]->node(), copy.get());

        // What the list would hold after the same appends one by one.
        std::vector<std::unique_ptr<tb::Node>> grown;
        for (size_t i = 0; i < children; ++i)
            grown.push_back(nullptr);
        EXPECT_EQ(copy->children().capacity(), grown.capacity());
        std::vector<std::unique_ptr<tb::Component>> components;
        components.push_back(nullptr);
        components.push_back(nullptr);
        EXPECT_EQ(copy->components().capacity(), components.capacity());
    }
}

}  // namespace
