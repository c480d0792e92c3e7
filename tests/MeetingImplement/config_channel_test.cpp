// The feature channel against a recording configuration centre: how the
// local and net feature lists become centre calls, the terminal properties
// that the centre reads back, and the channel's attachment to the centre.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CustomValueDB.h"
#include "IComponentFactory.h"
#include "IConfigCenter.h"
#include "LogCapture.h"
#include "runtime/AppConfig.h"
#include "runtime/ConfigChannel.h"

using meetingcore::ConfigChannel;

namespace {

// One recorded centre call. Operations that carry no value or conditions leave those fields empty.
// Only LocalSet fills null_conditions and count, so a null condition array can be told apart from
// a non-null array of length 0.
struct Call {
    std::string op;
    std::string key;
    std::string value;
    std::vector<std::pair<std::string, std::string>> conditions;
    bool null_conditions = false;
    RV_UINT32 count = 0;
};

// Records every call; answers TRUE.
class RecordingCenter : public IConfigCenter {
public:
    virtual ~RecordingCenter() = default;
    HRESULT QueryInterface(REFIID, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0 and nothing is deleted when it returns there, because the tests own
    // the centre as a plain object. ULONG is unsigned, so one Release too many wraps to a huge
    // number and fails a check for 0.
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }

    BOOL Set(const char* key, const char* value) override {
        calls.push_back({"Set", key, value, {}, false, 0});
        return TRUE;
    }
    // Records the key alone and leaves buffer and length untouched, so tests can check that a read
    // was forwarded but not what it returned.
    BOOL Get(const char* key, char*, RV_UINT32*) override {
        calls.push_back({"Get", key, "", {}, false, 0});
        return TRUE;
    }
    BOOL Remove(const char* key) override {
        calls.push_back({"Remove", key, "", {}, false, 0});
        return TRUE;
    }
    BOOL Clear() override {
        calls.push_back({"Clear", "", "", {}, false, 0});
        return TRUE;
    }
    RV_UINT32 Size() override { return static_cast<RV_UINT32>(calls.size()); }
    // The typed setters answer TRUE without a record. A switch shows up in calls only if the
    // channel sends it as text through Set or LocalSet.
    BOOL SetBool(const char*, RV_INT32) override { return TRUE; }
    BOOL SetInt64(const char*, RV_INT64) override { return TRUE; }
    BOOL SetDouble(const char*, double) override { return TRUE; }
    BOOL LocalSet(const char* key, const Condition* conditions, RV_UINT32 count, const char* value) override {
        Call c{"LocalSet", key, value, {}, conditions == nullptr, count};
        // The null test keeps a missing array from being read even when count is not zero.
        // Property and Value are copied into strings, so the record does not depend on the
        // caller's array after the call.
        for (RV_UINT32 i = 0; conditions && i < count; ++i) {
            c.conditions.emplace_back(conditions[i].Property, conditions[i].Value);
        }
        calls.push_back(c);
        return TRUE;
    }
    BOOL LocalGet(const char* key, char*, RV_UINT32*) override {
        calls.push_back({"LocalGet", key, "", {}, false, 0});
        return TRUE;
    }
    // Kept as a plain pointer and not owned, so the channel has to detach before it dies. The
    // change is counted in source_changes rather than added to calls, which is why calls is still
    // empty after Init.
    BOOL SetPropertySource(IGetClientProperty* s) override {
        source = s;
        ++source_changes;
        return TRUE;
    }
    IGetClientProperty* GetPropertySource() override { return source; }
    // Writes through v without a test, as GetInt64 and GetDouble do, so the channel has to refuse
    // a null result pointer before forwarding.
    BOOL GetBool(const char* key, RV_INT32* v) override {
        calls.push_back({"GetBool", key, "", {}, false, 0});
        *v = 1;
        return TRUE;
    }
    BOOL GetInt64(const char* key, RV_INT64* v) override {
        calls.push_back({"GetInt64", key, "", {}, false, 0});
        *v = 1;
        return TRUE;
    }
    BOOL GetDouble(const char* key, double* v) override {
        calls.push_back({"GetDouble", key, "", {}, false, 0});
        *v = 1;
        return TRUE;
    }

