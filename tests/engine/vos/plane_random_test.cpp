// Bodies and sensors attached, moved, attached again and deleted at random over
// thousands of updates. Two models check every sensor's reports: a brute-force
// one that reports each start of touch once (what is reported), and one that
// carries out the update's steps on queues and cell lists of its own (in which
// order): after every update each sensor's unread ring must equal the ordered
// model's, entry by entry.
#include "engine/vos/plane.h"

#include "support/vos_fakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <list>
#include <map>
#include <random>
#include <set>
#include <utility>

using vos_test::RectBody;
using vos_test::RectSensor;

namespace {

// Cells are 64 units wide (the shifts by 6), so the grid spans 72 * 64 = 4608 units each way.
constexpr int32_t kCells = 72;
constexpr int32_t kMax = 40;

// A member is Pending from attaching until the next update, then Inserted. Deleting lasts from its
// removal until the next update, which drops it from the models.
enum class State { Pending, Inserted, Deleting };

struct ModelMember {
    State state = State::Pending;
    ShapeRectData box;
};

// A member counts only if all its cells lie in the grid. With x = 4600, width 8 ends at 4607 in
// column 71 and fits; width 9 ends at 4608 in column 72 and puts the whole member outside.
bool InGrid(const ShapeRectData& r)
{
    const int32_t col = r.x >> 6, row = r.y >> 6;
    const int32_t cols = ((r.x + r.width - 1) >> 6) - col + 1;
    const int32_t rows = ((r.y + r.height - 1) >> 6) - row + 1;
    return col >= 0 && row >= 0 && col + cols <= kCells && row + rows <= kCells;
}

// Compares inclusive last coordinates: x 0 with width 10 ends at 9, so a box starting at 10 does
// not touch it.
bool Overlap(const ShapeRectData& a, const ShapeRectData& b)
{
    return a.x <= b.x + b.width - 1 && b.x <= a.x + a.width - 1 && a.y <= b.y + b.height - 1 &&
           b.y <= a.y + a.height - 1;
}

// The update's steps on plain containers: queues of members (null when
// cancelled), each grid's cells as lists (a member placed goes in front, its
// cells row by row), the current and previous contacts as sets of pairs, and
// each sensor's unread reports in ring order.
class OrderedModel {
public:
    struct Member {
        ShapeRectData box;
        bool inserted = false; // has a slot
        bool queuedInsert = false, queuedMove = false, queuedDelete = false;
        bool placed = false;
        int32_t col = 0, row = 0, cols = 0, rows = 0;
        // The number of the last walk that met this member. The counters are raised before each
        // walk, so 0 means not met yet. Bodies are stamped only by sensor walks and sensors only
        // by body walks, which is why the two counters may hold equal numbers.
        int32_t stamp = 0;
    };

    // Attaching: a member of this plane is taken out first (its reports stay
    // in the rings; a sensor's own ring is emptied).
    void AttachBody(RectBody* b, const ShapeRectData& box)
    {
        Member& m = bodies_[b];
        // A member that is merely waiting for insertion is not withdrawn: it keeps its place in
        // the queue and just takes the new box. Otherwise the withdrawal clears queuedInsert, so a
        // fresh entry is queued below.
        if (m.inserted || m.queuedMove || m.queuedDelete) Withdraw(b, m, bodyQ_, bodyGrid_, true);
        m.box = box;
        if (m.queuedInsert) return;
        bodyQ_.fill[kInsert].push_back(b);
        m.queuedInsert = true;
    }
    void AttachSensor(RectSensor* s, const ShapeRectData& box)
    {
        Member& m = sensors_[s];
        if (m.inserted || m.queuedMove || m.queuedDelete) Withdraw(s, m, sensorQ_, sensorGrid_, false);
        rings_[s].clear();
        m.box = box;
        if (m.queuedInsert) return;
        sensorQ_.fill[kInsert].push_back(s);
        m.queuedInsert = true;
    }
    void MoveBody(RectBody* b, const ShapeRectData& box) { Move(b, bodies_[b], box, bodyQ_); }
    void MoveSensor(RectSensor* s, const ShapeRectData& box) { Move(s, sensors_[s], box, sensorQ_); }
    void DeleteBody(RectBody* b) { Delete(b, bodies_[b], bodyQ_); }
    void DeleteSensor(RectSensor* s) { Delete(s, sensors_[s], sensorQ_); }

