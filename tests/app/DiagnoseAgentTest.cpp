// "Diagnose SNMPv3" against the real agent and two scripted devices (one silent, one that
// answers SNMP v2c only): every verdict from a table of settings, the transcripts of one case
// per verdict, the isolation of the tries from each other and from later reads, and Stop.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/Runner.h"
#include "app/SecurityChoices.h"
#include "app/V3Diagnosis.h"
#include "snmpclient/V3Probe.h"
#include "tests/app/RunnerTestSupport.h"
#include "tests/app/ScanTestSupport.h"
#include "tests/support/ScriptedResponder.h"
#include "tests/support/SnmpAgent.h"

namespace snmpwex {
namespace {

using test::AuthProtocol;
using test::PrivProtocol;

// Registers the runner library's environment with GoogleTest, which then owns it and sets it up
// before any test here runs; the pointer is kept only so that the registration runs during static
// initialisation.
[[maybe_unused]] auto* const gLibrary =
    ::testing::AddGlobalTestEnvironment(new test::RunnerLibraryEnvironment);

// Short, so that the tries that must time out (a wrong privacy setting) keep the suite fast;
// the agent on loopback answers within a few milliseconds.
constexpr std::int32_t kTimeoutMicroseconds = 250000;

// A user whose view holds sysDescr only: it authenticates, but may not read sysUpTime.0.
constexpr test::V3User kViewUser{"wex-view", AuthProtocol::SHA, "view-auth-pass", PrivProtocol::AES,
                                 "view-priv-pass"};

TipnsnmpmgrAuthenticationProtocols AuthMode(AuthProtocol aProtocol) {
    // The position is the enum's value minus one, so this relies on kAuthChoices listing the
    // protocols in the enum's order from value 1 on; at() throws std::out_of_range when a value
    // falls outside the table, which is why ConfigFor never calls this for None.
    const auto position = static_cast<std::size_t>(aProtocol) - 1;
    return kAuthChoices.at(position).protocol;
}

TipnsnmpmgrEncodeProtocols EncMode(PrivProtocol aProtocol) {
    // Same mapping as AuthMode, into kPrivChoices: enum value minus one, with at() throwing on a
    // value outside the table.
    const auto position = static_cast<std::size_t>(aProtocol) - 1;
    return kPrivChoices.at(position).protocol;
}

// The form's settings for a fixture user, with the algorithms and pass phrases it names.
struct FormUser {
    std::string user;
    AuthProtocol auth = AuthProtocol::None;
    std::string authPass;
    PrivProtocol priv = PrivProtocol::None;
    std::string privPass;