    // Returns copies in call order, so a result stays valid after calls is cleared or grows.
    std::vector<Call> Named(const std::string& op) const {
        std::vector<Call> out;
        for (const Call& c : calls) {
            if (c.op == op) out.push_back(c);
        }
        return out;
    }

    std::vector<Call> calls;
    IGetClientProperty* source = nullptr;
    int source_changes = 0;
    ULONG refs = 0;
};

// Hands out the centre, or refuses it.
class CenterFactory : public IComponentFactory {
public:
    virtual ~CenterFactory() = default;
    // A null centre is allowed and makes QueryInterface refuse, which is how a failing Init is
    // produced.
    explicit CenterFactory(RecordingCenter* center) : center_(center) {}
    HRESULT QueryInterface(REFIID iid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!center_ || !(iid == IID_IConfigCenter)) return E_NOINTERFACE;
        // The reference taken here belongs to the caller, as COM requires. It is the one that
        // brings refs to 1 after Init and that UnInit gives back.
        center_->AddRef();
        *ppv = static_cast<IConfigCenter*>(center_);
        return S_OK;
    }
    // Fixed counts, since the factory is a plain object in each test and its lifetime does not
    // follow its references.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    // The centre is available through QueryInterface alone; a channel that tried to create one
    // would get E_NOTIMPL.
    HRESULT CreateComponent(REFCLSID, REFIID, IUnknown*, void** ppv) override {
        if (ppv) *ppv = nullptr;
        return E_NOTIMPL;
    }

private:
    RecordingCenter* center_;
};

class FeatureChannel : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so each test starts with an
    // attached channel.
    void SetUp() override { ASSERT_TRUE(channel.Init(&factory)); }

    void LoadLocal(const std::string& text) {
        channel.LoadLocalFeature(text.c_str(), static_cast<RV_INT32>(text.size()));
    }
    void LoadNet(const std::string& text) { channel.LoadNetFeature(text.c_str(), static_cast<RV_INT32>(text.size())); }

    // The order of these members matters. The factory takes the centre's address, and the channel
    // comes last so that it is destroyed first: its destructor still calls the centre to detach
    // and release.
    RecordingCenter center;
    CenterFactory factory{&center};
    ConfigChannel channel;
};

struct LocalRuleCase {
    const char* name;
    const char* list;
    // Expected LocalSet calls: key, value, conditions (null when none).
    std::vector<Call> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LocalRuleCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const LocalRuleCase& c, std::ostream* os) { *os << c.name; }

// Builds an expected call. No conditions means a null array with count 0, not an empty array:
// Local("a.b", "2") expects null_conditions true, while one condition expects false and count 1.
Call Local(const char* key, const char* value, std::vector<std::pair<std::string, std::string>> conditions = {}) {
    Call c{"LocalSet", key, value, conditions, conditions.empty(), static_cast<RV_UINT32>(conditions.size())};
    return c;
}

// Each case gets its own fixture object, so calls recorded for one list cannot leak into the next.
class LocalRules : public FeatureChannel, public ::testing::WithParamInterface<LocalRuleCase> {};

TEST_P(LocalRules, BecomeLocalSetCalls) {
    LoadLocal(GetParam().list);
    std::vector<Call> got = center.Named("LocalSet");
    const std::vector<Call>& want = GetParam().expected;
    // Has to be an ASSERT: the loop indexes got by the size of want and would read past its end if
    // fewer calls arrived.
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].key, got[i].key) << i;
        EXPECT_EQ(want[i].value, got[i].value) << i;
        EXPECT_EQ(want[i].count, got[i].count) << i;
        // Count is 0 for both a null and an empty array, so only this comparison shows that the
        // channel passes null for "conditions":{}.
        EXPECT_EQ(want[i].null_conditions, got[i].null_conditions) << i;
        EXPECT_EQ(want[i].conditions, got[i].conditions) << i;
    }
}

