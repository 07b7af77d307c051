// Planning and validation of template trees against the reflection registry.
#include <unordered_set>

#include "engine/core/Component.h"
#include "engine/core/ComponentTypeName.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/TemplateReader.h"

namespace Engine::detail {

// The test goes by the type that declares the member, not the type being configured, so a member
// inherited from Object, Component or SceneObject is refused on every component, while one that a
// derived type declares itself passes. Of Transform's own members only parent is refused, because
// the nesting of the children arrays already decides it.
bool IsTemplateMember(const InstanceMemberInfo& member, const CoreTypes& core) {
    const TypeInfo* declaring = member.declaringType;
    if (declaring == core.object || declaring == core.component || declaring == core.sceneObject) return false;
    if (declaring == core.transform && member.name == "parent") return false;
    return true;
}

namespace {

// Turns the JSON of one root into an ObjectPlan tree, depth first. A problem is appended to the
// shared list and the walk goes on with the next key, component or child, so one pass can report
// many mistakes. A plan is therefore complete only if no problem was added. Field values are not
// converted here; CheckTemplateValues does that later, when the whole tree exists and references
// can be looked up in it.
class Planner {
public:
    Planner(const std::string& templateName, std::vector<std::string>& problems)
        : name_(templateName), problems_(problems), core_(FindCoreTypes()) {}

    ObjectPlan PlanRoot(const JsonNode& json) {
        ObjectPlan plan;
        // Must come first: PlanComponent dereferences the Transform and RectTransform types
        // without a test of its own. The plan returned here has no components or children, so a
        // later walk over it finds nothing to do.
        if (!core_.complete()) {
            problems_.push_back("template '" + name_ + "': the engine's types are not registered");
            return plan;
        }
        if (!json.IsObject()) {
            problems_.push_back("template '" + name_ + "': expected an object" + std::string(", got ") +
                                std::string(json.Describe()));
            return plan;
        }
        PlanObject(json, "", plan);
        return plan;
    }

private:
    void Problem(const ObjectPlan& object, const ComponentPlan* component, const std::string& detail) {
        problems_.push_back(ProblemPrefix(name_, object, component) + detail);
    }

    // Fills a plan the caller has already placed in the tree. The name is read ahead of the other
    // keys because each message needs the path, whatever the key order. With parentPath "Root" and
    // the name "Panel" the path becomes "Root/Panel"; an empty parentPath marks the root.
    void PlanObject(const JsonNode& json, const std::string& parentPath, ObjectPlan& plan) {
        plan.name = "New Game Object";
        const JsonNode* name = json.Find("name");
        // A name that is not a string leaves the default in place here, and the key loop below
        // reports it.
        if (name != nullptr && name->IsString()) plan.name = name->AsString();
        plan.path = parentPath.empty() ? plan.name : parentPath + "/" + plan.name;

        // Holds views into the document's own key strings, which outlive this call, so no key is
        // copied.
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 0; i < json.size(); ++i) {
            const std::string& key = json.keys()[i];
            const JsonNode& value = json.items()[i];
            // The first "active" or "rect" wins; a repeated key is reported and its value is not
            // looked at in this loop.
            if (!seen.insert(key).second) {
                Problem(plan, nullptr, "duplicate key '" + key + "'");
                continue;
            }
            if (key == "name") {
                if (!value.IsString())
                    Problem(plan, nullptr, "\"name\" must be a string, got " + std::string(value.Describe()));
            } else if (key == "active") {
                if (value.IsBool())
                    plan.active = value.AsBool();
                else
                    Problem(plan, nullptr, "\"active\" must be a boolean, got " + std::string(value.Describe()));
            } else if (key == "rect") {
                if (value.IsBool())
                    plan.rect = value.AsBool();
                else
                    Problem(plan, nullptr, "\"rect\" must be a boolean, got " + std::string(value.Describe()));
            } else if (key != "components" && key != "children") {
                Problem(plan, nullptr, "unknown key '" + key + "'");
            }
        }
        // Components after "rect" is known (a Transform entry depends on it), whatever the key order.
        if (const JsonNode* components = json.Find("components")) {
            if (!components->IsArray()) {
                Problem(plan, nullptr, "\"components\" must be an array, got " + std::string(components->Describe()));
            } else {
                for (std::size_t i = 0; i < components->size(); ++i) PlanComponent(components->items()[i], i, plan);
            }
        }
        if (const JsonNode* children = json.Find("children")) {
            if (!children->IsArray()) {
                Problem(plan, nullptr, "\"children\" must be an array, got " + std::string(children->Describe()));
                return;
            }
            for (std::size_t i = 0; i < children->size(); ++i) {
                const JsonNode& child = children->items()[i];
                if (!child.IsObject()) {
                    Problem(
                        plan, nullptr,
                        "children[" + std::to_string(i) + "] must be an object, got " + std::string(child.Describe()));
                    continue;
                }
                // The child is added first and filled in place. The reference to back() stays
                // valid during the recursion because that call only grows the child's own lists,
                // not this one. The next sibling may move the plans already in the vector, so
                // pointers to an ObjectPlan should be taken only once the tree is finished.
                plan.children.emplace_back();
                PlanObject(child, plan.path, plan.children.back());
            }
        }
    }

