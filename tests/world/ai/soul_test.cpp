// The soul base: attaching tells the object, the view link is passed on,
// unknown codes answer 0, and the base think drains the sight sensors and
// ends the soul once its object has no health left.
#include "world/ai/soul.h"

#include "support/fixture_world.h"
#include "support/vos_fakes.h"
#include "world/core/think_block.h"

#include <gtest/gtest.h>

namespace worldtest {
namespace {

// Notes the arguments of two messages and still passes each one on, so ProbeObject's own handling
// is kept. The view link starts at -1, which lets a passed-on 1 be told from no message.
class Holder : public ProbeObject {
public:
    using ProbeObject::ProbeObject;
    intptr_t HandleMessage(int32_t code, intptr_t argument) override
    {
        if (code == OM_SET_SOUL) soul = reinterpret_cast<Soul*>(argument);
        if (code == OM_SET_VIEW_LINK) viewLink = static_cast<int32_t>(argument);
        return ProbeObject::HandleMessage(code, argument);
    }
    Soul* soul = nullptr;
    int32_t viewLink = -1;
};

// Counts destructor runs through a pointer to the test's own counter, which can still be read once
// the soul is deleted.
class CountedSoul : public Soul {
public:
    explicit CountedSoul(int* deletes) : deletes_(deletes) {}
    ~CountedSoul() override { ++*deletes_; }

private:
    int* deletes_;
};

TEST(Soul, AttachTellsTheObjectAndTheViewLinkIsPassedOn)
{
    FixtureWorld fixture;
    auto* holder = new Holder(fixture.objects.get());
    int deletes = 0;
    auto* soul = new CountedSoul(&deletes);
    EXPECT_EQ(soul->HandleMessage(SM_SET_VIEW_LINK, 1), 0) << "no object: nothing";
    soul->Attach(holder);
    EXPECT_EQ(holder->soul, soul);
    EXPECT_EQ(soul->HandleMessage(SM_SET_VIEW_LINK, 1), 0);
    EXPECT_EQ(holder->viewLink, 1);
    // 0 and 16 lie just outside the soul codes. The others are real codes that the base soul
    // leaves unanswered even with an object attached.
    for (int32_t code : {0, 1, 3, 7, 15, 16}) EXPECT_EQ(soul->HandleMessage(code, 5), 0);
    soul->Attach(nullptr);
    EXPECT_EQ(soul->object, nullptr);
    // Releasing null must be harmless. The count of 1 below therefore comes from the real soul
    // alone.
    ReleaseSoul(nullptr);
    ReleaseSoul(soul);
    EXPECT_EQ(deletes, 1);
}

TEST(Soul, TheBaseThinkDrainsSightSensorsAndEndsWithoutHealth)
{
    FixtureWorld fixture;
    auto* seen = new vos_test::RectBody(1);
    auto* sight = new vos_test::RectSensor(2);
    auto* contact = new vos_test::RectSensor(3);
    seen->Attach(fixture.planes[1].get(), 10, 10, 4, 4);
    sight->Attach(fixture.planes[1].get(), 0, 0, 40, 40);
    contact->Attach(fixture.planes[1].get(), 0, 0, 40, 40);
    // Both sensors cover the body at (10, 10), and the step lets the plane report it to each.
    // Without it the rings would be empty and the drain would prove nothing.
    fixture.Step();
    ThinkBlock block;
    // Sensors and flags are paired by index: part 0 is the contact sensor with flag 1, part 1 the
    // sight sensor with flag 0.
    block.partCount = 2;
    block.partSensors[0] = contact;
    block.partFlags[0] = 1;
    block.partSensors[1] = sight;
    block.partFlags[1] = 0;
    block.health = 1;
    int deletes = 0;
    auto* soul = new CountedSoul(&deletes);
    EXPECT_EQ(soul->Think(&block), 0);
    EXPECT_EQ(PopPtrRing(sight->contacts), nullptr) << "drained";
    EXPECT_NE(PopPtrRing(contact->contacts), nullptr) << "flag 1: left to its owner";
    block.health = 0;
    // With health at 0 the soul deletes itself inside Think and answers 1. A caller that gets 1
    // must not use the pointer again.
    EXPECT_EQ(soul->Think(&block), 1);
    EXPECT_EQ(deletes, 1);
    seen->RemoveFromPlane();
    sight->RemoveFromPlane();
    contact->RemoveFromPlane();
}

} // namespace
} // namespace worldtest