// The cases separate skipping a rule from stopping a code. Missing or non-object conditions end
// that code's list: "x" and "y" are both lost for "a", yet "b" still loads. A missing, null or
// empty value, or a condition whose value is not text, drops only its own rule. Numbers become
// text: -7 gives "-7" and 1.5 gives "1.500000" with six decimals, while 3000000000, above the
// signed 32-bit maximum of 2147483647, gives no call.
INSTANTIATE_TEST_SUITE_P(
    Lists, LocalRules,
    ::testing::Values(
        LocalRuleCase{"TextWithConditionThenNumberWithEmptyConditions",
                      R"({"a.b":[{"value":"on","conditions":{"os":"Linux"}},{"value":2,"conditions":{}}]})",
                      {Local("a.b", "on", {{"os", "Linux"}}), Local("a.b", "2")}},
        LocalRuleCase{
            "FirstRuleWithoutConditionsStopsTheCode",
            R"({"a":[{"value":"x"},{"value":"y","conditions":{"os":"Linux"}}],"b":[{"value":true,"conditions":{}}]})",
            {Local("b", "true")}},
        LocalRuleCase{"EmptyValueSkipsOnlyThatRule",
                      R"({"a":[{"value":"","conditions":{}},{"value":true,"conditions":{}}]})",
                      {Local("a", "true")}},
        LocalRuleCase{
            "NumbersAsText",
            R"({"f":[{"value":1.5,"conditions":{}}],"n":[{"value":-7,"conditions":{}}],"u":[{"value":3000000000,"conditions":{}}]})",
            {Local("f", "1.500000"), Local("n", "-7")}},
        LocalRuleCase{"FalseAndSeveralConditionsInOrder",
                      R"({"k":[{"value":false,"conditions":{"brand":"X","cpuModel":"Y"}}]})",
                      {Local("k", "false", {{"brand", "X"}, {"cpuModel", "Y"}})}},
        LocalRuleCase{"RuleWithoutValueOrNotAnObjectSkipped",
                      R"({"k":[{"conditions":{}},5,{"value":null,"conditions":{}},{"value":"v","conditions":{}}]})",
                      {Local("k", "v")}},
        LocalRuleCase{"ConditionsNotAnObjectStopsTheCode",
                      R"({"k":[{"value":"v","conditions":[1]},{"value":"w","conditions":{}}]})",
                      {}},
        LocalRuleCase{"ConditionWithNonTextValueSkipsThatRule",
                      R"({"k":[{"value":"v","conditions":{"os":3}},{"value":"w","conditions":{"os":"Linux"}}]})",
                      {Local("k", "w", {{"os", "Linux"}})}},
        LocalRuleCase{"MembersThatAreNotArraysIgnored",
                      R"({"a":"x","b":{},"c":[{"value":"1","conditions":{}}]})",
                      {Local("c", "1")}},
        LocalRuleCase{"RootNotAnObject", R"([{"value":"1","conditions":{}}])", {}},
        LocalRuleCase{"ParseError", R"({"a":[)", {}}),
    [](const ::testing::TestParamInfo<LocalRuleCase>& param_info) { return std::string(param_info.param.name); });

// The first text is a valid list, so the passed size decides and not the terminator. The second
// call has a usable size but no text.
TEST_F(FeatureChannel, LocalListOfSizeZeroLoadsNothing) {
    channel.LoadLocalFeature(R"({"a":[{"value":"1","conditions":{}}]})", 0);
    channel.LoadLocalFeature(nullptr, 10);
    EXPECT_TRUE(center.Named("LocalSet").empty());
}

// A numeric value, a numeric code and a bare string are each skipped without ending the list, so
// "c" after them still loads. Booleans reach the centre as the text "true" or "false".
TEST_F(FeatureChannel, NetListSetsBooleanSwitchesOnly) {
    LoadNet(
        R"([{"code":"a","value":true},{"code":"b","value":1},{"code":3,"value":false},"x",{"code":"c","value":false}])");
    std::vector<Call> got = center.Named("Set");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ("a", got[0].key);
    EXPECT_EQ("true", got[0].value);
    EXPECT_EQ("c", got[1].key);
    EXPECT_EQ("false", got[1].value);
}

