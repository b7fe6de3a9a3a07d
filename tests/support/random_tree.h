#pragma once
// Random changes to a node tree in the ways the game makes them: nodes made, switched on and
// off, moved between parents, taken out into a stock of detached branches and put back,
// destroyed, cloned and dropped. Tests that keep something about a tree up to date as it changes
// (per-frame lists, counts of what a branch holds) compare it after each change with what a
// plain walk of the tree finds.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/node.h"

namespace tbtest {

class RandomTree {
  public:
    // Gives a node what the test follows (a component, a collider, ...), or changes what it has.
    using Decorate = std::function<void(tb::Node&, std::mt19937&)>;

    RandomTree(tb::Node& root, uint32_t seed, Decorate decorate)
        : rng(seed), root_(root), decorate_(std::move(decorate)) {}

    std::mt19937 rng;
    // Whether a change may drop a detached branch: not during a frame, as components of a
    // branch taken out in it are still on the frame's list.
    bool mayDrop = true;

    // One random change.
    void Step() {
        switch (Pick(11)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                tb::Node* parent = Pick(4) == 0 ? AnyStockNode() : AnyTreeNode(true);
                if (!parent) parent = &root_;
                tb::Node* made = parent->CreateChild("n" + std::to_string(made_++));
                made->localPosition = {float(Pick(5)) - 2, float(Pick(5)) - 2, 0};
                Remember(*made);
                decorate_(*made, rng);
                break;
            }
            case 4:
                if (tb::Node* n = AnyNode()) decorate_(*n, rng);
                break;
            case 5:
                if (tb::Node* n = AnyNode(); n && n != &root_) n->SetActive(!n->activeSelf());
                break;
            case 6: {
                // Now and then one destroyed earlier in the frame, which moves within the tree.
                tb::Node* moved = Pick(4) == 0 ? From(Destroyed()) : nullptr;
                if (!moved) moved = AnyTreeNode(false);
                if (!moved) break;
                tb::Node* target =
                    Pick(3) == 0 && !HoldsDestroyed(*moved) ? AnyStockNode() : AnyTreeNode(true);
                if (target && !Within(*target, *moved)) moved->SetParent(target, Pick(2) == 0);
                break;
            }
            case 7:
                // A branch still holding a destroyed node is removed by the scene first.
                if (tb::Node* n = AnyTreeNode(false); n && !HoldsDestroyed(*n))
                    stock_.push_back(n->Detach());
                break;
            case 8:
                if (!stock_.empty()) {
                    size_t i = Pick(stock_.size());
                    tb::Node* target = AnyTreeNode(true);
                    (target ? target : &root_)->AddChild(std::move(stock_[i]));
                    stock_.erase(stock_.begin() + static_cast<long>(i));
                }
                break;
            case 9:
                // Only whole detached branches are destroyed, as the game's pools do.
                if (Pick(3) == 0 && !stock_.empty())
                    stock_[Pick(stock_.size())]->Destroy();
                else if (tb::Node* n = AnyTreeNode(false))
                    n->Destroy();
                break;
            case 10: {
                tb::Node* original = AnyNode();
                if (Pick(4) == 0 && !stock_.empty() && mayDrop) {
                    stock_.erase(stock_.begin() + static_cast<long>(Pick(stock_.size())));
                } else if (original && !original->IsDestroyed()) {
                    tb::Node* target = AnyTreeNode(true);
                    tb::Node* copy = (target ? target : &root_)->AddChild(original->Clone());
                    RememberSubtree(*copy);
                }
                break;
            }
        }
    }

  private:
    struct Known {
        tb::Node* node;
        std::weak_ptr<const void> life;
    };

    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    void Remember(tb::Node& n) { known_.push_back({&n, n.LifeToken()}); }
    void RememberSubtree(tb::Node& n) {
        Remember(n);
        for (const auto& child : n.children())
            RememberSubtree(*child);
    }

    static bool Within(const tb::Node& n, const tb::Node& ancestor) {
        for (const tb::Node* p = &n; p; p = p->parent())
            if (p == &ancestor) return true;
        return false;
    }
    static bool HoldsDestroyed(const tb::Node& n) {
        if (n.IsDestroyed()) return true;
        for (const auto& child : n.children())
            if (HoldsDestroyed(*child)) return true;
        return false;
    }

    // A node that still exists, in the tree or in the stock, not destroyed.
    std::vector<tb::Node*> Living(bool inTree, bool inStock) {
        std::erase_if(known_, [](const Known& k) { return k.life.expired(); });
        std::vector<tb::Node*> out;
        for (const Known& k : known_) {
            if (k.node->IsDestroyed()) continue;
            bool tree = Within(*k.node, root_);
            if ((tree && inTree) || (!tree && inStock)) out.push_back(k.node);
        }
        return out;
    }
    // Destroyed nodes of the tree the scene has not removed yet.
    std::vector<tb::Node*> Destroyed() {
        std::vector<tb::Node*> out;
        for (const Known& k : known_)
            if (!k.life.expired() && k.node->IsDestroyed() && Within(*k.node, root_))
                out.push_back(k.node);
        return out;
    }
    tb::Node* From(const std::vector<tb::Node*>& nodes) {
        return nodes.empty() ? nullptr : nodes[Pick(nodes.size())];
    }
    tb::Node* AnyNode() { return From(Living(true, true)); }
    tb::Node* AnyStockNode() { return From(Living(false, true)); }
    // A node of the tree; the root itself only where asked for (as a parent).
    tb::Node* AnyTreeNode(bool orRoot) {
        std::vector<tb::Node*> nodes = Living(true, false);
        if (orRoot) nodes.push_back(&root_);
        return From(nodes);
    }

    tb::Node& root_;
    Decorate decorate_;
    std::vector<Known> known_;
    std::vector<std::unique_ptr<tb::Node>> stock_;
    int made_ = 0;
};

}  // namespace tbtest
