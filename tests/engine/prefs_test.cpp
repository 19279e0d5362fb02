// The preference store: round trips of every type, unreadable files set aside, flushes at the
// end of a frame, and a writer killed at random moments.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/support/probes.h"
#include "support/killed_child.h"

using namespace probes;
using engine::Prefs;
using nlohmann::json;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Reads in binary so the bytes can be compared exactly. A file that can't be opened gives an empty
// string, the same result as a file with nothing in it.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Picks out the log lines that begin with "Prefs:", since rfind with position 0 matches only at
// the start. The log is shared by the whole process, so a test clears it before the step whose
// lines it wants to count.
Lines prefsLines() {
    Lines out;
    for (auto& l : engine::log::lines())
        if (l.rfind("Prefs:", 0) == 0) out.push_back(l);
    return out;
}

// Gives each test its own data folder under the system's temporary directory. SetUp removes the
// folder but does not create it, so a test that doesn't create it itself also relies on the store
// doing so at its first flush.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setEcho(false);
        engine::log::clear();
        // Parameterised tests have names such as "ValueComesBackWithItsTypeAfterARestart/IntZero".
        // Left in, the slash would split the name into two nested folders.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        dir =
            fs::temp_directory_path() / ("salon_prefs_" + std::to_string(::getpid()) + "_" + name);
        // An earlier process with the same id may have died before TearDown, and its files would
        // be read as this test's own.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path file() const { return dir / Prefs::kFileName; }
    void write(const std::string& contents) {
        fs::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the contents are on disk
        // before a test opens a store on them.
        std::ofstream(file(), std::ios::binary) << contents;
    }
    fs::path dir;
};

// ---- round trips ----------------------------------------------------------------------

struct RoundCase {
    const char* name;
    std::string key;
    Prefs::Stored value;
};
// GoogleTest finds this overload through the parameter's namespace and prints the short name,
// instead of dumping the bytes of a case that may hold 100000 characters.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class StoreRoundTrip : public Store, public ::testing::WithParamInterface<RoundCase> {};

// Writes one value with the setter for its type, then opens a second store on the same folder to
// stand for a restart. The second store knows only what the file says, so a type lost in the JSON
// shows up here.
TEST_P(StoreRoundTrip, ValueComesBackWithItsTypeAfterARestart) {
    const auto& c = GetParam();
    {
        Prefs p(dir.string());
        // The variant holds one alternative, so exactly one of these three lookups gives a pointer
        // and exactly one setter runs.
        if (auto* i = std::get_if<int>(&c.value)) p.setInt(c.key, *i);
        if (auto* f = std::get_if<float>(&c.value)) p.setFloat(c.key, *f);
        if (auto* s = std::get_if<std::string>(&c.value)) p.setString(c.key, *s);
        // Storing 0 under a key that did not exist still counts as a change, because a missing key
        // and a key holding the type's default are different states.
        EXPECT_TRUE(p.dirty());
        ASSERT_TRUE(p.flush());
        EXPECT_FALSE(p.dirty());
    }
    Prefs again(dir.string());
    ASSERT_TRUE(again.hasKey(c.key));
    const auto& stored = again.values().at(c.key);
    // This has to be an ASSERT: std::get below throws when the variant holds another alternative,
    // which would hide the clearer message.
    ASSERT_EQ(stored.index(), c.value.index()) << "the type survives";
    if (auto* f = std::get_if<float>(&c.value)) {
        // Bit for bit, the sign of zero included.
        EXPECT_EQ(std::signbit(std::get<float>(stored)), std::signbit(*f));
        EXPECT_EQ(std::get<float>(stored), *f);
    } else {
        EXPECT_EQ(stored, c.value);
    }
    // Neither the write nor the read may log anything, even for the extreme values.
    EXPECT_TRUE(prefsLines().empty());
}