// Three refusals share the final check: a root that is not an array, text that does not parse, and
// a negative size given with an otherwise valid list.
TEST_F(FeatureChannel, NetListWhoseRootIsAnObjectSetsNothing) {
    testlog::LogCapture log;
    LoadNet(R"({"code":"a","value":true})");
    EXPECT_TRUE(log.Contains("AppComponent::LoadNetFeature !objDoc.IsArray().\n"));
    LoadNet("[");
    channel.LoadNetFeature(R"([{"code":"a","value":true}])", -1);
    EXPECT_TRUE(center.Named("Set").empty());
}

TEST_F(FeatureChannel, ReloadLoadsTheDocumentListsAndSkipsStoredListsWithoutDatabase) {
    meetingcore::AppConfig config;
    ASSERT_TRUE(config.LoadConfig(
        "<root><AppCustomParam>"
        "<Param Name=\"DefaultLocalFeature\" Value='{\"rvp.ss.enable\":[{\"value\":\"1\",\"conditions\":{}}]}'/>"
        "<Param Name=\"DefaultNetFeature\" Value='[{\"code\":\"avcore.trans.qos.nack\",\"value\":true}]'/>"
        "</AppCustomParam></root>"));
    // Both flags are set but the database is null, so the two calls checked below can only come
    // from the document.
    EXPECT_TRUE(channel.ReloadFeature(&config, nullptr, true, true));
    ASSERT_EQ(1u, center.Named("LocalSet").size());
    EXPECT_EQ("rvp.ss.enable", center.Named("LocalSet")[0].key);
    ASSERT_EQ(1u, center.Named("Set").size());
    EXPECT_EQ("avcore.trans.qos.nack", center.Named("Set")[0].key);

    center.calls.clear();
    // With both flags off nothing loads, the document's lists included, and the result is FALSE.
    EXPECT_FALSE(channel.ReloadFeature(&config, nullptr, false, false));
    EXPECT_TRUE(center.calls.empty());
    // The document's lists load whichever flag is set.
    EXPECT_TRUE(channel.ReloadFeature(&config, nullptr, false, true));
    EXPECT_EQ(1u, center.Named("LocalSet").size());
    EXPECT_EQ(1u, center.Named("Set").size());
}

TEST_F(FeatureChannel, StoredListsAreReadWithOneLargerRetry) {
    meetingcore::AppConfig config;
    // The "pad" member is text and not an array, so it adds length without adding a rule. The
    // whole list is 6058 bytes: too long for 5120, short enough for the retry.
    meetingcore::testdb::CustomValueDB db;
    // A local list too long for the first buffer of 5120 bytes.
    std::string local = R"({"stored.local":[{"value":"on","conditions":{}}],"pad":")" + std::string(6000, 'p') + "\"}";
    db.values["App.Local.Feature.Data"] = local;
    db.values["App.Net.Feature.Data"] = R"([{"code":"stored.net","value":false}])";
    EXPECT_TRUE(channel.ReloadFeature(&config, &db, true, true));

    // offered holds the buffer size of each read attempt. The second is five times the first, 5 *
    // 5120 = 25600.
    ASSERT_EQ(2u, db.offered["App.Local.Feature.Data"].size());
    EXPECT_EQ(5120u, db.offered["App.Local.Feature.Data"][0]);
    EXPECT_EQ(25600u, db.offered["App.Local.Feature.Data"][1]);
    ASSERT_EQ(1u, center.Named("LocalSet").size());
    EXPECT_EQ("stored.local", center.Named("LocalSet")[0].key);
    // The net read starts from the size the local read left.
    ASSERT_EQ(1u, db.offered["App.Net.Feature.Data"].size());
    // Here that size is 6058 rather than 5120. The short net list fits in it, so there is no
    // second attempt.
    EXPECT_EQ(static_cast<RV_UINT32>(local.size()), db.offered["App.Net.Feature.Data"][0]);
    ASSERT_EQ(1u, center.Named("Set").size());
    EXPECT_EQ("stored.net", center.Named("Set")[0].key);
    EXPECT_EQ("false", center.Named("Set")[0].value);
}

