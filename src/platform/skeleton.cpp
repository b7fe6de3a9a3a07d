#include "platform/skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace tb {

// --- AnimationLibrary ------------------------------------------------------------------

void AnimationLibrary::LoadTable(const Resources& resources) {
    std::optional<std::string> text = resources.LoadText("animations");
    if (!text) {
        log::warn("No animation table: every animation lasts the default time");
        return;
    }
    LoadFromText(*text);
}

bool AnimationLibrary::LoadFromText(std::string_view json) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) {
        log::error("The animation table is not a JSON object; keeping the previous table");
        return false;
    }
    decltype(table_) table;
    for (const auto& [skeleton, animations] : doc.items()) {
        if (!animations.is_object()) {
            log::warn("Animation table: skeleton \"" + skeleton + "\" is not an object, skipped");
            continue;
        }
        Animations& durations = table[skeleton];
        for (const auto& [name, seconds] : animations.items()) {
            float value = seconds.is_number() ? seconds.get<float>() : -1.f;
            if (!std::isfinite(value) || value < 0) {
                log::warn("Animation table: \"" + skeleton + "/" + name +
                          "\" is not a number of seconds, skipped");
                continue;
            }
            durations[name] = value;
        }
    }
    table_ = std::move(table);
    reported_.clear();
    return true;
}

void AnimationLibrary::Set(std::string skeleton, std::string animation, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return;
    table_[std::move(skeleton)][std::move(animation)] = seconds;
}

bool AnimationLibrary::Has(std::string_view skeleton, std::string_view animation) const {
    auto s = table_.find(skeleton);
    return s != table_.end() && s->second.find(animation) != s->second.end();
}

float AnimationLibrary::Duration(std::string_view skeleton, std::string_view animation) const {
    if (auto s = table_.find(skeleton); s != table_.end()) {
        if (auto a = s->second.find(animation); a != s->second.end()) return a->second;
    }
    reportKey_.assign(skeleton);
    reportKey_ += '/';
    reportKey_ += animation;
    if (reported_.find(reportKey_) == reported_.end()) {
        reported_.insert(reportKey_);
        log::warn("Unknown animation \"" + reportKey_ + "\": using the default duration");
    }
    return kDefaultDuration;
}

// --- the procedural look ----------------------------------------------------------------