    // Copies every field of the fixture user into owned strings, so the form stays valid on its
    // own and can be changed freely.
    static FormUser Of(const test::V3User& aUser) {
        return {std::string(aUser.name), aUser.auth, std::string(aUser.authPass), aUser.priv,
                std::string(aUser.privPass)};
    }
    // Returns a changed copy and leaves the pass phrases alone, so the form asks with the wrong
    // algorithm but the user's right pass phrase; that is what makes a case a wrong-algorithm case
    // rather than a wrong-pass case.
    FormUser WithAuth(AuthProtocol aAuth) const {
        FormUser copy = *this;
        copy.auth = aAuth;
        return copy;
    }
    FormUser WithPriv(PrivProtocol aPriv) const {
        FormUser copy = *this;
        copy.priv = aPriv;
        return copy;
    }
};

// Builds a v3 configuration aimed at loopback with the short time-out. The auth and privacy fields
// are set only when the form names a protocol; for None they keep TSNMPConfig's defaults and the
// pass phrase is not copied either.
TSNMPConfig ConfigFor(const FormUser& aForm, std::uint16_t aPort) {
    TSNMPConfig config;
    config.Host = "127.0.0.1";
    config.Port = aPort;
    config.Timeout = kTimeoutMicroseconds;
    config.Version = snmpverV3;
    config.User = aForm.user;
    if (aForm.auth != AuthProtocol::None) {
        config.AuthMode = AuthMode(aForm.auth);
        config.AuthPass = aForm.authPass;
    }
    if (aForm.priv != PrivProtocol::None) {
        config.EncMode = EncMode(aForm.priv);
        config.EncPass = aForm.privPass;
    }
    return config;
}

struct Diagnosed {
    TV3DiagnosisResult result;
    std::vector<std::string> lines;
};

// Runs one diagnosis synchronously: the probe and the hooks share the same stop function, every
// logged line is collected and also passed to aOnLine, and the v2c check uses the user name as the
// community. The hooks capture diagnosed, aOnLine and aConfig by reference, which is fine only
// because diagnosis.Run finishes before this function returns.
Diagnosed Diagnose(const TSNMPConfig& aConfig, const std::function<bool()>& aStop = {},
                   const std::function<void(const std::string&)>& aOnLine = {}) {
    Diagnosed diagnosed;
    const TV3Probe probe(aStop);
    TV3DiagnosisHooks hooks;
    hooks.log = [&diagnosed, &aOnLine](const std::string& aLine) {
        diagnosed.lines.push_back(aLine);
        if (aOnLine) {
            aOnLine(aLine);
        }
    };
    hooks.stopRequested = aStop;
    hooks.answersV2c = [&aConfig] { return AnswersV2c(aConfig, aConfig.User); };
    TV3Diagnosis diagnosis(probe, std::move(hooks));
    diagnosed.result = diagnosis.Run(aConfig);
    // The verdict line is added last, so every transcript ends with it; the Stop test checks
    // lines.back() against this line.
    diagnosed.lines.push_back("Verdict: " + TV3Diagnosis::VerdictText(diagnosed.result, aConfig));
    return diagnosed;
}

// Masks each line on its own first, then masks the whole transcript for the port, so the golden
// files do not depend on the port the agent happened to get.
std::string Masked(const std::vector<std::string>& aLines, std::uint16_t aPort) {
    std::vector<std::string> masked;
    for (const std::string& line : aLines) {
        masked.push_back(test::MaskedDiagnosisLine(line));
    }
    return test::MaskedTranscript(masked, aPort);
}

class DiagnoseAgentTest : public ::testing::Test {
  public:
    // Starts one agent for every test in this fixture. The extra lines use the agent's
    // configuration syntax to create kViewUser with SHA and AES, define a view that includes only
    // the subtree .1.3.6.1.2.1.1.1, and give that user read-only access at the priv level limited
    // to that view.
    static void SetUpTestSuite() {
        test::AgentOptions options;
        options.extraConfig = {"createUser " + std::string(kViewUser.name) + " SHA \"" +
                                   std::string(kViewUser.authPass) + "\" AES \"" +
                                   std::string(kViewUser.privPass) + "\"",
                               "view wexsysdescr included .1.3.6.1.2.1.1.1",
                               "rouser " + std::string(kViewUser.name) + " priv -V wexsysdescr"};
        agent_ = std::make_unique<test::SnmpAgent>(options);
    }
    // Stops the shared agent after the last test in the suite.
    static void TearDownTestSuite() { agent_.reset(); }

