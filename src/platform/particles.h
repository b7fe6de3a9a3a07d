#pragma once
// A simple particle emitter: bursts or a steady rate of small sprites that fly, fall, shrink and
// fade. Particles live in a fixed-size array so that emitting never allocates once created.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math.h"

namespace tb {

class Random;

struct Particle {
    Vec2 position;  // relative to the emitter's node
    Vec2 velocity;
    float age = 0;
    float life = 0;
    float size = 0;
    float rotation = 0;
    float spin = 0;
    bool alive = false;
};

struct ParticleEmitter {
    // Configuration.
    std::string picture;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    float lifeMin = 0.4f, lifeMax = 0.8f;
    float speedMin = 1.f, speedMax = 3.f;
    float sizeStart = 0.3f, sizeEnd = 0.05f;
    float gravity = 0.f;  // world units per second squared, downwards
    float spreadDegrees = 360.f;
    float directionDegrees = 90.f;  // centre of the spread, 90 is up
    float spinMax = 0.f;            // degrees per second, either way
    float ratePerSecond = 0.f;      // steady emission while emitting
    bool emitting = false;
    int capacity = 64;
    bool visible = true;

    // State.
    std::vector<Particle> particles;
    float emitCarry = 0;
    // False only when no particle is alive: set by every spawn, worked out again by Update.
    // (Ending particles by hand leaves it set until the next Update finds them gone.)
    bool maybeAlive = false;
    // One bit for each of the first kMaskedSlots slots that may hold a live particle: set by every
    // spawn, cleared by Update when it finds the particle gone, so that Update passes over the
    // dead slots of a burst without reading them. Particles start only by Burst and the steady
    // rate (a slot brought to life by hand would be missed); ending them by hand is fine.
    static constexpr size_t kMaskedSlots = 64;
    uint64_t liveMask = 0;

    // Starts `count` particles at once (as many as there is room for).
    void Burst(int count, Random& random);
    // Ages, moves and emits; call once a frame.
    void Update(float dt, Random& random);
    int AliveCount() const;
    // Whether Update would change anything: particles to age or a steady emission.
    bool MayHaveWork() const { return maybeAlive || (emitting && ratePerSecond > 0); }
};

}  // namespace tb
