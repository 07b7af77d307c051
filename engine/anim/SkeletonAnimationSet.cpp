/*
 * Turns the JSON text of a skeleton asset into an immutable, shared list of animation names and
 * durations. Parse validates while it reads and throws on the first problem, so a caller gets
 * either a complete set or none. FromAsset feeds it the asset's text and puts the asset's path
 * into the error messages.
 */
#include "engine/anim/SkeletonAnimationSet.h"

#include "engine/assets/Asset.h"
#include "engine/assets/JsonText.h"
#include "engine/core/Errors.h"

namespace Engine {

std::shared_ptr<const SkeletonAnimationSet> SkeletonAnimationSet::Parse(std::string_view json, std::string_view what) {
    rapidjson::Document doc;
    std::string error;
    if (!ParseJsonText(json, doc, what, error)) throw ArgumentError(error);
    if (!doc.IsObject()) throw ArgumentError(std::string(what) + ": a skeleton is a JSON object");
    std::vector<SkeletonAnimationInfo> list;
    // Members by position and lookups by name: rapidjson's iterator comparisons are
    // ambiguous under C++20's reversed operators.
    if (doc.HasMember("animations")) {
        const rapidjson::Value& animations = doc["animations"];
        if (!animations.IsObject()) throw ArgumentError(std::string(what) + ": \"animations\" is not an object");
        // Document order is kept, and a name that occurs twice gives two entries.
        for (rapidjson::SizeType i = 0; i < animations.MemberCount(); ++i) {
            const auto& a = *(animations.MemberBegin() + i);
            SkeletonAnimationInfo info;
            // The explicit length keeps a name whole even if it contains a null character.
            info.name.assign(a.name.GetString(), a.name.GetStringLength());
            if (!a.value.IsObject())
                throw ArgumentError(std::string(what) + ": animation '" + info.name + "' is not an object");
            if (a.value.HasMember("duration")) {
                const rapidjson::Value& duration = a.value["duration"];
                // The type test must come first, since GetDouble may only be called on a number.
                if (!duration.IsNumber() || duration.GetDouble() < 0)
                    throw ArgumentError(std::string(what) + ": animation '" + info.name +
                                        "' has no valid duration (a number >= 0)");
                info.duration = static_cast<float>(duration.GetDouble());
            }
            list.push_back(std::move(info));
        }
    }
    return std::make_shared<const SkeletonAnimationSet>(std::move(list));
}

std::shared_ptr<const SkeletonAnimationSet> SkeletonAnimationSet::FromAsset(const SkeletonData* asset) {
    // No asset counts as a valid, empty skeleton, not as an error.
    if (asset == nullptr) return std::make_shared<const SkeletonAnimationSet>();
    return Parse(asset->text(), "skeleton '" + asset->path() + "'");
}

std::vector<std::string> SkeletonAnimationSet::animationNames() const {
    std::vector<std::string> names;
    names.reserve(animations_.size());
    for (const SkeletonAnimationInfo& a : animations_) names.push_back(a.name);
    return names;
}

// A linear, case-sensitive search; with duplicate names the first entry wins.
const SkeletonAnimationInfo* SkeletonAnimationSet::FindAnimation(std::string_view name) const noexcept {
    for (const SkeletonAnimationInfo& a : animations_)
        if (a.name == name) return &a;
    return nullptr;
}

}  // namespace Engine
