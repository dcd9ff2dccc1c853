/*
 * Drives the shared-data cache through a manager that counts loads and frees, so a test can tell a
 * cached item from a newly loaded one. A name is turned into a checksum key; a request loads the
 * item or adds a reference, and the last release puts it on an unused list. There it waits until
 * it is requested again or freed to make room. The fixture starts the cache, sets the budget and
 * registers the manager before the test body runs. The closing test uses the engine's own memory
 * type instead.
 */
#include "engine/mem_res/shared_data.h"

#include "engine/mem_res/name_checksum.h"
#include "engine/mem_res/shared_managers.h"
#include "support/fatal_expect.h"
#include "support/resource_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFakeType = 7;

struct FakeRecord {
    int loadNumber;
};

// Charges what the test sets per name (10 bytes otherwise) and counts.
class FakeManager : public SharedManager {
public:
    // Done here while this class's overrides are still in place; once the base destructor runs, a
    // virtual call no longer reaches them.
    ~FakeManager() override { FreeEveryItemData(); }
    uint32_t Load(const char* name, void* record, uint32_t) override
    {
        // Numbers records from 1 in load order. The return value below is what the cache charges
        // against the budget, not the real record size.
        static_cast<FakeRecord*>(record)->loadNumber = ++loads;
        auto it = charges.find(name);
        return it == charges.end() ? 10 : it->second;
    }
    void FreeData(void*) override { ++frees; }
    uint32_t RecordSize() const override { return sizeof(FakeRecord); }

    std::map<std::string, uint32_t> charges;
    int loads = 0;
    int frees = 0;
};

class SharedDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitSharedData();
        SetSharedBudget(1000);
        RegisterSharedManager(kFakeType, &fake);
    }
    // Runs before the fixture's members are destroyed, so the manager still exists while the cache
    // shuts down.
    void TearDown() override { ShutdownSharedData(); }

    SharedKey Get(const std::string& name, FakeRecord** record = nullptr)
    {
        void* r = nullptr;
        SharedKey key = GetSharedData(kFakeType, name.c_str(), &r);
        if (record) *record = static_cast<FakeRecord*>(r);
        return key;
    }
    // Works out the key from the name again, so a test can release an item without having kept the
    // key from Get.
    void Release(const std::string& name) { ReleaseSharedData(kFakeType, Crc32PaddedName(name.c_str(), 32)); }
    std::vector<SharedKey> UnusedKeys()
    {
        std::vector<SharedKey> keys;
        for (const SharedUnusedEntry& e : SharedUnusedList()) keys.push_back(e.key);
        return keys;
    }
    static SharedKey Key(const std::string& name) { return Crc32PaddedName(name.c_str(), 32); }

    FakeManager fake;
};

TEST_F(SharedDataTest, SecondRequestSharesTheItemAndTheLastReleaseMakesItUnused)
{
    FakeRecord* a = nullptr;
    FakeRecord* b = nullptr;
    SharedKey k1 = Get("PIC.One", &a);
    SharedKey k2 = Get("PIC.One", &b);
    EXPECT_EQ(k1, Key("PIC.One"));
    EXPECT_EQ(k1, k2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fake.loads, 1);
    // The charge belongs to the item, not to the request: two references still cost 10 bytes.
    EXPECT_EQ(SharedBytesInUse(), 10);
    Release("PIC.One");
    EXPECT_TRUE(UnusedKeys().empty());
    Release("PIC.One");
    EXPECT_EQ(UnusedKeys(), std::vector<SharedKey>{k1});

    // Asked for again, it leaves the unused list without a load.
    Get("PIC.One", &b);
    EXPECT_EQ(b, a);
    EXPECT_EQ(fake.loads, 1);
    EXPECT_TRUE(UnusedKeys().empty());
    EXPECT_EQ(fake.frees, 0);
}

