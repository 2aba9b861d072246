// setup driven through a real terminal: the opening screen and its colours, the option pages for
// each sound card, the option file the stand-in player receives, the closing screen, Esc, bad
// input and signals, and the terminal it leaves behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/terminal.h"

namespace {

// ---- What the screen should show -------------------------------------------------------------

// One expected row: 80 glyphs, the colour of each visible character ('.' any) and the background
// of each cell, as hex digits of PC colours.
struct Line {
    std::vector<std::string> glyphs = std::vector<std::string>(80, " ");
    std::string fg = std::string(80, '.');
    std::string bg = std::string(80, '0');
};

std::vector<std::string> Glyphs(const std::string& utf8) {
    std::vector<std::string> glyphs;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) {
            glyphs.back() += utf8[i];
        } else {
            glyphs.emplace_back(1, utf8[i]);
        }
    }
    return glyphs;
}

char Hex(int colour) {
    return "0123456789abcdef"[colour];
}

void Put(Line& line, int column, const std::string& utf8, int fg, int bg) {
    std::vector<std::string> glyphs = Glyphs(utf8);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        line.glyphs[column - 1 + i] = glyphs[i];
        line.fg[column - 1 + i] = Hex(fg);
        line.bg[column - 1 + i] = Hex(bg);
    }
}

std::string Center(const std::string& text, int width) {
    int length = static_cast<int>(Glyphs(text).size());
    int left = (width - length) / 2;
    return std::string(left, ' ') + text + std::string(width - length - left, ' ');
}

// How row differs from line; empty when it does not.
std::string Diff(const Screen& screen, int row, const Line& line) {
    if (row > screen.rows) {
        bool blank = line.glyphs == Line{}.glyphs && line.bg == Line{}.bg;
        return blank ? "" : "row " + std::to_string(row) + " is below the terminal";
    }
    for (int c = 0; c < 80; ++c) {
        const ScreenCell& cell = screen.cell[row - 1][c];
        std::string where = "row " + std::to_string(row) + " column " + std::to_string(c + 1);
        if (cell.glyph != line.glyphs[c]) {
            return where + ": \"" + RowText(screen, row) + "\" has \"" + cell.glyph +
                   "\" instead of \"" + line.glyphs[c] + "\"";
        }
        if (cell.glyph != " " && line.fg[c] != '.' && (cell.fg < 0 || Hex(cell.fg) != line.fg[c])) {
            return where + ": colour " + std::to_string(cell.fg) + " instead of " + line.fg[c];
        }
        if (cell.bg < 0 || Hex(cell.bg) != line.bg[c]) {
            return where + ": background " + std::to_string(cell.bg) + " instead of " + line.bg[c];
        }
    }
    return {};
}

struct Page {
    std::string title;
    std::vector<std::string> options;
};
const Page kCardPage{"Select Sound Card:",
                     {"Gravis Ultra Sound", "SoundBlaster", "SoundBlaster Pro", "No Sound"}};
const Page kPortPage{"Select Port Address:", {"210h", "220h", "230h", "240h", "250h"}};
const Page kIrqPage{"Select IRQ Number", {"5", "7", "8", "10", "11", "12"}};
const Page kDmaPage{"Selcect DMA Channel:", {"0", "1", "2", "3"}};
const Page kRatePage{
    "Select Sampling Rate:",
    {"6000Hz", "8000Hz", "10000Hz", "12000Hz", "16000Hz", "18000Hz", "20000Hz", "22000Hz"}};

// Rows 10 to 20: the title in grey, the options in light red on black, the selected one in white
// on red, every unused slot blank.
std::string PageDiff(const Screen& screen, const Page& page, int selected) {
    for (int row = 10; row <= 20; ++row) {
        Line line;
        if (row == 10) Put(line, 20, Center(page.title, 40), 7, 0);
        int slot = row - 11;
        if (slot >= 1 && slot <= static_cast<int>(page.options.size())) {
            bool chosen = slot == selected;
            Put(line, 20, Center(page.options[slot - 1], 40), chosen ? 15 : 12, chosen ? 4 : 0);
        }
        std::string diff = Diff(screen, row, line);
        if (!diff.empty()) return diff;
    }
    return {};
}

