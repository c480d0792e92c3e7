// Observer lists: notification walks without the lock, and observers that add
// or remove observers from inside a notification.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CommonUtil/ExcutorContainer.h"

using commonutil::ExcutorContainer;

namespace {

// Runs scripted additions and removals against an observer list, some from inside a notification,
// and compares the calls made with an expected string. Remove only marks an entry as not
// effective; the entry keeps its place until ClearNotEffective erases it at the start of the next
// notification. That is what lets observers change the list while it is being walked. Later tests
// look at the entries directly and change one list from several threads.
struct INotify {
    virtual ~INotify() = default;
    virtual void OnEvent(int value) = 0;
};

typedef ExcutorContainer<INotify, bool> NotifyList;

// The one notification shape every owner uses.
void Notify(NotifyList& list, int value) {
    if (!list.IsEnable()) return;
    // Erasing is done here, before the loop, since erasing the current entry during the walk would
    // break the iterator.
    list.ClearNotEffective();
    for (auto& entry : list.GetContainer()) {
        // The flag is read when the walk reaches the entry, not when it starts, so removing a
        // later observer takes effect within the same walk.
        if (entry.effective && entry.excutor) entry.excutor->OnEvent(value);
    }
}

class Observer : public INotify {
public:
    Observer(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    void OnEvent(int value) override {
        m_log->push_back(m_name + std::to_string(value));
        if (reaction) {
            // The copy keeps the closure alive while it runs, even though reaction is cleared
            // first. With one_shot set, the first notification changes the list and the second
            // shows only the lasting result.
            auto once = reaction;
            if (one_shot) reaction = nullptr;
            once();
        }
    }
    std::function<void()> reaction;
    bool one_shot = true;

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

std::string Joined(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& s : log) out += (out.empty() ? "" : " ") + s;
    return out;
}

// A scenario: set-up and reactions over observers a..e, two notifications
// (values 1 and 2), and the calls seen.
struct Walk {
    const char* name;
    // Receives raw pointers to all five observers, but only those it adds can be called. Reactions
    // capture the list and the map by reference, so both must outlive the two notifications.
    std::function<void(NotifyList&, std::map<char, Observer*>&)> arrange;
    const char* calls;
};

const Walk kWalks[] = {
    {"CalledInOrderOfFirstAddition",
     [](NotifyList& l, auto& o) {
         l.Add(o['c']);
         l.Add(o['a']);
         l.Add(o['b']);
     },
     "c1 a1 b1 c2 a2 b2"},
    {"AddingTwiceLeavesOneEntry",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         l.Add(o['a']);
     },
     "a1 b1 a2 b2"},
    {"RemoveThenAddKeepsFirstPlace",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         // The entry is only marked, so the Add that follows makes it effective again in its old
         // slot, ahead of b.
         l.Remove(o['a']);
         l.Add(o['a']);
     },
     "a1 b1 a2 b2"},
    {"RemovedIsNotCalled",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         l.Remove(o['a']);
     },
     "b1 b2"},
    {"NullObserversAreIgnored",
     [](NotifyList& l, auto& o) {
         l.Add(nullptr);
         l.Add(o['a']);
         l.Remove(nullptr);
     },
     "a1 a2"},
    {"ObserverRemovingItselfIsNotCalledAgain",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         o['a']->reaction = [&l, &o] { l.Remove(o['a']); };
     },
     "a1 b1 b2"},
    {"ObserverRemovingALaterOneSkipsItAtOnce",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         l.Add(o['c']);
         // c is marked before the walk gets to it, so c1 never appears.
         o['a']->reaction = [&l, &o] { l.Remove(o['c']); };
     },
     "a1 b1 a2 b2"},
    {"ObserverRemovingAnEarlierOneTakesEffectNextTime",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         // a has already been called in this walk, so only the second one leaves it out.
         o['b']->reaction = [&l, &o] { l.Remove(o['a']); };
     },
     "a1 b1 b2"},
    {"ObserverAddedDuringWalkIsCalledInTheSameWalk",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         // The new entry goes to the end and is still reached. A range-for evaluates its end once,
         // so this relies on a container whose end stays valid and behind appended entries, as a
         // linked list's does.
         o['a']->reaction = [&l, &o] { l.Add(o['d']); };
     },
     "a1 b1 d1 a2 b2 d2"},
    {"ChainOfAdditionsRunsToTheEndOfTheList",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         o['a']->reaction = [&l, &o] { l.Add(o['b']); };
         o['b']->reaction = [&l, &o] { l.Add(o['c']); };
     },
     "a1 b1 c1 a2 b2 c2"},
    {"RemovedAndReAddedDuringWalkIsCalledInItsOldPlace",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         l.Add(o['c']);
         // c is marked and made effective again before the walk arrives, so it is called once, in
         // its usual place.
         o['a']->reaction = [&l, &o] {
             l.Remove(o['c']);
             l.Add(o['c']);
         };
     },
     "a1 b1 c1 a2 b2 c2"},
    {"RemovedEarlierOneReAddedLaterStaysInItsOldPlace",
     [](NotifyList& l, auto& o) {
         l.Add(o['a']);
         l.Add(o['b']);
         // a returns to a slot the walk has already passed, so it gets no second call with value
         // 1. The new e lies ahead and is called.
         o['b']->reaction = [&l, &o] {
             l.Remove(o['a']);
             l.Add(o['a']);
             l.Add(o['e']);
         };
     },
     "a1 b1 e1 a2 b2 e2"},
};