TEST_F(SharedDataTest, ItemsStaySortedByKeyAndAreFoundAgain)
{
    std::vector<std::string> names;
    // 7919 and 1000 share no factor, so the 200 numbers are all different but come in scrambled
    // order, which makes insertion hit the middle of the list and not just its end.
    for (int i = 0; i < 200; ++i) names.push_back("N." + std::to_string(i * 7919 % 1000));
    for (const auto& n : names) Get(n);
    EXPECT_EQ(fake.ItemCount(), 200u);
    for (const auto& n : names) {
        const SharedItem* item = fake.FindItem(Key(n));
        ASSERT_NE(item, nullptr) << n;
        EXPECT_EQ(item->referenceCount, 1);
    }
    bool found = true;
    // A miss is reported through the flag; the negative result tells on which side of the stored
    // keys the search ended.
    EXPECT_EQ(fake.FindKey(0, &found), -1); // below the first key
    EXPECT_FALSE(found);
    EXPECT_EQ(fake.FindKey(0xFFFFFFFF, &found), -2); // above the last
    EXPECT_FALSE(found);
}

TEST_F(SharedDataTest, OverBudgetFreesUnusedItemsOldestFirst)
{
    SetSharedBudget(100);
    for (const char* n : {"A", "B", "C", "D"}) {
        fake.charges[n] = 20;
        Get(n);
    }
    for (const char* n : {"B", "A", "C"}) Release(n); // unused: B, A, C
    EXPECT_EQ(SharedBytesInUse(), 80);
    fake.charges["E"] = 45; // 80 + 45 - 100 + 1 = 26 bytes to free: B, then A
    Get("E");
    EXPECT_EQ(fake.frees, 2);
    EXPECT_EQ(fake.FindItem(Key("B")), nullptr);
    EXPECT_EQ(fake.FindItem(Key("A")), nullptr);
    EXPECT_NE(fake.FindItem(Key("C")), nullptr);
    // 80 - 40 + 45: B and A are gone, and C stays because 40 freed bytes already cover the 26
    // needed.
    EXPECT_EQ(SharedBytesInUse(), 85);

    // Not enough unused items: the load still succeeds above the budget.
    fake.charges["F"] = 90;
    // This needs 85 + 90 - 100 + 1 = 76 bytes, but C, the one unused item, gives 20. D and E are
    // held and may not be freed.
    Get("F");
    EXPECT_EQ(fake.FindItem(Key("C")), nullptr);
    EXPECT_EQ(fake.FindItem(Key("F"))->referenceCount, 1);
}

TEST_F(SharedDataTest, LoadOfTheWholeBudgetFreesEverythingUnusedAndCountsAlone)
{
    for (const char* n : {"A", "B"}) Get(n);
    Release("A");
    // A charge equal to the budget takes the special path: the count is set to the new item alone,
    // although B is still held and can be found.
    fake.charges["Big"] = 1000;
    Get("Big");
    EXPECT_EQ(fake.frees, 1);
    EXPECT_EQ(SharedBytesInUse(), 1000); // B's 10 bytes are no longer counted
    EXPECT_NE(fake.FindItem(Key("B")), nullptr);
}

TEST_F(SharedDataTest, FullUnusedListFreesItsOldest)
{
    // The budget is put out of reach, so the length limit of the unused list is the one thing that
    // can cause a free.
    SetSharedBudget(0x7FFFFFFF);
    for (int i = 0; i < kMaxUnusedShared + 1; ++i) Get("U." + std::to_string(i));
    for (int i = 0; i < kMaxUnusedShared; ++i) Release("U." + std::to_string(i));
    // 257 items of 10 bytes. The limit is 256, so the releases so far have just filled the list;
    // the next one pushes out U.0.
    EXPECT_EQ(SharedBytesInUse(), 2570);
    EXPECT_EQ(fake.frees, 0);
    Release("U.256");
    EXPECT_EQ(fake.frees, 1);
    EXPECT_EQ(fake.FindItem(Key("U.0")), nullptr);
    EXPECT_EQ(SharedBytesInUse(), 2560);
    EXPECT_EQ(UnusedKeys().size(), size_t{kMaxUnusedShared});
    EXPECT_EQ(UnusedKeys().back(), Key("U.256"));
}

