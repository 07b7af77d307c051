#pragma once
// Fixture of the slot tests: a fresh runtime stepped in frames of 0.1 s with the log
// captured and the slot types registered, plus small builders of UI objects.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/EngineTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "slots/SlotsTypes.h"

namespace Engine {
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << v.ToString(); }
}  // namespace Engine

namespace SlotTest {

constexpr float kFrame = 0.1f;

class SlotFixture : public EngineTest::RuntimeTest {
protected:
    SlotFixture() {
        NoFixedSteps();
        Orvane::RegisterSlotsTypes();
    }

    void Frames(int count) { runtime.StepFrames(count, kFrame); }
    std::size_t Errors(std::string_view text = {}) const { return log.Count(Engine::LogLevel::Error, text); }

    /// A UI object of `size` under `parent` (a root when null).
    static Engine::SceneObject* Ui(const std::string& name, Engine::Transform* parent = nullptr,
                                   Engine::Vector2 size = {100, 100}) {
        auto* object = parent ? Engine::SceneObject::Create(name, parent, Engine::SceneObject::TransformKind::Rect)
                              : Engine::SceneObject::Create(name, Engine::SceneObject::TransformKind::Rect);
        object->rectTransform()->SetSizeDelta(size);
        return object;
    }

    Engine::ScopedLogCapture log;
};

}  // namespace SlotTest
