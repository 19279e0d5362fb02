// Headless GL: EGL on Mesa's surfaceless platform (no X, no Wayland, no GPU needed: llvmpipe
// renders), with a pbuffer carrying colour and stencil. Falls back to the first EGL device,
// then to the default display.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include <future>
#include <mutex>

#include "engine/render/context.h"
#include "engine/render/gl.h"

namespace engine::render {

namespace {

// Opens an OpenGL ES 2 context that draws into an EGL pbuffer and hands it out as a Context. The
// display comes from a worker thread if one was started ahead, through a shared future guarded by
// a mutex; otherwise, or if that attempt failed, it is opened on the spot. open() then chooses a
// configuration, creates the context and leaves the surface to resize(), which also makes both
// current on the calling thread. Later size changes take the same route through resize().
bool hasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    // A hit counts only as a whole word of the space-separated list: "EGL_EXT_platform" found
    // inside "EGL_EXT_platform_device" is followed by '_', so the search moves on past it.
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Returns the first display that both opens and initialises; a failure at one stage falls through
// to the next, and EGL_NO_DISPLAY means all of them failed.
EGLDisplay openDisplay() {
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The extension string is checked as well as the pointer, because eglGetProcAddress may return
    // a non-null address for a function the implementation does not support.
    if (getPlatformDisplay && hasExtension(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay d =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
    if (getPlatformDisplay && queryDevices && hasExtension(client, "EGL_EXT_platform_device")) {
        EGLDeviceEXT device;
        EGLint count = 0;
        // Asks for one device at most; count must be positive before device is read, since it is
        // uninitialised until the query fills it.
        if (queryDevices(1, &device, &count) && count > 0) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

// The display being initialised ahead, if prepareHeadlessContext() was called.
std::mutex preparing;
// Not valid until a preparation starts. It is shared so that several callers can each wait for and
// read the same result.
std::shared_future<EGLDisplay> prepared;

// Copies the future under the lock but waits outside it, so a slow driver start does not hold the
// mutex. get() blocks until the worker is done; if the worker found no display, the calling thread
// tries again itself.
EGLDisplay preparedOrOpen() {
    std::shared_future<EGLDisplay> ahead;
    {
        std::lock_guard lock(preparing);
        ahead = prepared;
    }
    if (ahead.valid() && ahead.get() != EGL_NO_DISPLAY) return ahead.get();
    return openDisplay();
}

// Owns its context and surface but not the display, which other contexts in the process may share.
class HeadlessContext final : public Context {
public:
    // Also cleans up after an open() that stopped halfway, hence the test of each handle.
    // Unbinding comes first because EGL puts off destroying a surface or context while it is
    // current.
    ~HeadlessContext() override {
        if (display_ == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        // The display stays initialised: terminating it unloads Mesa's driver, whose few
        // allocations for the life of the process then show up as leaks of no known module.
        // A later context initialises the same display again at no cost.
    }

    bool open(int w, int h, std::string* error) {
        auto failed = [&](const char* what) {
            if (error)
                *error = std::string("No headless OpenGL ES 2 context (EGL: ") + what +
                         "); install Mesa's EGL and software renderer "
                         "(apt-get install libegl1 libegl-mesa0 libgl1-mesa-dri).";
            return false;
        };
        display_ = preparedOrOpen();
        if (display_ == EGL_NO_DISPLAY) return failed("no display could be initialised");
        // The sizes are minimums, and eglChooseConfig can succeed with no match, so count is
        // tested too.
        const EGLint attribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_ES2_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_STENCIL_SIZE,
                                  8,
                                  EGL_NONE};
        EGLint count = 0;
        if (!eglChooseConfig(display_, attribs, &config_, 1, &count) || count < 1)
            return failed("no RGBA8 + stencil pbuffer configuration");
        // eglCreateContext uses the API bound on the calling thread, so the binding has to come
        // before it.
        if (!eglBindAPI(EGL_OPENGL_ES_API)) return failed("OpenGL ES is not supported");
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config_, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) return failed("cannot create an ES 2 context");
        // surface_ is still empty here, so resize() cannot take its same-size shortcut and does
        // create a surface.
        if (!resize(w, h)) return failed("cannot create the off-screen surface");
        return true;
    }

    bool headless() const override { return true; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    // A pbuffer has no buffers to swap; this blocks until the drawing issued so far is complete.
    void present() override { glFinish(); }

    // A pbuffer's size is fixed, so a new one replaces it. The members change only once the new
    // surface is current; on failure the old surface and size stay recorded. The old picture is
    // not copied over.
    bool resize(int w, int h) override {
        if (w <= 0 || h <= 0) return false;
        if (surface_ != EGL_NO_SURFACE && w == width_ && h == height_) return true;
        const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
        EGLSurface s = eglCreatePbufferSurface(display_, config_, size);
        if (s == EGL_NO_SURFACE) return false;
        if (!eglMakeCurrent(display_, s, s, context_)) {
            eglDestroySurface(display_, s);
            return false;
        }
        // The old surface goes last, when it is no longer the current one.
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        surface_ = s;
        width_ = w;
        height_ = h;
        return true;
    }

private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLConfig config_ = nullptr;
    EGLContext context_ = EGL_NO_CONTEXT;
    EGLSurface surface_ = EGL_NO_SURFACE;
    int width_ = 0, height_ = 0;
};

} // namespace

void prepareHeadlessContext() {
    std::lock_guard lock(preparing);
    // The async policy forces a real thread; the default could defer the work until someone asks
    // for the result. A valid future, even one that ended in failure, is kept, so repeated calls
    // start nothing new.
    if (!prepared.valid()) prepared = std::async(std::launch::async, openDisplay).share();
}

void finishPreparingHeadlessContext() {
    std::shared_future<EGLDisplay> ahead;
    {
        std::lock_guard lock(preparing);
        ahead = prepared;
    }
    // Without an earlier preparation the future is invalid and waiting on it would be undefined,
    // so this returns at once.
    if (ahead.valid()) ahead.wait();
}

// On failure the half-opened object is destroyed on return, which releases whatever open() had
// created.
std::unique_ptr<Context> createHeadlessContext(int width, int height, std::string* error) {
    auto c = std::make_unique<HeadlessContext>();
    if (!c->open(width, height, error)) return nullptr;
    return c;
}

} // namespace engine::render