namespace {

enum class Motion { Rest, Breathe, Bob, Squash, Hop, Shrink, Pulse };

// Which motion each animation name gets; anything else stands still.
constexpr std::pair<std::string_view, Motion> kMotions[] = {
    {"idle", Motion::Breathe},    {"walk", Motion::Bob},    {"eat", Motion::Squash},
    {"trungdan", Motion::Squash}, {"win", Motion::Hop},     {"jump", Motion::Hop},
    {"dance", Motion::Hop},       {"smile", Motion::Hop},   {"die", Motion::Shrink},
    {"ngang", Motion::Pulse},     {"doc", Motion::Pulse},   {"nocheo", Motion::Pulse},
    {"noto", Motion::Pulse},      {"nonho", Motion::Pulse}, {"rainbow", Motion::Pulse},
    {"magnet", Motion::Pulse},
};

Motion MotionOf(std::string_view name) {
    for (const auto& [key, motion] : kMotions)
        if (key == name) return motion;
    return Motion::Rest;
}

struct Pose {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    float alpha = 1;
};

Pose PoseOf(const TrackEntry& entry, Motion motion) {
    const float total = entry.TotalTime();
    // How far through one play-through; a zero-length animation is always at its end.
    const float phase =
        entry.duration > 0 ? std::clamp(entry.time / entry.duration, 0.f, 1.f) : 1.f;
    auto wave = [](float t, float period) { return std::sin(2 * kPi * t / period); };
    Pose look;
    switch (motion) {
        case Motion::Rest:
            break;
        case Motion::Breathe: {
            float s = wave(total, 2.f);
            look.scale = {1 - 0.015f * s, 1 + 0.03f * s};
            break;
        }
        case Motion::Bob:
            look.offset.y = 0.08f * std::abs(wave(total, 1.f));
            break;
        case Motion::Squash: {
            float k = std::sin(kPi * phase);
            look.scale = {1 + 0.15f * k, 1 - 0.15f * k};
            break;
        }
        case Motion::Hop:
            look.offset.y = 0.3f * std::sin(kPi * phase);
            break;
        case Motion::Shrink: {
            // Over the first play-through only: a looping "die" stays down. Not all the way
            // gone: a defeated character still falls over afterwards and must be seen doing so.
            float q = entry.duration > 0 ? std::min(1.f, total / entry.duration) : 1.f;
            look.scale = {1 - 0.2f * q, 1 - 0.2f * q};
            look.alpha = 1 - 0.4f * q;
            break;
        }
        case Motion::Pulse: {
            float s = 1 + 0.05f * wave(total, 1.2f);
            look.scale = {s, s};
            break;
        }
    }
    return look;
}

constexpr int kMaxStepsPerFrame = 1000;  // completions per track and frame, against runaways

// Floats compared by their bits: a value written again only when it would read differently.
// (memcpy rather than std::bit_cast, which the web build's library lacks.)
bool Same(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
bool Same(Vec2 a, Vec2 b) {
    return Same(a.x, b.x) && Same(a.y, b.y);
}

}  // namespace

// --- SkeletonAnimation -------------------------------------------------------------------

const AnimationLibrary* SkeletonAnimation::Library() const {
    if (library) return library;
    if (Scene* scene = node().scene()) return &scene->engine().animations();
    return nullptr;
}

float SkeletonAnimation::Duration(std::string_view animation) const {
    const AnimationLibrary* lib = Library();
    return lib ? lib->Duration(skeletonName, animation) : AnimationLibrary::kDefaultDuration;
}

SkeletonAnimation::EntryBlocks::~EntryBlocks() {
    for (void* block : spare)
        ::operator delete(block);
}

template <class T>
T* SkeletonAnimation::EntryAllocator<T>::allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (n == 1 && (blocks->blockSize == 0 || blocks->blockSize == bytes)) {
        blocks->blockSize = bytes;
        if (!blocks->spare.empty()) {
            void* block = blocks->spare.back();
            blocks->spare.pop_back();
            return static_cast<T*>(block);
        }
    }
    return static_cast<T*>(::operator new(bytes));
}

template <class T>
void SkeletonAnimation::EntryAllocator<T>::deallocate(T* p, std::size_t n) noexcept {
    if (n == 1 && n * sizeof(T) == blocks->blockSize) {
        try {
            blocks->spare.push_back(p);
            return;
        } catch (...) {
        }
    }
    ::operator delete(p);
}

void SkeletonAnimation::ReserveEntries(int entries, int tracks) {
    if (entries <= 0) return;
    if (!entryBlocks_) entryBlocks_ = std::make_shared<EntryBlocks>();
    EntryBlocks& blocks = *entryBlocks_;
    const auto wanted = static_cast<std::size_t>(entries);
    // Room to hand back every block at once, so that handing one back never grows the list.
    if (blocks.spare.capacity() < wanted + 1) blocks.spare.reserve(wanted + 1);
    if (blocks.spare.size() < wanted) {
        // Entries made and dropped at once leave their blocks in the spare list (the spare
        // ones first, then new): the block's size is the one only the shared pointer's own
        // allocation knows.
        std::vector<std::shared_ptr<TrackEntry>> made;
        made.reserve(wanted);
        while (made.size() < wanted)
            made.push_back(
                std::allocate_shared<TrackEntry>(EntryAllocator<TrackEntry>(entryBlocks_)));
    }
    if (tracks > 0 && tracks_.capacity() < static_cast<std::size_t>(tracks))
        tracks_.reserve(static_cast<std::size_t>(tracks));
    // Queues with room for a follow-up or two, handed to the tracks as they are made.
    while (static_cast<int>(tracks_.size() + spareQueues_.size()) < tracks) {
        spareQueues_.emplace_back();
        spareQueues_.back().reserve(kQueueRoom);
    }
}

