#include "platform/sdl/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/screenshot.h"
#include "platform/sdl/window_options.h"
#include "platform/sharp_scale.h"
#include "platform/vga.h"

namespace {

constexpr int kDefaultScale = 3;
// Each pixel is 1.2 times as tall as wide: 320 x 200 fills a 4:3 screen.
constexpr int kDefaultWidth = 320 * kDefaultScale;
constexpr int kDefaultHeight = 240 * kDefaultScale;

// The picture reaches the window in one of two ways. With a graphics card the renderer scales
// a 320 x 200 texture: whole multiples into a second texture, nearest, then that one to the
// window, linear. Without one (a GL that draws on the processor, or none) we scale into the
// window's own pixels and hand the X server only the rows that changed, which costs a fraction
// of what the software GL does for the same picture. Both keep every source pixel the same size.
SDL_Window* window;
SDL_Renderer* renderer;  // the renderer's way
SDL_Texture* texture;
SDL_Texture* prescaled;  // texture at whole multiples; null when the window needs none
int prescaled_w, prescaled_h;
SDL_Surface* surface;  // our own way; null until the window's pixels are taken (again)
bool esc_down;
bool closed;

// What the window shows now, to tell a changed picture from a repeated one.
uint8_t shown_memory[64000];
uint8_t shown_dac[768];
bool have_picture;              // shown_memory and shown_dac hold a picture
uint32_t colour[256];           // shown_dac in the pixel format being written
MixPalette mix_palette;         // colour[] made ready for the rows between source rows
uint32_t source_pixels[64000];  // shown_memory in colour[]'s pixels, as of each row's last drawing

// Our own scaling: the picture's rectangle inside the window, for each of its columns and rows
// the source pixels it shows, and every source row scaled to the rectangle's width.
SDL_Rect dest;
std::vector<ScaleTap> column_taps;
std::vector<TapRun> column_runs;  // column_taps as runs, for columns that are not whole
std::vector<ScaleTap> row_taps;
std::vector<uint32_t> scaled_rows;  // 200 rows of dest.w pixels
bool columns_whole;  // each window column one source column: rows are mixed before scaling
int column_factor;   // window columns a source column when that is a whole number, or 0

void Fail(const char* what) {
    std::fprintf(stderr, "morkanth.prg: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

SDL_Rect PictureIn(int w, int h) {
    PictureRect r = FitPicture(w, h, window_options.scale);
    return {r.x, r.y, r.w, r.h};
}

// A GL that rasterises on the processor names itself so in its renderer string.
bool SoftwareGl() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return true;
    const unsigned char* name = get(kGlRenderer);
    if (name == nullptr) return true;
    std::string lower;
    for (const unsigned char* c = name; *c != 0; ++c) {
        lower += static_cast<char>(std::tolower(*c));
    }
    for (const char* word : {"llvmpipe", "softpipe", "software", "swrast"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

// A renderer that scales on a graphics card, or null.
SDL_Renderer* HardwareRenderer() {
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (r == nullptr) return nullptr;
    SDL_RendererInfo info;
    bool hardware = SDL_GetRendererInfo(r, &info) == 0 &&
                    (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                    (std::strncmp(info.name, "opengl", 6) != 0 || !SoftwareGl());
    if (hardware) return r;
    SDL_DestroyRenderer(r);
    return nullptr;
}

SDL_Window* MakeWindow() {
    SDL_Window* w =
        SDL_CreateWindow("morkanth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                         kDefaultHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (w == nullptr) Fail("cannot open a window");
    return w;
}

void BuildColours() {
    for (int i = 0; i < 256; ++i) {
        uint8_t r = WidenComponent(shown_dac[i * 3]);
        uint8_t g = WidenComponent(shown_dac[i * 3 + 1]);
        uint8_t b = WidenComponent(shown_dac[i * 3 + 2]);
        colour[i] = surface != nullptr ? SDL_MapRGB(surface->format, r, g, b)
                                       : (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
    }
    PrepareMixPalette(colour, mix_palette);
}

// Takes the window's pixels after opening or a change of size; false when the window has none
// that we can write 32 bits at a time.
bool TakeSurface() {
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        surface = nullptr;
        return false;
    }
    dest = PictureIn(surface->w, surface->h);
    BuildScaleTaps(320, dest.w, column_taps);
    BuildScaleTaps(200, dest.h, row_taps);
    columns_whole = TapsAreWhole(column_taps);
    BuildTapRuns(column_taps, column_runs);
    column_factor = dest.w % 320 == 0 ? dest.w / 320 : 0;
    scaled_rows.resize(static_cast<size_t>(dest.w) * 200);
    BuildColours();
    return true;
}

// Source rows first..last in the colours being written.
void ColourRows(int first, int last) {
    for (int p = first * 320; p < (last + 1) * 320; ++p) source_pixels[p] = colour[shown_memory[p]];
}

// One row of 320 source pixels across the picture's width.
void ScaleAcross(const uint32_t* row, uint32_t* out) {
    if (column_factor > 0) {
        WidenRow(row, column_factor, out);
    } else {
        ScaleRow(row, column_taps, out);
    }
}

// Paints the parts of the window around the picture black.
void FillBorders() {
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const SDL_Rect borders[] = {
        {0, 0, surface->w, dest.y},                                       // above
        {0, dest.y + dest.h, surface->w, surface->h - dest.y - dest.h},   // below
        {0, dest.y, dest.x, dest.h},                                      // left
        {dest.x + dest.w, dest.y, surface->w - dest.x - dest.w, dest.h},  // right
    };
    for (const SDL_Rect& r : borders) {
        if (r.w > 0 && r.h > 0) SDL_FillRect(surface, &r, black);
    }
}

// Scales source rows first..last into the window and shows them; whole also paints the borders
// and shows the whole window.
void DrawRowsOnSurface(int first, int last, bool whole) {
    if (surface == nullptr) {
        // Pixels taken anew hold nothing yet.
        if (!TakeSurface()) return;
        first = 0;
        last = 199;
        whole = true;
    }
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (whole) FillBorders();
    // A window row is one source row across, or two mixed where it straddles the edge between
    // them. Where each window column is one source column, each changed source row is coloured
    // once, and the rows are mixed at the source's width and then widened: a third of the mixes
    // at three times the width, and none where both rows hold one index. Otherwise each changed
    // source row is scaled across once from its indices, with no mix between two columns of one
    // index, and the window's rows are made from those; a row between two source rows is mixed
    // once a source column, from the indices, and on the edges between columns from the scaled
    // rows.
    const size_t width = static_cast<size_t>(dest.w);
    if (columns_whole) {
        ColourRows(first, last);
    } else {
        for (int sy = first; sy <= last; ++sy) {
            ScaleIndexRow(shown_memory + sy * 320, column_runs, dest.w, colour, mix_palette,
                          &scaled_rows[static_cast<size_t>(sy) * width]);
        }
    }
    auto* base = static_cast<uint8_t*>(surface->pixels) + dest.y * surface->pitch + dest.x * 4;
    int top = -1, bottom = -1;
    for (int y = 0; y < dest.h; ++y) {
        const ScaleTap& tap = row_taps[static_cast<size_t>(y)];
        int lowest = tap.first, highest = tap.weight == 256 ? tap.first : tap.first + 1;
        if (highest < first) continue;
        if (lowest > last) break;
        auto* out = reinterpret_cast<uint32_t*>(base + y * surface->pitch);
        if (top < 0) top = y;
        bottom = y;
        if (columns_whole) {
            if (tap.weight == 256) {
                ScaleAcross(source_pixels + tap.first * 320, out);
            } else {
                uint32_t mixed[320];
                const uint8_t* upper = shown_memory + tap.first * 320;
                MixIndexRows(upper, upper + 320, tap.weight, mix_palette, mixed);
                ScaleAcross(mixed, out);
            }
            continue;
        }
        const uint32_t* a = &scaled_rows[tap.first * width];
        if (tap.weight == 256) {
            std::memcpy(out, a, width * 4);
        } else {
            const uint8_t* upper = shown_memory + tap.first * 320;
            MixScaledRows(upper, upper + 320, a, a + width, column_runs, dest.w, tap.weight,
                          mix_palette, out);
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // In a window less than 200 rows high some source rows cover no window row.
    if (top < 0 && !whole) return;
    SDL_Rect band{dest.x, dest.y + top, dest.w, bottom - top + 1};
    int shown =
        whole ? SDL_UpdateWindowSurface(window) : SDL_UpdateWindowSurfaceRects(window, &band, 1);
    // SDL drops the pixels when the window changes; they are taken again at the next picture.
    if (shown != 0) surface = nullptr;
}

// Uploads source rows first..last to the texture and has the renderer draw the window.
void DrawRowsWithRenderer(int first, int last) {
    ColourRows(first, last);
    SDL_Rect rows{0, first, 320, last - first + 1};
    SDL_UpdateTexture(texture, &rows, source_pixels + first * 320, 320 * sizeof(uint32_t));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect to = PictureIn(w, h);
    // Whole multiples of the picture first (nearest), the rest of the way linear.
    int sx = std::max(1, to.w / 320), sy = std::max(1, to.h / 200);
    bool exact = to.w == 320 * sx && to.h == 200 * sy;
    if (!exact && (prescaled == nullptr || prescaled_w != sx || prescaled_h != sy)) {
        if (prescaled != nullptr) SDL_DestroyTexture(prescaled);
        prescaled = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET,
                                      320 * sx, 200 * sy);
        if (prescaled != nullptr) SDL_SetTextureScaleMode(prescaled, SDL_ScaleModeLinear);
        prescaled_w = sx;
        prescaled_h = sy;
    }
    SDL_Texture* shown = texture;
    if (!exact && prescaled != nullptr && SDL_SetRenderTarget(renderer, prescaled) == 0) {
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        shown = prescaled;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, shown, nullptr, &to);
    SDL_RenderPresent(renderer);
}

void DrawRows(int first, int last, bool whole) {
    if (renderer != nullptr) {
        DrawRowsWithRenderer(first, last);
    } else {
        DrawRowsOnSurface(first, last, whole);
    }
}

// Draws the window whole again, after it has been uncovered or has changed size.
void Redraw() {
    if (have_picture) DrawRows(0, 199, true);
}

bool IsFullscreen() {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

// Full screen hides the pointer; a window shows it again.
void SetFullscreen(bool full) {
    SDL_SetWindowFullscreen(window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
}

// The picture on screen now, as a file at the show's own size and at the window's.
void TakeScreenshot() {
    if (!have_picture) return;
    int w = 0, h = 0;
    if (renderer != nullptr) {
        SDL_GetRendererOutputSize(renderer, &w, &h);
    } else {
        SDL_GetWindowSize(window, &w, &h);
    }
    PictureRect at = FitPicture(w, h, window_options.scale);
    SaveScreenshot(shown_memory, shown_dac, w, h, at);
}

}  // namespace

void WindowOpen() {
    if (window != nullptr) return;
    // SIGTERM and SIGINT are the program's own (platform_sdl.cpp): they must end it in every
    // wait, not only where SDL's events are read.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("cannot open a window (no display?)");
    // Without a display SDL falls back to drivers that draw nowhere; a show nobody can see or
    // stop with Esc is no show. They are taken only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
        SDL_SetError("no display to show it on (is DISPLAY or WAYLAND_DISPLAY set?)");
        Fail("cannot open a window");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The retraces are timed by the program; a present waits for the monitor only when asked.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, window_options.vsync ? "1" : "0");
    // Our own scaling writes to the X server's shared memory directly, not through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    window = MakeWindow();
    renderer = HardwareRenderer();
    if (renderer != nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    320, 200);
        if (texture == nullptr) Fail("cannot make the screen texture");
    } else {
        // A window that has had a GL context is made again for plain pixels.
        SDL_DestroyWindow(window);
        window = MakeWindow();
        if (!TakeSurface()) {
            renderer = SDL_CreateRenderer(window, -1, 0);
            if (renderer == nullptr) Fail("cannot draw into the window");
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, 320, 200);
            if (texture == nullptr) Fail("cannot make the screen texture");
        }
    }
    if (window_options.fullscreen) SetFullscreen(true);
    SDL_ShowWindow(window);
    esc_down = false;
    closed = false;
    have_picture = false;
}

void WindowClose() {
    if (window == nullptr) return;
    if (prescaled != nullptr) SDL_DestroyTexture(prescaled);
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
    prescaled = nullptr;
    renderer = nullptr;
    surface = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowIsOpen() {
    return window != nullptr;
}

void WindowShow(const uint8_t* memory, const uint8_t* dac) {
    if (window == nullptr) return;
    // The show presents the same picture for many refreshes in a row: only the rows that differ
    // from what the window shows are drawn, and nothing at all when none does. A new palette
    // changes every row.
    int first = 0, last = 199;
    bool whole = !have_picture;
    if (whole || std::memcmp(dac, shown_dac, sizeof shown_dac) != 0) {
        std::memcpy(shown_dac, dac, sizeof shown_dac);
        BuildColours();
    } else {
        while (first < 200 &&
               std::memcmp(memory + first * 320, shown_memory + first * 320, 320) == 0) {
            ++first;
        }
        if (first == 200) return;
        while (std::memcmp(memory + last * 320, shown_memory + last * 320, 320) == 0) --last;
    }
    std::memcpy(shown_memory + first * 320, memory + first * 320,
                static_cast<size_t>(last - first + 1) * 320);
    have_picture = true;
    DrawRows(first, last, whole);
}

bool WindowPumpEvents() {
    if (window == nullptr) return !closed;
    SDL_Event e;
    bool exposed = false;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat == 0) {
                    SDL_Keycode key = e.key.keysym.sym;
                    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                    if (key == SDLK_F11 || (key == SDLK_RETURN && alt)) {
                        SetFullscreen(!IsFullscreen());
                    } else if (key == SDLK_F12) {
                        TakeScreenshot();
                    }
                }
                esc_down = e.key.keysym.scancode == SDL_SCANCODE_ESCAPE;
                break;
            case SDL_KEYUP:
                esc_down = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // The window's pixels are made again at the new size.
                    surface = nullptr;
                    exposed = true;
                } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                    exposed = true;
                }
                break;
            default:
                break;
        }
    }
    if (exposed) Redraw();
    return !closed;
}

bool WindowEscDown() {
    return esc_down || closed;
}

bool WindowClosed() {
    return closed;
}