TEST_F(SharedDataTest, PurgesAndBudgetChanges)
{
    EXPECT_EQ(PurgeSharedCache(kPurgeEverything), 0);
    EXPECT_EQ(SharedBytesInUse(), 0);

    for (const char* n : {"A", "B", "C"}) Get(n);
    Release("A");
    Release("B");
    // Whole items are freed, so asking for 5 bytes gives back 10.
    EXPECT_EQ(PurgeSharedCache(5), 10); // frees A and stops
    EXPECT_EQ(SharedBytesInUse(), 20);
    SetSharedBudget(5); // in use 20 > 5: frees B
    EXPECT_EQ(fake.frees, 2);
    // C alone remains and is held, so the count stays above the new budget of 5.
    EXPECT_EQ(SharedBytesInUse(), 10);
    EXPECT_EQ(PurgeSharedCache(kPurgeEverything), 0); // C is held, yet counted 0
    EXPECT_EQ(SharedBytesInUse(), 0);
    EXPECT_NE(fake.FindItem(Key("C")), nullptr);
}

TEST_F(SharedDataTest, NamesWithOneChecksumAreOneItem)
{
    // The key is the item's whole identity. Two names with the same checksum get one record, and
    // the second request does not load.
    ASSERT_EQ(Key("ITEM.1441"), Key("ITEM.3368"));
    FakeRecord* a = nullptr;
    FakeRecord* b = nullptr;
    Get("ITEM.1441", &a);
    Get("ITEM.3368", &b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(fake.loads, 1);
}

TEST_F(SharedDataTest, RegistrationLimitsAndUnknownTypes)
{
    FakeManager extra[15];
    RegisterSharedManager(kFakeType, &extra[0]); // the id is taken: ignored
    EXPECT_EQ(FindSharedManager(kFakeType), &fake);
    // With the fixture's manager at index 0, these fourteen take 1 to 14 and fill the registry, so
    // a further manager is refused until a slot is given up.
    for (int i = 1; i < 15; ++i) RegisterSharedManager(100 + i, &extra[i]);
    EXPECT_EQ(FindSharedManager(114), &extra[14]);
    EXPECT_EQ(extra[14].registryIndex, 14u);
    FakeManager sixteenth;
    RegisterSharedManager(200, &sixteenth);
    EXPECT_EQ(FindSharedManager(200), nullptr);

    // Pointing the variable at itself gives a value that shows whether the failed request wrote to
    // it.
    void* record = &record;
    EXPECT_EQ(GetSharedData(42, "X", &record), 0u);
    EXPECT_EQ(record, &record); // nothing written
    ReleaseSharedData(42, 1);
    ReleaseSharedData(kFakeType, 12345); // a key it does not hold

    UnregisterSharedManager(101);
    EXPECT_EQ(FindSharedManager(101), nullptr);
    EXPECT_EQ(FindSharedManager(114), &extra[14]);
    RegisterSharedManager(200, &sixteenth);
    EXPECT_EQ(FindSharedManager(200), &sixteenth);
    // These managers live on this test's stack, and TearDown runs after they are gone, so the
    // registry must let go of them here.
    for (int i = 2; i < 15; ++i) UnregisterSharedManager(100 + i);
    UnregisterSharedManager(200);
}

TEST(SharedMemory, BlocksCarryTheirSizeAndALargerRequestIsFatal)
{
    vorn::test::ResourceEngine engine;
    SharedMemoryRecord* r = nullptr;
    SharedKey k = GetSharedData(SharedTypeId::Memory, "MEM.Scratch", &r, 64);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Size(), 64u);
    // The 64 bytes asked for plus 4 more charged with the block.
    EXPECT_EQ(SharedBytesInUse(), 68);
    r->data[63] = 1;
    SharedMemoryRecord* again = nullptr;
    GetSharedData(SharedTypeId::Memory, "MEM.Scratch", &again, 16); // smaller: the same block
    EXPECT_EQ(again, r);
    EXPECT_FATAL(GetSharedData(SharedTypeId::Memory, "MEM.Scratch", &again, 65),
                 "Shared Memory: block MEM.Scratch is smaller than asked for", ".\\system\\sdata");
    // One release for each of the two requests that succeeded.
    ReleaseSharedData(SharedTypeId::Memory, k);
    ReleaseSharedData(SharedTypeId::Memory, k);
}

} // namespace