std::shared_ptr<TrackEntry> SkeletonAnimation::MakeEntry(int track, std::string name,
                                                         bool loop) const {
    if (!entryBlocks_) entryBlocks_ = std::make_shared<EntryBlocks>();
    auto entry = std::allocate_shared<TrackEntry>(EntryAllocator<TrackEntry>(entryBlocks_));
    entry->trackIndex = track;
    entry->loop = loop;
    const AnimationLibrary* lib = Library();
    entry->duration = lib ? lib->Duration(skeletonName, name) : AnimationLibrary::kDefaultDuration;
    entry->provisional_ = lib == nullptr;
    entry->motion_ = static_cast<uint8_t>(MotionOf(name));
    entry->animation = std::move(name);
    return entry;
}

SkeletonAnimation::Track* SkeletonAnimation::FindTrack(int index) {
    auto it = std::lower_bound(tracks_.begin(), tracks_.end(), index,
                               [](const Track& t, int i) { return t.index < i; });
    return it != tracks_.end() && it->index == index ? &*it : nullptr;
}

const SkeletonAnimation::Track* SkeletonAnimation::FindTrack(int index) const {
    return const_cast<SkeletonAnimation*>(this)->FindTrack(index);
}

SkeletonAnimation::Track& SkeletonAnimation::TrackAt(int index) {
    auto it = std::lower_bound(tracks_.begin(), tracks_.end(), index,
                               [](const Track& t, int i) { return t.index < i; });
    if (it != tracks_.end() && it->index == index) return *it;
    Track made;
    made.index = index;
    made.born = updates_;
    if (!spareQueues_.empty()) {
        made.queue = std::move(spareQueues_.back());
        spareQueues_.pop_back();
    }
    return *tracks_.insert(it, std::move(made));
}

void SkeletonAnimation::TracksChanged() {
    simple_ = tracks_.empty() || (tracks_.size() == 1 && tracks_.front().queue.empty());
    sole_ = simple_ && !tracks_.empty() ? tracks_.front().current.get() : nullptr;
    soleTime_ = sole_ ? sole_->time : 0.f;
    soleDuration_ = sole_ ? sole_->duration : 0.f;
    soleEnded_ = sole_ && sole_->ended;
    soleMotion_ = sole_ ? sole_->motion_ : static_cast<uint8_t>(Motion::Rest);
}

size_t SkeletonAnimation::PositionAfter(int index) const {
    auto it = std::upper_bound(tracks_.begin(), tracks_.end(), index,
                               [](int i, const Track& t) { return i < t.index; });
    return static_cast<size_t>(it - tracks_.begin());
}

std::shared_ptr<TrackEntry> SkeletonAnimation::SetAnimation(int track, std::string name,
                                                            bool loop) {
    if (track < 0) {
        log::error("SetAnimation on negative track " + std::to_string(track));
        return nullptr;
    }
    Rouse(!ReplacesDozingEntry(track));
    if (name.empty()) {
        ClearTrack(track);
        return nullptr;
    }
    auto entry = MakeEntry(track, std::move(name), loop);
    Track& t = TrackAt(track);
    t.current = entry;
    t.queue.clear();
    t.wait = 0;
    TracksChanged();
    return entry;
}

