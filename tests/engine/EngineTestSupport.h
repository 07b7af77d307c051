#pragma once
// Shared fixture: a fresh runtime per test, and a behaviour that records its callbacks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace EngineTest {

using Journal = std::vector<std::string>;

/// Appends "<tag>.<Callback>" to a shared journal for every callback it receives, and
/// runs optional hooks inside Update/Start.
class Recorder : public Engine::Behaviour {
public:
    Recorder(std::shared_ptr<Journal> journal, std::string tag) : journal_(std::move(journal)), tag_(std::move(tag)) {}

    std::function<void(Recorder&)> onUpdate;
    std::function<void(Recorder&)> onStart;
    std::function<void(Recorder&)> onAwake;

protected:
    void Awake() override {
        Note("Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override {
        Note("Start");
        if (onStart) onStart(*this);
    }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("OnApplicationQuit"); }
    void OnApplicationFocus(bool f) override { Note(f ? "Focus(true)" : "Focus(false)"); }
    void OnApplicationPause(bool p) override { Note(p ? "Pause(true)" : "Pause(false)"); }

private:
    void Note(const char* what) { journal_->push_back(tag_ + "." + what); }
    std::shared_ptr<Journal> journal_;
    std::string tag_;
};

class RuntimeTest : public ::testing::Test {
protected:
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions o;
        o.randomSeed = 1234;
        return o;
    }

    Recorder* AddRecorder(Engine::SceneObject* object, const std::string& tag) {
        return object->AddComponent<Recorder>(journal, tag);
    }
    /// Makes the fixed step so long that no FixedUpdate runs in short tests.
    static void NoFixedSteps() { Engine::Time::SetFixedDeltaTime(1000.0f); }
    /// The journal since the last call, then cleared.
    Journal Take() {
        Journal out = *journal;
        journal->clear();
        return out;
    }

    Engine::Runtime runtime{Options()};
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

}  // namespace EngineTest
