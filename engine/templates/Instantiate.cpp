// Template instantiation (see Instantiate.h for the order of the steps).
#include "engine/templates/Instantiate.h"

#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/TemplateReader.h"

namespace Engine {
namespace {

using detail::ComponentPlan;
using detail::FieldPlan;
using detail::ObjectPlan;

/// The objects made for one planned object: its components parallel to the plan's.
struct BuiltObject {
    SceneObject* object = nullptr;
    // Entry i belongs to plan.components[i], and children[i] to plan.children[i]; Apply relies on
    // both.
    std::vector<Component*> components;
    std::vector<BuiltObject> children;
};

/// References against the objects just made; problems raise at once.
class LiveContext final : public detail::ValueContext {
public:
    // Keeps references to the name, root and resolver, so all three must outlive the context.
    // Build uses it only while they exist.
    LiveContext(const std::string& templateName, SceneObject& root, const AssetResolver& resolver)
        : name_(templateName), root_(root), resolver_(resolver), core_(detail::FindCoreTypes()) {}

    // Must be called before a component's fields are converted, because the error and warning
    // texts below start with this prefix.
    void Enter(const ObjectPlan& object, const ComponentPlan& component) {
        prefix_ = detail::ProblemPrefix(name_, object, &component);
    }
    const std::string& prefix() const noexcept { return prefix_; }

    [[noreturn]] void Problem(const std::string& field, const std::string& detail) override {
        // Throwing here ends the build at the first bad field, and Build then destroys the tree.
        throw ReflectionError(prefix_ + "field '" + field + "': " + detail);
    }

    // Picks the target in three ways: a named component on the object at `path`, the object's
    // Transform when the field expects one, or else the object itself.
    std::optional<Value> Reference(const std::string& field, const std::string& path, const std::string* component,
                                   const TypeInfo* expected) override {
        // An empty path means the template's root.
        SceneObject* target = &root_;
        if (!path.empty()) {
            Transform* t = root_.transform()->Find(path);
            if (t == nullptr) Problem(field, "no object '" + path + "' in the template");
            target = t->sceneObject();
        }
        Object* found = nullptr;
        const TypeInfo* foundType = nullptr;
        std::string problem;
        if (component != nullptr) {
            const TypeInfo* wanted = detail::FindComponentType(*component, problem);
            if (wanted == nullptr) Problem(field, problem);
            // The first match in component order wins, so with two components of the wanted type
            // the later one cannot be reached this way. A component of a derived type also
            // matches.
            for (std::size_t i = 0; i < target->componentCount() && found == nullptr; ++i) {
                Component* c = target->componentAt(i);
                const TypeInfo* type = NearestType(*c);
                if (!c->IsDestroyRequested() && type != nullptr && type->IsA(*wanted)) {
                    found = c;
                    foundType = type;
                }
            }
            if (found == nullptr)
                Problem(field, detail::ReferenceLabel(path) + " has no component '" + *component + "'");
        } else if (expected != nullptr && expected->IsA(*core_.transform)) {
            found = target->transform();
            foundType = NearestType(*found);
        } else {
            found = target;
            foundType = core_.sceneObject;
        }
        // The fit is checked only when the found object has a known type.
        if (foundType != nullptr && !detail::ReferenceFits(*foundType, expected, path, problem))
            Problem(field, problem);
        return Value(found);
    }

