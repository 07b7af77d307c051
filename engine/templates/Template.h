#pragma once
// Object templates and scenes as JSON documents.
//
// A template is a tree of objects:
//
//     {"name": "Root", "active": true, "rect": false,
//      "components": [{"type": "Transform", "localPosition": [0, 1, 0]},
//                     {"type": "Image", "color": [1, 1, 1, 0.5], "sprite": {"bundle": "ui", "asset": "btn"}}],
//      "children": [ ... ]}
//
// "name" (default "New Game Object"), "active" (default true), "rect" (a UI object with a
// RectTransform, default false), "components" and "children" are all optional. A component
// entry names its type by registered name ("Engine::Image"), script path
// ("Host.Engine.Image") or short name ("Image", when only one component type has it); its
// other members set the type's reflected fields or read-write properties. An entry of type
// "Transform" or "RectTransform" configures the object's own Transform instead of adding
// a component. Values:
//   numbers, strings, booleans     int/float/bool/string fields
//   "Portrait" or 1                enum fields, by value name or number
//   [x, y], [x, y, z], [x, y, z, w], [r, g, b, a], [x, y, width, height]
//                                  struct fields with exactly those reflected fields
//   {"field": value, ...}          any struct field, by field name (others keep defaults)
//   [value, ...]                   list fields
//   {"keys": [[time, value, inTangent, outTangent], ...]}   curve fields
//   {"ref": "Path/To/Child", "component": "Image"}
//                                  an object or component of the same template; the path
//                                  is relative to the template root ("" is the root);
//                                  without "component" it is the scene object, or its
//                                  Transform when the field holds a Transform
//   {"bundle": "...", "asset": "..."}   an asset, through the caller's AssetResolver
//   null                           a null reference or an empty optional
//
// A scene is {"roots": [template, ...]}; each root is a template of its own (references
// stay inside their root). Documents are parsed once and shared (immutable).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/JsonNode.h"

namespace Engine {

class Object;
class TypeInfo;

/// Finds the asset `asset` of the bundle `bundle` for a field of type `expectedType`
/// (null when the field's type is not registered); null when there is none.
using AssetResolver =
    std::function<Object*(const std::string& bundle, const std::string& asset, const TypeInfo* expectedType)>;

class TemplateDocument {
    struct PassKey {
        explicit PassKey() = default;
    };

public:
    /// Parses `json`; `name` names the template in every message. Invalid JSON raises
    /// ArgumentError "template '<name>': invalid JSON at offset <n>: <problem>"; a document
    /// that is not an object (or whose "roots" is not an array) raises ArgumentError too.
    /// Everything else is checked when validating or instantiating.
    static std::shared_ptr<const TemplateDocument> Parse(std::string_view json, std::string name);

    TemplateDocument(PassKey, std::string name, JsonNode root);
    TemplateDocument(const TemplateDocument&) = delete;
    TemplateDocument& operator=(const TemplateDocument&) = delete;

    const std::string& name() const noexcept { return name_; }
    /// True for a scene document ({"roots": [...]}).
    bool isScene() const noexcept { return isScene_; }
    /// The root object trees: the document itself for a template, each entry for a scene.
    const std::vector<const JsonNode*>& roots() const noexcept { return roots_; }
    const JsonNode& json() const noexcept { return root_; }

    /// Every problem of the document against the current reflection registry, each
    /// naming the template, object path, component and field; empty when it is valid.
    std::vector<std::string> Validate() const;

private:
    std::string name_;
    JsonNode root_;
    bool isScene_ = false;
    std::vector<const JsonNode*> roots_;
};

/// Parses and validates `json` without making any object: the problems found (a JSON
/// problem is the only one reported when the text does not parse). For the content tool.
std::vector<std::string> ValidateTemplate(std::string_view json, std::string_view templateName);

}  // namespace Engine
