#include "platform/sdl/window.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace {

constexpr int kDefaultScale = 3;
// Each pixel is 1.2 times as tall as wide: 320 x 200 fills a 4:3 screen.
constexpr int kDefaultWidth = 320 * kDefaultScale;
constexpr int kDefaultHeight = 240 * kDefaultScale;

// The picture reaches the window in one of two ways. With a graphics card the renderer scales
// a 320 x 200 texture. Without one (a GL that draws on the processor, or none) we scale into
// the window's own pixels and hand the X server only the rows that changed, which costs a
// fraction of what the software GL does for the same picture.
SDL_Window* window;
SDL_Renderer* renderer;  // the renderer's way
SDL_Texture* texture;
SDL_Surface* surface;  // our own way; null until the window's pixels are taken (again)
bool esc_down;
bool closed;

// What the window shows now, to tell a changed picture from a repeated one.
uint8_t shown_memory[64000];
uint8_t shown_dac[768];
bool have_picture;     // shown_memory and shown_dac hold a picture
uint32_t colour[256];  // shown_dac in the pixel format being written
uint32_t texture_rows[64000];

// Our own scaling: the 4:3 rectangle inside the window and, for each column and row of it, the
// nearest source column and row.
SDL_Rect dest;
std::vector<uint16_t> source_column;
std::vector<uint8_t> source_row;

void Fail(const char* what) {
    std::fprintf(stderr, "morkanth.prg: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

// The largest 4:3 rectangle that fits in w x h, centred.
SDL_Rect FitPicture(int w, int h) {
    SDL_Rect r{0, 0, w, w * 3 / 4};
    if (r.h > h) r = {0, 0, h * 4 / 3, h};
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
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
}

// Takes the window's pixels after opening or a change of size; false when the window has none
// that we can write 32 bits at a time.
bool TakeSurface() {
    surface = SDL_GetWindowSurface(window);
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        surface = nullptr;
        return false;
    }
    dest = FitPicture(surface->w, surface->h);
    source_column.resize(static_cast<size_t>(dest.w));
    source_row.resize(static_cast<size_t>(dest.h));
    // The source pixel under the centre of each window pixel.
    for (int x = 0; x < dest.w; ++x) {
        source_column[static_cast<size_t>(x)] =
            static_cast<uint16_t>((2 * x + 1) * 320 / (2 * dest.w));
    }
    for (int y = 0; y < dest.h; ++y) {
        source_row[static_cast<size_t>(y)] = static_cast<uint8_t>((2 * y + 1) * 200 / (2 * dest.h));
    }
    BuildColours();
    return true;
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
    auto* base = static_cast<uint8_t*>(surface->pixels) + dest.y * surface->pitch + dest.x * 4;
    int top = -1, bottom = -1;
    const uint32_t* previous = nullptr;
    for (int y = 0; y < dest.h; ++y) {
        int sy = source_row[static_cast<size_t>(y)];
        if (sy < first) continue;
        if (sy > last) break;
        auto* out = reinterpret_cast<uint32_t*>(base + y * surface->pitch);
        if (top < 0) top = y;
        bottom = y;
        if (previous != nullptr && source_row[static_cast<size_t>(y - 1)] == sy) {
            // A source row that covers several window rows is scaled once.
            std::memcpy(out, previous, static_cast<size_t>(dest.w) * 4);
        } else {
            const uint8_t* in = shown_memory + sy * 320;
            uint32_t row[320];
            for (int x = 0; x < 320; ++x) row[x] = colour[in[x]];
            for (int x = 0; x < dest.w; ++x) out[x] = row[source_column[static_cast<size_t>(x)]];
        }
        previous = out;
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
    for (int p = first * 320; p < (last + 1) * 320; ++p) texture_rows[p] = colour[shown_memory[p]];
    SDL_Rect rows{0, first, 320, last - first + 1};
    SDL_UpdateTexture(texture, &rows, texture_rows + first * 320, 320 * sizeof(uint32_t));
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect to = FitPicture(w, h);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &to);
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
    // The retraces are timed by the program; a present never waits for the monitor.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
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
    SDL_ShowWindow(window);
    esc_down = false;
    closed = false;
    have_picture = false;
}

void WindowClose() {
    if (window == nullptr) return;
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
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
                if (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT) != 0 &&
                    e.key.repeat == 0) {
                    bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
