/*
 * Turns template text into a shared, immutable document and lists what is wrong with it. Parse
 * throws for bad JSON and a wrong top-level shape, while Validate gathers later problems as
 * strings. Validate plans each object root against the reflection registry, then converts the
 * planned values, with that same plan answering references between objects. ValidateTemplate runs
 * both steps and turns a parse exception into a one-entry list.
 */
#include "engine/templates/Template.h"

#include "engine/core/Errors.h"
#include "engine/templates/TemplateReader.h"

namespace Engine {

std::shared_ptr<const TemplateDocument> TemplateDocument::Parse(std::string_view json, std::string name) {
    JsonNode root;
    std::string error;
    std::size_t offset = 0;
    if (!ParseJson(json, root, error, offset))
        throw ArgumentError("template '" + name + "': invalid JSON at offset " + std::to_string(offset) + ": " + error);
    if (!root.IsObject())
        throw ArgumentError("template '" + name + "': expected an object at the top, got " +
                            std::string(root.Describe()));
    // Checked before construction because the constructor walks items() without looking at the
    // kind, and for an object items() would yield its member values.
    if (const JsonNode* roots = root.Find("roots"); roots != nullptr && !roots->IsArray())
        throw ArgumentError("template '" + name + "': \"roots\" must be an array, got " +
                            std::string(roots->Describe()));
    return std::make_shared<const TemplateDocument>(PassKey{}, std::move(name), std::move(root));
}

TemplateDocument::TemplateDocument(PassKey, std::string name, JsonNode root)
    : name_(std::move(name)), root_(std::move(root)) {
    // Searches the member root_, not the moved-from parameter: roots_ keeps pointers into this
    // tree, so root_ must not change or move afterwards.
    if (const JsonNode* roots = root_.Find("roots")) {
        isScene_ = true;
        for (const JsonNode& r : roots->items()) roots_.push_back(&r);
    } else {
        roots_.push_back(&root_);
    }
}

std::vector<std::string> TemplateDocument::Validate() const {
    std::vector<std::string> problems;
    if (isScene_) {
        for (std::size_t i = 0; i < root_.size(); ++i)
            if (root_.keys()[i] != "roots")
                problems.push_back("template '" + name_ + "': unknown key '" + root_.keys()[i] + "'");
    }
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        const JsonNode* root = roots_[i];
        if (isScene_ && !root->IsObject()) {
            problems.push_back("template '" + name_ + "': roots[" + std::to_string(i) + "] must be an object, got " +
                               std::string(root->Describe()));
            continue;
        }
        // Planning problems do not stop the value check, which covers whatever made it into the
        // plan.
        const detail::ObjectPlan plan = detail::PlanTemplate(*root, name_, problems);
        detail::CheckTemplateValues(plan, name_, problems);
    }
    return problems;
}

std::vector<std::string> ValidateTemplate(std::string_view json, std::string_view templateName) {
    std::shared_ptr<const TemplateDocument> document;
    try {
        document = TemplateDocument::Parse(json, std::string(templateName));
    } catch (const EngineError& e) {
        return {e.what()};
    }
    return document->Validate();
}

}  // namespace Engine