std::string Banner() {
    return "- -- --∙∙:>    ∙R∙E∙A∙L∙I∙T∙I∙E∙S∙     by     ∙G∙L∙I∙M∙M∙E∙R∙A∙X∙    <:∙∙-- -- -";
}

std::string OpeningDiff(const Screen& screen) {
    Line banner;
    Put(banner, 1, Banner(), 12, 0);
    for (int c = 0; c < 80; ++c) {
        if (banner.glyphs[c] == "∙") banner.fg[c] = Hex(4);
    }
    std::string diff = Diff(screen, 1, banner);
    // The note lines: 60 columns of dark grey text from column 10, nothing either side.
    for (int row = 3; row <= 8 && diff.empty(); ++row) {
        Line note;
        Put(note, 10, std::string(60, ' '), 8, 0);
        for (int c = 9; c < 69; ++c) note.glyphs[c] = screen.cell[row - 1][c].glyph;
        diff = Diff(screen, row, note);
        if (diff.empty() && RowText(screen, row, 10, 69) == std::string(60, ' ')) {
            diff = "note row " + std::to_string(row) + " is empty";
        }
    }
    Line help1, help2;
    Put(help1, 10, "         To Move Option try to use up/down arrows          ", 8, 0);
    Put(help2, 10, "    Select Option by press enter key, and exit with esc    ", 8, 0);
    if (diff.empty()) diff = Diff(screen, 21, help1);
    if (diff.empty()) diff = Diff(screen, 22, help2);
    for (int row : {2, 9, 23, 24, 25}) {
        if (diff.empty()) diff = Diff(screen, row, Line{});
    }
    if (diff.empty()) diff = PageDiff(screen, kCardPage, 1);
    if (diff.empty() && screen.cursor_shown) diff = "the cursor is shown";
    return diff;
}

std::string EndScreenDiff(const Screen& screen) {
    Line title, rule, handles;
    Put(title, 3, "           ∙∙M∙∙  ∙∙O∙∙  ∙∙R∙∙  ∙∙K∙∙  ∙∙A∙∙  ∙∙N∙∙  ∙∙T∙∙  ∙∙H∙∙           ",
        12, 0);
    std::string upper;
    for (int i = 0; i < 76; ++i) upper += "▀";
    Put(rule, 3, upper, 8, 0);
    Put(handles, 3, " ∙∙T∙A∙R∙N∙W∙I∙X∙∙                                      ∙∙S∙P∙R∙O∙C∙K∙L∙E∙∙ ",
        12, 0);
    std::string diff = Diff(screen, 3, title);
    if (diff.empty()) diff = Diff(screen, 4, rule);
    if (diff.empty()) diff = Diff(screen, 11, handles);
    // The logo: block characters in dark grey, 76 columns from column 3.
    std::string logo;
    for (int row = 5; row <= 10 && diff.empty(); ++row) {
        Line line;
        Put(line, 3, std::string(76, ' '), 8, 0);
        for (int c = 2; c < 78; ++c) {
            const std::string& glyph = screen.cell[row - 1][c].glyph;
            if (glyph == "█" || glyph == "▄" || glyph == "▀") line.glyphs[c] = glyph;
        }
        diff = Diff(screen, row, line);
        logo += RowText(screen, row);
    }
    if (diff.empty() && logo.find("█") == std::string::npos) diff = "the logo is missing";
    for (int row : {1, 2}) {
        if (diff.empty()) diff = Diff(screen, row, Line{});
    }
    return diff;
}

bool RowsBlank(const Screen& screen, int first, int last) {
    for (int row = first; row <= last; ++row) {
        if (!Diff(screen, row, Line{}).empty()) return false;
    }
    return true;
}

