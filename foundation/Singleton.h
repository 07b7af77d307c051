#pragma once
// Base of the plain (non-component) services: one instance per T, constructed and
// initialised on first access. Release() forgets the instance; whoever still holds it
// keeps it alive (shared ownership), and the next Instance() makes a new one.
#include <memory>

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static std::shared_ptr<T> Instance() {
        if (!m_instance) {
            m_instance = std::make_shared<T>();
            if (m_instance) m_instance->Init();
        }
        return m_instance;
    }

    static void Release() { m_instance.reset(); }

    /// Called once right after construction by Instance().
    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;

private:
    static inline std::shared_ptr<T> m_instance;  // one per T
};