    // Plays one update in fixed steps: deletions, insertions, snapshot of the contacts,
    // re-gridding, forgetting, tests. The order decides both which touches are reported and where
    // they land in the rings, so a step moved here changes the expected result.
    void Update()
    {
        // Every processing list is drained to empty by the end of an update, so the swap also
        // leaves empty queues for the calls that follow.
        for (Queues* q : {&bodyQ_, &sensorQ_}) {
            for (int k = 0; k < kKinds; ++k) std::swap(q->fill[k], q->proc[k]);
        }
        // Deletions, newest first: sensors, then bodies (whose reports go).
        for (auto& list = sensorQ_.proc[kDelete]; !list.empty(); list.pop_back()) {
            auto* s = static_cast<RectSensor*>(list.back());
            if (!s) continue;
            Member& m = sensors_[s];
            // A member deleted before it was ever inserted has no cells and no contacts, so only
            // its records go.
            if (m.inserted) {
                ForgetSensor(s);
                Unplace(s, m, sensorGrid_);
            }
            sensors_.erase(s);
            rings_.erase(s);
        }
        for (auto& list = bodyQ_.proc[kDelete]; !list.empty(); list.pop_back()) {
            auto* b = static_cast<RectBody*>(list.back());
            if (!b) continue;
            Member& m = bodies_[b];
            if (m.inserted) {
                ForgetBody(b);
                Unplace(b, m, bodyGrid_);
            }
            // Done even for a body that is not inserted: attaching it again withdraws it but
            // leaves its old reports in the rings, and these must not outlive the body.
            for (auto& [sensor, ring] : rings_) ring.erase(std::remove(ring.begin(), ring.end(), b), ring.end());
            bodies_.erase(b);
        }
        // Insertions, newest first; each is tested as moved.
        Insert(bodyQ_, bodies_, [this](void* b) { ForgetBody(static_cast<RectBody*>(b)); });
        // Insertions are popped newest first and appended to the move queue, which is later popped
        // from its end as well. Bodies A then B are thus appended as B, A; A is gridded last, so
        // it stands in front in shared cells, and is tested first.
        Insert(sensorQ_, sensors_, [this](void* s) { ForgetSensor(static_cast<RectSensor*>(s)); });
        // Taken after deleted and inserted members lost their contacts but before the movers lose
        // theirs. A mover that keeps touching is therefore found here and not reported again,
        // while a member attached again is reported anew.
        previous_ = current_;
        // Re-grid in queue order, then forget the movers' contacts.
        for (void* b : bodyQ_.proc[kMove]) {
            // All movers of both kinds take their new cells before the first test, so no test
            // meets a member in cells it has left.
            if (b) Unplace(b, bodies_[static_cast<RectBody*>(b)], bodyGrid_), Place(b, bodies_[static_cast<RectBody*>(b)], bodyGrid_);
        }
        for (void* s : sensorQ_.proc[kMove]) {
            if (s) Unplace(s, sensors_[static_cast<RectSensor*>(s)], sensorGrid_), Place(s, sensors_[static_cast<RectSensor*>(s)], sensorGrid_);
        }
        for (void* b : bodyQ_.proc[kMove]) {
            // Clearing the movers' pairs lets the tests rebuild them from the new boxes; a pair
            // that no longer overlaps simply stays out of current_.
            if (b) ForgetBody(static_cast<RectBody*>(b));
        }
        for (void* s : sensorQ_.proc[kMove]) {
            if (s) ForgetSensor(static_cast<RectSensor*>(s));
        }
        // Tests, newest first: each mover walks the other grid over its cells
        // row by row, each cell from its first member, every member once.
        for (auto& list = bodyQ_.proc[kMove]; !list.empty(); list.pop_back()) {
            auto* b = static_cast<RectBody*>(list.back());
            if (!b) continue;
            Member& m = bodies_[b];
            // A mover outside the grid is not tested. Having lost its contacts above, it is
            // reported again when it comes back and touches.
            if (m.placed) {
                ++bodyStamp_;
                Walk(m, sensorGrid_, [&](void* s) {
                    Member& other = sensors_[static_cast<RectSensor*>(s)];
                    // A sensor that spans several of the walked cells turns up once in each; the
                    // stamp lets only the first meeting through.
                    if (other.stamp == bodyStamp_) return;
                    other.stamp = bodyStamp_;
                    Pair(b, m, static_cast<RectSensor*>(s), other);
                });
            }
            // Until this point queuedMove blocks a second entry in the move queue; clearing it
            // lets the next MoveBody queue the body again.
            m.queuedInsert = m.queuedMove = m.queuedDelete = false;
        }
        // When both members of a pair moved, the body's test has already put the pair in current_,
        // and Pair drops it here. Its report thus takes its place from the body's turn.
        for (auto& list = sensorQ_.proc[kMove]; !list.empty(); list.pop_back()) {
            auto* s = static_cast<RectSensor*>(list.back());
            if (!s) continue;
            Member& m = sensors_[s];
            if (m.placed) {
                ++sensorStamp_;
                Walk(m, bodyGrid_, [&](void* b) {
                    Member& other = bodies_[static_cast<RectBody*>(b)];
                    if (other.stamp == sensorStamp_) return;
                    other.stamp = sensorStamp_;
                    Pair(static_cast<RectBody*>(b), other, s, m);
                });
            }
            m.queuedInsert = m.queuedMove = m.queuedDelete = false;
        }
    }

