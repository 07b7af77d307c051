// The pooled building blocks: callback actions, object pools, value holders and their clean-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "foundation/BetterDelegate.h"
#include "foundation/BetterStringBuilder.h"
#include "foundation/CustomDataStructHelper.h"
#include "foundation/FoundationTypes.h"
#include "foundation/Helper.h"
#include "foundation/ObjPool.h"
#include "foundation/ValueObject.h"

namespace {

using namespace CustomDataStruct;
using Engine::Value;

// Value holders, actions and global strings live in static pools, so they are emptied around each
// test; otherwise the exact idle counts checked below would include leftovers.
class CustomDataStructTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFoundationTypes();  // holders cross as registered boxed values
        Helper::Cleanup();
    }
    void TearDown() override { Helper::Cleanup(); }
};

TEST_F(CustomDataStructTest, ValueObjectCarriesSupportedTypesAndRefusesOthers) {
    auto i = ValueObject::Get(42);
    EXPECT_EQ(i->Value<int>(), 42);
    EXPECT_EQ(i->ValueTypeName(), "int");
    EXPECT_EQ(i->ToObject().AsInt(), 42);
    // The held type must match exactly: an int is not widened to double.
    EXPECT_THROW(i->Value<double>(), InvalidCastError);
    // 2^63 is one more than the largest signed 64-bit value, so it survives only if the unsigned
    // type is kept.
    auto big = ValueObject::Get(std::uint64_t{1} << 63);
    EXPECT_EQ(big->ValueTypeName(), "ulong");
    EXPECT_EQ(big->Value<std::uint64_t>(), std::uint64_t{1} << 63);
    // The first two bytes are given and the rest are zero, which shows that the bytes are printed
    // in order.
    EXPECT_EQ(ValueObject::Get(Guid{0xde, 0xad})->ToObject().AsString(), "dead0000-0000-0000-0000-000000000000");

    // Unsupported types: the message names the type, from C++ and from a script value alike.
    try {
        ValueObject::Get(std::string("text"));
        FAIL() << "a string was taken";
    } catch (const InvalidCastError& e) {
        // The spelled-out name of std::string differs between standard libraries, so only the
        // start of the message is compared.
        EXPECT_TRUE(std::string(e.what()).starts_with("Unknow type <std::")) << e.what();
    }
    try {
        ValueObject::Get(Value("text"));
        FAIL() << "a string was taken";
    } catch (const InvalidCastError& e) {
        EXPECT_STREQ(e.what(), "Unknow type <string>");
    }
    EXPECT_EQ(ValueObject::Get(Value(2.5))->ValueTypeName(), "double");
    // A script integer is held as a long even when it would fit an int.
    EXPECT_EQ(ValueObject::Get(Value(std::int64_t{7}))->ValueTypeName(), "long");

    // TryGet unwraps holders and passes other values through.
    EXPECT_EQ(ValueObject::TryGet(Value::BoxShared(ValueObject::Get(true))).AsBool(), true);
    EXPECT_EQ(ValueObject::TryGet(Value("plain")).AsString(), "plain");
}

TEST_F(CustomDataStructTest, ReleasedValueHoldersAreReusedOnceEach) {
    auto holder = ValueObject::Get(1.5f);
    // holder keeps the object alive, so this address cannot be taken by another one and can be
    // used to recognise reuse.
    ValueObject* raw = holder.get();
    holder->Release();
    holder->Release();  // a second release must not queue it twice
    EXPECT_EQ(ValueObject::IdleCount(), 1);
    // A released holder has no value: a typed read throws, while ToObject answers nil.
    EXPECT_THROW(holder->Value<float>(), Engine::InvalidOperationError);
    EXPECT_TRUE(holder->ToObject().IsNil());
    auto a = ValueObject::Get(std::int16_t{3});
    // One holder is idle, so a takes it and b needs a new one. Had the double release queued it
    // twice, both would share one object and 4 would overwrite 3.
    auto b = ValueObject::Get(std::int16_t{4});
    // The old holder pointer now refers to the same object as a, so a handle must not be used
    // after its release.
    EXPECT_EQ(a.get(), raw);
    EXPECT_NE(b.get(), raw);
    EXPECT_EQ(a->Value<short>(), 3);
    EXPECT_EQ(b->Value<short>(), 4);
    // Cleanup drops idle holders only; a is in use, stays valid and can enter the emptied pool
    // later.
    ValueObject::Cleanup();
    a->Release();
    EXPECT_EQ(ValueObject::IdleCount(), 1);
    ValueObject::Cleanup();
    EXPECT_EQ(ValueObject::IdleCount(), 0);
}