// The config is never loaded and holds no lists, so each recorded call must come from the
// database. The third argument of ReloadFeature selects the stored local list, the fourth the
// stored net list.
TEST_F(FeatureChannel, StoredListsFollowTheFlagsAndFailuresGiveUp) {
    meetingcore::AppConfig config;
    meetingcore::testdb::CustomValueDB db;
    db.values["App.Net.Feature.Data"] = R"([{"code":"stored.net","value":true}])";
    EXPECT_TRUE(channel.ReloadFeature(&config, &db, false, true));
    // Uses count rather than the index operator, which would insert an empty entry for the key.
    EXPECT_EQ(0u, db.offered.count("App.Local.Feature.Data"));
    EXPECT_EQ(1u, center.Named("Set").size());

    center.calls.clear();
    db.offered.clear();
    // The result is still TRUE although both reads fail: it does not tell whether a list was
    // found.
    EXPECT_TRUE(channel.ReloadFeature(&config, &db, true, false));
    // No stored local list: two tries, then nothing.
    EXPECT_EQ(2u, db.offered["App.Local.Feature.Data"].size());
    EXPECT_EQ(0u, db.offered.count("App.Net.Feature.Data"));
    EXPECT_TRUE(center.calls.empty());
}

// An empty list counts as absent. It must not reach the parser, where it would be logged as a
// parse error, nor be announced as a default list.
TEST_F(FeatureChannel, EmptyDefaultListsLoadAndLogNothing) {
    testlog::LogCapture log;
    meetingcore::AppConfig config;
    ASSERT_TRUE(
        config.LoadConfig("<root><AppCustomParam><Param Name=\"DefaultLocalFeature\" Value=\"\"/>"
                          "<Param Name=\"DefaultNetFeature\" Value=\"\"/></AppCustomParam></root>"));
    EXPECT_TRUE(channel.ReloadFeature(&config, nullptr, true, true));
    EXPECT_TRUE(center.calls.empty());
    EXPECT_FALSE(log.Contains("ReloadFeature")) << log.Text();
    EXPECT_FALSE(log.Contains("LoadNetFeature")) << log.Text();
}

TEST_F(FeatureChannel, ListsThatDoNotParseAreLoggedEachWithItsOwnLine) {
    testlog::LogCapture log;
    channel.LoadLocalFeature("{\"a\":[", 6);
    channel.LoadNetFeature("[", 1);
    EXPECT_TRUE(log.Contains("AppComponent::LoadLocalFeature objDoc.HasParseError.\n")) << log.Text();
    EXPECT_TRUE(log.Contains("AppComponent::LoadNetFeature objDoc.HasParseError().\n")) << log.Text();
    EXPECT_TRUE(center.calls.empty());
}

// The net flag is off, yet the net default is still loaded and logged. Both lists are valid but
// hold no entries, so the log lines do not depend on a centre call.
TEST_F(FeatureChannel, DocumentListsAreLoggedByKind) {
    testlog::LogCapture log;
    meetingcore::AppConfig config;
    ASSERT_TRUE(
        config.LoadConfig("<root><AppCustomParam>"
                          "<Param Name=\"DefaultLocalFeature\" Value='{\"a\":[]}'/>"
                          "<Param Name=\"DefaultNetFeature\" Value='[]'/>"
                          "</AppCustomParam></root>"));
    EXPECT_TRUE(channel.ReloadFeature(&config, nullptr, true, false));
    EXPECT_TRUE(log.Contains("AppComponent::ReloadFeature load app default local feature : {\"a\":[]}.\n"))
        << log.Text();
    EXPECT_TRUE(log.Contains("AppComponent::ReloadFeature load app default net feature : [].\n")) << log.Text();
}

// The line holds key, value and number of conditions, here "k,v,condNum:1" for the single "os"
// condition.
TEST_F(FeatureChannel, LocalSetIsLogged) {
    testlog::LogCapture log;
    LoadLocal(R"({"k":[{"value":"v","conditions":{"os":"Linux"}}]})");
    EXPECT_TRUE(log.Contains("ConfigChannel::LocalSet k,v,condNum:1.\n")) << log.Text();
}