// The cases sit where a text format tends to lose something: 2.0f must not return as the int 2,
// 1e-45f rounds to the smallest denormal float, and control characters and quotes need escaping.
// The last argument builds the test name from the case name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Engine, StoreRoundTrip,
    ::testing::Values(
        RoundCase{"IntZero", "level", 0}, RoundCase{"IntNegative", "n", -17},
        RoundCase{"IntMax", "big", INT_MAX}, RoundCase{"IntMin", "small", INT_MIN},
        RoundCase{"Float", "volume", 0.1f}, RoundCase{"FloatWhole", "two", 2.0f},
        RoundCase{"FloatNegativeZero", "nz", -0.0f}, RoundCase{"FloatTiny", "tiny", 1e-38f},
        RoundCase{"FloatDenormal", "denormal", 1e-45f}, RoundCase{"FloatHuge", "huge", 3.4e38f},
        RoundCase{"StringEmpty", "s", std::string()},
        RoundCase{"StringUnicode", "name", std::string("Zoë 🐟 ünïcode")},
        RoundCase{"StringEscapes", "raw",
                  std::string("quote \" backslash \\ newline \n tab \t nul-free")},
        RoundCase{"StringControl", "ctl", std::string("\x01\x1f")},
        RoundCase{"StringLong", "long", std::string(100000, 'x')}, RoundCase{"KeyEmpty", "", 5},
        RoundCase{"KeyWithDotsAndSlashes", "a.b/c[0]", std::string("v")},
        RoundCase{"KeyUnicode", "clé", 1}),
    [](const auto& p) { return std::string(p.param.name); });

// Reads never convert between types. Key "i" holds the int 2, yet getFloat gives its fallback -1
// and getString gives "x"; the text "2" is likewise not parsed as a number.
TEST_F(Store, TypedReadsOfAnotherTypeGiveTheFallback) {
    {
        Prefs p(dir.string());
        p.setInt("i", 2);
        p.setFloat("f", 2.0f);
        p.setString("s", "2");
        p.flush();
    }
    Prefs p(dir.string());
    EXPECT_EQ(p.getInt("i"), 2);
    EXPECT_EQ(p.getFloat("i", -1), -1);
    EXPECT_EQ(p.getString("i", "x"), "x");
    EXPECT_EQ(p.getFloat("f"), 2.0f);
    EXPECT_EQ(p.getInt("f", -1), -1);
    EXPECT_EQ(p.getString("s"), "2");
    EXPECT_EQ(p.getInt("s", -1), -1);
    EXPECT_EQ(p.getInt("missing", 9), 9);
    // A key written with another type takes the new one.
    p.setString("i", "now text");
    p.flush();
    Prefs again(dir.string());
    EXPECT_EQ(again.getString("i"), "now text");
    // A key holds one value of one type, so storing text under "i" replaces the int rather than
    // keeping both side by side.
    EXPECT_EQ(again.getInt("i", -1), -1);
}

TEST_F(Store, DeleteAndClearArePersistedToo) {
    {
        Prefs p(dir.string());
        p.setInt("a", 1);
        p.setInt("b", 2);
        // This flush clears the dirty flag, so the check after deleteKey shows that the deletion
        // alone sets it again.
        p.flush();
        p.deleteKey("a");
        EXPECT_TRUE(p.dirty());
        p.flush();
        p.deleteKey("nope");
        EXPECT_FALSE(p.dirty()) << "deleting nothing changes nothing";
        // The store compares with the value it holds, so game code may set the same value every
        // frame without causing a write.
        p.setInt("b", 2);
        EXPECT_FALSE(p.dirty()) << "the same value changes nothing";
    }
    {
        Prefs p(dir.string());
        EXPECT_FALSE(p.hasKey("a"));
        EXPECT_EQ(p.getInt("b"), 2);
        p.deleteAll();
        p.flush();
    }
    Prefs p(dir.string());
    EXPECT_TRUE(p.values().empty());
}

// JSON has no spelling for NaN or infinity, and a null in place of a float makes the whole file
// unreadable, as the NullFloat case below shows. Such values are therefore turned away at the
// setter.
TEST_F(Store, NonFiniteFloatsAreRefusedSoTheFileStaysReadable) {
    {
        Prefs p(dir.string());
        p.setFloat("ok", 1.5f);
        p.setFloat("nan", std::nanf(""));
        p.setFloat("inf", INFINITY);
        p.setFloat("ok", -INFINITY);
        // Four values were set and one was finite, which leaves three refusals with one line each.
        EXPECT_EQ(prefsLines().size(), 3u);
        p.flush();
    }
    engine::log::clear();
    Prefs p(dir.string());
    EXPECT_TRUE(prefsLines().empty());
    // The refused -INFINITY left the earlier 1.5 under the same key in place.
    EXPECT_EQ(p.getFloat("ok"), 1.5f);
    EXPECT_FALSE(p.hasKey("nan"));
}

