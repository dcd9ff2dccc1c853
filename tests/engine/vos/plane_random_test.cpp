// Bodies and sensors attached, moved, attached again and deleted at random over
// thousands of updates; every sensor's reports are checked against a model
// that reports each start of touch once.
#include "engine/vos/plane.h"

#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>

using vos_test::RectBody;
using vos_test::RectSensor;

namespace {

constexpr int32_t kCells = 72;
constexpr int32_t kMax = 40;

enum class State { Pending, Inserted, Deleting };

struct ModelMember {
    State state = State::Pending;
    ShapeRectData box;
};

bool InGrid(const ShapeRectData& r)
{
    const int32_t col = r.x >> 6, row = r.y >> 6;
    const int32_t cols = ((r.x + r.width - 1) >> 6) - col + 1;
    const int32_t rows = ((r.y + r.height - 1) >> 6) - row + 1;
    return col >= 0 && row >= 0 && col + cols <= kCells && row + rows <= kCells;
}

bool Overlap(const ShapeRectData& a, const ShapeRectData& b)
{
    return a.x <= b.x + b.width - 1 && b.x <= a.x + a.width - 1 && a.y <= b.y + b.height - 1 &&
           b.y <= a.y + a.height - 1;
}

class RandomPlane {
public:
    explicit RandomPlane(uint32_t seed) : rng_(seed) {}

    ~RandomPlane()
    {
        plane_.reset();
        for (auto& [body, m] : bodyModel_) {
            if (m.state != State::Deleting) delete body;
        }
        for (auto& [sensor, m] : sensorModel_) {
            if (m.state != State::Deleting) delete sensor;
        }
    }

    void Run(int updates)
    {
        for (int u = 0; u < updates; ++u) {
            const int ops = Pick(0, 8);
            for (int i = 0; i < ops; ++i) Operate();
            UpdateAndCheck();
            if (HasFailure()) return;
        }
        // Take everything off; the next update deletes it all.
        for (auto& [body, m] : bodyModel_) {
            if (m.state != State::Deleting) body->RemoveFromPlane(), m.state = State::Deleting;
        }
        for (auto& [sensor, m] : sensorModel_) {
            if (m.state != State::Deleting) sensor->RemoveFromPlane(), m.state = State::Deleting;
        }
        UpdateAndCheck();
        EXPECT_TRUE(bodyModel_.empty());
        EXPECT_TRUE(sensorModel_.empty());
        EXPECT_LE(plane_->BodyBound(), kMax);
        EXPECT_LE(plane_->SensorBound(), kMax);
    }

    int64_t reports = 0;

private:
    static bool HasFailure() { return ::testing::Test::HasFailure(); }

    int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }

    ShapeRectData RandomBox()
    {
        // Mostly a crowded corner; now and then at the far edge, where some
        // members stick out of the grid.
        const bool edge = Pick(0, 9) == 0;
        const int32_t base = edge ? kCells * 64 - 300 : 0;
        const int32_t span = edge ? 420 : 900;
        return ShapeRectData{base + Pick(-60, span), base + Pick(-60, span), Pick(1, 140), Pick(1, 140)};
    }

    template <class Map>
    auto PickWhere(Map& map, State state) -> typename Map::key_type
    {
        std::vector<typename Map::key_type> options;
        for (auto& [member, m] : map) {
            if (m.state == state) options.push_back(member);
        }
        if (options.empty()) return nullptr;
        return options[static_cast<size_t>(Pick(0, static_cast<int32_t>(options.size()) - 1))];
    }

    template <class Map>
    static int32_t Live(const Map& map)
    {
        int32_t n = 0;
        for (auto& [member, m] : map) n += m.state != State::Deleting;
        return n;
    }