// Reads the configuration document at CORVANA_CONFIG_XML instead of a made-up one. The test fixes
// its exact content: no local rules and three net switches in this order, so adding, removing or
// moving a switch there means changing the checks here.
TEST_F(FeatureChannel, EmbeddedDocumentSwitchesTheThreeQosCodesOn) {
    // Binary mode hands the bytes to the parser as stored, without newline conversion.
    std::ifstream in(CORVANA_CONFIG_XML, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    meetingcore::AppConfig config;
    ASSERT_TRUE(config.LoadConfig(text.str()));
    EXPECT_TRUE(channel.ReloadFeature(&config, nullptr, true, true));
    EXPECT_TRUE(center.Named("LocalSet").empty());
    std::vector<Call> set = center.Named("Set");
    ASSERT_EQ(3u, set.size());
    EXPECT_EQ("avcore.trans.qos.bwadp", set[0].key);
    EXPECT_EQ("avcore.trans.qos.bwest", set[1].key);
    EXPECT_EQ("avcore.trans.qos.nack", set[2].key);
    for (const Call& c : set) EXPECT_EQ("true", c.value);
}

// The channel itself has to turn down null and empty arguments: the recorder builds strings from
// the keys and writes through the result pointers, and calls must stay empty until the valid half
// begins.
TEST_F(FeatureChannel, ForwardingRefusesMissingArguments) {
    char buffer[8];
    RV_UINT32 len = sizeof(buffer);
    char empty[] = "";
    char key[] = "k";
    EXPECT_FALSE(channel.Set(empty, key));
    EXPECT_FALSE(channel.Set(nullptr, key));
    EXPECT_FALSE(channel.Set(key, nullptr));
    EXPECT_FALSE(channel.Get(key, nullptr, &len));
    EXPECT_FALSE(channel.LocalGet("", buffer, &len));
    // A null condition array with count 0 is allowed, as the local rules show, so the missing
    // value is what causes the refusal here.
    EXPECT_FALSE(channel.LocalSet("k", nullptr, 0, nullptr));
    EXPECT_FALSE(channel.Remove(""));
    EXPECT_FALSE(channel.GetBool("k", nullptr));
    EXPECT_TRUE(center.calls.empty());

    EXPECT_TRUE(channel.Get(key, buffer, &len));
    EXPECT_TRUE(channel.LocalGet("k", buffer, &len));
    EXPECT_TRUE(channel.Remove("k"));
    RV_INT32 b = 0;
    RV_INT64 i = 0;
    double d = 0;
    EXPECT_TRUE(channel.GetBool("k", &b));
    EXPECT_TRUE(channel.GetInt64("k", &i));
    EXPECT_TRUE(channel.GetDouble("k", &d));
    // Six accepted reads and removes, one centre call each. The count also shows that none of the
    // refused calls above got through.
    EXPECT_EQ(6u, center.calls.size());
}

TEST_F(FeatureChannel, UnInitDetachesClearsAndReleases) {
    // The source is held as its interface base, whose address inside the channel may differ from
    // the channel's own. The cast back makes the two pointers comparable.
    EXPECT_EQ(&channel, static_cast<ConfigChannel*>(center.source));
    EXPECT_EQ(1u, center.refs);
    channel.UnInit();
    EXPECT_EQ(nullptr, center.source);
    EXPECT_EQ(1u, center.Named("Clear").size());
    EXPECT_EQ(0u, center.refs);
    char key[] = "k";
    char value[] = "v";
    // After UnInit the channel has no centre, so even valid arguments give FALSE.
    EXPECT_FALSE(channel.Set(key, value));
    // A repeated UnInit has nothing left to undo; another Clear would raise the count to 2.
    channel.UnInit();
    EXPECT_EQ(1u, center.Named("Clear").size());
}

// Built without the fixture, whose SetUp insists that Init succeeds. The factory can be missing,
// or present but refusing the centre.
TEST(FeatureChannelInit, FailsWithoutFactoryOrCentre) {
    ConfigChannel channel;
    EXPECT_FALSE(channel.Init(nullptr));
    CenterFactory refusing(nullptr);
    EXPECT_FALSE(channel.Init(&refusing));
    // Without a centre the lists load nothing and nothing fails.
    channel.LoadNetFeature(R"([{"code":"a","value":true}])", 30);
    char key[] = "a";
    char value[] = "true";
    EXPECT_FALSE(channel.Set(key, value));
}

// No UnInit call here: leaving the inner block must detach the source and give back the reference,
// otherwise the centre would keep a pointer to a dead channel.
TEST(FeatureChannelInit, DestructorDetachesFromTheCentre) {
    RecordingCenter center;
    CenterFactory factory(&center);
    {
        ConfigChannel channel;
        ASSERT_TRUE(channel.Init(&factory));
    }
    EXPECT_EQ(nullptr, center.source);
    EXPECT_EQ(0u, center.refs);
}

// No Init is needed, since the properties are held by the channel and not by the centre. Names are
// matched exactly as written here, and a filled field such as deviceModel is still refused when it
// is not among the served names.
TEST(TerminalProperties, ServedByNameWithTheCentresLengthRule) {
    ConfigChannel channel;
    meetingcore::TerminalDeviceInfo info;
    info.deviceName = "desk01";
    info.deviceModel = "model-not-served";
    info.os = "Linux";
    info.camaraModel = "cam";
    channel.SetPropertyValue(info);

    char buffer[16];
    // The 'z' fill shows which bytes a call wrote.
    std::memset(buffer, 'z', sizeof(buffer));
    // The length goes in as capacity and comes out as the full length of the value. With capacity
    // 4, "desk01" gives the bytes "desk" and length 6, so a length above the capacity tells the
    // caller that the text was cut.
    RV_UINT32 len = 4;
    EXPECT_TRUE(channel.GetPropertyValue("deciveName", buffer, &len));
    EXPECT_EQ(6u, len);
    EXPECT_EQ(0, std::memcmp(buffer, "desk", 4));
    EXPECT_EQ('z', buffer[4]);  // no terminator when cut

    // Reset before each read because the previous call overwrote it. "Linux" returns 5: the
    // terminator is written when there is room but not counted.
    len = sizeof(buffer);
    EXPECT_TRUE(channel.GetPropertyValue("os", buffer, &len));
    EXPECT_EQ(5u, len);
    EXPECT_STREQ("Linux", buffer);

    len = sizeof(buffer);
    // A served name whose field was never filled succeeds with an empty text, unlike an unknown
    // name.
    EXPECT_TRUE(channel.GetPropertyValue("speaker", buffer, &len));
    EXPECT_EQ(0u, len);
    EXPECT_STREQ("", buffer);

    std::memset(buffer, 'z', sizeof(buffer));
    len = sizeof(buffer);
    // A refused name leaves both buffer and length as they were, so the length is still 16 after
    // two refusals.
    EXPECT_FALSE(channel.GetPropertyValue("deviceModel", buffer, &len));
    EXPECT_FALSE(channel.GetPropertyValue("unknown", buffer, &len));
    EXPECT_EQ(sizeof(buffer), len);
    EXPECT_EQ('z', buffer[0]);
    // A null buffer is refused, so it cannot be used to ask for the length alone.
    EXPECT_FALSE(channel.GetPropertyValue("os", nullptr, &len));
    EXPECT_FALSE(channel.GetPropertyValue("os", buffer, nullptr));
}

// The properties are set after Init, which shows that the source registered earlier serves current
// values and needs no second registration.
TEST(TerminalProperties, CentreReadsThemThroughTheRegisteredSource) {
    RecordingCenter center;
    CenterFactory factory(&center);
    ConfigChannel channel;
    ASSERT_TRUE(channel.Init(&factory));
    meetingcore::TerminalDeviceInfo info;
    info.brand = "Acme";
    channel.SetPropertyValue(info);
    // An ASSERT, because the pointer is dereferenced below.
    ASSERT_NE(nullptr, center.source);
    char buffer[8];
    RV_UINT32 len = sizeof(buffer);
    EXPECT_TRUE(center.source->GetPropertyValue("brand", buffer, &len));
    EXPECT_STREQ("Acme", buffer);
}

}  // namespace