    // Gives out the ring itself, since the caller empties it when the real sensor's ring is read.
    std::deque<RectBody*>& Ring(RectSensor* s) { return rings_[s]; }

private:
    enum { kInsert, kDelete, kMove, kKinds };
    // Calls between updates append to fill; an update works through proc.
    struct Queues {
        std::vector<void*> fill[kKinds], proc[kKinds];
    };
    using Grid = std::vector<std::list<void*>>;

    // Nulls the entry instead of erasing it, so the other entries keep their positions; the loops
    // over the queues skip nulls.
    static void Cancel(std::vector<void*>& queue, void* member)
    {
        auto it = std::find(queue.begin(), queue.end(), member);
        if (it != queue.end()) *it = nullptr;
    }

    // Takes a member out at once, between updates, when the processing lists are empty and only
    // the fill queues can name it. previous_ needs no cleaning because the next update overwrites
    // it from current_.
    void Withdraw(void* member, Member& m, Queues& q, Grid& grid, bool body)
    {
        for (int k = 0; k < kKinds; ++k) Cancel(q.fill[k], member);
        if (m.inserted) {
            Unplace(member, m, grid);
            if (body) ForgetBody(static_cast<RectBody*>(member)); else ForgetSensor(static_cast<RectSensor*>(member));
        }
        m.inserted = m.queuedInsert = m.queuedMove = m.queuedDelete = false;
    }

    void Move(void* member, Member& m, const ShapeRectData& box, Queues& q)
    {
        // The box changes at once but the cells stay as they were until the update. Several moves
        // before one update share a single entry: the first sets its position in the queue, the
        // last sets the box.
        m.box = box;
        if (m.queuedMove) return;
        m.queuedMove = true;
        q.fill[kMove].push_back(member);
    }

    void Delete(void* member, Member& m, Queues& q)
    {
        // With its insertion and move cancelled, the member reaches the update only as a deletion.
        // Its inserted and placed marks stay, as the update needs them to clear its cells and
        // contacts.
        Cancel(q.fill[kInsert], member);
        Cancel(q.fill[kMove], member);
        m.queuedInsert = m.queuedMove = false;
        m.queuedDelete = true;
        q.fill[kDelete].push_back(member);
    }

    template <class Map, class Forget>
    void Insert(Queues& q, Map& members, Forget forget)
    {
        for (auto& list = q.proc[kInsert]; !list.empty(); list.pop_back()) {
            void* member = list.back();
            if (!member) continue;
            Member& m = members[static_cast<typename Map::key_type>(member)];
            m.inserted = true;
            forget(member);
            // The member is in no cell yet, so the Unplace of the re-gridding step does nothing
            // and Place enters it for the first time.
            m.placed = false;
            m.queuedInsert = false;
            // A member moved after attaching already has an entry in the move queue; a second one
            // would grid and test it twice.
            if (!m.queuedMove) q.proc[kMove].push_back(member);
        }
    }

    void ForgetBody(RectBody* b)
    {
        for (auto it = current_.begin(); it != current_.end();) it = it->first == b ? current_.erase(it) : std::next(it);
    }
    void ForgetSensor(RectSensor* s)
    {
        for (auto it = current_.begin(); it != current_.end();) it = it->second == s ? current_.erase(it) : std::next(it);
    }