std::shared_ptr<TrackEntry> SkeletonAnimation::AddAnimation(int track, std::string name, bool loop,
                                                            float delay) {
    if (track < 0) {
        log::error("AddAnimation on negative track " + std::to_string(track));
        return nullptr;
    }
    if (name.empty()) return nullptr;
    Rouse();
    auto entry = MakeEntry(track, std::move(name), loop);
    entry->delay = std::isfinite(delay) ? std::max(0.f, delay) : 0.f;
    Track& t = TrackAt(track);
    const bool idle = !t.current || t.current->ended;
    if (idle && t.queue.empty()) {
        if (entry->delay <= 0) {
            t.current = entry;
            TracksChanged();
            return entry;
        }
        t.wait = entry->delay;
    }
    t.queue.push_back(entry);
    TracksChanged();
    return entry;
}

void SkeletonAnimation::ClearTrack(int track) {
    // The track stays (emptied): a completion callback may be clearing a track while the
    // tracks are being advanced.
    Rouse(!ReplacesDozingEntry(track));
    Track* t = FindTrack(track);
    if (!t) return;
    t->current.reset();
    t->queue.clear();
    t->wait = 0;
    TracksChanged();
}

void SkeletonAnimation::ClearTracks() {
    Rouse(false);
    for (Track& t : tracks_) {
        t.current.reset();
        t.queue.clear();
        t.wait = 0;
    }
    TracksChanged();
}

// Asking after the entry rouses a dozing animation: its time is then up to date, and the one
// asking may keep the entry.
std::shared_ptr<TrackEntry> SkeletonAnimation::Current(int track) const {
    const_cast<SkeletonAnimation*>(this)->Rouse();
    const Track* t = FindTrack(track);
    return t ? t->current : nullptr;
}

std::string SkeletonAnimation::CurrentAnimationName(int track) const {
    const Track* t = FindTrack(track);
    return t && t->current ? t->current->animation : std::string();
}

float SkeletonAnimation::CurrentTime(int track) const {
    const_cast<SkeletonAnimation*>(this)->Rouse();
    const Track* t = FindTrack(track);
    return t && t->current ? t->current->time : 0.f;
}

void SkeletonAnimation::SetSize(Vec2 size) {
    Rouse();
    size_ = size;
}

void SkeletonAnimation::SetPicturePrefix(std::string prefix) {
    Rouse();
    picturePrefix_ = std::move(prefix);
}

void SkeletonAnimation::SetOnComplete(std::function<void(TrackEntry&)> callback) {
    Rouse();
    onComplete_ = std::move(callback);
}

void SkeletonAnimation::Complete(TrackEntry& entry) {
    // Copies: a callback may replace either function while it runs.
    if (auto own = entry.onComplete) own(entry);
    if (auto all = onComplete_) all(entry);
}

void SkeletonAnimation::AdvanceTrack(int index, float dt) {
    // The track is looked up again after every callback: a callback may add tracks, which moves
    // them in the array. Tracks are never removed, so it is always found.
    float left = dt;
    for (int step = 0; step < kMaxStepsPerFrame; ++step) {
        Track& track = *FindTrack(index);
        TrackEntry* entry = track.current.get();
        if (!entry || entry->ended) {
            if (track.queue.empty()) return;
            if (track.wait > left) {
                track.wait -= left;
                return;
            }
            left -= track.wait;
            track.wait = 0;
            track.current = std::move(track.queue.front());
            track.queue.erase(track.queue.begin());
            continue;
        }
        const float toEnd = entry->duration - entry->time;
        if (left < toEnd) {
            entry->time += left;
            return;
        }
        left -= std::max(0.f, toEnd);
        entry->time = entry->duration;
        ++entry->completions;
        if (!entry->loop || !track.queue.empty()) {
            entry->ended = true;
            if (!track.queue.empty()) track.wait = track.queue.front()->delay;
        }
        // Held through the callbacks, which may drop it from the track.
        const std::shared_ptr<TrackEntry> held = track.current;
        Complete(*entry);
        if (FindTrack(index)->current != held) continue;  // the callback changed the track
        if (!entry->ended) {
            entry->time = 0;
            // A zero-length loop would complete forever: once per frame is enough.
            if (entry->duration <= 0) return;
        }
    }
}

