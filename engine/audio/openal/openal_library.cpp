// OpenAL loaded when the sound output first opens a device: headless runs, which keep the
// recording output, never map it or the sound servers' libraries it pulls in (see
// engine/render/sdl_library.cpp for why that matters at start). These definitions stand in
// for OpenAL's own (the build does not link it); without the library no device opens and
// the game plays silently, as on a machine with no sound card.
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

namespace {

void* library() {
    static void* handle = dlopen("libopenal.so.1", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Fn> Fn* find(const char* name) {
    void* lib = library();
    return lib ? reinterpret_cast<Fn*>(dlsym(lib, name)) : nullptr;
}

} // namespace

#define SALON_AL(name) static auto* const real = find<decltype(name)>(#name)

extern "C" {

ALCdevice* alcOpenDevice(const ALCchar* devicename) {
    SALON_AL(alcOpenDevice);
    return real ? real(devicename) : nullptr;
}

ALCboolean alcCloseDevice(ALCdevice* device) {
    SALON_AL(alcCloseDevice);
    return real ? real(device) : ALC_FALSE;
}

ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attrlist) {
    SALON_AL(alcCreateContext);
    return real ? real(device, attrlist) : nullptr;
}

ALCboolean alcMakeContextCurrent(ALCcontext* context) {
    SALON_AL(alcMakeContextCurrent);
    return real ? real(context) : ALC_FALSE;
}

void alcDestroyContext(ALCcontext* context) {
    SALON_AL(alcDestroyContext);
    if (real) real(context);
}

ALenum alGetError(void) {
    SALON_AL(alGetError);
    return real ? real() : AL_INVALID_OPERATION;
}

void alListenerf(ALenum param, ALfloat value) {
    SALON_AL(alListenerf);
    if (real) real(param, value);
}

void alGenSources(ALsizei n, ALuint* sources) {
    SALON_AL(alGenSources);
    if (real) real(n, sources);
}

void alDeleteSources(ALsizei n, const ALuint* sources) {
    SALON_AL(alDeleteSources);
    if (real) real(n, sources);
}

void alSourcei(ALuint source, ALenum param, ALint value) {
    SALON_AL(alSourcei);
    if (real) real(source, param, value);
}

void alSourcef(ALuint source, ALenum param, ALfloat value) {
    SALON_AL(alSourcef);
    if (real) real(source, param, value);
}

void alGetSourcei(ALuint source, ALenum param, ALint* value) {
    SALON_AL(alGetSourcei);
    if (real) real(source, param, value);
}

void alSourcePlay(ALuint source) {
    SALON_AL(alSourcePlay);
    if (real) real(source);
}

void alSourcePause(ALuint source) {
    SALON_AL(alSourcePause);
    if (real) real(source);
}

void alSourceStop(ALuint source) {
    SALON_AL(alSourceStop);
    if (real) real(source);
}

void alGenBuffers(ALsizei n, ALuint* buffers) {
    SALON_AL(alGenBuffers);
    if (real) real(n, buffers);
}

void alDeleteBuffers(ALsizei n, const ALuint* buffers) {
    SALON_AL(alDeleteBuffers);
    if (real) real(n, buffers);
}

void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei freq) {
    SALON_AL(alBufferData);
    if (real) real(buffer, format, data, size, freq);
}

} // extern "C"
