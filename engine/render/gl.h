// OpenGL ES 2.0 (WebGL 1 in the browser) and the debug error check: in builds without
// NDEBUG every GL_CHECK(call) logs the GL errors that call raised, naming the call.
#pragma once
#include <GLES2/gl2.h>

namespace engine::render {
void checkGl(const char* call, const char* file, int line);
}

#ifndef NDEBUG
#define GL_CHECK(call)                                                                             \
    do {                                                                                           \
        call;                                                                                      \
        ::engine::render::checkGl(#call, __FILE__, __LINE__);                                      \
    } while (0)
#else
#define GL_CHECK(call) call
#endif
