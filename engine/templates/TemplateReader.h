#pragma once
// Engine internal: the checked form of a template tree and the conversion of JSON values
// to reflected field values, shared by validation (no objects) and instantiation.
//
// Planning resolves the structure, the component types and the members named in the
// document; value conversion then runs against a ValueContext, which answers object
// references and asset references (against the plan when validating, against the built
// objects when instantiating) and takes the problems found.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/MemberInfo.h"
#include "engine/reflect/TypeDesc.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/Value.h"
#include "engine/templates/JsonNode.h"

namespace Engine::detail {

struct FieldPlan {
    std::string name;  // as written
    const InstanceMemberInfo* member = nullptr;
    const JsonNode* value = nullptr;
};

struct ComponentPlan {
    std::string label;  // the type as written, for messages
    const TypeInfo* type = nullptr;
    bool isTransform = false;  // configures the object's Transform instead of adding a component
    std::vector<FieldPlan> fields;
};

struct ObjectPlan {
    std::string name;
    std::string path;  // from the root's name ("Root/Panel/Button"), for messages
    bool active = true;
    bool rect = false;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};

/// The engine types the loader relies on; null members when the engine types are not registered.
struct CoreTypes {
    const TypeInfo* object = nullptr;
    const TypeInfo* component = nullptr;
    const TypeInfo* sceneObject = nullptr;
    const TypeInfo* transform = nullptr;
    const TypeInfo* rectTransform = nullptr;
    bool complete() const noexcept { return object && component && sceneObject && transform && rectTransform; }
};
CoreTypes FindCoreTypes();

/// Whether a member may be written by a template: not the object's name, not the
/// hierarchy (which the template's own tree gives).
bool IsTemplateMember(const InstanceMemberInfo& member, const CoreTypes& core);

/// "template 'T': object 'Root/A': " and, with a component, "component 'Image': ".
std::string ProblemPrefix(const std::string& templateName, const ObjectPlan& object, const ComponentPlan* component);

/// A component type by registered name, script path, "Host.Engine." + name, or unique short
/// name (the last part of its script path or name). Null with `problem` set when none fits.
const TypeInfo* FindComponentType(std::string_view name, std::string& problem);

/// Plans one root object tree; problems are appended to `problems`.
ObjectPlan PlanTemplate(const JsonNode& root, const std::string& templateName, std::vector<std::string>& problems);

/// The object at `path` below `root` ("" is the root), found as Transform::Find does; null when absent.
const ObjectPlan* FindPlannedObject(const ObjectPlan& root, std::string_view path);

/// Converts every field value of the plan (references checked against the plan's own tree).
void CheckTemplateValues(const ObjectPlan& root, const std::string& templateName, std::vector<std::string>& problems);

/// "'Path/To/Child'", or "the template root" for "": how messages name a reference path.
std::string ReferenceLabel(const std::string& path);

/// Whether `target` fits a reference field of type `expected` (null: any); else sets `problem`.
bool ReferenceFits(const TypeInfo& target, const TypeInfo* expected, const std::string& path, std::string& problem);

/// Answers references and takes problems for one component's fields.
class ValueContext {
public:
    virtual ~ValueContext() = default;
    /// A problem with the value of `field` ("color", "items[2]", "style.size").
    virtual void Problem(const std::string& field, const std::string& detail) = 0;
    /// The object or component at `path` (see Template.h); nullopt after a problem.
    virtual std::optional<Value> Reference(const std::string& field, const std::string& path,
                                           const std::string* component, const TypeInfo* expected) = 0;
    /// The asset, or nullopt to leave the field unset.
    virtual std::optional<Value> Asset(const std::string& field, const std::string& bundle, const std::string& asset,
                                       const TypeInfo* expected) = 0;
};

/// `json` as a value of `type` for `field`; nullopt leaves the field unset (after a
/// problem was reported, or for an unresolved asset).
std::optional<Value> ConvertJson(const JsonNode& json, const TypeDesc& type, const std::string& field,
                                 ValueContext& context);

}  // namespace Engine::detail