const TrackEntry* SkeletonAnimation::HighestShown() const {
    const TrackEntry* held = nullptr;
    for (auto it = tracks_.rbegin(); it != tracks_.rend(); ++it) {
        const TrackEntry* entry = it->current.get();
        if (!entry) continue;
        if (!entry->ended) return entry;
        if (!held) held = entry;
    }
    return held;
}

Node& SkeletonAnimation::Visual() {
    // Whoever asks may change it: an animation dozing shows it as it is now first.
    Rouse();
    // Every frame asks for it: the child found once is kept while it lives under this node.
    if (visual_ && !visualLife_.expired() && visual_->parent() == &node() &&
        !visual_->IsDestroyed())
        return *visual_;
    Node* found = nullptr;
    for (const auto& child : node().children()) {
        if (child->name() == "visual" && !child->IsDestroyed()) {
            found = child.get();
            break;
        }
    }
    if (!found) {
        found = node().CreateChild("visual");
        found->AddSprite(picturePrefix_);
    }
    visual_ = found;
    visualLife_ = found->LifeToken();
    visualFresh_ = true;
    return *found;
}

void SkeletonAnimation::LookUp(const TrackEntry* shown) {
    static const std::string kNone;
    const std::string& name = shown ? shown->animation : kNone;
    // Held so that its address stays its own while it is compared against.
    lookedUpEntry_ = nullptr;
    lookedUpPin_.reset();
    for (const Track& track : tracks_) {
        if (shown && track.current.get() == shown) {
            lookedUpEntry_ = shown;
            lookedUpPin_ = track.current;
        }
    }
    // Another entry: its look is worked out afresh.
    if (lookFrom_ == LookFrom::Entry) lookFrom_ = LookFrom::Nothing;
    if (!lookedUp_ || name != lookedUpName_ || picturePrefix_ != lookedUpPrefix_) {
        // Looked up only when the animation changes: finding a picture asks the file
        // system.
        lookedUp_ = true;
        lookedUpName_ = name;
        lookedUpPrefix_ = picturePrefix_;
        lookedUpPrefixSize_ = static_cast<uint32_t>(lookedUpPrefix_.size());
        shownPicture_ = picturePrefix_;
        Scene* scene = node().scene();
        if (scene && !name.empty() && !picturePrefix_.empty()) {
            // Built in a buffer kept between looks, so that a change of animation
            // allocates nothing once the longest name has been seen.
            candidate_.assign(picturePrefix_).append("_").append(name);
            if (Resources::IsValidName(candidate_) &&
                scene->engine().resources().HasPicture(candidate_))
                shownPicture_ = candidate_;
        }
        pictureChanged_ = true;
    }
}

void SkeletonAnimation::EntryLook(const TrackEntry& shown) {
    if (lookFrom_ == LookFrom::Entry && Same(shown.time, lookTime_) &&
        Same(shown.duration, lookDuration_) && shown.completions == lookCompletions_ &&
        shown.ended == lookEnded_)
        return;  // a held pose
    lookFrom_ = LookFrom::Entry;
    lookTime_ = shown.time;
    lookDuration_ = shown.duration;
    lookCompletions_ = shown.completions;
    lookEnded_ = shown.ended;
    const Pose pose = PoseOf(shown, static_cast<Motion>(shown.motion_));
    look_ = Look{pose.offset, pose.scale, pose.alpha};
    lookChanged_ = true;
}

