#include "platform/particles.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/random.h"

namespace tb {
namespace {

void Spawn(ParticleEmitter& e, Particle& p, Random& random) {
    p.alive = true;
    e.maybeAlive = true;
    p.age = 0;
    p.life = random.Range(e.lifeMin, e.lifeMax);
    float angle =
        (e.directionDegrees + random.Range(-e.spreadDegrees / 2, e.spreadDegrees / 2)) * kDegToRad;
    float speed = random.Range(e.speedMin, e.speedMax);
    p.position = {0, 0};
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.size = e.sizeStart;
    p.rotation = random.Range(0.f, 360.f);
    p.spin = e.spinMax > 0 ? random.Range(-e.spinMax, e.spinMax) : 0.f;
}

// Starts a particle in the first free slot at or after `from` (every slot before it is taken);
// returns the slot after it, or 0 when there is no room.
size_t SpawnFrom(ParticleEmitter& e, size_t from, Random& random) {
    const auto capacity = static_cast<size_t>(std::max(e.capacity, 0));
    const size_t count = e.particles.size();
    size_t i = from;
    for (; i < count; ++i)
        if (!e.particles[i].alive) break;
    if (i == count) {
        if (count >= capacity) return 0;
        // Every slot in use: the slots grow into the room made ahead (an emitter's storage is
        // kept from one effect to the next), and only past it up to the whole capacity at once.
        // Slots are filled lowest first either way, so when they grow changes nothing drawn.
        const size_t room = e.particles.capacity();
        e.particles.resize(room > count ? std::min(room, capacity) : capacity);
    }
    Spawn(e, e.particles[i], random);
    if (i < ParticleEmitter::kMaskedSlots) e.liveMask |= uint64_t{1} << i;
    return i + 1;
}

bool SpawnOne(ParticleEmitter& e, Random& random) {
    return SpawnFrom(e, 0, random) != 0;
}

// Ages and moves one live particle; false when it has reached the end of its life.
inline bool Advance(Particle& p, float dt, float gravity, float sizeStart, float sizeEnd) {
    p.age += dt;
    if (p.age >= p.life) {
        p.alive = false;
        return false;
    }
    p.velocity.y -= gravity * dt;
    p.position = p.position + p.velocity * dt;
    p.rotation += p.spin * dt;
    p.size = Lerp(sizeStart, sizeEnd, p.age / p.life);
    return true;
}

}  // namespace

void ParticleEmitter::Burst(int count, Random& random) {
    // A burst fills free slots in order: the slots before the last one filled are all taken, so
    // each particle's search goes on from there instead of from the first slot.
    size_t from = 0;
    for (int i = 0; i < count; ++i)
        if ((from = SpawnFrom(*this, from, random)) == 0) break;
}

void ParticleEmitter::Update(float dt, Random& random) {
    // Copies, so that writing particles does not make the compiler read these again each time.
    const float g = gravity, from = sizeStart, to = sizeEnd;
    const size_t count = particles.size();
    Particle* const slots = particles.data();
    uint64_t keep = 0;
    for (uint64_t mask = liveMask; mask; mask &= mask - 1) {
        const auto i = static_cast<size_t>(std::countr_zero(mask));
        if (i >= count) break;
        Particle& p = slots[i];
        if (p.alive && Advance(p, dt, g, from, to)) keep |= uint64_t{1} << i;
    }
    liveMask = keep;
    bool any = keep != 0;
    for (size_t i = kMaskedSlots; i < count; ++i) {
        Particle& p = slots[i];
        if (p.alive && Advance(p, dt, g, from, to)) any = true;
    }
    maybeAlive = any;
    if (emitting && ratePerSecond > 0) {
        emitCarry += ratePerSecond * dt;
        while (emitCarry >= 1.f) {
            emitCarry -= 1.f;
            if (!SpawnOne(*this, random)) {
                emitCarry = 0;
                break;
            }
        }
    }
}

int ParticleEmitter::AliveCount() const {
    return static_cast<int>(std::count_if(particles.begin(), particles.end(),
                                          [](const Particle& p) { return p.alive; }));
}

}  // namespace tb
