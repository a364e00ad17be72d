/*
 * Checks the panel's +id login. A right key answers OK and sets the logged-in flag, a wrong key
 * answers ERR, and three wrong keys in a row lock the panel, so that it answers IGN to every line.
 * PanelLoginTest adds a helper that returns the reply word after the echo, and a check of the
 * stored flag. PanelShortLockTest builds the panel with a 300 ms ignore period, so a test can wait
 * for the lock to end. Other tests cover a right key resetting the count, a new master key set
 * with +FMW, and +rb dropping the login.
 */
#include "PanelFixture.h"

namespace {

using sim::PanelState;

class PanelLoginTest : public PanelTest {
  protected:
    using PanelTest::PanelTest;

    // The reply word after the echo: "OK", "ERR" or "IGN".
    std::string LoginWord(const std::string& key) {
        const std::string echo = "+id=" + key + "\r";
        client.Write(echo);
        // Two lines are read, the echo and the reply word, for example "+id=1111\rERR\r".
        const std::string reply = client.ReadLines(2);
        // Any other shape comes back as a printable description, so the mismatch shows in the
        // failure message instead of a wrong substring.
        if (!reply.starts_with(echo) || !reply.ends_with("\r"))
            return "unexpected: " + sim::Printable(reply);
        // Cuts off the echo in front and the carriage return at the end, which turns the example
        // above into "ERR".
        return reply.substr(echo.size(), reply.size() - echo.size() - 1);
    }
    bool LoggedIn() {
        return panel.WithState([](const PanelState& s) { return s.loggedIn; });
    }
};

TEST_F(PanelLoginTest, MasterKeyLogsIn) {
    EXPECT_EQ(client.Ask("+id=6183"), "+id=6183\rOK\r");
    EXPECT_TRUE(LoggedIn());
}

TEST_F(PanelLoginTest, ThreeWrongKeysInARowMakeThePanelIgnoreEveryCommand) {
    EXPECT_EQ(client.Ask("+id=1111", "ERR\r"), "+id=1111\rERR\r");
    EXPECT_EQ(LoginWord("1112"), "ERR");
    EXPECT_EQ(LoginWord("1113"), "ERR");
    // The snapshots are taken once the lock is on, so the checks afterwards prove that the locked
    // commands, among them +FMW, +rb and +AD00, neither changed a setting nor rebooted.
    const auto before = Settings();
    const int reboots = panel.WithState([](const PanelState& s) { return s.rebootCount; });
    // Locked: even the right key is ignored, and so is every other command, known or not.
    for (const char* line : {"+id=6183", "+id=1114", "+o", "+o=1234", "+v", "+sp", "+qt", "+rb", "+FH",
                             "+FMW=2468", "+AD00=x", "+zz"}) {
        EXPECT_EQ(client.Ask(line, "IGN\r"), std::string(line) + "\rIGN\r");
    }
    EXPECT_EQ(Settings(), before);
    EXPECT_EQ(panel.WithState([](const PanelState& s) { return s.rebootCount; }), reboots);
    EXPECT_FALSE(LoggedIn());
}

TEST_F(PanelLoginTest, RightKeyResetsTheCountOfWrongKeys) {
    EXPECT_EQ(LoginWord("0001"), "ERR");
    EXPECT_EQ(LoginWord("0002"), "ERR");
    EXPECT_EQ(LoginWord("6183"), "OK");
    // Only two wrong keys have come since the right one, so the panel is not locked, but these
    // keys did clear the logged-in flag.
    EXPECT_EQ(LoginWord("0003"), "ERR");
    EXPECT_EQ(LoginWord("0004"), "ERR");
    EXPECT_FALSE(LoggedIn());
    EXPECT_EQ(LoginWord("6183"), "OK");
    EXPECT_TRUE(LoggedIn());
}

class PanelShortLockTest : public PanelLoginTest {
  protected:
    PanelShortLockTest() : PanelLoginTest(ShortLock()) {}
    static sim::Options ShortLock() {
        sim::Options options;
        // This is far below the 60000 ms default that ParseProgramOptions gives, so the wait below
        // ends quickly.
        options.ignorePeriodMs = 300;
        return options;
    }
};

TEST_F(PanelShortLockTest, CommandsAnswerAgainWhenThePeriodIsOver) {
    for (const char* key : {"1111", "2222", "3333"})
        EXPECT_EQ(LoginWord(key), "ERR");
    // The third wrong key has locked the panel.
    EXPECT_EQ(client.Ask("+o", "IGN\r"), "+o\rIGN\r");
    // Far more than the period set here means the option did not reach the panel.
    ASSERT_TRUE(WaitUntil(panel.WithState([](const PanelState& s) { return s.ignoreUntil; }),
                          std::chrono::seconds(5)));
    // Once the period has passed, +o answers normally again with 0050.
    EXPECT_EQ(client.Ask("+o"), "+o\r0050\rOK\r");
    EXPECT_EQ(LoginWord("6183"), "OK");
    EXPECT_TRUE(LoggedIn());
    // The count starts afresh after the period.
    EXPECT_EQ(LoginWord("1111"), "ERR");
    EXPECT_EQ(LoginWord("1111"), "ERR");
    // Only two wrong keys since the period ended, so the right key still gets in.
    EXPECT_EQ(LoginWord("6183"), "OK");
}

TEST_F(PanelLoginTest, NewMasterKeyIsTheLoginKeyAndRebootForgetsTheLogin) {
    EXPECT_EQ(client.Ask("+FMW=2468"), "+FMW=2468\rOK\r");
    // After +FMW=2468 the old key 6183 is refused as a login key.
    EXPECT_EQ(LoginWord("6183"), "ERR");
    EXPECT_EQ(LoginWord("2468"), "OK");
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(client.Ask("+rb"), "+rb\rOK\r");
    // The reboot clears the logged-in flag.
    EXPECT_FALSE(LoggedIn());
}

} // namespace