// Every frame of every piece comes through here: what is rare is kept in the functions it calls.
inline void SkeletonAnimation::ApplyLook() {
    const TrackEntry* shown = ShownEntry();
    const bool prefixChanged = picturePrefix_.size() != lookedUpPrefixSize_ ||
                               (lookedUpPrefixSize_ != 0 && picturePrefix_ != lookedUpPrefix_);
    if (!lookedUp_ || shown != lookedUpEntry_ || prefixChanged) LookUp(shown);

    // The look is a function of the motion and the shown entry's times: at rest, or while
    // those stay as they were (a held pose), it is what it was.
    const auto motion = static_cast<Motion>(simple_ ? soleMotion_ : shown ? shown->motion_ : 0);
    if (motion == Motion::Rest) {
        if (lookFrom_ != LookFrom::Rest) {
            lookFrom_ = LookFrom::Rest;
            look_ = Look{};
            lookChanged_ = true;
        }
    } else {
        EntryLook(*shown);
    }

    // Nothing to write: the visual child keeps what it was given. Nothing else in the game
    // writes to it, so it is not looked at either; it is checked (and made again when it was
    // destroyed) the next time something changes.
    const Node& self = node();
    if (visual_ && !visualFresh_ && !lookChanged_ && !pictureChanged_ &&
        self.sortingLayer == writtenLayer_ && self.sortingOrder == writtenOrder_ &&
        Same(size_, writtenSize_))
        return;
    WriteLook();
}

void SkeletonAnimation::WriteLook() {
    Node& visual = Visual();
    if (!visual.sprite) visual.AddSprite("");
    // Made or found again, or its sprite replaced: everything is written.
    const bool all = visualFresh_ || visual.sprite.get() != writtenSprite_;
    visualFresh_ = false;
    writtenSprite_ = visual.sprite.get();
    SpriteRenderer& sprite = *visual.sprite;
    if (all || lookChanged_) {
        lookChanged_ = false;
        visual.localPosition = {look_.offset.x, look_.offset.y, 0};
        visual.localScale = {look_.scale.x, look_.scale.y, 1};
        sprite.color.a = look_.alpha;
    }
    // The node's sorting may be changed by others at any time; the visual follows it.
    const Node& self = node();
    if (all || self.sortingLayer != writtenLayer_ || self.sortingOrder != writtenOrder_) {
        writtenLayer_ = self.sortingLayer;
        writtenOrder_ = self.sortingOrder;
        visual.sortingLayer = writtenLayer_;
        visual.sortingOrder = writtenOrder_;
    }
    if (all || pictureChanged_) {
        pictureChanged_ = false;
        if (sprite.picture != shownPicture_) sprite.picture = shownPicture_;
        sprite.visible = !shownPicture_.empty();  // nothing to draw without a picture name
    }
    if (all || !Same(size_, writtenSize_)) {
        writtenSize_ = size_;
        sprite.size = size_;
    }
}

void SkeletonAnimation::Awake() {
    // Entries set up before the node reached a scene had no library to ask.
    if (const AnimationLibrary* lib = Library()) {
        auto fix = [&](const std::shared_ptr<TrackEntry>& entry) {
            if (entry && entry->provisional_) {
                entry->duration = lib->Duration(skeletonName, entry->animation);
                entry->provisional_ = false;
                entry->time = std::min(entry->time, entry->duration);
            }
        };
        for (Track& track : tracks_) {
            fix(track.current);
            for (auto& queued : track.queue)
                fix(queued);
        }
        TracksChanged();
    }
    ApplyLook();
}

void SkeletonAnimation::AdvanceTracks(float dt) {
    // Tracks made by a completion callback during this walk begin next frame.
    const uint64_t frame = ++updates_;
    for (size_t i = 0; i < tracks_.size(); ++i) {
        Track& track = tracks_[i];
        if (track.born == frame) continue;
        // The common step, an entry playing on with no completion this frame, is taken here.
        if (TrackEntry* entry = track.current.get(); entry && !entry->ended) {
            if (dt < entry->duration - entry->time) {
                entry->time += dt;
                continue;
            }
        } else if (track.queue.empty()) {
            continue;  // empty or holding its last pose with nothing to follow
        }
        const int index = track.index;
        AdvanceTrack(index, dt);
        i = PositionAfter(index) - 1;
    }
    TracksChanged();
}

void SkeletonAnimation::Update(float dt) {
    Step(dt, true);
}

