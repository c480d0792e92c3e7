// Singletons and object holders.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CommonUtil/ObjContainer.h"
#include "CommonUtil/SingleObject.h"

namespace {

// Follows a singleton from lazy creation through its destroy hook and destructor to re-creation,
// and checks that a plain object holder stores a pointer without owning it. The test singletons
// report through static counters or text on stderr, because the object itself is gone by the time
// a result is checked. Those counters outlive the instances, so a test resets them before its
// first GetInstance.
struct Counts {
    int constructed = 0;
    int hook = 0;
    int destroyed = 0;
};
Counts g_counts;

class Service : public commonutil::SingleObject<Service> {
public:
    Service() { ++g_counts.constructed; }
    ~Service() override { ++g_counts.destroyed; }
    void OnObjectDestroy() override { ++g_counts.hook; }
    int value = 0;
};

class Plain : public commonutil::SingleObject<Plain> {};

// A hook that destroys the instance itself: the base must not delete twice.
class SelfReleasing : public commonutil::SingleObject<SelfReleasing> {
public:
    ~SelfReleasing() override { ++deleted; }
    void OnObjectDestroy() override {
        SelfReleasing* self = m_obj;
        // Cleared before the delete, so that when the hook returns no pointer to the dead object
        // is left for DestroyInstance to delete again.
        m_obj = nullptr;
        delete self;
    }
    static int deleted;
};
int SelfReleasing::deleted = 0;

TEST(Singleton, LifeCycle) {
    g_counts = Counts{};
    Service::DestroyInstance();  // nothing yet
    EXPECT_EQ(g_counts.hook, 0);

    Service* first = Service::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Service::GetInstance(), first);
    EXPECT_EQ(g_counts.constructed, 1);
    first->value = 7;

    Service::DestroyInstance();
    EXPECT_EQ(g_counts.hook, 1);
    EXPECT_EQ(g_counts.destroyed, 1);
    // With no instance left, a repeated destroy must run neither the hook nor the destructor.
    Service::DestroyInstance();
    EXPECT_EQ(g_counts.hook, 1);

    Service* fresh = Service::GetInstance();
    EXPECT_EQ(g_counts.constructed, 2);
    // The 0 in place of the 7 stored earlier shows a newly built object. Comparing addresses would
    // not, as the allocator may hand the same memory out again.
    EXPECT_EQ(fresh->value, 0);
    Service::DestroyInstance();
    EXPECT_EQ(g_counts.destroyed, 2);
}

TEST(Singleton, DefaultHookIsEmpty) {
    Plain* p = Plain::GetInstance();
    ASSERT_NE(p, nullptr);
    Plain::DestroyInstance();
    EXPECT_NE(Plain::GetInstance(), nullptr);
    Plain::DestroyInstance();
}

TEST(Singleton, HookThatReleasesTheInstanceItselfIsNotDeletedTwice) {
    SelfReleasing::deleted = 0;
    SelfReleasing::GetInstance();
    SelfReleasing::DestroyInstance();
    EXPECT_EQ(SelfReleasing::deleted, 1);
}

class First : public commonutil::SingleObject<First> {
public:
    void OnObjectDestroy() override { std::fputs("first-hook ", stderr); }
    ~First() override { std::fputs("first-gone ", stderr); }
};
class Second : public commonutil::SingleObject<Second> {
public:
    void OnObjectDestroy() override { std::fputs("second-hook ", stderr); }
    ~Second() override { std::fputs("second-gone ", stderr); }
};
class Explicit : public commonutil::SingleObject<Explicit> {
public:
    ~Explicit() override { std::fputs("explicit-gone ", stderr); }
};

// EXPECT_EXIT runs the block in a child process, so the exit does not end the test run. Explicit
// is destroyed by hand before "exiting" and must not appear again, while Second, built after
// First, goes first. The anchors ^ and $ make any extra or repeated output fail the match.
TEST(SingletonAtExit, NeverDestroyedOnesGoInReverseOrderOfFirstConstruction) {
    EXPECT_EXIT(
        {
            First::GetInstance();
            Explicit::GetInstance();
            Second::GetInstance();
            Explicit::DestroyInstance();
            std::fputs("exiting ", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "^explicit-gone exiting second-hook second-gone first-hook first-gone $");
}

struct Meeting {
    int id = 3;
};

class Holder : public commonutil::ObjContainer<Meeting> {
public:
    Holder() = default;
    explicit Holder(Meeting* m) : commonutil::ObjContainer<Meeting>(m) {}
    Meeting* Raw() const { return m_obj_ptr; }
};

TEST(ObjectHolder, HoldsWithoutOwning) {
    Holder empty;
    EXPECT_EQ(empty.GetObj(), nullptr);
    Meeting m;
    {
        // The inner scope ends the holder while m is still alive. A holder that deleted its object
        // would free a stack variable here.
        Holder given(&m);
        EXPECT_EQ(given.GetObj(), &m);
        EXPECT_EQ(given.Raw(), &m);
    }
    EXPECT_EQ(m.id, 3);  // the holder's end left the object alone
    Meeting other;
    empty.SetObj(&other);
    EXPECT_EQ(empty.GetObj(), &other);
    empty.SetObj(nullptr);
    EXPECT_EQ(empty.GetObj(), nullptr);
}

}  // namespace
