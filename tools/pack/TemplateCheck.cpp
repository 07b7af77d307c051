/*
 * Validates the text of one template or scene and returns the assets it refers to. CheckTemplate
 * parses the bytes, compares their shape with the kind the caller expects, registers the host
 * types, runs the engine's validation, and only then walks the JSON for references. A failed stage
 * raises, so references come back only from a file that passed them all.
 */
#include "tools/pack/TemplateCheck.h"

#include <string_view>

#include "boot/BootTypes.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/Template.h"
#include "tools/pack/JsonFile.h"
#include "tools/pack/PackError.h"

namespace Orvane::Pack {
namespace {

// Walks depth first, extending `field` on the way down so that errors and references can name
// their place. An object with both "bundle" and "asset" counts as a reference and is not searched
// further; with only one of them it is walked like any other object.
void Collect(const rapidjson::Value& value, const std::string& field, const JsonFile& json,
             std::vector<AssetReference>& out) {
    if (value.IsObject()) {
        const auto bundle = value.FindMember("bundle");
        const auto asset = value.FindMember("asset");
        if (bundle != value.MemberEnd() && asset != value.MemberEnd()) {
            if (!bundle->value.IsString() || !asset->value.IsString())
                json.Fail(field, "an asset reference needs \"bundle\" and \"asset\" strings");
            out.push_back(AssetReference{bundle->value.GetString(), asset->value.GetString(), json.Name(),
                                         json.LineOf(field), field});
            return;
        }
        for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
            Collect(m->value, MemberPath(field, std::string_view(m->name.GetString(), m->name.GetStringLength())), json,
                    out);
    } else if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) Collect(value[i], IndexPath(field, i), json, out);
    }
}

}  // namespace

void RegisterHostTypes() {
    RegisterBootTypes();  // and everything the boot stands on
}

std::vector<AssetReference> CheckTemplate(const std::vector<std::uint8_t>& bytes, const std::string& sourceFile,
                                          bool scene) {
    const JsonFile json(sourceFile, std::string(bytes.begin(), bytes.end()));
    // The engine tells the two apart by "roots"; a file whose name says otherwise would
    // load as the wrong thing.
    const rapidjson::Value& root = json.Root();
    // HasMember may only be called on an object, so the type is tested first; an array root counts
    // as having no "roots".
    const bool hasRoots = root.IsObject() && root.HasMember("roots");
    if (scene && !hasRoots) json.Fail("", "a scene is {\"roots\": [template, ...]}");
    if (!scene && hasRoots) json.Fail("roots", "a template has no \"roots\"; name the file .scene.json for a scene");
    // Must precede validation, which checks component types against the registered ones.
    RegisterHostTypes();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<std::string> problems = Engine::ValidateTemplate(text, sourceFile);
    if (!problems.empty()) {
        // Each problem already names the template (its source path), object and field.
        std::string message = problems.front();
        for (std::size_t i = 1; i < problems.size(); ++i) message += "\n  " + problems[i];
        throw PackError(message);
    }
    std::vector<AssetReference> references;
    Collect(json.Root(), "", json, references);
    return references;
}

}  // namespace Orvane::Pack
