#include "platform/particles.h"

#include <algorithm>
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

bool SpawnOne(ParticleEmitter& e, Random& random) {
    if (e.particles.size() < static_cast<size_t>(e.capacity))
        e.particles.resize(static_cast<size_t>(e.capacity));
    for (Particle& p : e.particles) {
        if (!p.alive) {
            Spawn(e, p, random);
            return true;
        }
    }
    return false;
}

}  // namespace

void ParticleEmitter::Burst(int count, Random& random) {
    for (int i = 0; i < count; ++i)
        if (!SpawnOne(*this, random)) break;
}

void ParticleEmitter::Update(float dt, Random& random) {
    bool any = false;
    for (Particle& p : particles) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.life) {
            p.alive = false;
            continue;
        }
        any = true;
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
        p.size = Lerp(sizeStart, sizeEnd, p.age / p.life);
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