TEST_F(CustomDataStructTest, DelegateActionsCallMatchingCallbacksAndLogTheOthers) {
    std::vector<std::string> calls;
    // The first argument is the number of parameters the callback takes; Invoke compares it with
    // the number of values passed.
    auto zero = BetterDelegate::GetAction(DelegateCallback(0, [&](std::span<const Value>) { calls.push_back("zero"); }));
    auto two = BetterDelegate::GetAction(DelegateCallback(2, [&](std::span<const Value> args) {
        calls.push_back(args[0].AsString() + args[1].AsString());
    }));
    Engine::ScopedLogCapture log;
    zero->Invoke();
    two->Invoke(Value("a"), Value("b"));
    two->Invoke();  // wrong count: not called, logged
    zero->Invoke(Value(1));
    EXPECT_EQ(calls, (std::vector<std::string>{"zero", "ab"}));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "DelegateCallback<Value, Value> signature not match!\n"
                                                 "DelegateCallback<Value, Value> params are : Value, Value"),
              1u);
    // Without parameters the message has no type list, so this text does not also match the
    // two-parameter error above.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error, "DelegateCallback signature not match!"), 1u);

    // Bound arguments come first.
    const std::vector<Value> bound{Value("x")};
    auto partial = BetterDelegate::GetAction(DelegateCallback(2, [&](std::span<const Value> args) {
                                                 calls.push_back(args[0].AsString() + args[1].AsString());
                                             }),
                                             bound);
    // The bound "x" and the passed "y" together make the two arguments the callback asks for.
    partial->Invoke(Value("y"));
    EXPECT_EQ(calls.back(), "xy");
}

TEST_F(CustomDataStructTest, DelegatePoolsReuseReleasedActionsUpToTheirLimit) {
    int called = 0;
    auto first = BetterDelegate::GetAction(DelegateCallback(0, [&](std::span<const Value>) { ++called; }));
    IDelegateAction* raw = first.get();
    first->Release();
    first->Release();
    EXPECT_EQ(BetterDelegate::IdleCount(0), 1) << "a second release must not queue it twice";
    first->Invoke();
    EXPECT_EQ(called, 0) << "a released action forgot its callback";
    // This callback adds 10 where the first one added 1, so a total of exactly 10 proves that only
    // the new one ran.
    auto reused = BetterDelegate::GetAction(DelegateCallback(0, [&](std::span<const Value>) { called += 10; }));
    EXPECT_EQ(reused.get(), raw);
    reused->Invoke();
    EXPECT_EQ(called, 10);

    std::vector<std::shared_ptr<IDelegateAction>> many;
    // All 150 are held at once, which forces separate objects. Releasing each inside the loop
    // would reuse a single one and never reach the limit.
    for (int i = 0; i < 150; ++i) many.push_back(BetterDelegate::GetAction(DelegateCallback(0, [](auto) {})));
    for (auto& a : many) a->Release();
    EXPECT_EQ(BetterDelegate::IdleCount(0), BetterDelegate::DelegateAction::POOL_SIZE_LIMIT);
    BetterDelegate::Cleanup();
    EXPECT_EQ(BetterDelegate::IdleCount(0), 0);
    // The pool registers again when used after the clean-up, so the next clean-up reaches it.
    BetterDelegate::GetAction(DelegateCallback(0, [](auto) {}))->Release();
    BetterDelegate::Cleanup();
    EXPECT_EQ(BetterDelegate::IdleCount(0), 0);
}

struct Cell {
    int value = 0;
};

