#pragma once
// Named character and piece animations. The game plays animations by name on numbered tracks,
// once or looping, queues follow-ups and asks how long an animation lasts. The bookkeeping here
// is what the game relies on (names, tracks, durations, completions, all on the virtual clock);
// what is shown is a picture chosen by the animation's name with a small procedural motion
// (breathing, bobbing, squashing, hopping, shrinking, pulsing) on a child node, so that the
// node's own transform stays the game's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace tb {

class Resources;

// How long each named animation of each skeleton lasts, from the text resource "animations":
// { "skeletonName": { "animName": seconds, ... }, ... }.
class AnimationLibrary {
  public:
    static constexpr float kDefaultDuration = 1.f;

    // Reads the "animations" resource. A missing or broken resource leaves the table as it was.
    void LoadTable(const Resources& resources);
    // Replaces the table with the document's. False (table unchanged) when the text is not a
    // JSON object; entries that are not non-negative numbers are skipped and logged.
    bool LoadFromText(std::string_view json);
    void Set(std::string skeleton, std::string animation, float seconds);

    bool Has(std::string_view skeleton, std::string_view animation) const;
    // Seconds of one play-through; kDefaultDuration for a name the table lacks (logged once per
    // name, so a missing entry is noticed without flooding the log).
    float Duration(std::string_view skeleton, std::string_view animation) const;

  private:
    using Animations = std::map<std::string, float, std::less<>>;
    std::map<std::string, Animations, std::less<>> table_;
    mutable std::set<std::string, std::less<>> reported_;
    mutable std::string reportKey_;  // reused: asking again about a missing name allocates nothing
};

// One animation placed on a track. Held by shared pointer so the caller may keep it (to read
// its duration or attach a completion callback) whatever happens to the track afterwards. Its
// times, completions and end are the animation's to write; others read them.
struct TrackEntry {
    // What every frame reads and writes comes first, together.
    float duration = 0;   // one play-through, seconds
    float time = 0;       // into the current play-through, 0..duration
    int completions = 0;  // play-throughs finished so far
    // Finished for good: a once-only entry that played out, or a looping one that gave way to
    // a queued follow-up. It holds its last pose and calls no more completions.
    bool ended = false;
    bool loop = false;

  private:
    friend class SkeletonAnimation;
    uint8_t motion_ = 0;        // the procedural motion of `animation`, found once
    bool provisional_ = false;  // duration guessed before a library was reachable

  public:
    int trackIndex = 0;
    float delay = 0;  // a queued entry starts this long after the previous one ends
    std::string animation;
    // Called when a once-only entry ends and at the end of every loop of a looping one.
    std::function<void(TrackEntry&)> onComplete;

    float TotalTime() const { return completions * duration + (ended ? 0.f : time); }
};

// Aligned so that what every frame reads (the fields declared first) fills the object's first
// two cache lines: every piece on the board runs this each frame.
class alignas(64) SkeletonAnimation : public Component {
  private:
    // The look of the shown entry, kept between frames so that a piece at rest or holding its
    // pose neither works it out again nor writes it to the visual child.
    struct Look {
        Vec2 offset{0, 0};
        Vec2 scale{1, 1};
        float alpha = 1;
    };
    enum class LookFrom : uint8_t { Nothing, Rest, Entry };

    // With at most one track and nothing queued on it (the usual case), its entry (or nullptr);
    // the frame then needs no walk of the tracks. Its time, duration, end and motion are kept
    // here as well, so that the usual step only writes the entry's new time.
    TrackEntry* sole_ = nullptr;
    // The entry the shown picture was last checked against: while it stays shown, no names are
    // compared. lookedUpPin_ keeps its memory (not the entry) from being reused, so the address
    // cannot come back as another entry's.
    const TrackEntry* lookedUpEntry_ = nullptr;
    // The visual child once found or made (checked through visualLife_ before it is touched).
    Node* visual_ = nullptr;
    float soleTime_ = 0, soleDuration_ = 0;
    bool soleEnded_ = false;
    uint8_t soleMotion_ = 0;
    bool simple_ = true;
    bool lookedUp_ = false;
    // Set when the visual child was (re)found or made: everything is written to it again.
    bool visualFresh_ = false;
    bool pictureChanged_ = true;  // the shown picture changed since it was last written
    bool lookChanged_ = true;     // look_ changed since it was last written
    LookFrom lookFrom_ = LookFrom::Nothing;
    uint32_t lookedUpPrefixSize_ = 0;  // of lookedUpPrefix_, so an empty prefix is one compare
    // What was last written to the visual child, to write only what changed.
    int writtenLayer_ = 0, writtenOrder_ = 0;
    Vec2 writtenSize_{1, 1};

    Vec2 size_{1, 1};
    std::string picturePrefix_;
    std::function<void(TrackEntry&)> onComplete_;

  public:
    std::string skeletonName;  // the key into the animation library
    // Where durations come from; the engine's library when left empty.
    const AnimationLibrary* library = nullptr;

    // The shown picture's size, world units before scale.
    Vec2 size() const { return size_; }
    void SetSize(Vec2 size);
    // Shows picturePrefix_ANIM when that picture exists, else the prefix itself.
    const std::string& picturePrefix() const { return picturePrefix_; }
    void SetPicturePrefix(std::string prefix);
    // Called for every completion on every track, after the entry's own callback.
    void SetOnComplete(std::function<void(TrackEntry&)> callback);

