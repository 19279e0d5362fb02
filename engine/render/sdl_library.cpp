// SDL2 loaded when a window first asks for it: a headless run (tests, the driver, pictures)
// never maps SDL and the sound, X11 and Wayland libraries it pulls in. Those are dozens of
// libraries at every start, and the GL driver, loaded next, looks its symbols up through
// all of them. These definitions stand in for SDL's own (the build does not link it) and
// call into the library loaded on first use; without it each call fails as SDL's would
// (a null window, -1) and SDL_GetError() says why.
#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kLibrary = "libSDL2-2.0.so.0";

void* library() {
    static void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

const char* loadError() {
    static const std::string why = [] {
        const char* e = library() ? nullptr : dlerror();
        return std::string(kLibrary) + " cannot be loaded" + (e ? std::string(": ") + e : "");
    }();
    return why.c_str();
}

template <typename Fn> Fn* find(const char* name) {
    void* lib = library();
    return lib ? reinterpret_cast<Fn*>(dlsym(lib, name)) : nullptr;
}

} // namespace

// Each call looks its function up once.
#define SALON_SDL(name) static auto* const real = find<decltype(name)>(#name)

extern "C" {

int SDL_InitSubSystem(Uint32 flags) {
    SALON_SDL(SDL_InitSubSystem);
    return real ? real(flags) : -1;
}

void SDL_QuitSubSystem(Uint32 flags) {
    SALON_SDL(SDL_QuitSubSystem);
    if (real) real(flags);
}

SDL_bool SDL_SetHint(const char* name, const char* value) {
    SALON_SDL(SDL_SetHint);
    return real ? real(name, value) : SDL_FALSE;
}

const char* SDL_GetError(void) {
    SALON_SDL(SDL_GetError);
    return real ? real() : loadError();
}

int SDL_SetError(SDL_PRINTF_FORMAT_STRING const char* fmt, ...) {
    SALON_SDL(SDL_SetError);
    if (!real) return -1;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return real("%s", text);
}

char* SDL_getenv(const char* name) {
    SALON_SDL(SDL_getenv);
    return real ? real(name) : nullptr;
}

const char* SDL_GetCurrentVideoDriver(void) {
    SALON_SDL(SDL_GetCurrentVideoDriver);
    return real ? real() : nullptr;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect) {
    SALON_SDL(SDL_GetDisplayUsableBounds);
    return real ? real(displayIndex, rect) : -1;
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    SALON_SDL(SDL_CreateWindow);
    return real ? real(title, x, y, w, h, flags) : nullptr;
}

void SDL_DestroyWindow(SDL_Window* window) {
    SALON_SDL(SDL_DestroyWindow);
    if (real) real(window);
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h) {
    SALON_SDL(SDL_GetWindowSize);
    if (real) real(window, w, h);
}

int SDL_GL_SetAttribute(SDL_GLattr attr, int value) {
    SALON_SDL(SDL_GL_SetAttribute);
    return real ? real(attr, value) : -1;
}

SDL_GLContext SDL_GL_CreateContext(SDL_Window* window) {
    SALON_SDL(SDL_GL_CreateContext);
    return real ? real(window) : nullptr;
}

int SDL_GL_MakeCurrent(SDL_Window* window, SDL_GLContext context) {
    SALON_SDL(SDL_GL_MakeCurrent);
    return real ? real(window, context) : -1;
}

void SDL_GL_DeleteContext(SDL_GLContext context) {
    SALON_SDL(SDL_GL_DeleteContext);
    if (real) real(context);
}

int SDL_GL_SetSwapInterval(int interval) {
    SALON_SDL(SDL_GL_SetSwapInterval);
    return real ? real(interval) : -1;
}

void SDL_GL_GetDrawableSize(SDL_Window* window, int* w, int* h) {
    SALON_SDL(SDL_GL_GetDrawableSize);
    if (real) real(window, w, h);
}

void SDL_GL_SwapWindow(SDL_Window* window) {
    SALON_SDL(SDL_GL_SwapWindow);
    if (real) real(window);
}

int SDL_PollEvent(SDL_Event* event) {
    SALON_SDL(SDL_PollEvent);
    return real ? real(event) : 0;
}

} // extern "C"
