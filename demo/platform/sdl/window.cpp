#include "platform/sdl/window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/vga.h"

namespace {

constexpr int kDefaultScale = 3;
// Each pixel is 1.2 times as tall as wide: 320 x 200 fills a 4:3 screen.
constexpr int kDefaultWidth = 320 * kDefaultScale;
constexpr int kDefaultHeight = 240 * kDefaultScale;

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;
uint32_t pixels[64000];
bool esc_down;
bool closed;

void Fail(const char* what) {
    std::fprintf(stderr, "morkanth.prg: %s: %s\n", what, SDL_GetError());
    std::exit(1);
}

void Redraw() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // The largest 4:3 rectangle that fits, centred.
    SDL_Rect dest{0, 0, w, w * 3 / 4};
    if (dest.h > h) dest = {0, 0, h * 4 / 3, h};
    dest.x = (w - dest.w) / 2;
    dest.y = (h - dest.h) / 2;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &dest);
    SDL_RenderPresent(renderer);
}

}  // namespace

void WindowOpen() {
    if (window != nullptr) return;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) Fail("cannot open a window (no display?)");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    window = SDL_CreateWindow("morkanth", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kDefaultWidth, kDefaultHeight, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) Fail("cannot open a window");
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr) Fail("cannot draw into the window");
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                320, 200);
    if (texture == nullptr) Fail("cannot make the screen texture");
    esc_down = false;
    closed = false;
}

void WindowClose() {
    if (window == nullptr) return;
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowIsOpen() {
    return window != nullptr;
}

void WindowShow(const uint8_t* memory, const uint8_t* dac) {
    if (window == nullptr) return;
    VgaToXrgb(memory, dac, pixels);
    SDL_UpdateTexture(texture, nullptr, pixels, 320 * sizeof(uint32_t));
    Redraw();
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
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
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
