// Generic accessor over a singleton component type T. Instance returns the live instance,
// or looks for the one active T in the loaded scenes and remembers it; it never creates one.
#pragma once
#include "engine/core/engine.h"

namespace game {

template <class T> class SingletonX : public engine::Component {
public:
    static T* Instance() {
        if (T* live = m_Instance.get()) return live;
        engine::Engine* e = engine::Engine::currentOrNull();
        m_Instance = e ? e->template findComponent<T>() : nullptr;
        return m_Instance.get();
    }

protected:
    static inline engine::Ref<T> m_Instance;
};

} // namespace game
