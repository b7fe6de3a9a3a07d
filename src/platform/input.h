#pragma once
// Touch input and picking. The front end (the window, or a headless driver) pushes raw finger
// events as they arrive; the engine calls BeginFrame once per frame, which hands the game the
// next phase of the first finger. Every phase is seen for exactly one frame and in order, so a
// tap that goes down and up between two frames still shows Began and then Ended. The mouse
// maps onto the same calls: button down is PushDown, motion with the button held is PushMove,
// button up is PushUp.
//
// HitTest finds the topmost node whose 2D collider contains a world point, filtered by layers.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/renderer.h"

namespace tb {

class Node;

// The finger id the window gives the mouse, apart from the ids it gives real fingers (0 and up).
inline constexpr int kMouseFinger = -2;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = -1;
    TouchPhase phase = TouchPhase::Canceled;
    Vec2 position;  // screen pixels, origin top-left, y down
};

class Input {
  public:
    Input();

    // Raw events. Only the first finger down is followed; events of other fingers are ignored
    // until it lifts. Moves and ups without a finger down (mouse motion with no button) are
    // ignored too.
    void PushDown(Vec2 screenPos, int fingerId = 0);
    void PushMove(Vec2 screenPos, int fingerId = 0);
    void PushUp(Vec2 screenPos, int fingerId = 0);
    // The system took the touch away (a call, a system gesture): the followed finger ends as
    // Canceled at its last position.
    void PushCancel();

    // Called with every raw event as it is pushed, before any is ignored, so that a recorder
    // can push the same calls again later. Empty: nobody listens.
    using PushListener = std::function<void(TouchPhase phase, Vec2 screenPos, int fingerId)>;
    void SetPushListener(PushListener listener) { listener_ = std::move(listener); }

    // The mouse wheel: notches turned since the last frame (positive away from the player).
    void PushWheel(float notches) { pendingWheel_ += notches; }

    // Takes this frame's phase from the queue: the next queued event, else Stationary while the
    // finger is held, else no touch.
    void BeginFrame();

    // The wheel's notches for this frame.
    float Wheel() const { return wheel_; }

    int TouchCount() const { return current_ ? 1 : 0; }
    bool HasTouch() const { return current_.has_value(); }
    // The touch at index (only 0 exists); a Touch with fingerId -1 for any other index.
    Touch GetTouch(int index) const;

  private:
    void Heard(TouchPhase phase, Vec2 screenPos, int fingerId) const {
        if (listener_) listener_(phase, screenPos, fingerId);
    }

    // The phases waiting for their frames, first out first: a ring over storage made with the
    // input, which doubles only when more are waiting than it holds (a long backlog).
    class TouchQueue {
      public:
        explicit TouchQueue(size_t room) : ring_(room) {}
        bool empty() const { return count_ == 0; }
        Touch& back() { return ring_[(head_ + count_ - 1) % ring_.size()]; }
        void push_back(const Touch& touch);
        Touch pop_front();

      private:
        std::vector<Touch> ring_;
        size_t head_ = 0, count_ = 0;
    };

    PushListener listener_;
    TouchQueue queue_;
    std::optional<Touch> current_;  // what the game sees this frame
    std::optional<int> finger_;     // the finger being followed on the event side
    Vec2 lastPushed_;               // its latest position, for a cancel
    float pendingWheel_ = 0;
    float wheel_ = 0;
};

// Screen pixels to world units through the camera.
inline Vec2 ScreenToWorld(const Camera& camera, Vec2 screen) {
    return camera.ScreenToWorld(screen);
}

// The topmost active, not destroyed node under root (root included) whose enabled collider
// contains worldPoint and whose collider layer is in layerMask (bit 1 << layer). Topmost means
// the highest sortingLayer, then the highest sortingOrder, then the later one in tree order.
// The collider is a box of its size centred at its offset, in the node's own frame, so it moves,
// scales and turns with the node. nullptr when nothing is hit.
Node* HitTest(Node& root, Vec2 worldPoint, uint32_t layerMask);
// Every node HitTest would consider, topmost first.
std::vector<Node*> HitTestAll(Node& root, Vec2 worldPoint, uint32_t layerMask);

}  // namespace tb