TEST_F(Store, TextThatIsNotUtf8IsKeptAsFarAsItCanBe) {
    {
        Prefs p(dir.string());
        // The bytes 0xff and 0xfe can't occur in UTF-8, which JSON text must be. One bad string
        // must not stop the flush or cost the other keys.
        p.setString("bad", std::string("ok\xff\xfe"));
        p.setInt("n", 3);
        ASSERT_TRUE(p.flush());
    }
    Prefs p(dir.string());
    EXPECT_TRUE(prefsLines().empty());
    EXPECT_EQ(p.getInt("n"), 3);
    // Only the readable start is required; what takes the place of the two bad bytes is left open.
    EXPECT_EQ(p.getString("bad").rfind("ok", 0), 0u);
}

TEST_F(Store, MemoryOnlyStoreWritesNothing) {
    Prefs p("");
    p.setInt("a", 1);
    // Without a file there is nothing to fail, so flush reports success and clears the dirty flag
    // while the values stay in memory.
    EXPECT_TRUE(p.flush());
    EXPECT_FALSE(p.dirty());
    EXPECT_EQ(p.getInt("a"), 1);
    EXPECT_TRUE(p.filePath().empty());
}

TEST_F(Store, NestedDataFolderIsCreated) {
    // Changing dir also moves file(), which is built from it on each call.
    dir = dir / "deeper" / "still";
    Prefs p(dir.string());
    p.setInt("a", 1);
    EXPECT_TRUE(p.flush());
    EXPECT_TRUE(fs::exists(file()));
    // TearDown would now remove only the innermost folder, so this goes two levels up to the one
    // SetUp chose.
    fs::remove_all(dir.parent_path().parent_path());
}

TEST_F(Store, WriteFailureIsReportedOnceAndKeepsTheChange) {
    fs::create_directories(dir);
    // A regular file where the data folder should be makes every write fail whatever the user's
    // rights are, which changed permissions would not do for an administrator.
    std::ofstream(dir / "blocker") << "a file where the folder should be";
    Prefs p((dir / "blocker").string());
    p.setInt("a", 1);
    EXPECT_FALSE(p.flush());
    // The engine tries to flush again at later frame ends while a change is waiting, so a lasting
    // fault must not add a log line per attempt.
    EXPECT_FALSE(p.flush());
    EXPECT_FALSE(p.flush());
    EXPECT_TRUE(p.dirty()) << "still to be written";
    EXPECT_EQ(p.getInt("a"), 1);
    ASSERT_EQ(prefsLines().size(), 1u);
    EXPECT_NE(prefsLines()[0].find("could not write"), std::string::npos);
}

// ---- unreadable files -----------------------------------------------------------------

