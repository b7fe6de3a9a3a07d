// The emitter skips slots it knows to be dead; these cases check that this changes nothing:
// every particle and every draw from the generator matches a plain walk over all slots, through
// bursts, a steady rate, particles ended by hand and emitters larger than the skipping covers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/particles.h"
#include "platform/random.h"

namespace {

using tb::Particle;
using tb::ParticleEmitter;
using tb::Random;

// The emitter's rules written the plain way: every slot looked at every frame.
struct PlainEmitter {
    ParticleEmitter config;
    std::vector<Particle> particles;
    float emitCarry = 0;

    bool SpawnOne(Random& random) {
        if (particles.size() < static_cast<size_t>(config.capacity))
            particles.resize(static_cast<size_t>(config.capacity));
        for (Particle& p : particles) {
            if (p.alive) continue;
            const ParticleEmitter& e = config;
            p.alive = true;
            p.age = 0;
            p.life = random.Range(e.lifeMin, e.lifeMax);
            float angle =
                (e.directionDegrees + random.Range(-e.spreadDegrees / 2, e.spreadDegrees / 2)) *
                tb::kDegToRad;
            float speed = random.Range(e.speedMin, e.speedMax);
            p.position = {0, 0};
            p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
            p.size = e.sizeStart;
            p.rotation = random.Range(0.f, 360.f);
            p.spin = e.spinMax > 0 ? random.Range(-e.spinMax, e.spinMax) : 0.f;
            return true;
        }
        return false;
    }
    void Burst(int count, Random& random) {
        for (int i = 0; i < count; ++i)
            if (!SpawnOne(random)) break;
    }
    void Update(float dt, Random& random) {
        for (Particle& p : particles) {
            if (!p.alive) continue;
            p.age += dt;
            if (p.age >= p.life) {
                p.alive = false;
                continue;
            }
            p.velocity.y -= config.gravity * dt;
            p.position = p.position + p.velocity * dt;
            p.rotation += p.spin * dt;
            p.size = tb::Lerp(config.sizeStart, config.sizeEnd, p.age / p.life);
        }
        if (config.emitting && config.ratePerSecond > 0) {
            emitCarry += config.ratePerSecond * dt;
            while (emitCarry >= 1.f) {
                emitCarry -= 1.f;
                if (!SpawnOne(random)) {
                    emitCarry = 0;
                    break;
                }
            }
        }
    }
};

void ExpectSame(const ParticleEmitter& emitter, const PlainEmitter& plain, int frame) {
    // An emitter with room kept from an earlier effect grows its slots into that room first: the
    // slots it has not grown yet are dead ones of the plain walk.
    ASSERT_LE(emitter.particles.size(), plain.particles.size()) << "frame " << frame;
    for (size_t i = 0; i < plain.particles.size(); ++i) {
        const Particle& b = plain.particles[i];
        if (i >= emitter.particles.size()) {
            ASSERT_FALSE(b.alive) << "frame " << frame << " slot " << i << " was never grown";
            continue;
        }
        const Particle& a = emitter.particles[i];
        ASSERT_EQ(a.alive, b.alive) << "frame " << frame << " slot " << i;
        if (!b.alive) continue;
        // Bit for bit: replays and drawing depend on these.
        ASSERT_EQ(a.age, b.age) << "frame " << frame << " slot " << i;
        ASSERT_EQ(a.position.x, b.position.x) << "frame " << frame << " slot " << i;
        ASSERT_EQ(a.position.y, b.position.y) << "frame " << frame << " slot " << i;
        ASSERT_EQ(a.size, b.size) << "frame " << frame << " slot " << i;
        ASSERT_EQ(a.rotation, b.rotation) << "frame " << frame << " slot " << i;
    }
}

struct Case {
    const char* name;
    int capacity;
    float rate;    // steady emission per second (0: bursts only)
    int burst;     // particles per burst, every 20 frames
    int endEvery;  // every this many frames, end every third live particle by hand (0: never)
    int room = 0;  // storage the emitter has ahead, as a spare effect node keeps it
};

class ParticleMatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(ParticleMatchTest, MatchesAPlainWalkOverEverySlot) {
    const Case& c = GetParam();
    ParticleEmitter emitter;
    emitter.capacity = c.capacity;
    emitter.lifeMin = 0.1f;
    emitter.lifeMax = 1.2f;
    emitter.gravity = 4.f;
    emitter.spinMax = 90.f;
    emitter.ratePerSecond = c.rate;
    emitter.emitting = c.rate > 0;
    emitter.particles.reserve(static_cast<size_t>(c.room));
    PlainEmitter plain;
    plain.config = emitter;
    Random a(7), b(7);
    const float dt = 1.f / 60;
    for (int frame = 0; frame < 400; ++frame) {
        if (c.burst > 0 && frame % 20 == 0) {
            emitter.Burst(c.burst, a);
            plain.Burst(c.burst, b);
        }
        if (c.endEvery > 0 && frame % c.endEvery == c.endEvery - 1) {
            // As a pooled effect does when it is taken back: ended by hand, between updates.
            int n = 0;
            for (size_t i = 0; i < plain.particles.size(); ++i) {
                if (!plain.particles[i].alive || n++ % 3 != 0) continue;
                plain.particles[i].alive = false;
                emitter.particles[i].alive = false;
            }
        }
        emitter.Update(dt, a);
        plain.Update(dt, b);
        ExpectSame(emitter, plain, frame);
        if (HasFatalFailure()) return;
        // The same draws in the same order leave both generators in step.
        ASSERT_EQ(Random(a).NextU32(), Random(b).NextU32()) << "frame " << frame;
    }
    // Everything dies out once nothing more is emitted; the emitter then says it has no work.
    emitter.emitting = false;
    for (int frame = 0; frame < 120; ++frame)
        emitter.Update(dt, a);
    EXPECT_EQ(emitter.AliveCount(), 0);
    EXPECT_FALSE(emitter.MayHaveWork());
}

INSTANTIATE_TEST_SUITE_P(Emitters, ParticleMatchTest,
                         ::testing::Values(Case{"Bursts", 16, 0, 12, 0},
                                           Case{"BurstsEndedByHand", 16, 0, 16, 7},
                                           Case{"SteadyRate", 48, 40, 0, 0},
                                           Case{"RateAndBurstsEndedByHand", 40, 30, 9, 5},
                                           Case{"LargerThanTheSkippedSlots", 100, 90, 30, 6},
                                           Case{"FullAllTheTime", 8, 120, 8, 0},
                                           Case{"BurstsWithinTheirRoom", 32, 0, 12, 0, 16},
                                           Case{"OutgrowingTheirRoom", 40, 30, 9, 5, 12},
                                           Case{"RoomBeyondTheCapacity", 8, 120, 8, 0, 20}),
                         [](const auto& info) { return info.param.name; });

// A slot ended by hand is the first one a new particle takes, and is never aged again while dead.
TEST(ParticleEmitterTest, SlotsEndedByHandAreReusedFirstAndStayDead) {
    ParticleEmitter emitter;
    emitter.capacity = 4;
    emitter.lifeMin = emitter.lifeMax = 1.f;
    Random random(3);
    emitter.Burst(4, random);
    emitter.particles[1].alive = false;
    emitter.particles[1].age = 0.25f;
    emitter.Update(0.1f, random);
    EXPECT_FALSE(emitter.particles[1].alive);
    EXPECT_EQ(emitter.particles[1].age, 0.25f);
    EXPECT_EQ(emitter.AliveCount(), 3);
    emitter.Burst(1, random);
    EXPECT_TRUE(emitter.particles[1].alive);
    EXPECT_EQ(emitter.particles[1].age, 0.f);
    emitter.Update(0.1f, random);
    EXPECT_FLOAT_EQ(emitter.particles[1].age, 0.1f);
    EXPECT_FLOAT_EQ(emitter.particles[0].age, 0.2f);
}

}  // namespace