  protected:
    static std::uint16_t Port() { return agent_->port(); }
    static std::unique_ptr<test::SnmpAgent> agent_;
};
// Out-of-class definition of the static member; it stays empty until SetUpTestSuite runs.
std::unique_ptr<test::SnmpAgent> DiagnoseAgentTest::agent_;

// One row of the verdict table. rightAuth and rightPriv are the algorithms the diagnosis is
// expected to report as the right ones, and stay nullopt when it should report none. A golden name
// is set for at most one case per verdict.
struct VerdictCase {
    std::string name;
    FormUser form;
    TV3Verdict verdict;
    std::optional<TipnsnmpmgrAuthenticationProtocols> rightAuth = std::nullopt;
    std::optional<TipnsnmpmgrEncodeProtocols> rightPriv = std::nullopt;
    std::string golden = {};  // the transcript's file in golden/, for one case per verdict
};

// Builds the table from fixed cases plus two generated runs. Only the cases with a golden name are
// compared with a transcript file; the rest check the verdict and the reported algorithms only.
std::vector<VerdictCase> AgentCases() {
    const FormUser shaAes = FormUser::Of(test::kUserShaAes);
    std::vector<VerdictCase> cases{
        {"authPriv works", shaAes, TV3Verdict::vdAllWork, {}, {}, "diagnose_all_work.txt"},
        {"noAuthNoPriv works", FormUser::Of(test::kUserNoAuth), TV3Verdict::vdAllWork},
        {"unknown user",
         {"wex-nobody", AuthProtocol::SHA, "nobody-auth-pass", PrivProtocol::None, ""},
         TV3Verdict::vdUnknownUser,
         {},
         {},
         "diagnose_unknown_user.txt"},
        {"user without authentication asked for authNoPriv",
         {std::string(test::kUserNoAuth.name), AuthProtocol::SHA, "some-auth-pass",
          PrivProtocol::None, ""},
         TV3Verdict::vdLevelNotAllowed},
        {"user without privacy asked for authPriv",
         {std::string(test::kUserSha.name), test::kUserSha.auth,
          std::string(test::kUserSha.authPass), PrivProtocol::AES, "some-priv-pass"},
         TV3Verdict::vdLevelNotAllowed,
         {},
         {},
         "diagnose_level_not_allowed.txt"},
        {"wrong authentication pass phrase",
         {shaAes.user, shaAes.auth, "not-the-auth-pass", shaAes.priv, shaAes.privPass},
         TV3Verdict::vdWrongAuthPass,
         {},
         {},
         "diagnose_wrong_auth_pass.txt"},
        {"wrong privacy pass phrase",
         {shaAes.user, shaAes.auth, shaAes.authPass, shaAes.priv, "not-the-priv-pass"},
         TV3Verdict::vdWrongPrivPass,
         {},
         {},
         "diagnose_wrong_priv_pass.txt"},
        {"wrong authentication and privacy algorithms",
         FormUser::Of(test::algorithmUser(AuthProtocol::SHA256, PrivProtocol::AES256))
             .WithAuth(AuthProtocol::SHA)
             .WithPriv(PrivProtocol::AES),
         TV3Verdict::vdWrongAuthAlgorithm, authpHMAC192SHA256, AES256PrivProtocol,
         "diagnose_wrong_auth_and_priv_algorithms.txt"},
        {"no access to the view",
         FormUser::Of(kViewUser),
         TV3Verdict::vdNoAccess,
         {},
         {},
         "diagnose_no_access.txt"},
    };
    // Every authentication algorithm as the right one, asked for with the next in the list.
    for (std::size_t i = 0; i < test::kAuthProtocols.size(); ++i) {
        const AuthProtocol right = test::kAuthProtocols[i];
        // The index wraps around, so the last algorithm is asked for as the first: with i equal to
        // size minus 1, (i + 1) % size is 0.
        const AuthProtocol asked = test::kAuthProtocols[(i + 1) % test::kAuthProtocols.size()];
        cases.push_back({"authentication " + std::string(test::authName(right)) + " asked as " +
                             std::string(test::authName(asked)),
                         FormUser::Of(test::algorithmUser(right)).WithAuth(asked),
                         TV3Verdict::vdWrongAuthAlgorithm, AuthMode(right), std::nullopt,
                         i == 0 ? "diagnose_wrong_auth_algorithm.txt" : ""});
    }
    // Every privacy algorithm as the right one, asked for with the next in the list. SHA's key
    // is shorter than AES-192's and AES-256's, so the two key extensions give different keys.
    for (std::size_t i = 0; i < test::kPrivProtocols.size(); ++i) {
        const PrivProtocol right = test::kPrivProtocols[i];
        // The same wrap-around as for authentication; each privacy user authenticates with SHA, so
        // only the privacy setting is wrong.
        const PrivProtocol asked = test::kPrivProtocols[(i + 1) % test::kPrivProtocols.size()];
        cases.push_back(
            {"privacy " + std::string(test::privName(right)) + " asked as " +
                 std::string(test::privName(asked)),
             FormUser::Of(test::algorithmUser(AuthProtocol::SHA, right)).WithPriv(asked),
             TV3Verdict::vdWrongPrivAlgorithm, std::nullopt, EncMode(right),
             i == 0 ? "diagnose_wrong_priv_algorithm.txt" : ""});
    }
    return cases;
}

// Runs one case and checks the verdict (printing the transcript on failure), both reported
// algorithms, and that neither pass phrase appears in any line. An empty pass phrase is skipped
// because find("") returns 0 for every line and would always fail.
void ExpectCase(const VerdictCase& aCase, std::uint16_t aPort) {
    SCOPED_TRACE(aCase.name);
    const TSNMPConfig config = ConfigFor(aCase.form, aPort);
    const Diagnosed diagnosed = Diagnose(config);
    EXPECT_EQ(diagnosed.result.Verdict, aCase.verdict) << ::testing::PrintToString(diagnosed.lines);
    EXPECT_EQ(diagnosed.result.RightAuth, aCase.rightAuth);
    EXPECT_EQ(diagnosed.result.RightPriv, aCase.rightPriv);
    for (const std::string& line : diagnosed.lines) {
        for (const std::string& secret : {aCase.form.authPass, aCase.form.privPass}) {
            if (!secret.empty()) {
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
            }
        }
    }
    // The golden comparison runs on the masked transcript only.
    if (!aCase.golden.empty()) {
        test::ExpectGolden(Masked(diagnosed.lines, aPort), aCase.golden);
    }
}

// The cases run one after another in a single test against the shared agent, so a case that leaves
// state behind in the process could affect the cases after it.
TEST_F(DiagnoseAgentTest, EveryVerdictFromTheFixturesUsers) {
    for (const VerdictCase& c : AgentCases()) {
        ExpectCase(c, Port());
    }
}

TEST_F(DiagnoseAgentTest, WrongTriesNeverSpoilTheRightSettingsLater) {
    const test::V3User& user = test::algorithmUser(AuthProtocol::SHA512, PrivProtocol::AES256C);
    const FormUser right = FormUser::Of(user);
    // Right, wrong (every other algorithm is tried along the way), right again; then the
    // other way round for a user no try has used yet.
    EXPECT_EQ(Diagnose(ConfigFor(right, Port())).result.Verdict, TV3Verdict::vdAllWork);
    // Each wrong-algorithm try makes the diagnosis search the other algorithms, so this run and
    // the next one exercise many keys for the same user before the right settings are tried again.
    EXPECT_EQ(Diagnose(ConfigFor(right.WithAuth(AuthProtocol::MD5), Port())).result.Verdict,
              TV3Verdict::vdWrongAuthAlgorithm);
    EXPECT_EQ(Diagnose(ConfigFor(right.WithPriv(PrivProtocol::DES), Port())).result.Verdict,
              TV3Verdict::vdWrongPrivAlgorithm);
    EXPECT_EQ(Diagnose(ConfigFor(right, Port())).result.Verdict, TV3Verdict::vdAllWork);

    // A second user with a different authentication algorithm, whose first contact in this test is
    // a wrong try.
    const FormUser fresh = FormUser::Of(test::algorithmUser(AuthProtocol::SHA384));
    // SHA224 is asked where SHA384 is right; the runner's read below then uses the right settings
    // for this same user.
    EXPECT_EQ(Diagnose(ConfigFor(fresh.WithAuth(AuthProtocol::SHA224), Port())).result.Verdict,
              TV3Verdict::vdWrongAuthAlgorithm);
    // The runner's ordinary read of the uptime with the right settings, in the same process.
    test::RecordingHost host;
    // The runner reads through its own path, so this checks that the earlier diagnosis tries did
    // not break an ordinary read made later in the process.
    TRunner runner(host);
    TRunnerSettings settings =
        test::LoopbackSettings(Port(), std::string(test::kUserShaAes.name), TRequestKind::rkUptime);
    settings.version = TSnmpVersionChoice::svV3;
    // The community field carries the v3 user name; no privacy is set, so this read runs at
    // authNoPriv with SHA384.
    settings.community = fresh.user;
    settings.auth = TAuthChoice::acSHA384;
    settings.authPass = fresh.authPass;
    // work must return false and no read may have failed; the host's lines are printed to show why
    // if it does.
    EXPECT_FALSE(runner.work(settings));
    EXPECT_FALSE(runner.HadFailedRead()) << ::testing::PrintToString(host.lines);
}

// Its own agent, started with engineBoots at 2147483647, the largest value a signed 32-bit counter
// holds. The diagnosis must still reach the verdict for a time-window problem and also log the
// exact line about the boots limit.
TEST(DiagnoseBootsTest, EngineAtItsBootLimitIsAClockProblem) {
    test::AgentOptions options;
    options.engineBoots = 2147483647;
    options.ipv6 = false;
    const test::SnmpAgent agent(options);
    const Diagnosed diagnosed = Diagnose(ConfigFor(FormUser::Of(test::kUserShaAes), agent.port()));
    EXPECT_EQ(diagnosed.result.Verdict, TV3Verdict::vdNotInTimeWindow)
        << ::testing::PrintToString(diagnosed.lines);
    EXPECT_NE(std::find(diagnosed.lines.begin(), diagnosed.lines.end(),
                        "Engine boots at the limit 2147483647: the engine answers no "
                        "authenticated request"),
              diagnosed.lines.end());
    // The golden transcript is masked for this agent's port, not the shared one.
    test::ExpectGolden(Masked(diagnosed.lines, agent.port()), "diagnose_clock_or_boots.txt");
}

// Two scripted responders in separate scopes, each closed before the next is made, so both checks
// get a port of their own.
TEST(DiagnoseDeviceTest, SilentPortAndV2cOnlyDevice) {
    const FormUser form = FormUser::Of(test::kUserShaAes);
    {
        // Nothing answers: the discovery and the v2c check each wait one time-out.
        test::ScriptedResponder silent;
        const Diagnosed diagnosed = Diagnose(ConfigFor(form, silent.port()));
        EXPECT_EQ(diagnosed.result.Verdict, TV3Verdict::vdNoAnswer);
        test::ExpectGolden(Masked(diagnosed.lines, silent.port()), "diagnose_no_answer.txt");
    }
    {
        // Answers v1/v2c GETs; SNMPv3 messages do not parse there and go unanswered.
        test::ScriptedResponder v2cOnly([](const test::SnmpRequest&) {
            // Every request gets the same answer, sysUpTime.0 as timeTicks 4200, whatever it asked
            // for.
            return test::Reply::values({test::VarBind::timeTicks("1.3.6.1.2.1.1.3.0", 4200)});
        });
        const Diagnosed diagnosed = Diagnose(ConfigFor(form, v2cOnly.port()));
        EXPECT_EQ(diagnosed.result.Verdict, TV3Verdict::vdV3NotEnabled);
        test::ExpectGolden(Masked(diagnosed.lines, v2cOnly.port()), "diagnose_v3_not_enabled.txt");
        // Exactly one request parsed: the v2c check. Version 1 is the SNMP encoding of v2c, and
        // the community must be the form's user name.
        ASSERT_EQ(v2cOnly.requests().size(), 1U);
        EXPECT_EQ(v2cOnly.requests().front().version, 1);
        EXPECT_EQ(v2cOnly.requests().front().community, form.user);
    }
}

TEST_F(DiagnoseAgentTest, StopEndsTheWaitForAnAnswerAtOnce) {
    // A wrong privacy pass phrase: the authPriv try waits for an answer that never comes.
    FormUser form = FormUser::Of(test::kUserShaAes);
    form.privPass = "not-the-priv-pass";
    TSNMPConfig config = ConfigFor(form, Port());
    // Twenty seconds, so only Stop can end the wait well within the ten-second bound checked at
    // the end.
    config.Timeout = 20 * 1000000;
    std::atomic<bool> stop{false};
    std::future<void> press;
    const auto started = std::chrono::steady_clock::now();
    // Stop is pressed while the authPriv try waits, not between two tries.
    const Diagnosed diagnosed = Diagnose(
        config, [&stop] { return stop.load(); },
        [&stop, &press](const std::string& aLine) {
            // The line that starts with "Level 2 " starts a task that sets stop 300 ms later, once
            // the authPriv try is already waiting, rather than acting between two tries.
            if (aLine.starts_with("Level 2 ")) {
                press = std::async(std::launch::async, [&stop] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    stop = true;
                });
            }
        });
    // Waits for the press task to finish before stop and press go out of scope, because the task
    // writes stop.
    press.wait();
    EXPECT_EQ(diagnosed.result.Verdict, TV3Verdict::vdStopped)
        << ::testing::PrintToString(diagnosed.lines);
    EXPECT_EQ(diagnosed.lines.back(), "Verdict: diagnosis canceled by user");
    // Far less than the time-out: the wait itself ended.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

// A one-second time-out for the discovery, with the diagnosis run on its own thread so that this
// thread can press Stop.
TEST(DiagnoseDeviceTest, StopDuringTheDiscoveryEndsTheDiagnosisAfterIt) {
    test::ScriptedResponder silent;
    TSNMPConfig config = ConfigFor(FormUser::Of(test::kUserShaAes), silent.port());
    config.Timeout = 1000000;
    std::atomic<bool> stop{false};
    auto diagnosis = std::async(std::launch::async,
                                [&] { return Diagnose(config, [&stop] { return stop.load(); }); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until the silent responder has seen a message it could not parse (the v3 discovery),
    // or until ten seconds have passed.
    while (silent.malformedCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop = true;
    // get() waits for the diagnosis thread; the discovery then ends at its time-out and the stop
    // is seen afterwards.
    const Diagnosed diagnosed = diagnosis.get();
    EXPECT_EQ(diagnosed.result.Verdict, TV3Verdict::vdStopped)
        << ::testing::PrintToString(diagnosed.lines);
    // The v2c check never went out.
    EXPECT_EQ(silent.requestCount(), 0U);
}

}  // namespace
}  // namespace snmpwex