// The state letter of a process: R running, S sleeping, T stopped.
char ProcessState(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// What every way out leaves: the terminal in the modes it had, the cursor shown, the normal
// screen in use and the cursor keys in their normal mode.
void ExpectTerminalGivenBack(SetupSession& session, const Screen& screen) {
    EXPECT_TRUE(session.TerminalModesKept());
    EXPECT_TRUE(screen.cursor_shown);
    EXPECT_FALSE(screen.alternate);
    EXPECT_FALSE(screen.keypad);
}

// Moves to option (1-based) of page, after checking the page as first shown, and picks it.
void Choose(SetupSession& session, const Page& page, int option) {
    session.WaitFor([&](const Screen& s) { return PageDiff(s, page, 1).empty(); },
                    "the page \"" + page.title + "\"");
    for (int i = 1; i < option; ++i) session.Keys({"Down"});
    session.WaitFor([&](const Screen& s) { return PageDiff(s, page, option).empty(); },
                    "option " + std::to_string(option) + " of \"" + page.title + "\" selected");
    session.Keys({"Enter"});
}

const char* const kFixedLines = "/nobf\r\n/v:80\r\nmorkanth.s3m /sh:morkanth.prg\r\n";

// ---- Opening screen --------------------------------------------------------------------------

// The screen is the same on a 256-colour terminal and on an 8-colour one, where the bright
// colours come as bold.
class OpeningScreen : public ::testing::TestWithParam<std::string> {};

TEST_P(OpeningScreen, ShowsBannerNotesFirstPageAndHelp) {
    SessionOptions options;
    options.term = GetParam();
    SetupSession session(options);
    session.Start();
    // The help line may be drawn a moment after the page: wait for the whole screen, then
    // compare it, so that a slow machine shows the diff only when the screen never comes.
    Screen screen = session.WaitFor(
        [](const Screen& s) { return PageDiff(s, kCardPage, 1).empty() && OpeningDiff(s).empty(); },
        "the sound card page with the banner, the notes and the help line");
    EXPECT_EQ(OpeningDiff(screen), "");
    EXPECT_TRUE(screen.alternate);
}

INSTANTIATE_TEST_SUITE_P(Terminals, OpeningScreen, ::testing::Values("tmux-256color", "screen"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name == "screen" ? std::string("EightColours")
                                                     : std::string("Colours256");
                         });

// ---- The pages of each sound card and the option file they give ------------------------------

struct Choice {
    const Page* page;
    int option;
};

struct CardRun {
    const char* name;
    std::vector<Choice> choices;
    std::string config;
};

void PrintTo(const CardRun& param, std::ostream* out) {
    *out << param.name;
}

class CardRuns : public ::testing::TestWithParam<CardRun> {};

TEST_P(CardRuns, PagesOptionFilePlayerAndClosingScreen) {
    const CardRun& run = GetParam();
    SetupSession session;
    session.Start();
    for (const Choice& choice : run.choices) Choose(session, *choice.page, choice.option);
    EXPECT_EQ(session.WaitForExit(), 0);

    EXPECT_EQ(session.Read("player_args"), "@config.kbo\n");
    EXPECT_EQ(session.Read("player_config.kbo"), run.config + kFixedLines);
    EXPECT_FALSE(session.Exists("config.kbo"));

    Screen screen = session.Capture();
    EXPECT_EQ(EndScreenDiff(screen), "");
    EXPECT_TRUE(RowsBlank(screen, 12, 25));
    EXPECT_EQ(screen.cursor_row, 12);
    EXPECT_EQ(screen.cursor_column, 1);
    ExpectTerminalGivenBack(session, screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, CardRuns,
    ::testing::Values(
        // No sound ends the pages at once; the file has the silent driver's fixed lines.
        CardRun{"NoSound", {{&kCardPage, 4}}, "/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n"},
        // The Gravis UltraSound has no rate page and plays at 44000 Hz; the DMA page's four
        // options after the IRQ page's six leave rows 16 to 20 blank.
        CardRun{"GravisPort240Irq11Dma3",
                {{&kCardPage, 1}, {&kPortPage, 4}, {&kIrqPage, 5}, {&kDmaPage, 4}},
                "/d:GUS\r\n/f:44000\r\n/port:$240\r\n/irq:11\r\n/dma:3\r\n"},
        // A four-digit rate.
        CardRun{"SoundBlasterPro6000Hz",
                {{&kCardPage, 3}, {&kPortPage, 2}, {&kIrqPage, 2}, {&kDmaPage, 2}, {&kRatePage, 1}},
                "/d:DMA-SB-STEREO\r\n/f:6000\r\n/port:$220\r\n/irq:7\r\n/dma:1\r\n"},
        // The last option of every page, and DMA channel 0.
        CardRun{"SoundBlasterLastOptions",
                {{&kCardPage, 2}, {&kPortPage, 5}, {&kIrqPage, 6}, {&kDmaPage, 1}, {&kRatePage, 8}},
                "/d:DMA-SB-MONO\r\n/f:22000\r\n/port:$250\r\n/irq:12\r\n/dma:0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Moving the selection --------------------------------------------------------------------

TEST(Selection, MovesOneStepWithArrowsOrPAndHAndStopsAtBothEnds) {
    struct Step {
        std::vector<std::string> keys;
        int selected;
    };
    const Step steps[] = {
        {{"Up", "Down"}, 2},    // Up on the first option does nothing
        {{"Down", "Down"}, 4},  //
        {{"Down", "Up"}, 3},    // Down on the last option does nothing
        {{"H"}, 2},             // typed H is the code of Up
        {{"P"}, 3},             // typed P is the code of Down
        {{"x", "p", "Left", "Right", "Home", "F1", "Space", "BSpace", "Up"}, 2},  // others: nothing
    };
    SetupSession session;
    session.Start();
    session.WaitFor([](const Screen& s) { return PageDiff(s, kCardPage, 1).empty(); },
                    "the sound card page");
    for (const Step& step : steps) {
        for (const std::string& key : step.keys) session.Keys({key});
        session.WaitFor(
            [&](const Screen& s) { return PageDiff(s, kCardPage, step.selected).empty(); },
            "option " + std::to_string(step.selected) + " selected after " + step.keys.front());
    }
}

// ---- Esc -------------------------------------------------------------------------------------

// Esc on any page: exit 0, a cleared grey-on-black screen with the cursor shown at its top left,
// no option file and no player.
class EscOnPage : public ::testing::TestWithParam<int> {};

TEST_P(EscOnPage, LeavesClearedGreyOnBlackScreenAndNoFile) {
    const Page* const pages[] = {&kCardPage, &kPortPage, &kIrqPage, &kDmaPage, &kRatePage};
    int page = GetParam();
    SetupSession session;
    session.Start();
    // The SoundBlaster goes through all five pages.
    for (int p = 1; p < page; ++p) Choose(session, *pages[p - 1], p == 1 ? 2 : 1);
    session.WaitFor([&](const Screen& s) { return PageDiff(s, *pages[page - 1], 1).empty(); },
                    "page " + std::to_string(page));
    session.Keys({"Escape"});
    EXPECT_EQ(session.WaitForExit(), 0);

    Screen screen = session.Capture();
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const ScreenCell& cell = screen.cell[row - 1][column - 1];
            ASSERT_TRUE(cell.glyph == " " && cell.fg == 7 && cell.bg == 0)
                << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(screen.cursor_row, 1);
    EXPECT_EQ(screen.cursor_column, 1);
    ExpectTerminalGivenBack(session, screen);
    EXPECT_FALSE(session.Exists("config.kbo"));
    EXPECT_FALSE(session.Exists("player_args"));
}

INSTANTIATE_TEST_SUITE_P(Pages, EscOnPage, ::testing::Range(1, 6));

// ---- An option file that cannot be written or deleted ---------------------------------------

struct BadFolder {
    const char* name;
    void (*prepare)(const SetupSession&);
    const char* message;
    bool config_stays;  // what was there before and is not the launcher's to remove
    bool player_runs;
    bool needs_permissions;  // root writes into read-only folders all the same
};

void PrintTo(const BadFolder& param, std::ostream* out) {
    *out << param.name;
}

class BadOptionFile : public ::testing::TestWithParam<BadFolder> {};

TEST_P(BadOptionFile, EndsAtOnceWithTheErrorAndNoClosingScreen) {
    const BadFolder& bad = GetParam();
    if (bad.needs_permissions && geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
    SetupSession session;
    bad.prepare(session);
    session.Start();
    Choose(session, kCardPage, 4);
    EXPECT_EQ(session.WaitForExit(), 1);

    // The message is longer than a row and goes on in the second.
    Screen screen = session.Capture();
    std::string message = RowText(screen, 1) + RowText(screen, 2);
    EXPECT_EQ(message.substr(0, std::string(bad.message).size()), bad.message);
    EXPECT_TRUE(RowsBlank(screen, 3, 25)) << "no closing screen";
    EXPECT_EQ(screen.cursor_row, 3);
    ExpectTerminalGivenBack(session, screen);
    EXPECT_EQ(session.Exists("player_args"), bad.player_runs);
    EXPECT_EQ(session.Exists("config.kbo"), bad.config_stays);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, BadOptionFile,
    ::testing::Values(
        BadFolder{"ConfigIsAFolder",
                  [](const SetupSession& s) { mkdir(s.Path("config.kbo").c_str(), 0755); },
                  "setup: cannot create \"config.kbo\": Is a directory (error 21, in "
                  "WritePlayerOptions)",
                  true, false, false},
        // A link of that name is not written through, wherever it leads, and stays.
        BadFolder{"LinkInTheWay",
                  [](const SetupSession& s) {
                      std::filesystem::create_symlink("/dev/full", s.Path("config.kbo"));
                  },
                  "setup: cannot create \"config.kbo\": a symbolic link of that name is in the "
                  "way",
                  true, false, false},
        BadFolder{"ReadOnlyFolder", [](const SetupSession& s) { chmod(s.show().c_str(), 0555); },
                  "setup: cannot create \"config.kbo\": Permission denied (error 13, in "
                  "WritePlayerOptions)",
                  false, false, true},
        // The file has gone when the player returns.
        BadFolder{"GoneAfterThePlayer",
                  [](const SetupSession& s) {
                      std::ofstream(s.Path("kelbra.prg"))
                          << "#!/bin/sh\necho \"$@\" > player_args\nrm config.kbo\n";
                  },
                  "setup: cannot delete \"config.kbo\": No such file or directory (error 2, in "
                  "LaunchPlayer)",
                  false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A second setup in the folder while the first one's show runs is told so and leaves the first
// one's file alone; the first one ends as usual.
TEST(TwoSetups, TheSecondIsRefusedAndTheFirstEndsAsUsual) {
    SessionOptions options;
    options.player =
        "#!/bin/sh\ncp config.kbo player_config.kbo\n"
        "while [ ! -e go ]; do sleep 0.02; done\n";
    SetupSession first(options);
    first.Start();
    Choose(first, kCardPage, 4);
    first.WaitForFile("player_config.kbo");

    SessionOptions same_folder;
    same_folder.shared_show = first.show();
    SetupSession second(same_folder);
    second.Start();
    Choose(second, kCardPage, 4);
    EXPECT_EQ(second.WaitForExit(), 1);
    Screen screen = second.Capture();
    EXPECT_EQ(RowText(screen, 1).find("setup: cannot create \"config.kbo\": another setup in this"),
              0u)
        << RowText(screen, 1);
    EXPECT_EQ(first.Read("config.kbo"), first.Read("player_config.kbo"));

    std::ofstream(first.Path("go")) << "";
    EXPECT_EQ(first.WaitForExit(), 0);
    EXPECT_EQ(EndScreenDiff(first.Capture()), "");
    EXPECT_FALSE(first.Exists("config.kbo"));
}

// ---- A player that gives up ------------------------------------------------------------------

// The player's message is not lost under the closing screen: it comes again below it, and setup
// ends with the player's status. A player stopped by a signal (Ctrl-C) is not a failure.
struct FailingPlayer {
    const char* name;
    const char* script;
    int status;
    std::vector<std::string> lines;  // rows 12 on
};

void PrintTo(const FailingPlayer& param, std::ostream* out) {
    *out << param.name;
}

class PlayerGivesUp : public ::testing::TestWithParam<FailingPlayer> {};

TEST_P(PlayerGivesUp, ClosingScreenThenThePlayersMessageAndStatus) {
    const FailingPlayer& failing = GetParam();
    SessionOptions options;
    options.player = failing.script;
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 4);
    EXPECT_EQ(session.WaitForExit(), failing.status);

    Screen screen = session.Capture();
    EXPECT_EQ(EndScreenDiff(screen), "");
    int row = 12;
    for (const std::string& text : failing.lines) {
        ASSERT_LE(text.size(), 80u);
        Line line;
        Put(line, 1, text, 7, 0);
        EXPECT_EQ(Diff(screen, row++, line), "");
    }
    EXPECT_TRUE(RowsBlank(screen, row, 25));
    EXPECT_EQ(screen.cursor_row, row);
    ExpectTerminalGivenBack(session, screen);
    EXPECT_FALSE(session.Exists("config.kbo"));
}

INSTANTIATE_TEST_SUITE_P(
    Players, PlayerGivesUp,
    ::testing::Values(
        FailingPlayer{"ModuleMissing",
                      "#!/bin/sh\necho 'kelbra.prg: config.kbo:8: cannot read module "
                      "morkanth.s3m: No such file or directory' >&2\nexit 1\n",
                      1,
                      {"kelbra.prg: config.kbo:8: cannot read module morkanth.s3m: No such file "
                       "or direc",
                       "tory"}},
        // Only the end of a long story, and its lines as they were, without the empty ones.
        FailingPlayer{"ManyLines",
                      "#!/bin/sh\nfor i in $(seq 1 30); do echo \"line $i\" >&2; done\n"
                      "printf '\\n\\tlast\\n' >&2\nexit 3\n",
                      3,
                      {"line 20", "line 21", "line 22", "line 23", "line 24", "line 25", "line 26",
                       "line 27", "line 28", "line 29", "line 30", " last"}},
        FailingPlayer{"StoppedBySignal", "#!/bin/sh\necho stopped >&2\nkill -INT $$\n", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A player that cannot be started ---------------------------------------------------------

struct MissingPlayer {
    const char* name;
    const char* script;  // empty: no kelbra.prg
    mode_t mode;
    const char* reason;
};

void PrintTo(const MissingPlayer& param, std::ostream* out) {
    *out << param.name;
}

class PlayerNotStarted : public ::testing::TestWithParam<MissingPlayer> {};

TEST_P(PlayerNotStarted, ClosingScreenThenOneLineNamingProgramAndReason) {
    const MissingPlayer& missing = GetParam();
    SessionOptions options;
    options.player = missing.script;
    SetupSession session(options);
    if (*missing.script) chmod(session.Path("kelbra.prg").c_str(), missing.mode);
    session.Start();
    Choose(session, kCardPage, 4);
    EXPECT_EQ(session.WaitForExit(), 1);

    Screen screen = session.Capture();
    EXPECT_EQ(EndScreenDiff(screen), "");
    Line line;
    Put(line, 1, std::string("kelbra.prg could not be started: ") + missing.reason, 7, 0);
    EXPECT_EQ(Diff(screen, 12, line), "");
    EXPECT_EQ(screen.cursor_row, 13);
    ExpectTerminalGivenBack(session, screen);
    EXPECT_FALSE(session.Exists("config.kbo"));
}

INSTANTIATE_TEST_SUITE_P(
    Players, PlayerNotStarted,
    // A folder without kelbra.prg is no show folder: setup runs the show beside itself then.
    ::testing::Values(MissingPlayer{"NotExecutable", "#!/bin/sh\n", 0644, "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Signals ---------------------------------------------------------------------------------

// Ctrl-C while the player runs reaches the player only: the launcher cleans up and closes as
// usual. A request to end the launcher meanwhile ends the player too, and still removes the file.
TEST(PlayerRunning, CtrlCReachesOnlyThePlayer) {
    SessionOptions options;
    options.player = "#!/bin/sh\ncp config.kbo player_config.kbo\nexec sleep 30\n";
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 4);
    session.WaitForFile("player_config.kbo");
    session.Keys({"C-c"});
    EXPECT_EQ(session.WaitForExit(), 0);
    Screen screen = session.Capture();
    EXPECT_EQ(EndScreenDiff(screen), "");
    ExpectTerminalGivenBack(session, screen);
    EXPECT_FALSE(session.Exists("config.kbo"));
}

TEST(PlayerRunning, TerminationEndsPlayerAndRemovesFile) {
    SessionOptions options;
    options.player = "#!/bin/sh\ncp config.kbo player_config.kbo\nexec sleep 30\n";
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 4);
    session.WaitForFile("player_config.kbo");
    kill(session.SetupPid(), SIGTERM);
    EXPECT_EQ(session.WaitForExit(), 128 + SIGTERM);
    ExpectTerminalGivenBack(session, session.Capture());
    EXPECT_FALSE(session.Exists("config.kbo"));
}

// Ctrl-Z and a resume while the player runs leave the terminal to the player.
TEST(PlayerRunning, ResumeAfterSuspendLeavesTheTerminalToThePlayer) {
    SessionOptions options;
    options.player =
        "#!/bin/sh\ncp config.kbo player_config.kbo\nwhile [ ! -e ../go ]; do sleep 0.02; done\n";
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 4);
    session.WaitForFile("player_config.kbo");
    pid_t setup = session.SetupPid();
    kill(setup, SIGTSTP);
    session.WaitForFile("../resumed");
    session.WaitFor([&](const Screen&) { return ProcessState(setup) == 'S'; }, "setup waiting");
    EXPECT_FALSE(session.Capture().alternate);
    std::ofstream(session.Path("../go")) << "";
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(EndScreenDiff(session.Capture()), "");
}

// Ctrl-C, termination and hang-up on an option page end the launcher by that signal, with the
// terminal usable: what the shell prints next comes in the terminal's own colours.
struct MenuSignal {
    const char* name;
    int signal;
};

void PrintTo(const MenuSignal& param, std::ostream* out) {
    *out << param.name;
}

class SignalOnPage : public ::testing::TestWithParam<MenuSignal> {};

TEST_P(SignalOnPage, GivesTheTerminalBack) {
    const MenuSignal& sig = GetParam();
    SessionOptions options;
    options.after = "printf usable";
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 2);
    session.WaitFor([](const Screen& s) { return PageDiff(s, kPortPage, 1).empty(); },
                    "the port page");
    if (sig.signal == SIGINT) {
        session.Keys({"C-c"});
    } else {
        kill(session.SetupPid(), sig.signal);
    }
    EXPECT_EQ(session.WaitForExit(), 128 + sig.signal);
    Screen screen = session.WaitFor(
        [](const Screen& s) { return RowText(s, s.cursor_row).find("usable") == 0; },
        "the shell's output after setup");
    const ScreenCell& first = screen.cell[screen.cursor_row - 1][0];
    EXPECT_EQ(first.fg, -1);
    EXPECT_EQ(first.bg, -1);
    ExpectTerminalGivenBack(session, screen);
    EXPECT_FALSE(session.Exists("config.kbo"));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalOnPage,
                         ::testing::Values(MenuSignal{"CtrlC", SIGINT},
                                           MenuSignal{"Terminate", SIGTERM},
                                           MenuSignal{"HangUp", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Installed: started from any folder ------------------------------------------------------

// The player runs in a folder of the user's own, made new for the run, with the programs and the
// data linked in; afterwards that folder is gone, and the folder setup started in holds only
// what the show wrote.
TEST(Installed, RunsThePlayerInAFolderOfItsOwnAndRemovesIt) {
    SessionOptions options;
    options.installed = true;
    options.player =
        "#!/bin/sh\nout=\"$TMPDIR/..\"\npwd > \"$out/player_dir\"\n"
        "stat -c %a . > \"$out/player_dir_mode\"\nls > \"$out/player_dir_files\"\n"
        "cp config.kbo \"$out/player_config.kbo\"\necho picture > morkanth-000.png\n";
    SetupSession session(options);
    session.Start();
    Choose(session, kCardPage, 4);
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_EQ(EndScreenDiff(session.Capture()), "");

    std::string folder = session.Read("../player_dir");
    EXPECT_EQ(folder.rfind(session.run() + "/morkanth-", 0), 0u) << folder;
    EXPECT_EQ(session.Read("../player_dir_mode"), "700\n");
    EXPECT_EQ(session.Read("../player_dir_files"),
              "config.kbo\nkelbra.prg\nmorkanth.prg\nmorkanth.s3m\nmorkanth.vol\nvirtual.vol\n");
    EXPECT_EQ(session.Read("../player_config.kbo"),
              std::string("/d:SILENCE\r\n\r\n/port:$2f8\r\n/irq:3\r\n\r\n") + kFixedLines);
    EXPECT_TRUE(std::filesystem::is_empty(session.run()));
    // What the show wrote there (a screenshot, say) is moved to where setup was started.
    EXPECT_EQ(session.Read("morkanth-000.png"), "picture\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(session.show()), {}), 1);
}

// A setup with no show beside it, in a folder without one, says so before it takes the terminal.
TEST(Installed, WithoutAShowSaysWhereItLooked) {
    std::string dir = MakeScratchDir("setup-alone");
    std::filesystem::copy_file(std::string(SHOW_DIR) + "/setup", dir + "/setup");
    std::string command = "cd / && '" + dir + "/setup' < /dev/null 2>&1; echo status $?";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string said;
    for (int c; (c = std::fgetc(run)) != EOF;) said += static_cast<char>(c);
    pclose(run);
    EXPECT_EQ(said.rfind("setup: cannot find the show: no kelbra.prg in this folder, and setup's "
                         "folder " +
                             dir + " has not got",
                         0),
              0u)
        << said;
    EXPECT_NE(said.find("status 1"), std::string::npos) << said;
}

// ---- A terminal that cannot be driven ---------------------------------------------------------

// A terminal without cursor addressing would show an empty screen; it is refused like an unknown
// one.
class UnusableTerminal : public ::testing::TestWithParam<std::string> {};

TEST_P(UnusableTerminal, IsRefusedWithItsName) {
    SessionOptions options;
    options.term = GetParam();
    SetupSession session(options);
    session.Start();
    EXPECT_EQ(session.WaitForExit(), 1);
    Screen screen = session.Capture();
    EXPECT_EQ(
        RowText(screen, 1).find("setup: cannot drive this terminal (TERM=" + GetParam() + ")"), 0u)
        << RowText(screen, 1);
    EXPECT_FALSE(session.Exists("config.kbo"));
}

INSTANTIATE_TEST_SUITE_P(Terminals, UnusableTerminal, ::testing::Values("dumb", "no-such-terminal"),
                         [](const auto& info) {
                             return info.param == "dumb" ? std::string("Dumb")
                                                         : std::string("Unknown");
                         });

// ---- A terminal that is too small ------------------------------------------------------------

// The screens leave rows 23 to 25 blank, so the usual 80 x 24 terminal shows every one whole:
// the opening screen, each page, the closing screen after the player.
TEST(SmallTerminal, EightyByTwentyFourShowsEveryScreenWhole) {
    SessionOptions options;
    options.rows = 24;
    SetupSession session(options);
    session.Start();
    // The help line may be drawn a moment after the page: wait for the whole screen, then
    // compare it, so that a slow machine shows the diff only when the screen never comes.
    Screen screen = session.WaitFor(
        [](const Screen& s) { return PageDiff(s, kCardPage, 1).empty() && OpeningDiff(s).empty(); },
        "the sound card page with the banner, the notes and the help line");
    EXPECT_EQ(OpeningDiff(screen), "");
    Choose(session, kCardPage, 3);
    Choose(session, kPortPage, 1);
    Choose(session, kIrqPage, 6);
    Choose(session, kDmaPage, 1);
    Choose(session, kRatePage, 8);
    EXPECT_EQ(session.WaitForExit(), 0);
    EXPECT_TRUE(session.Exists("player_config.kbo"));
    screen = session.Capture();
    EXPECT_EQ(EndScreenDiff(screen), "");
    ExpectTerminalGivenBack(session, screen);
}

TEST(SmallTerminal, SaysSoUntilItIsLargeEnough) {
    SessionOptions options;
    options.columns = 60;
    options.rows = 20;
    SetupSession session(options);
    session.Start();
    session.WaitFor(
        [](const Screen& s) {
            return RowText(s, 1).find("setup needs a terminal of at least 80 x 24 characters") == 0;
        },
        "the message about the terminal's size");
    session.Resize(80, 23);
    session.WaitFor(
        [](const Screen& s) {
            return RowText(s, 1).find("at least 80 x 24 characters; this one is 80 x 23") !=
                   std::string::npos;
        },
        "the message with one row short");
    session.Resize(80, 24);
    // The help line may be drawn a moment after the page: wait for the whole screen, then
    // compare it, so that a slow machine shows the diff only when the screen never comes.
    Screen screen = session.WaitFor(
        [](const Screen& s) { return PageDiff(s, kCardPage, 1).empty() && OpeningDiff(s).empty(); },
        "the sound card page with the banner, the notes and the help line");
    EXPECT_EQ(OpeningDiff(screen), "");
    session.Keys({"Escape"});
    EXPECT_EQ(session.WaitForExit(), 0);
}

}  // namespace