class ObserverWalk : public ::testing::TestWithParam<Walk> {};

// GoogleTest finds this overload by argument type and prints the scenario name instead of the raw
// bytes of the struct.
void PrintTo(const Walk& walk, std::ostream* os) { *os << walk.name; }

TEST_P(ObserverWalk, CallsObserversAsExpected) {
    std::vector<std::string> log;
    // Owns the observers for the whole test; it is declared before the list, so the list with its
    // raw pointers is destroyed first.
    std::map<char, std::unique_ptr<Observer>> owned;
    std::map<char, Observer*> observers;
    for (char c : std::string("abcde")) {
        owned[c] = std::make_unique<Observer>(std::string(1, c), &log);
        observers[c] = owned[c].get();
    }
    NotifyList list;
    GetParam().arrange(list, observers);
    Notify(list, 1);
    Notify(list, 2);
    EXPECT_EQ(Joined(log), GetParam().calls);
}

// The scenario name becomes part of the test name, so it must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, ObserverWalk, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& named) { return named.param.name; });

TEST(ObserverList, RemovedEntriesStayUntilTheNextNotification) {
    std::vector<std::string> log;
    Observer a("a", &log), b("b", &log);
    NotifyList list;
    list.Add(&a);
    list.Add(&b);
    list.Remove(&a);
    ASSERT_EQ(list.GetContainer().size(), 2u);
    EXPECT_FALSE(list.GetContainer().front().effective);
    list.ClearNotEffective();
    ASSERT_EQ(list.GetContainer().size(), 1u);
    EXPECT_EQ(list.GetContainer().front().excutor, &b);
    list.RemoveAll();
    EXPECT_TRUE(list.GetContainer().empty());
    EXPECT_TRUE(list.IsEnable());
}

// WAITING is zero, the value a fresh entry's result is expected to have.
enum StepState { WAITING = 0, SUCCESS = 1, FAIL = 2 };

TEST(ObserverList, ModifyStoresAResultPerEntry) {
    std::vector<std::string> log;
    Observer a("a", &log), b("b", &log), never("n", &log);
    ExcutorContainer<INotify, StepState> steps;
    steps.Add(&a);
    steps.Add(&b);
    // Modify on an observer that was never added must not create an entry.
    steps.Modify(&never, FAIL);
    EXPECT_EQ(steps.GetContainer().size(), 2u);
    for (auto& entry : steps.GetContainer()) EXPECT_EQ(entry.ret, WAITING);
    steps.Modify(&b, FAIL);
    // Removing and adding again revives the same entry, so the stored FAIL survives.
    steps.Remove(&b);
    steps.Add(&b);
    EXPECT_EQ(steps.GetContainer().back().ret, FAIL);
    EXPECT_TRUE(steps.GetContainer().back().effective);
}

TEST(ObserverList, EntriesCompareByObserver) {
    std::vector<std::string> log;
    Observer a("a", &log);
    commonutil::ExcutorObj<INotify, bool> first(&a), second(&a), empty(nullptr);
    // Both flags are made to differ, to show that equality looks at the observer pointer alone.
    second.effective = false;
    second.ret = true;
    EXPECT_TRUE(first == second);
    EXPECT_FALSE(first == empty);
    EXPECT_FALSE(empty.effective);
}

TEST(ObserverList, ChangesFromOtherThreadsAreSerialised) {
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Observer>> observers;
    for (int i = 0; i < 64; ++i) observers.push_back(std::make_unique<Observer>("o", &log));
    NotifyList list;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // Each thread has its own observers: thread 1 takes 1, 5, 9 and so on up to 61.
                // The threads therefore contend for the list, never for the same observer.
                for (int i = t; i < 64; i += 4) {
                    list.Add(observers[i].get());
                    if (round % 2) list.Remove(observers[i].get());
                }
                // Held across the clear, because other threads may be adding or marking entries at
                // that moment.
                NotifyList::AutoLock lock(list);
                list.ClearNotEffective();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // One entry for each observer is the upper limit; duplicates left by a race could exceed it.
    EXPECT_LE(list.GetContainer().size(), 64u);
}

}  // namespace