TEST_F(CustomDataStructTest, ObjectPoolsReuseUpToTheirLimitAndCleanupKeepsIdleObjects) {
    // Each element type has its own pool instance, so cells do not mix with objects pooled
    // elsewhere.
    auto& pool = ObjPool<Cell>::instance();
    auto first = pool.Get();
    first->value = 5;
    Cell* raw = first.get();
    pool.Release(std::move(first));
    auto again = pool.Get();
    EXPECT_EQ(again.get(), raw);
    // The pool hands objects back as they were released, so the 5 written earlier is still there.
    EXPECT_EQ(again->value, 5) << "the caller resets what it takes";

    std::vector<std::shared_ptr<Cell>> many;
    // More than the limit are taken and held together; on release the surplus is not pooled and
    // goes away with the vector.
    for (int i = 0; i < 1200; ++i) many.push_back(pool.Get());
    for (auto& c : many) pool.Release(c);
    EXPECT_EQ(pool.IdleCount(), ObjPool<Cell>::POOL_SIZE_LIMIT);
    pool.Release(nullptr);

    ObjPoolBase::AddInstance(&pool);
    // Other pools may have registered too, so only a lower bound is certain.
    EXPECT_GE(ObjPoolBase::InstanceCount(), 1);
    ObjPoolBase::Cleanup();
    EXPECT_EQ(ObjPoolBase::InstanceCount(), 0);
    // Unlike the action and holder pools, this clean-up forgets the registered pools but leaves
    // their idle objects in place.
    EXPECT_EQ(pool.IdleCount(), ObjPool<Cell>::POOL_SIZE_LIMIT);
}

TEST_F(CustomDataStructTest, HelperCleanupEmptiesEveryPoolAndGlobalBuffer) {
    BetterDelegate::GetAction(DelegateCallback(0, [](auto) {}))->Release();
    BetterStringBuilder global(8, 0, BetterStringBuilderBufferType::GlobalOnly);
    global.Append("kept");
    // Called for its effect: it stores the text in the global buffer, and the returned string is
    // not needed.
    global.ToString();
    ValueObject::Get(true)->Release();
    // Without an entry here, the zero after the clean-up would prove nothing.
    ASSERT_EQ(BetterStringBuilder::GlobalBufferSize(), 1);
    Helper::Cleanup();
    EXPECT_EQ(BetterDelegate::IdleCount(0), 0);
    EXPECT_EQ(BetterStringBuilder::GlobalBufferSize(), 0);
    EXPECT_EQ(ValueObject::IdleCount(), 0);
    EXPECT_EQ(ObjPoolBase::InstanceCount(), 0);
}

TEST_F(CustomDataStructTest, HandleTypeFullNameDropsAssemblyParts) {
    // Assembly details are cut at every nesting level, inside the type arguments as well as at the
    // end. The comma in "],[" separates two arguments and must stay, as the Dictionary case shows.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Game.Player", "Game.Player"},
        {"Game.Player, Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null", "Game.Player"},
        {"System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, "
         "PublicKeyToken=b77a5c561934e089]], mscorlib, Version=4.0.0.0",
         "System.Collections.Generic.List`1[[System.Int32]]"},
        {"Dictionary`2[[System.String, mscorlib],[System.Int32, mscorlib]]", "Dictionary`2[[System.String],[System.Int32]]"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(Helper::HandleTypeFullName(name), expected) << name;
}

TEST_F(CustomDataStructTest, HelperComponentListensToSceneLoadsWhileItLives) {
    Engine::Runtime runtime;
    auto& scenes = runtime.scenes();
    // Counted first because the runtime may have subscribers of its own; the checks below use the
    // difference.
    const std::size_t before = scenes.sceneLoadedSubscriberCount();
    Helper::Startup();
    CustomDataStructHelper* helper = CustomDataStructHelper::CurrentInstance();
    ASSERT_NE(helper, nullptr);
    EXPECT_TRUE(helper->subscribed());
    EXPECT_EQ(scenes.sceneLoadedSubscriberCount(), before + 1);
    Helper::Startup();
    EXPECT_EQ(CustomDataStructHelper::CurrentInstance(), helper) << "one component";
    EXPECT_EQ(scenes.sceneLoadedSubscriberCount(), before + 1);
    helper->DestroySelf();
    runtime.Step(0.016f);  // destruction at the end of the frame
    // The component must take back its own subscription when destroyed, or later scene loads would
    // still call into it.
    EXPECT_EQ(scenes.sceneLoadedSubscriberCount(), before);
}

}  // namespace