    // Checks one entry and appends its plan to the object. An unusable type drops the whole entry
    // with a single problem, while a bad field drops just that field and keeps the component, so
    // its other fields still get their values checked.
    void PlanComponent(const JsonNode& json, std::size_t index, ObjectPlan& object) {
        const std::string where = "components[" + std::to_string(index) + "]";
        if (!json.IsObject()) {
            Problem(object, nullptr, where + " must be an object, got " + std::string(json.Describe()));
            return;
        }
        const JsonNode* typeName = json.Find("type");
        if (typeName == nullptr || !typeName->IsString()) {
            Problem(object, nullptr, where + " needs a \"type\" string");
            return;
        }
        ComponentPlan plan;
        plan.label = typeName->AsString();
        std::string problem;
        plan.type = FindComponentType(plan.label, problem);
        if (plan.type == nullptr) {
            Problem(object, nullptr, problem);
            return;
        }
        // True for a RectTransform entry as well, since IsA accepts derived types. Such entries
        // need no factory: the object already has its Transform and the entry only sets members on
        // it.
        plan.isTransform = plan.type->IsA(*core_.transform);
        if (plan.isTransform) {
            // The reverse case is allowed: a "Transform" entry on an object with "rect": true is
            // accepted, and its keys are looked up on RectTransform below.
            if (plan.type->IsA(*core_.rectTransform) && !object.rect) {
                Problem(object, &plan, "the object has no RectTransform (set \"rect\": true)");
                return;
            }
        } else if (!plan.type->AddComponentFactory()) {
            Problem(object, &plan, "type " + plan.type->DisplayName() + " cannot be added as a component");
            return;
        }
        // A Transform entry sets the members of the Transform the object really has.
        const TypeInfo& memberType =
            plan.isTransform ? (object.rect ? *core_.rectTransform : *core_.transform) : *plan.type;
        std::unordered_set<std::string_view> seen;
        for (std::size_t i = 0; i < json.size(); ++i) {
            const std::string& key = json.keys()[i];
            // "type" goes into the set before it is skipped, so a second "type" in the same entry
            // is reported as a duplicate too.
            if (!seen.insert(key).second) {
                Problem(object, &plan, "duplicate field '" + key + "'");
                continue;
            }
            if (key == "type") continue;
            // Fields are searched before properties, so a field wins where both carry the same
            // name.
            const InstanceMemberInfo* member = memberType.FindField(key);
            if (member == nullptr) member = memberType.FindProperty(key);
            if (member == nullptr) {
                Problem(object, &plan, "unknown field '" + key + "'");
            } else if (!IsTemplateMember(*member, core_)) {
                Problem(object, &plan, "field '" + key + "' cannot be set from a template");
            } else if (member->readOnly) {
                Problem(object, &plan, "field '" + key + "' is read-only");
            } else {
                // The plan keeps the addresses of the registry's member and of the JSON value, not
                // copies. The document must outlive the plan.
                plan.fields.push_back(FieldPlan{key, member, &json.items()[i]});
            }
        }
        object.components.push_back(std::move(plan));
    }

    const std::string& name_;
    std::vector<std::string>& problems_;
    CoreTypes core_;
};

/// Validation's view of references: the plan's own tree; nothing is built.
class CheckContext final : public ValueContext {
public:
    // Keeps references to the name, the plan and the problem list, so all three must outlive the
    // context. The plan must be the template's root, since reference paths start there.
    CheckContext(const std::string& templateName, const ObjectPlan& root, std::vector<std::string>& problems)
        : name_(templateName), root_(root), problems_(problems), core_(FindCoreTypes()) {}

    // Call this before converting a component's fields; Problem puts the stored prefix in front of
    // each message and would otherwise name the previous component, or none.
    void Enter(const ObjectPlan& object, const ComponentPlan& component) {
        prefix_ = ProblemPrefix(name_, object, &component);
    }

    void Problem(const std::string& field, const std::string& detail) override {
        problems_.push_back(prefix_ + "field '" + field + "': " + detail);
    }