    // Unlike a bad reference, a missing or mismatched asset does not stop the build: it logs a
    // warning and returns nullopt, which makes Apply skip the field.
    std::optional<Value> Asset(const std::string& field, const std::string& bundle, const std::string& asset,
                               const TypeInfo* expected) override {
        const std::string what = prefix_ + "field '" + field + "': asset '" + asset + "' of bundle '" + bundle + "'";
        if (!resolver_) {
            Log::Warning(what + ": no asset resolver; left unset");
            return std::nullopt;
        }
        Object* found = resolver_(bundle, asset, expected);
        if (found == nullptr) {
            Log::Warning(what + " not found; left unset");
            return std::nullopt;
        }
        // The type is checked only when a class is expected; for other expectations the found
        // object is passed on as it is.
        if (expected != nullptr && expected->kind() == TypeKind::Class && !expected->IsInstance(*found)) {
            const TypeInfo* type = NearestType(*found);
            Log::Warning(what + " is a " + (type ? type->DisplayName() : std::string("?")) + ", not a " +
                         expected->DisplayName() + "; left unset");
            return std::nullopt;
        }
        return Value(found);
    }

private:
    const std::string& name_;
    SceneObject& root_;
    const AssetResolver& resolver_;
    detail::CoreTypes core_;
    std::string prefix_;
};

SceneObject::TransformKind KindOf(const ObjectPlan& plan) {
    return plan.rect ? SceneObject::TransformKind::Rect : SceneObject::TransformKind::Plain;
}

class Builder {
public:
    Builder(const std::string& templateName, const AssetResolver& resolver)
        : name_(templateName), resolver_(resolver) {}

    /// Steps 2 and 3: the tree, inactive, with every field set. On failure nothing is left.
    SceneObject* Build(const ObjectPlan& plan) {
        BuiltObject built;
        built.object = SceneObject::Create(plan.name, KindOf(plan));
        // Done before Populate, so the components added to the tree stay asleep until the caller
        // activates the root.
        built.object->SetActive(false);
        try {
            // The whole tree has to exist before Apply starts, since a field of the first object
            // may refer to the last one.
            Populate(plan, built);
            LiveContext context(name_, *built.object, resolver_);
            Apply(plan, built, context);
        } catch (const ReflectionError&) {
            // A ReflectionError already says where it happened, so it passes unchanged. This
            // handler must stay ahead of the general one, which would wrap the message a second
            // time.
            DestroyImmediate(built.object);
            throw;
        } catch (const std::exception& e) {
            DestroyImmediate(built.object);
            throw ReflectionError("template '" + name_ + "': " + e.what());
        }
        return built.object;
    }

private:
    void Populate(const ObjectPlan& plan, BuiltObject& built) {
        SceneObject& object = *built.object;
        for (const ComponentPlan& component : plan.components) {
            if (component.isTransform) {
                // The object already has its Transform, so nothing is added, but it still takes a
                // slot to keep the indexes in step with the plan.
                built.components.push_back(object.transform());
                continue;
            }
            try {
                built.components.push_back(object.AddComponent(*component.type));
            } catch (const std::exception& e) {
                throw ReflectionError(detail::ProblemPrefix(name_, plan, &component) + "cannot be added: " + e.what());
            }
        }
        // Reserving avoids moving finished subtrees as the list grows. The recursive call extends
        // the child's own list, not this one, so `child` stays valid during it.
        built.children.reserve(plan.children.size());
        for (const ObjectPlan& childPlan : plan.children) {
            BuiltObject& child = built.children.emplace_back();
            // The parent is inactive, so the child's own flag causes no callbacks yet.
            child.object = SceneObject::Create(childPlan.name, object.transform(), KindOf(childPlan));
            child.object->SetActive(childPlan.active);
            Populate(childPlan, child);
        }
    }

    // Walks the plan and the built tree together by index, setting all components of an object
    // before going down to its children.
    void Apply(const ObjectPlan& plan, const BuiltObject& built, LiveContext& context) {
        for (std::size_t i = 0; i < plan.components.size(); ++i) {
            const ComponentPlan& component = plan.components[i];
            const Value target(built.components[i]);
            context.Enter(plan, component);
            for (const FieldPlan& field : component.fields) {
                std::optional<Value> value = detail::ConvertJson(*field.value, field.member->type, field.name, context);
                if (!value) continue;  // an unresolved asset: left unset
                try {
                    // A setter's exception is wrapped here, while the field name is still known;
                    // Build could add only the template name.
                    field.member->Set(target, *value);
                } catch (const std::exception& e) {
                    throw ReflectionError(context.prefix() + "field '" + field.name + "': " + e.what());
                }
            }
        }
        for (std::size_t i = 0; i < plan.children.size(); ++i) Apply(plan.children[i], built.children[i], context);
    }