    // Works from the stored cells, not from the box, because Move has already replaced the box by
    // the time the old cells are cleared.
    static void Unplace(void* member, Member& m, Grid& grid)
    {
        if (!m.placed) return;
        for (int32_t r = 0; r < m.rows; ++r) {
            for (int32_t c = 0; c < m.cols; ++c) grid[static_cast<size_t>((m.row + r) * kCells + m.col + c)].remove(member);
        }
        m.placed = false;
    }

    static void Place(void* member, Member& m, Grid& grid)
    {
        const ShapeRectData& b = m.box;
        m.placed = InGrid(b);
        if (!m.placed) return;
        m.col = b.x >> 6;
        m.row = b.y >> 6;
        m.cols = ((b.x + b.width - 1) >> 6) - m.col + 1;
        m.rows = ((b.y + b.height - 1) >> 6) - m.row + 1;
        // Cells are numbered row by row, 72 to a row. A box at (100, 70) sized 60 by 10 starts in
        // column 1, row 1 and ends at (159, 79), in column 2, row 1, so it enters cells 73 and 74.
        for (int32_t r = 0; r < m.rows; ++r) {
            for (int32_t c = 0; c < m.cols; ++c) grid[static_cast<size_t>((m.row + r) * kCells + m.col + c)].push_front(member);
        }
    }

    // Visits a member once for each cell it shares with m, so the visitor has to skip repeats.
    template <class F>
    static void Walk(const Member& m, const Grid& grid, F&& visit)
    {
        for (int32_t r = 0; r < m.rows; ++r) {
            for (int32_t c = 0; c < m.cols; ++c) {
                for (void* other : grid[static_cast<size_t>((m.row + r) * kCells + m.col + c)]) visit(other);
            }
        }
    }

    void Pair(RectBody* b, const Member& bm, RectSensor* s, const Member& sm)
    {
        const std::pair<RectBody*, RectSensor*> key{b, s};
        // Sharing a cell does not mean touching, so the boxes are still compared.
        if (current_.count(key) || !Overlap(bm.box, sm.box)) return;
        current_.insert(key);
        // The pair is recorded as current either way, but reported only if it was not touching
        // before this update.
        if (!previous_.count(key)) rings_[s].push_back(b);
    }

    std::map<RectBody*, Member> bodies_;
    std::map<RectSensor*, Member> sensors_;
    Queues bodyQ_, sensorQ_;
    Grid bodyGrid_ = Grid(kCells * kCells), sensorGrid_ = Grid(kCells * kCells);
    std::set<std::pair<RectBody*, RectSensor*>> current_, previous_;
    std::map<RectSensor*, std::deque<RectBody*>> rings_;
    int32_t bodyStamp_ = 0, sensorStamp_ = 0;
};

// The unread part of a sensor's ring, oldest first, left in place.
std::vector<RectBody*> Unread(const RectSensor& sensor)
{
    std::vector<RectBody*> out;
    const PtrRing& ring = *sensor.contacts;
    // Equal indexes mean an empty ring. The check must come first, because the do loop below would
    // otherwise run once round the whole ring.
    if (ring.readIndex == ring.writeIndex || ring.capacity <= 0) return out;
    int32_t index = ring.readIndex;
    do {
        // readIndex names the slot read last, so the index advances before each read. With
        // capacity 4, read index 2 and write index 0, slots 3 and 0 are unread, in that order.
        index = index + 1 >= ring.capacity ? 0 : index + 1;
        out.push_back(static_cast<RectBody*>(ring.items[index]));
    } while (index != ring.writeIndex);
    return out;
}

// Applies each random operation to the real plane, to the ordered model and to the brute-force
// model kept in bodyModel_, sensorModel_, touching_ and unread_. An operation left out of one of
// them makes the next check fail.
class RandomPlane {
public:
    explicit RandomPlane(uint32_t seed) : rng_(seed) {}

    // Frees what is left when a failure ends Run early. The plane goes first, while the members
    // still attached to it exist. Members in state Deleting were handed over to the plane and are
    // not deleted here.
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
            // An update may follow no operation at all, which checks that lasting contacts are not
            // reported again.
            const int ops = Pick(0, 8);
            for (int i = 0; i < ops; ++i) Operate();
            UpdateAndCheck();
            // Once a check fails the models and the plane may disagree for good, so later updates
            // would tell nothing new.
            if (HasFailure()) return;
        }
        // Take everything off; the next update deletes it all.
        for (auto& [body, m] : bodyModel_) {
            if (m.state != State::Deleting) body->RemoveFromPlane(), ordered_.DeleteBody(body), m.state = State::Deleting;
        }
        for (auto& [sensor, m] : sensorModel_) {
            if (m.state != State::Deleting) sensor->RemoveFromPlane(), ordered_.DeleteSensor(sensor), m.state = State::Deleting;
        }
        UpdateAndCheck();
        EXPECT_TRUE(bodyModel_.empty());
        EXPECT_TRUE(sensorModel_.empty());
        EXPECT_LE(plane_->BodyBound(), kMax);
        EXPECT_LE(plane_->SensorBound(), kMax);
    }

    // Counts the starts of touch, so the test can tell that a run really produced contacts.
    int64_t reports = 0;