    void Operate()
    {
        const bool onBody = Pick(0, 1) == 0;
        const int32_t what = Pick(0, 9);
        if (onBody) {
            if (what < 2 && Live(bodyModel_) < kMax) {
                auto* body = new RectBody(nextId_++);
                ModelMember m;
                m.box = RandomBox();
                body->Attach(plane_.get(), m.box.x, m.box.y, m.box.width, m.box.height);
                bodyModel_[body] = m;
            } else if (what < 7) {
                if (RectBody* body = PickWhere(bodyModel_, State::Inserted)) {
                    ShapeRectData& box = bodyModel_[body].box;
                    box.x += Pick(-40, 40);
                    box.y += Pick(-40, 40);
                    body->MoveTo(box.x, box.y, box.width, box.height);
                }
            } else if (what < 9) {
                RectBody* body = PickWhere(bodyModel_, Pick(0, 3) ? State::Inserted : State::Pending);
                if (body) {
                    body->RemoveFromPlane();
                    bodyModel_[body].state = State::Deleting;
                }
            } else if (RectBody* body = PickWhere(bodyModel_, State::Inserted)) {
                const ShapeRectData box = bodyModel_[body].box;
                body->Attach(plane_.get(), box.x, box.y, box.width, box.height);
                bodyModel_[body].state = State::Pending;
            }
        } else {
            if (what < 2 && Live(sensorModel_) < kMax) {
                auto* sensor = new RectSensor(nextId_++);
                ModelMember m;
                m.box = RandomBox();
                sensor->Attach(plane_.get(), m.box.x, m.box.y, m.box.width, m.box.height);
                sensorModel_[sensor] = m;
            } else if (what < 7) {
                if (RectSensor* sensor = PickWhere(sensorModel_, State::Inserted)) {
                    ShapeRectData& box = sensorModel_[sensor].box;
                    box.x += Pick(-40, 40);
                    box.y += Pick(-40, 40);
                    sensor->MoveTo(box.x, box.y, box.width, box.height);
                }
            } else if (what < 9) {
                RectSensor* sensor = PickWhere(sensorModel_, Pick(0, 3) ? State::Inserted : State::Pending);
                if (sensor) {
                    sensor->RemoveFromPlane();
                    sensorModel_[sensor].state = State::Deleting;
                }
            } else if (RectSensor* sensor = PickWhere(sensorModel_, State::Inserted)) {
                const ShapeRectData box = sensorModel_[sensor].box;
                sensor->Attach(plane_.get(), box.x, box.y, box.width, box.height);
                sensorModel_[sensor].state = State::Pending;
                unread_.erase(sensor); // attaching empties the ring
            }
        }
    }

    void UpdateAndCheck()
    {
        plane_->Update();

        // Deleted members are gone, with their contacts and unread reports.
        std::set<RectBody*> goneBodies;
        for (auto it = bodyModel_.begin(); it != bodyModel_.end();) {
            if (it->second.state == State::Deleting) {
                goneBodies.insert(it->first);
                it = bodyModel_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = sensorModel_.begin(); it != sensorModel_.end();) {
            if (it->second.state == State::Deleting) {
                unread_.erase(it->first);
                it = sensorModel_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& [sensor, ids] : unread_) {
            for (RectBody* gone : goneBodies) ids.erase(gone);
        }
        // Inserted anew (first time or attached again): no earlier contacts.
        for (auto it = touching_.begin(); it != touching_.end();) {
            auto b = bodyModel_.find(it->first);
            auto s = sensorModel_.find(it->second);
            const bool keep = b != bodyModel_.end() && s != sensorModel_.end() &&
                              b->second.state == State::Inserted && s->second.state == State::Inserted;
            it = keep ? std::next(it) : touching_.erase(it);
        }
        for (auto& [body, m] : bodyModel_) m.state = State::Inserted;
        for (auto& [sensor, m] : sensorModel_) m.state = State::Inserted;

        std::set<std::pair<RectBody*, RectSensor*>> now;
        for (auto& [body, b] : bodyModel_) {
            if (!InGrid(b.box)) continue;
            for (auto& [sensor, s] : sensorModel_) {
                if (InGrid(s.box) && Overlap(b.box, s.box)) now.insert({body, sensor});
            }
        }
        for (const auto& pair : now) {
            if (!touching_.count(pair)) {
                unread_[pair.second].insert(pair.first);
                ++reports;
            }
        }
        touching_ = std::move(now);

        // Owners read their rings at their own pace.
        for (auto& [sensor, m] : sensorModel_) {
            std::multiset<RectBody*>& expected = unread_[sensor];
            ASSERT_LE(expected.size(), 40u);
            if (Pick(0, 2) != 0 && expected.size() < 12) continue;
            std::vector<RectBody*> got = sensor->Drain();
            std::multiset<RectBody*> gotSet(got.begin(), got.end());
            ASSERT_EQ(gotSet, expected) << "sensor " << sensor->id;
            for (RectBody* body : got) ASSERT_TRUE(bodyModel_.count(body)); // never a deleted body
            expected.clear();
        }
    }

    std::mt19937 rng_;
    int32_t nextId_ = 1;
    std::unique_ptr<Plane> plane_ = std::make_unique<Plane>(GridCellRect{0, 0, kCells, kCells}, kMax, kMax);
    std::map<RectBody*, ModelMember> bodyModel_;
    std::map<RectSensor*, ModelMember> sensorModel_;
    std::set<std::pair<RectBody*, RectSensor*>> touching_;
    std::map<RectSensor*, std::multiset<RectBody*>> unread_;
};

TEST(PlaneRandomTest, ReportsMatchABruteForceModel)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomPlane run(seed);
        run.Run(3000);
        EXPECT_GT(run.reports, 1000) << "seed " << seed;
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