    // Plays name on track at once, from its start, dropping whatever the track held or queued.
    // An empty name clears the track. nullptr for a negative track or an empty name.
    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string name, bool loop);
    // Queues name to start delay seconds after the track's last entry ends (a looping one ends
    // at the end of its current loop). On a track with nothing playing it starts after delay,
    // at once when the delay is 0. nullptr for a negative track or an empty name.
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::string name, bool loop, float delay);
    // Empties the track without calling completions.
    void ClearTrack(int track);
    void ClearTracks();
    // Makes room ahead for `entries` entries alive at once (a replaced entry lives on until
    // the next frame's look has moved off it), and for `tracks` tracks: the first animations
    // played then allocate nothing. Nothing changes what plays.
    void ReserveEntries(int entries, int tracks = 1);

    // The entry the track plays or holds; empty name / nullptr / 0 for an empty track.
    std::shared_ptr<TrackEntry> Current(int track = 0) const;
    std::string CurrentAnimationName(int track = 0) const;
    float CurrentTime(int track = 0) const;

    // Seconds of one play-through of an animation of this skeleton.
    float Duration(std::string_view animation) const;

    // The child node that shows the picture and takes the motion (made on first need).
    Node& Visual();
    // The picture currently shown.
    const std::string& ShownPicture() const { return shownPicture_; }

    void Awake() override;
    // A piece at rest (a looping still animation nobody else holds or listens to) dozes: its
    // frames are handed back and played when something asks after it or changes it.
    void Update(float dt) override;
    void Slept(const float* dts, size_t count) override;
    // A copy keeps the tracks' state but none of the callbacks: those belong to whoever
    // registered them on the original.
    std::unique_ptr<Component> Clone() const override;

  private:
    // Blocks of entries (with their shared pointers' counts) kept for reuse: a piece changes
    // animation each time it lands, is cleared or goes back to its pool. Shared by the entries'
    // allocators, so it lasts as long as the last entry anyone holds.
    struct EntryBlocks {
        std::vector<void*> spare;
        std::size_t blockSize = 0;
        EntryBlocks() = default;
        EntryBlocks(const EntryBlocks&) = delete;
        EntryBlocks& operator=(const EntryBlocks&) = delete;
        ~EntryBlocks();
    };
    template <class T>
    struct EntryAllocator {
        using value_type = T;
        std::shared_ptr<EntryBlocks> blocks;
        explicit EntryAllocator(std::shared_ptr<EntryBlocks> b) : blocks(std::move(b)) {}
        template <class U>
        EntryAllocator(const EntryAllocator<U>& other) : blocks(other.blocks) {}
        T* allocate(std::size_t n);
        void deallocate(T* p, std::size_t n) noexcept;
        template <class U>
        bool operator==(const EntryAllocator<U>& other) const {
            return blocks == other.blocks;
        }
    };

    // A numbered track. Kept in a small array sorted by number: most components use track 0
    // only, a few up to 3.
    struct Track {
        int index = 0;
        // The walk of the tracks (updates_) during which the track was made: one made by a
        // completion callback while the tracks are walked begins with the next frame.
        uint64_t born = 0;
        std::shared_ptr<TrackEntry> current;
        std::vector<std::shared_ptr<TrackEntry>> queue;  // first to start at the front
        float wait = 0;  // left before the queue's first entry starts, once current has ended
    };

    const AnimationLibrary* Library() const;
    std::shared_ptr<TrackEntry> MakeEntry(int track, std::string name, bool loop) const;
    Track* FindTrack(int index);
    const Track* FindTrack(int index) const;
    Track& TrackAt(int index);  // made (empty) when missing
    size_t PositionAfter(int index) const;
    // Works out sole_ (and what is kept of it) and simple_ again after any change to the tracks
    // or their entries.
    void TracksChanged();
    void AdvanceTrack(int index, float dt);
    void AdvanceTracks(float dt);
    void Complete(TrackEntry& entry);
    // The entry whose look is shown: the highest track still playing, else the highest held.
    const TrackEntry* ShownEntry() const { return simple_ ? sole_ : HighestShown(); }
    const TrackEntry* HighestShown() const;
    void LookUp(const TrackEntry* shown);
    void EntryLook(const TrackEntry& shown);  // the look of an entry with a motion
    void ApplyLook();
    void WriteLook();
    // One frame; dozes at its end when it may.
    void Step(float dt, bool mayDoze);
    bool MayDoze() const;
    bool ReplacesDozingEntry(int track) const;

    std::vector<Track> tracks_;
    uint64_t updates_ = 0;  // walks of the tracks so far
    std::weak_ptr<const void> visualLife_;
    const SpriteRenderer* writtenSprite_ = nullptr;
    std::string lookedUpPrefix_;  // the prefix (and animation) the shown picture was chosen for
    Look look_;
    // What look_ was worked out from when it came from an entry (the shown entry's state).
    float lookTime_ = 0, lookDuration_ = 0;
    int lookCompletions_ = 0;
    bool lookEnded_ = false;
    mutable std::shared_ptr<EntryBlocks> entryBlocks_;
    static constexpr std::size_t kQueueRoom = 2;
    // Empty queues with room made ahead (ReserveEntries) for the tracks not made yet.
    std::vector<std::vector<std::shared_ptr<TrackEntry>>> spareQueues_;
    std::string shownPicture_;
    std::string lookedUpName_;
    std::string candidate_;  // the picture name being tried, kept for its storage
    std::weak_ptr<const TrackEntry> lookedUpPin_;
};

}  // namespace tb