private:
    static bool HasFailure() { return ::testing::Test::HasFailure(); }

    int32_t Pick(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng_); }

    ShapeRectData RandomBox()
    {
        // Mostly a crowded corner; now and then at the far edge, where some
        // members stick out of the grid.
        const bool edge = Pick(0, 9) == 0;
        // The far-edge base is 4608 - 300 = 4308, giving starts from 4248 to 4728, partly beyond
        // the grid. The near corner gives -60 to 900, where a negative start also puts a member
        // outside.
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
        // Null when no member is in the wanted state; the callers then let the operation pass
        // without effect.
        if (options.empty()) return nullptr;
        return options[static_cast<size_t>(Pick(0, static_cast<int32_t>(options.size()) - 1))];
    }

    template <class Map>
    static int32_t Live(const Map& map)
    {
        int32_t n = 0;
        // Members waiting for deletion are left out, because an update deletes before it inserts
        // and their places are free by then.
        for (auto& [member, m] : map) n += m.state != State::Deleting;
        return n;
    }

    void Operate()
    {
        const bool onBody = Pick(0, 1) == 0;
        // Out of ten draws, two create a member, five move one, two remove one and one attaches a
        // member again.
        const int32_t what = Pick(0, 9);
        if (onBody) {
            if (what < 2 && Live(bodyModel_) < kMax) {
                auto* body = new RectBody(nextId_++);
                ModelMember m;
                m.box = RandomBox();
                body->Attach(plane_.get(), m.box.x, m.box.y, m.box.width, m.box.height);
                ordered_.AttachBody(body, m.box);
                bodyModel_[body] = m;
            } else if (what < 7) {
                if (RectBody* body = PickWhere(bodyModel_, State::Inserted)) {
                    ShapeRectData& box = bodyModel_[body].box;
                    // Steps of at most 40 stay below the cell size of 64, so many contacts last
                    // over several updates while others start or end. The reference updates the
                    // brute-force model's box in place.
                    box.x += Pick(-40, 40);
                    box.y += Pick(-40, 40);
                    body->MoveTo(box.x, box.y, box.width, box.height);
                    ordered_.MoveBody(body, box);
                }
            } else if (what < 9) {
                // One draw in four picks a body attached since the last update, so that deletion
                // before insertion is covered too.
                RectBody* body = PickWhere(bodyModel_, Pick(0, 3) ? State::Inserted : State::Pending);
                if (body) {
                    body->RemoveFromPlane();
                    ordered_.DeleteBody(body);
                    bodyModel_[body].state = State::Deleting;
                }
            } else if (RectBody* body = PickWhere(bodyModel_, State::Inserted)) {
                const ShapeRectData box = bodyModel_[body].box;
                body->Attach(plane_.get(), box.x, box.y, box.width, box.height);
                ordered_.AttachBody(body, box);
                // Pending makes the next check drop the body's earlier contacts, so touches that
                // merely continue are expected as new reports. Its old unread reports remain
                // expected.
                bodyModel_[body].state = State::Pending;
            }
        } else {
            if (what < 2 && Live(sensorModel_) < kMax) {
                auto* sensor = new RectSensor(nextId_++);
                ModelMember m;
                m.box = RandomBox();
                sensor->Attach(plane_.get(), m.box.x, m.box.y, m.box.width, m.box.height);
                ordered_.AttachSensor(sensor, m.box);
                sensorModel_[sensor] = m;
            } else if (what < 7) {
                if (RectSensor* sensor = PickWhere(sensorModel_, State::Inserted)) {
                    ShapeRectData& box = sensorModel_[sensor].box;
                    box.x += Pick(-40, 40);
                    box.y += Pick(-40, 40);
                    sensor->MoveTo(box.x, box.y, box.width, box.height);
                    ordered_.MoveSensor(sensor, box);
                }
            } else if (what < 9) {
                RectSensor* sensor = PickWhere(sensorModel_, Pick(0, 3) ? State::Inserted : State::Pending);
                if (sensor) {
                    sensor->RemoveFromPlane();
                    ordered_.DeleteSensor(sensor);
                    sensorModel_[sensor].state = State::Deleting;
                }
            } else if (RectSensor* sensor = PickWhere(sensorModel_, State::Inserted)) {
                const ShapeRectData box = sensorModel_[sensor].box;
                sensor->Attach(plane_.get(), box.x, box.y, box.width, box.height);
                ordered_.AttachSensor(sensor, box);
                sensorModel_[sensor].state = State::Pending;
                unread_.erase(sensor); // attaching empties the ring
            }
        }
    }

    // Brings plane and models one update forward, then compares them. The brute-force part has to
    // drop deleted members first, then the contacts of newly inserted ones, and only then work out
    // the touches of this update.
    void UpdateAndCheck()
    {
        plane_->Update();
        ordered_.Update();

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
            // Erasing by value removes every copy of the body, in case it was reported more than
            // once.
            for (RectBody* gone : goneBodies) ids.erase(gone);
        }
        // Inserted anew (first time or attached again): no earlier contacts.
        for (auto it = touching_.begin(); it != touching_.end();) {
            auto b = bodyModel_.find(it->first);
            auto s = sensorModel_.find(it->second);
            // Pending is the only mark of a new insertion, so this has to run before the states
            // are set to Inserted below.
            const bool keep = b != bodyModel_.end() && s != sensorModel_.end() &&
                              b->second.state == State::Inserted && s->second.state == State::Inserted;
            it = keep ? std::next(it) : touching_.erase(it);
        }
        for (auto& [body, m] : bodyModel_) m.state = State::Inserted;
        for (auto& [sensor, m] : sensorModel_) m.state = State::Inserted;

        std::set<std::pair<RectBody*, RectSensor*>> now;
        // Tests every body against every sensor without cells or queues, so a mistake in the
        // ordered model's walk does not carry over to this result.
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

        // Every ring in the ordered model's order; owners read their rings
        // at their own pace.
        for (auto& [sensor, m] : sensorModel_) {
            std::deque<RectBody*>& ordered = ordered_.Ring(sensor);
            // Looks at the ring without consuming it, so the order is checked after every update
            // even while reports pile up.
            const std::vector<RectBody*> unread = Unread(*sensor);
            ASSERT_EQ(unread, std::vector<RectBody*>(ordered.begin(), ordered.end())) << "sensor " << sensor->id;
            // A multiset, because a body that leaves and touches again, or is attached again, can
            // stand in the ring twice.
            std::multiset<RectBody*>& expected = unread_[sensor];
            ASSERT_LE(expected.size(), 40u);
            // Two times out of three a backlog below 12 is left unread, so reports carry over to
            // later updates and deletions meet unread rings. From 12 on it is read at once.
            if (Pick(0, 2) != 0 && expected.size() < 12) continue;
            std::vector<RectBody*> got = sensor->Drain();
            ASSERT_EQ(got, unread);
            std::multiset<RectBody*> gotSet(got.begin(), got.end());
            ASSERT_EQ(gotSet, expected) << "sensor " << sensor->id;
            for (RectBody* body : got) ASSERT_TRUE(bodyModel_.count(body)); // never a deleted body
            expected.clear();
            // The real ring is now empty, so both models' unread reports must be emptied with it.
            ordered.clear();
        }
    }

    std::mt19937 rng_;
    int32_t nextId_ = 1;
    std::unique_ptr<Plane> plane_ = std::make_unique<Plane>(GridCellRect{0, 0, kCells, kCells}, kMax, kMax);
    std::map<RectBody*, ModelMember> bodyModel_;
    std::map<RectSensor*, ModelMember> sensorModel_;
    std::set<std::pair<RectBody*, RectSensor*>> touching_;
    std::map<RectSensor*, std::multiset<RectBody*>> unread_;
    OrderedModel ordered_;
};

TEST(PlaneRandomTest, RingsFollowTheUpdateStepsInOrder)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomPlane run(seed);
        run.Run(3000);
        // Without a minimum number of reports, a run in which hardly anything touched would pass
        // while checking next to nothing.
        EXPECT_GT(run.reports, 1000) << "seed " << seed;
        if (::testing::Test::HasFailure()) break;
    }
}

} // namespace
