#pragma once
// Shared fixture of the binder tests: a runtime (for engine objects and tasks), a Lua state
// with the Host table, and a few test-only types registered once.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventData.h"
#include "tests/engine/EngineTestSupport.h"

namespace BindFixture {

enum class Suit { Hearts = 1, Spades = 7 };

/// A host class with overloads, fields, a read-only property and statics.
class Shape {
public:
    Shape() = default;
    explicit Shape(std::string n) : name(std::move(n)) {}
    Shape(std::string n, int s) : name(std::move(n)), sides(s) {}
    virtual ~Shape() = default;

    std::string name = "shape";
    int sides = 0;
    std::int64_t big = 0;
    Suit suit = Suit::Hearts;

    virtual double Area() const { return 0.0; }
    std::string Describe(int v) const { return "int " + std::to_string(v); }
    std::string Describe(double) const { return "float"; }
    std::string Describe(const std::string& s) const { return "string " + s; }
    std::string Describe(int a, int b) const { return "pair " + std::to_string(a + b); }
    std::string Kind() const { return "shape"; }
    void Fail() const;
    /// Calls `fn`, then reads this shape's name.
    std::string Visit(const std::function<void()>& fn) const {
        fn();
        return name;
    }

    static int created;
};

class Square : public Shape {
public:
    Square() : Shape("square", 4) {}
    double side = 2.0;
    double Area() const override { return side * side; }
    std::string Kind() const { return "square"; }
};

/// Holds one callback of every signature scripts hand to the host.
struct Sink {
    std::function<void()> action;
    std::function<void(std::string)> actionString;
    std::function<void(int)> actionInt;
    std::function<bool(int)> funcIntBool;
    std::function<void(int, std::string)> actionIntString;
    std::function<void(int, std::vector<std::uint8_t>)> actionIntBytes;
    std::function<void(std::uint16_t, std::string)> actionUShortString;
    std::function<void(std::uint64_t, std::uint64_t)> actionULongULong;
    std::function<void(std::string, std::uint64_t)> actionStringULong;
    std::function<void(std::string, std::uint64_t, std::uint64_t)> actionStringULongULong;
    std::function<void(std::string, bool)> actionStringBool;
    std::function<void(bool, std::string)> actionBoolString;
    std::function<void(int, int)> actionIntInt;
    std::function<void(std::int16_t, std::string)> actionShortString;
    std::function<void(bool)> actionBool;
    std::function<void(double)> actionDouble;
    std::function<double(double, double)> funcDoubleDoubleDouble;
    std::function<void(Engine::Object*)> actionObject;
    std::function<std::string(std::string)> funcStringString;
    std::function<void(const Engine::PointerEventData&)> actionPointer;
    std::function<void(Engine::Vector2)> actionVector2;
    std::function<void(Engine::Vector3)> actionVector3;
    std::function<void(std::string, std::string)> actionStringString;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Engine::Vector2()> getVector2;
    std::function<void(Engine::Vector2)> setVector2;
    std::function<Engine::Vector3()> getVector3;
    std::function<void(Engine::Vector3)> setVector3;

    static std::shared_ptr<Sink>& Current();
};

/// Something a script task can wait for.
struct Pending {
    bool done = false;
    bool IsDone() const { return done; }
    static std::shared_ptr<Pending>& Current();
};

/// Registers the test-only types (idempotent).
void RegisterTypes();

/// A fresh runtime and Lua state with the Host table per test.
class LuaTest : public EngineTest::RuntimeTest {
protected:
    static void SetUpTestSuite() { RegisterTypes(); }
    void SetUp() override;
    void TearDown() override;

    /// Runs `code`; "" on success, else the error message (with its traceback).
    std::string Run(const std::string& code);
    /// Runs `code` and expects success.
    void Ok(const std::string& code) { ASSERT_EQ(Run(code), "") << code; }
    /// The value of the Lua expression, through tostring.
    std::string Eval(const std::string& expression);
    /// The global `name`, through tostring.
    std::string Global(const std::string& name);

    lua_State* L = nullptr;
};

}  // namespace BindFixture
