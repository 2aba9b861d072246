/*
 * Draws the screens on which the viewer picks a sound device and leaves the answers in SoundSetup.
 * ChooseSoundSetup goes through the pages in order: Choose copies a page's texts into OptionTable,
 * SelectOption turns key presses into a slot number, and Choose maps that slot to the value stored
 * for it. DrawOptionList reads the same OptionTable, so the table must be filled before a page is
 * shown. DrawOpeningScreen has to come first, because the pages draw only rows 10 to 20 over it.
 */
#include "setup_menu.h"

#include "console.h"

SoundSetupRecord SoundSetup;
OptionTableRecord OptionTable;

namespace {

// One option page: its title, its options in list order and the value stored for each.
struct OptionPage {
    std::string_view title;
    uint16_t count;
    std::array<std::string_view, 9> options;
    // Slot n of the list stores stored[n - 1]: slot 4 of kCardPage, "No Sound", gives 1.
    std::array<uint16_t, 9> stored;
};

constexpr OptionPage kCardPage = {
    "Select Sound Card:",
    4,
    {"Gravis Ultra Sound", "SoundBlaster", "SoundBlaster Pro", "No Sound"},
    {kGravisUltraSound, kSoundBlaster, kSoundBlasterPro, kNoSound}};
// The values end up in a uint8_t, so 250 fits but 260 would wrap to 4.
constexpr OptionPage kPortPage = {
    "Select Port Address:", 5, {"210h", "220h", "230h", "240h", "250h"}, {210, 220, 230, 240, 250}};
constexpr OptionPage kIrqPage = {
    "Select IRQ Number", 6, {"5", "7", "8", "10", "11", "12"}, {5, 7, 8, 10, 11, 12}};
constexpr OptionPage kDmaPage = {"Selcect DMA Channel:", 4, {"0", "1", "2", "3"}, {0, 1, 2, 3}};
constexpr OptionPage kRatePage = {
    "Select Sampling Rate:",
    8,
    {"6000Hz", "8000Hz", "10000Hz", "12000Hz", "16000Hz", "18000Hz", "20000Hz", "22000Hz"},
    {6000, 8000, 10000, 12000, 16000, 18000, 20000, 22000}};

// The Gravis UltraSound always plays at this rate; it has no rate page.
constexpr uint16_t kGravisRate = 44000;

constexpr std::string_view kTitle = "REALITIES";
constexpr std::string_view kAuthors = "GLIMMERAX";

constexpr std::string_view kNoteLines[6] = {
    "first shown at the Lakeside Winter Meeting, February 1996",
    "it needs a Pentium and at least 4 MB of memory",
    "boot clean: load only the extended memory driver",
    "and load DOS high; no expanded memory manager at all",
    "and no disk compression: the show reads its data raw",
    "anything else resident only steals memory from the show",
};

// word with a dot after each letter.
std::string Dotted(std::string_view word) {
    std::string dotted;
    for (char letter : word) {
        dotted += letter;
        dotted += kDot;
    }
    return dotted;
}

// Fills the 80 columns exactly: each nine-letter name takes 18 characters with its dots, and the
// rest takes 44. A longer name would break CenterText's rule that the text fits its width.
std::string Banner() {
    const std::string two_dots = {kDot, kDot};
    return "- -- --" + two_dots + ":>    " + kDot + Dotted(kTitle) + "     by     " + kDot +
           Dotted(kAuthors) + "    <:" + two_dots + "-- -- -";
}

uint16_t Choose(const OptionPage& page) {
    for (int i = 0; i < page.count; ++i) OptionTable.option[i] = page.options[i];
    OptionTable.count = page.count;
    return page.stored[SelectOption(page.title) - 1];
}

}  // namespace

std::string CenterText(std::string_view text, int width, char fill) {
    int length = static_cast<int>(text.size());
    // An odd remainder goes to the right: 17 characters in a width of 40 get 11 before and 12
    // after. A text longer than width would make these counts negative.
    int left = (width - length) / 2;
    std::string line(left, fill);
    line += text;
    line.append(width - length - left, fill);
    return line;
}

void DrawBanner() {
    std::string banner = CenterText(Banner(), 80, ' ');
    // Written one character at a time because the dots have a colour of their own.
    for (int column = 1; column <= 80; ++column) {
        char ch = banner[column - 1];
        MoveCursor(column, 1);
        SetTextColour(ch == kDot ? kRed : kLightRed);
        WriteText(std::string_view(&ch, 1));
    }
}

void DrawOpeningScreen() {
    SetCursorShape(0x20, 0x20);
    SetTextColour(kWhite);
    SetBackground(kBlack);
    ClearScreen();
    DrawBanner();
    SetTextColour(kDarkGrey);
    for (int i = 0; i < 6; ++i) {
        MoveCursor(10, 3 + i);
        WriteText(CenterText(kNoteLines[i], 60, ' '));
    }
    MoveCursor(10, 21);
    WriteText("         To Move Option try to use up/down arrows          ");
    MoveCursor(10, 22);
    WriteText("    Select Option by press enter key, and exit with esc    ");
}

void DrawOptionList(int selected) {
    // All nine rows, 12 to 20, are drawn whatever the count, so that a short page wipes a longer
    // one: the four DMA channels follow six IRQ numbers, and rows 16 and 17 turn blank.
    for (int i = 1; i <= 9; ++i) {
        std::string line = CenterText(OptionTable.option[i - 1], 40, ' ');
        MoveCursor(20, 11 + i);
        if (i == selected) {
            SetBackground(kRed);
            SetTextColour(kWhite);
        } else {
            SetBackground(kBlack);
            SetTextColour(kLightRed);
        }
        WriteLine(line);
    }
}

int SelectOption(std::string_view title) {
    MoveCursor(20, 10);
    SetTextColour(kLightGrey);
    SetBackground(kBlack);
    WriteText(CenterText(title, 40, ' '));
    // Slots past the count still hold the texts of an earlier page.
    for (int i = OptionTable.count + 1; i <= 9; ++i) OptionTable.option[i - 1] = {};
    int selected = 1;
    bool redraw = true;
    for (;;) {
        if (redraw) DrawOptionList(selected);
        int code = ReadKey();
        // A 0 announces a key without a character, such as an arrow; its scan code is the next
        // read.
        if (code == 0) code = ReadKey();
        redraw = false;
        // The codes are compared whatever their source: typed P and H move the selection too.
        if (code == kScanDown && selected < OptionTable.count) {
            ++selected;
            redraw = true;
        } else if (code == kScanUp && selected > 1) {
            --selected;
            redraw = true;
        } else if (code == kKeyEsc) {
            SetCursorShape(0, 31);
            SetTextColour(kLightGrey);
            SetBackground(kBlack);
            ClearScreen();
            EndProgram(0);
        } else if (code == kKeyEnter) {
            return selected;
        }
    }
}

void ChooseSoundSetup() {
    // With no sound the other fields stay 0.
    SoundSetup = {};
    SoundSetup.card = static_cast<uint8_t>(Choose(kCardPage));
    if (SoundSetup.card == kNoSound) return;
    SoundSetup.port = static_cast<uint8_t>(Choose(kPortPage));
    SoundSetup.irq = static_cast<uint8_t>(Choose(kIrqPage));
    SoundSetup.dma = static_cast<uint8_t>(Choose(kDmaPage));
    // No sound has already returned, so this means the two SoundBlasters.
    if (SoundSetup.card < kGravisUltraSound) {
        SoundSetup.rate = Choose(kRatePage);
    } else {
        SoundSetup.rate = kGravisRate;
    }
}