struct BadFileCase {
    const char* name;
    std::string contents;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class UnreadableStore : public Store, public ::testing::WithParamInterface<BadFileCase> {};

// Follows a bad file through its whole life: it is moved aside with its bytes intact, a new store
// is written and read back under the normal name, and a second bad file gets a name of its own.
TEST_P(UnreadableStore, IsSetAsideWithOneLineAndTheGameStartsFromDefaults) {
    const auto& c = GetParam();
    write(c.contents);
    {
        Prefs p(dir.string());
        EXPECT_TRUE(p.values().empty());
        EXPECT_EQ(p.getInt("level", 4), 4);
        // The count is asserted before the line is indexed, and it also shows that one bad file
        // causes one line and not one per key.
        ASSERT_EQ(prefsLines().size(), 1u);
        EXPECT_NE(prefsLines()[0].find("unreadable store"), std::string::npos) << prefsLines()[0];
        EXPECT_NE(prefsLines()[0].find("prefs.json.corrupt"), std::string::npos);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_EQ(slurp(dir / "prefs.json.corrupt"), c.contents) << "kept as it was";
        // The new store works and does not touch the kept file.
        p.setInt("level", 2);
        ASSERT_TRUE(p.flush());
    }
    // Drops the line about the bad file, so the check below is about opening the new store only.
    engine::log::clear();
    Prefs p(dir.string());
    EXPECT_EQ(p.getInt("level"), 2);
    EXPECT_TRUE(prefsLines().empty());

    // A second bad file does not overwrite the first one kept.
    write(c.contents + " ");
    Prefs third(dir.string());
    EXPECT_EQ(slurp(dir / "prefs.json.corrupt"), c.contents);
    // The space appended to the second file leaves it just as unreadable but tells its bytes from
    // the first one's, so the test can see which file ended up under which name.
    EXPECT_EQ(slurp(dir / "prefs.json.corrupt1"), c.contents + " ");
}

// Each value sits in a small object whose key gives its type: i for int, f for float, s for
// string. The truncated cases are cut from this text, so it must stay readable as a whole.
const std::string kGood = R"({"values":{"a":{"i":1},"b":{"f":0.5},"c":{"s":"x"}},"version":1})";

// The cases run from text that is not JSON to valid JSON with the wrong shape. The range cases
// parse as numbers but don't fit their type: 99999999999 is above the int maximum of 2147483647,
// and 1e300 is above the float maximum of about 3.4e38. A single such value is enough to set the
// file aside.
INSTANTIATE_TEST_SUITE_P(
    Engine, UnreadableStore,
    ::testing::Values(
        BadFileCase{"Empty", ""}, BadFileCase{"Whitespace", "  \n"},
        BadFileCase{"Truncated", kGood.substr(0, kGood.size() / 2)},
        BadFileCase{"TruncatedByOne", kGood.substr(0, kGood.size() - 1)},
        BadFileCase{"Garbage", "\x7f\x45\x4c\x46 not json at all"},
        BadFileCase{"NotAnObject", "[1, 2, 3]"},
        BadFileCase{"WrongVersion", R"({"version": 2, "values": {"a": {"i": 1}}})"},
        BadFileCase{"NoVersion", R"({"values": {"a": {"i": 1}}})"},
        BadFileCase{"VersionAsText", R"({"version": "1", "values": {}})"},
        BadFileCase{"ValuesNotAnObject", R"({"version": 1, "values": []})"},
        BadFileCase{"ValueWithoutType", R"({"version": 1, "values": {"a": 5}})"},
        BadFileCase{"ValueOfWrongType", R"({"version": 1, "values": {"a": {"i": "5"}}})"},
        BadFileCase{"IntOutOfRange", R"({"version": 1, "values": {"a": {"i": 99999999999}}})"},
        BadFileCase{"FloatOutOfRange", R"({"version": 1, "values": {"a": {"f": 1e300}}})"},
        BadFileCase{"NullFloat", R"({"version": 1, "values": {"a": {"f": null}}})"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Store, ReadsAGoodFileWrittenByHand) {
    write(kGood);
    Prefs p(dir.string());
    EXPECT_TRUE(prefsLines().empty());
    EXPECT_EQ(p.getInt("a"), 1);
    EXPECT_EQ(p.getFloat("b"), 0.5f);
    EXPECT_EQ(p.getString("c"), "x");
}

// ---- flushes by the engine ------------------------------------------------------------

TEST_F(Store, FlushedAtTheEndOfAFrameInWhichSomethingChanged) {
    engine::Engine::Config config;
    config.dataDir = dir.string();
    // Held by pointer so that the quit path can be run in the middle of the test with reset().
    auto e = std::make_unique<engine::Engine>(config);
    auto& script = e->createObject("Saver").addComponent<TScript>();
    script.onUpdate = [](TScript& self) {
        // The change is made in frame 2 alone, so the first step covers a frame without changes
        // and the second a frame with one.
        if (self.engine().time().frame == 2) self.engine().prefs().setInt("stars", 3);
    };
    e->step(0.1f);
    EXPECT_FALSE(fs::exists(file())) << "nothing changed, nothing written";
    // Late calls run after the updates of the same frame. The value is already set in memory by
    // then, which places the write after the frame's game code.
    script.onLate = [&](TScript& self) {
        if (self.engine().time().frame == 2) {
            EXPECT_FALSE(fs::exists(file())) << "written at the end of the frame";
        }
    };
    e->step(0.1f);
    ASSERT_TRUE(fs::exists(file()));
    // A separate store reads the file as a restart would; asking the engine's own store would only
    // show its memory.
    EXPECT_EQ(Prefs(dir.string()).getInt("stars"), 3);
    // With the file gone, any needless write in the next three frames would bring it back.
    fs::remove(file());
    e->stepFrames(3);
    EXPECT_FALSE(fs::exists(file())) << "frames without a change write nothing";

    // On pause.
    e->prefs().setInt("stars", 4);
    // No step runs between the change and this call, so the pause itself must do the flush.
    e->setApplicationPaused(true);
    EXPECT_EQ(Prefs(dir.string()).getInt("stars"), 4);
    e->setApplicationPaused(false);

    // On quit, for a change made after the last frame or by a teardown call.
    e->prefs().setString("last", "bye");
    // The value is set while the engine is being torn down, so the last flush has to come after
    // the objects' destroy calls.
    script.onDestroyed = [](TScript& self) { self.engine().prefs().setInt("closed", 1); };
    e.reset();
    EXPECT_EQ(Prefs(dir.string()).getString("last"), "bye");
    EXPECT_EQ(Prefs(dir.string()).getInt("closed"), 1);
}

// ---- kill test ------------------------------------------------------------------------

// A child writes and flushes in a loop and reports each completed flush through a pipe; it
// is killed at a random moment. Every restart must read a whole store holding the last
// reported values or the ones of the flush in flight, never anything older or broken.
TEST_F(Store, KilledWriterAlwaysLeavesAWholeStore) {
    fs::create_directories(dir);
    // The fixed seed repeats the same random draws in each run, though what the child has reached
    // when it dies still depends on the machine.
    engine::Random rng(20240611);
    int previous = 0, roundsWithProgress = 0;
    constexpr int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        const int reported = testsupport::killedChildLastReport(
            [&](const std::function<void(int)>& report) {
                Prefs p(dir.string());
                // Each child carries on from the counter the previous one left, so the rounds
                // build on one store and a step backwards is visible across them.
                const int start = p.getInt("counter", 0);
                // The upper bound is only there to end the loop in principle; the child is meant
                // to be killed long before it.
                for (int i = start + 1; i < start + 1000000; ++i) {
                    p.setInt("counter", i);
                    p.setFloat("half", static_cast<float>(i) * 0.5f);
                    // Length and letter both follow from i: 30 gives 30 times 'e', since 30 % 26
                    // is 4. The length drops from 256 to 0 at each multiple of 257, so a longer
                    // old text left behind a shorter new one would be noticed.
                    p.setString("text",
                                std::string(static_cast<size_t>(i % 257), char('a' + i % 26)));
                    // Removing the key at each multiple of 7 and putting it back at the next write
                    // tests that deletions, too, land together with the other changes.
                    if (i % 7 == 0)
                        p.deleteKey("odd");
                    else
                        p.setInt("odd", i);
                    // _exit leaves the child at once, without running the destructors and exit
                    // handlers it inherited from the test process.
                    if (!p.flush()) ::_exit(3);
                    // The report must follow the flush. A reported number then means data already
                    // written, and a kill between the two lines leaves the store one ahead of the
                    // report.
                    report(i);
                }
            },
            rng, 0, 10000);
        if (HasFailure()) return;

        engine::log::clear();
        Prefs p(dir.string());
        // The message is evaluated only when the assertion fails, so indexing the first line is
        // fine although the list is normally empty.
        ASSERT_TRUE(prefsLines().empty()) << "round " << round << ": " << prefsLines()[0];
        const int counter = p.getInt("counter", 0);
        ASSERT_GT(reported, 0) << "round " << round << ": the writer never flushed";
        EXPECT_GE(counter, reported) << "round " << round << ": a flushed value was lost";
        // After a last report of 41 the store may hold 41 or 42: the child can't start on 43
        // before it has reported 42.
        EXPECT_LE(counter, reported + 1) << "round " << round;
        EXPECT_GE(counter, previous) << "round " << round;
        if (counter > 0) {
            // The values of one flush belong together.
            EXPECT_EQ(p.getFloat("half"), static_cast<float>(counter) * 0.5f);
            EXPECT_EQ(p.getString("text"),
                      std::string(static_cast<size_t>(counter % 257), char('a' + counter % 26)));
            // At counter 14 the key must be gone and at 15 it must be there.
            EXPECT_EQ(p.hasKey("odd"), counter % 7 != 0);
        }
        if (counter > previous) ++roundsWithProgress;
        previous = counter;
    }
    // A round that added nothing would have tested nothing, so all 24 must move the counter on.
    EXPECT_EQ(roundsWithProgress, kRounds);
    for (auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
}

// The game's own writes, each kind as one frame's changes flushed at the frame's end: every
// key read after a kill holds the value of the last reported flush or of the one in flight,
// and the keys of one write belong to the same one (an unlock is never without its payment).
TEST_F(Store, KilledDuringEachKindOfGameWriteEveryKeyIsOldOrNew) {
    using Values = std::map<std::string, int>;
    // The whole state depends on the write number alone, so the parent can work out what the file
    // must hold from the one number it reads back.
    struct Kind {
        const char* name;
        std::function<Values(int)> at; // the store after write number i
    };
    const Kind kinds[] = {
        {"coins",
         [](int i) {
             return Values{{"TotalCoins", 50 + 10 * i}};
         }},
        {"locks and their price",
         [](int i) {
             // Write 3 leaves 99910 coins and locks 1 to 3. An unlock and its payment must appear
             // together, so a file with Lock_3 but 99940 coins would fail.
             Values v{{"TotalCoins", 100000 - 30 * i}};
             // From write 40 on no lock is added, while the coins go on falling.
             for (int k = 1; k <= std::min(i, 40); ++k) // one more opened a write
                 v["Lock_" + std::to_string(k)] = 1;
             return v;
         }},
        {"consent",
         [](int i) {
             // The flag alternates with each write, so mixing it with the number of a neighbouring
             // write gives a wrong pair.
             return Values{{"PrivacyPolicy", i % 2}, {"Privacy_Lock", i}};
         }},
        {"picks",
         [](int i) {
             return Values{{"CharacterNumber", 1 + i % 7}, {"HairNumber", i}};
         }},
    };
    engine::Random rng(20261224);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // Each kind starts from nothing; keys left by the kind before would turn up in the
        // comparison, and its write number would be carried on.
        fs::remove_all(dir);
        fs::create_directories(dir);
        int previous = 0;
        for (int round = 0; round < 6; ++round) {
            const int reported = testsupport::killedChildLastReport(
                [&](const std::function<void(int)>& report) {
                    Prefs p(dir.string());
                    for (int i = p.getInt("write", 0) + 1; i < 1000000; ++i) {
                        for (auto& [key, value] : kind.at(i))
                            p.setInt(key, value);
                        // The number goes into the same flush as the values it describes, which
                        // lets the parent tell which write it is looking at.
                        p.setInt("write", i);
                        if (!p.flush()) ::_exit(3);
                        report(i);
                    }
                },
                rng, 0, 8000);
            if (HasFailure()) return;
            engine::log::clear();
            Prefs p(dir.string());
            ASSERT_TRUE(prefsLines().empty()) << prefsLines()[0];
            const int write = p.getInt("write", 0);
            ASSERT_GT(reported, 0);
            EXPECT_TRUE(write == reported || write == reported + 1)
                << "round " << round << ": write " << write << ", reported " << reported;
            EXPECT_GE(write, previous);
            previous = write;
            Values expected = kind.at(write);
            // The number is stored by the writer and is not part of what at() returns, so it is
            // added before comparing.
            expected["write"] = write;
            Values got;
            for (auto& [key, value] : p.values())
                if (auto* i = std::get_if<int>(&value)) got[key] = *i;
            // Comparing whole maps catches a missing key and a leftover one as well as an old
            // value.
            EXPECT_EQ(got, expected) << "round " << round;
        }
    }
}

} // namespace