// While it dozed only the time of its one entry moved on (looping, with nobody to tell at the
// end of a loop, and a still look): that is all there is to play again.
void SkeletonAnimation::Slept(const float* dts, size_t count) {
    if (!sole_) return;
    for (size_t i = 0; i < count; ++i) {
        const float dt = dts[i];
        if (dt < soleDuration_ - soleTime_) {
            soleTime_ += dt;
        } else {
            sole_->time = soleTime_;
            AdvanceTrack(tracks_.front().index, dt);
            TracksChanged();
        }
    }
    sole_->time = soleTime_;
}

// The frames a dozing animation let pass change only its entry's time: once that entry is
// dropped (nobody else holds it), they need not be played.
bool SkeletonAnimation::ReplacesDozingEntry(int track) const {
    return Dozing() && !tracks_.empty() && tracks_.front().index == track;
}

// Nothing but its time changes from frame to frame while it plays a looping still animation
// that only its track holds, with no completion callback: it may doze.
bool SkeletonAnimation::MayDoze() const {
    return enabled && sole_ && !soleEnded_ && sole_->loop && soleDuration_ > 0 &&
           !sole_->onComplete && !onComplete_ && tracks_.front().current.use_count() == 1;
}

void SkeletonAnimation::Step(float dt, bool mayDoze) {
    if (simple_) {
        // One track at most, nothing queued: an entry playing on is the whole step, and the
        // entry is only written to.
        if (sole_ && !soleEnded_) {
            if (dt < soleDuration_ - soleTime_) {
                soleTime_ += dt;
                sole_->time = soleTime_;
            } else {
                AdvanceTrack(tracks_.front().index, dt);
                TracksChanged();
            }
        }
    } else {
        AdvanceTracks(dt);
    }
    // The usual frame of a piece at rest ends here: the same entry, no motion, nothing that
    // the visual child shows changed.
    const Node& self = node();
    if (simple_ && sole_ == lookedUpEntry_ && soleMotion_ == static_cast<uint8_t>(Motion::Rest) &&
        lookFrom_ == LookFrom::Rest && lookedUp_ && !visualFresh_ && !lookChanged_ &&
        !pictureChanged_ && visual_ && self.sortingLayer == writtenLayer_ &&
        self.sortingOrder == writtenOrder_ && Same(size_, writtenSize_) &&
        picturePrefix_.size() == lookedUpPrefixSize_ &&
        (lookedUpPrefixSize_ == 0 || picturePrefix_ == lookedUpPrefix_)) {
        if (mayDoze && MayDoze()) Doze();
        return;
    }
    ApplyLook();
}

std::unique_ptr<Component> SkeletonAnimation::Clone() const {
    // The copy starts from the original's time as it is now.
    const_cast<SkeletonAnimation*>(this)->Rouse();
    auto copy = std::make_unique<SkeletonAnimation>(*this);
    copy->onComplete_ = nullptr;
    copy->spareQueues_.clear();  // the copy makes its own room when asked
    auto duplicate = [](const std::shared_ptr<TrackEntry>& entry) {
        if (!entry) return std::shared_ptr<TrackEntry>();
        auto dup = std::make_shared<TrackEntry>(*entry);
        dup->onComplete = nullptr;
        return dup;
    };
    for (Track& track : copy->tracks_) {
        track.current = duplicate(track.current);
        for (auto& queued : track.queue)
            queued = duplicate(queued);
    }
    copy->lookedUp_ = false;
    copy->lookedUpEntry_ = nullptr;
    copy->lookedUpPin_.reset();
    copy->TracksChanged();
    copy->visual_ = nullptr;
    copy->visualLife_.reset();
    copy->visualFresh_ = false;
    copy->writtenSprite_ = nullptr;
    copy->lookFrom_ = LookFrom::Nothing;
    copy->lookChanged_ = true;
    copy->pictureChanged_ = true;
    return copy;
}

}  // namespace tb
