// Fuzz target: template and scene documents, parsed, validated against a small
// registered component type and, when valid, instantiated and destroyed again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/ComponentFactory.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "engine/templates/AnimationCurve.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/templates/TemplateTypes.h"

namespace {

// Only 0 and 1 have an enumerator, so a number such as 2 in a document names no mode.
enum class FuzzMode { Off = 0, On = 1 };

// Plain default-constructible struct that the widget holds both directly and as list elements, so
// nested values, including an object reference inside a struct, take the same route as top-level
// ones.
struct FuzzStyle {
    int size = 0;
    std::string font;
    Engine::Vector2 offset;
    Engine::Ref<Engine::SceneObject> owner;
};

// The component a document can fill in. Its fields span number widths, text, engine structs,
// references, nested lists and an optional. Every scalar and raw pointer has an initialiser, so a
// field that a document leaves out still holds a defined value.
class FuzzWidget : public Engine::Behaviour {
public:
    int count = 0;
    // Holds 0 to 255, so a document number such as 300 does not fit although it fits `count`.
    std::uint8_t small = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    bool flag = false;
    Engine::Vector3 offset;
    Engine::Color tint;
    FuzzMode mode = FuzzMode::Off;
    Engine::Ref<Engine::SceneObject> target;
    Engine::Component* buddy = nullptr;
    Engine::Transform* anchor = nullptr;
    Engine::Object* asset = nullptr;
    std::vector<int> numbers;
    std::vector<std::vector<float>> grid;
    std::vector<FuzzStyle> styles;
    // Unset differs from a stored 0, which a plain int could not express.
    std::optional<int> maybe;
    FuzzStyle style;
    Engine::AnimationCurve curve;
};

class NullSink final : public Engine::LogSink {
public:
    void Write(Engine::LogLevel, std::string_view) override {}
};

// Registers the types first and builds the runtime last. The runtime is a function-local static,
// so it is constructed when control reaches it, after the registrations, and the returned
// reference stays valid between inputs.
Engine::Runtime& Setup() {
    Engine::Log::AddSink(std::make_shared<NullSink>());
    Engine::RegisterEngineTypes();
    auto& r = Engine::Registry::Instance();
    Engine::RegisterTemplateTypes(r);
    using Engine::TypeKind;
    r.Add<FuzzMode>("Fuzz::Mode", TypeKind::Enum).EnumValue("Off", FuzzMode::Off).EnumValue("On", FuzzMode::On);
    r.Add<FuzzStyle>("Fuzz::Style", TypeKind::Struct)
        .Constructor<>()
        .Field("size", &FuzzStyle::size)
        .Field("font", &FuzzStyle::font)
        .Field("offset", &FuzzStyle::offset)
        .Field("owner", &FuzzStyle::owner);
    r.Add<FuzzWidget>("Fuzz::Widget", TypeKind::Class)
        .Base<Engine::Behaviour>()
        .Factory(Engine::ComponentFactoryFor<FuzzWidget>())
        .Field("count", &FuzzWidget::count)
        .Field("small", &FuzzWidget::small)
        .Field("speed", &FuzzWidget::speed)
        .Field("precise", &FuzzWidget::precise)
        .Field("label", &FuzzWidget::label)
        .Field("flag", &FuzzWidget::flag)
        .Field("offset", &FuzzWidget::offset)
        .Field("tint", &FuzzWidget::tint)
        .Field("mode", &FuzzWidget::mode)
        .Field("target", &FuzzWidget::target)
        .Field("buddy", &FuzzWidget::buddy)
        .Field("anchor", &FuzzWidget::anchor)
        .Field("asset", &FuzzWidget::asset)
        .Field("numbers", &FuzzWidget::numbers)
        .Field("grid", &FuzzWidget::grid)
        .Field("styles", &FuzzWidget::styles)
        .Field("maybe", &FuzzWidget::maybe)
        .Field("style", &FuzzWidget::style)
        .Field("curve", &FuzzWidget::curve);
    static Engine::Runtime runtime;
    return runtime;
}

}  // namespace

// Runs one input. Text with validation problems ends early; the rest is parsed and instantiated,
// then destroyed. Only EngineError is caught, so any other exception leaves the function and
// counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Initialised on the first call only, so registration happens once and all inputs share one
    // runtime.
    static Engine::Runtime& runtime = Setup();
    // The bytes need not end in a NUL and may contain some, so the length has to come from `size`.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!Engine::ValidateTemplate(text, "fuzz").empty()) return 0;
    // A valid document: it must instantiate (assets resolve to nothing) and go away cleanly.
    try {
        const auto document = Engine::TemplateDocument::Parse(text, "fuzz");
        Engine::Scene& scene = runtime.scenes().GetActiveScene();
        std::vector<Engine::SceneObject*> roots;
        if (document->isScene())
            roots = Engine::InstantiateScene(*document, scene);
        else
            roots.push_back(Engine::Instantiate(*document));
        // The active scene outlives this input; objects left in it would still be there for the
        // next one and make a result depend on earlier inputs.
        for (Engine::SceneObject* root : roots) Engine::DestroyImmediate(root);
    } catch (const Engine::EngineError&) {
        // Setters may still refuse a value that validation cannot judge (an enum's range).
    }
    return 0;
}