    const std::string& name_;
    const AssetResolver& resolver_;
};

// Reports the first problem in full and counts the rest: three problems give the first text plus "
// (and 2 more problems)".
void ThrowIfProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return;
    std::string message = problems.front();
    if (problems.size() > 1) message += " (and " + std::to_string(problems.size() - 1) + " more problems)";
    throw ReflectionError(message);
}

// Problems from all roots are gathered before throwing, so a fault in the last root also prevents
// the first from being built.
std::vector<ObjectPlan> PlanAll(const TemplateDocument& document) {
    std::vector<std::string> problems;
    std::vector<ObjectPlan> plans;
    for (const JsonNode* root : document.roots()) {
        plans.push_back(detail::PlanTemplate(*root, document.name(), problems));
        detail::CheckTemplateValues(plans.back(), document.name(), problems);
    }
    ThrowIfProblems(problems);
    return plans;
}

/// Makes `scene` the active one for the guard's lifetime (new root objects go there).
class ActiveSceneScope {
public:
    // The previous scene is remembered before the switch. If the constructor throws, the
    // destructor does not run, and the active scene has not been changed by then.
    ActiveSceneScope(SceneManager& scenes, Scene& scene) : scenes_(scenes), previous_(&scenes.GetActiveScene()) {
        if (previous_ != &scene && !scenes.SetActiveScene(scene))
            throw ArgumentError("scene '" + scene.name() + "' is not loaded");
    }
    // Also runs when building or waking throws, so the caller gets its active scene back.
    ~ActiveSceneScope() { scenes_.SetActiveScene(*previous_); }
    ActiveSceneScope(const ActiveSceneScope&) = delete;
    ActiveSceneScope& operator=(const ActiveSceneScope&) = delete;

private:
    SceneManager& scenes_;
    Scene* previous_;
};

}  // namespace

SceneObject* Instantiate(const TemplateDocument& document, Transform* parent, bool worldPositionStays,
                         const AssetResolver& resolver) {
    if (document.isScene()) throw ArgumentError("template '" + document.name() + "' is a scene; use InstantiateScene");
    const std::vector<ObjectPlan> plans = PlanAll(document);
    // A document that is not a scene is used through its first root only.
    const ObjectPlan& plan = plans.front();
    SceneObject* root = Builder(document.name(), resolver).Build(plan);
    if (parent != nullptr) {
        try {
            // The root is still inactive, so its components wake under the final parent.
            root->transform()->SetParent(parent, worldPositionStays);
        } catch (const std::exception& e) {
            DestroyImmediate(root);
            throw ReflectionError("template '" + document.name() + "': cannot place it under '" + parent->name() +
                                  "': " + e.what());
        }
    }
    root->SetActive(plan.active);
    return root;
}

std::vector<SceneObject*> InstantiateScene(const TemplateDocument& scene, Scene& into, const AssetResolver& resolver) {
    SceneManager& scenes = Runtime::Current().scenes();
    // The persistent scene is not made active; each finished root is handed to DontDestroyOnLoad
    // instead.
    const bool persistent = &into == &scenes.persistentScene();
    // Planning comes before the scene switch, so an invalid document fails with the active scene
    // untouched.
    const std::vector<ObjectPlan> plans = PlanAll(scene);
    // New roots go to the active scene: make it `into` while building and waking them.
    std::optional<ActiveSceneScope> scope;
    if (!persistent) scope.emplace(scenes, into);
    std::vector<SceneObject*> roots;
    try {
        Builder builder(scene.name(), resolver);
        for (const ObjectPlan& plan : plans) {
            roots.push_back(builder.Build(plan));
            if (persistent) DontDestroyOnLoad(roots.back());
        }
    } catch (...) {
        // Build removes its own failed tree, so this list holds just the earlier ones. If the
        // second of three roots fails, Build destroys the second and this loop the first.
        for (SceneObject* root : roots) DestroyImmediate(root);
        throw;
    }
    // Activation waits until all roots exist. The scope is still alive here, so root objects made
    // by an Awake go to `into` as well, unless it is the persistent scene.
    for (std::size_t i = 0; i < roots.size(); ++i) roots[i]->SetActive(plans[i].active);
    return roots;
}

}  // namespace Engine