    // Works in three steps: find the planned object, decide which type the reference would yield
    // there, then test that type against the field. The first step that fails reports one problem
    // and returns nullopt.
    std::optional<Value> Reference(const std::string& field, const std::string& path, const std::string* component,
                                   const TypeInfo* expected) override {
        const ObjectPlan* target = FindPlannedObject(root_, path);
        if (target == nullptr) {
            Problem(field, "no object '" + path + "' in the template");
            return std::nullopt;
        }
        // The Transform's type comes from the "rect" flag, because an object has a Transform even
        // when its components array does not mention one.
        const TypeInfo* transformType = target->rect ? core_.rectTransform : core_.transform;
        const TypeInfo* found = nullptr;
        std::string problem;
        if (component != nullptr) {
            const TypeInfo* wanted = FindComponentType(*component, problem);
            if (wanted == nullptr) {
                Problem(field, problem);
                return std::nullopt;
            }
            // The Transform is tried before the listed components, then the first match in
            // document order wins. With two Image entries on the target, the reference means the
            // first. Transform entries are skipped in the loop because they add no component.
            if (transformType->IsA(*wanted)) found = transformType;
            for (const ComponentPlan& c : target->components)
                if (found == nullptr && !c.isTransform && c.type->IsA(*wanted)) found = c.type;
            if (found == nullptr) {
                Problem(field, ReferenceLabel(path) + " has no component '" + *component + "'");
                return std::nullopt;
            }
        } else {
            // Without a component name the field's type decides. A field of type RectTransform
            // pointing at an object without "rect" gets the plain Transform type here, which
            // ReferenceFits then rejects. A field with no known type gets the scene object.
            found = expected != nullptr && expected->IsA(*core_.transform) ? transformType : core_.sceneObject;
        }
        if (!ReferenceFits(*found, expected, path, problem)) {
            Problem(field, problem);
            return std::nullopt;
        }
        // No object exists yet, so an empty Value only signals that the reference resolves.
        return Value();
    }

    // Any asset is accepted, because this context has no resolver to ask; a wrong bundle or asset
    // name does not show up as a problem here.
    std::optional<Value> Asset(const std::string&, const std::string&, const std::string&, const TypeInfo*) override {
        return Value();
    }

private:
    const std::string& name_;
    const ObjectPlan& root_;
    std::vector<std::string>& problems_;
    CoreTypes core_;
    std::string prefix_;
};

// Runs each value through ConvertJson only for the problems it reports; the converted values are
// dropped. An object's own components come before its children, so problems appear in tree order.
void CheckValues(const ObjectPlan& object, CheckContext& context) {
    for (const ComponentPlan& component : object.components) {
        context.Enter(object, component);
        for (const FieldPlan& field : component.fields)
            ConvertJson(*field.value, field.member->type, field.name, context);
    }
    for (const ObjectPlan& child : object.children) CheckValues(child, context);
}

}  // namespace

// Looks the types up afresh on each call, so the result reflects the registry at that moment. A
// type that is not registered leaves its member null; test complete() before dereferencing.
CoreTypes FindCoreTypes() {
    const Registry& r = Registry::Instance();
    CoreTypes core;
    core.object = r.Find<Object>();
    core.component = r.Find<Component>();
    core.sceneObject = r.Find<SceneObject>();
    core.transform = r.Find<Transform>();
    core.rectTransform = r.Find<RectTransform>();
    return core;
}

// Ends in a colon and a space, so callers append the detail directly. The component is named by
// its label, the spelling used in the document, which is what an author can search for.
std::string ProblemPrefix(const std::string& templateName, const ObjectPlan& object, const ComponentPlan* component) {
    std::string out = "template '" + templateName + "': object '" + object.path + "': ";
    if (component != nullptr) out += "component '" + component->label + "': ";
    return out;
}

const TypeInfo* FindComponentType(std::string_view name, std::string& problem) {
    return FindTypeByAnyName(name, true, problem);
}

ObjectPlan PlanTemplate(const JsonNode& root, const std::string& templateName, std::vector<std::string>& problems) {
    return Planner(templateName, problems).PlanRoot(root);
}

// Consumes one path segment per turn. For "Panel/Button" the first turn finds the root's child
// Panel and leaves "Button"; the second finds Button below it and leaves nothing, which ends the
// loop. The root's own name is not part of the path.
const ObjectPlan* FindPlannedObject(const ObjectPlan& root, std::string_view path) {
    if (path.empty()) return &root;
    const ObjectPlan* current = &root;
    while (!path.empty() && current != nullptr) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const ObjectPlan* next = nullptr;
        // Among siblings with the same name the first one is taken, so later ones cannot be
        // reached by path.
        for (const ObjectPlan& child : current->children) {
            if (child.name == segment) {
                next = &child;
                break;
            }
        }
        current = next;
        // After a final slash the rest is empty, so "Panel/" ends at Panel just as "Panel" does.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return current == &root ? nullptr : current;
}

// Call this after PlanTemplate, with the same root. Fields that planning rejected are not in the
// plan, so they are not reported a second time.
void CheckTemplateValues(const ObjectPlan& root, const std::string& templateName, std::vector<std::string>& problems) {
    CheckContext context(templateName, root, problems);
    CheckValues(root, context);
}

// Gives "the template root" for an empty path and "object 'Panel/Button'" for that path, ready to
// start a message.
std::string ReferenceLabel(const std::string& path) {
    return path.empty() ? std::string("the template root") : "object '" + path + "'";
}

// Writes to problem only when it returns false. A type derived from the expected one fits.
bool ReferenceFits(const TypeInfo& target, const TypeInfo* expected, const std::string& path, std::string& problem) {
    if (expected == nullptr || target.IsA(*expected)) return true;
    problem = ReferenceLabel(path) + " is a " + target.DisplayName() + ", not a " + expected->DisplayName();
    // The usual cause is a reference that left out "component" for a field that holds one, so the
    // message adds the remedy.
    if (target.IsA(*FindCoreTypes().sceneObject)) problem += " (name a \"component\")";
    return false;
}

}  // namespace Engine::detail
