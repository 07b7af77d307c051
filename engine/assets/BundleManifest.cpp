/*
 * Turns manifest JSON into an ordered list of bundles with their dependency names and answers
 * queries on it. Parse builds the list and refuses malformed input, the constructor adds a
 * name-to-position index, and the queries go through Find. Listing order is kept, so results come
 * out in the order of the JSON.
 */
#include <unordered_set>

#include "engine/assets/Asset.h"
#include "engine/assets/JsonText.h"

namespace Engine {

BundleManifest::BundleManifest(std::string path, Entries entries)
    : Asset(kKind, std::move(path)), entries_(std::move(entries)) {
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);  // first one wins
}

std::unique_ptr<BundleManifest> BundleManifest::Parse(std::string path, std::string_view json, std::string& error) {
    rapidjson::Document doc;
    if (!ParseJsonText(json, doc, "manifest JSON", error)) return nullptr;
    const rapidjson::Value& root = doc;
    if (!root.IsObject()) {
        error = "manifest JSON must be an object";
        return nullptr;
    }
    const auto bundles = root.FindMember("bundles");
    if (bundles == root.MemberEnd() || !bundles->value.IsObject()) {
        error = "manifest JSON: 'bundles' must be an object";
        return nullptr;
    }
    const rapidjson::Value& table = bundles->value;
    Entries entries;
    std::unordered_set<std::string> seen;
    for (auto it = table.MemberBegin(); it != table.MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        // RapidJSON keeps repeated member names, so duplicates have to be caught here; the
        // constructor would otherwise silently use the first.
        if (!seen.insert(name).second) {
            error = "manifest JSON: bundle '" + name + "' is listed twice";
            return nullptr;
        }
        const rapidjson::Value& list = it->value;
        if (!list.IsArray()) {
            error = "manifest JSON: the dependencies of '" + name + "' must be an array of strings";
            return nullptr;
        }
        std::vector<std::string> deps;
        deps.reserve(list.Size());
        for (auto d = list.Begin(); d != list.End(); ++d) {
            if (!d->IsString()) {
                error = "manifest JSON: the dependencies of '" + name + "' must be an array of strings";
                return nullptr;
            }
            deps.emplace_back(d->GetString(), d->GetStringLength());
        }
        entries.emplace_back(std::move(name), std::move(deps));
    }
    return std::make_unique<BundleManifest>(std::move(path), std::move(entries));
}

const std::vector<std::string>* BundleManifest::Find(const std::string& bundleName) const {
    const auto it = index_.find(bundleName);
    // The pointer refers into entries_, so it holds only while the manifest exists and entries_ is
    // unchanged.
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

std::vector<std::string> BundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& e : entries_) names.push_back(e.first);
    return names;
}

std::vector<std::string> BundleManifest::GetDirectDependencies(const std::string& bundleName) const {
    const auto* deps = Find(bundleName);
    // An unknown bundle and one without dependencies both give an empty list.
    return deps ? *deps : std::vector<std::string>{};
}

std::vector<std::string> BundleManifest::GetAllDependencies(const std::string& bundleName) const {
    // Pre-order depth-first walk with an explicit stack (a long chain must not recurse).
    std::vector<std::string> out;
    // Seeding with the bundle itself keeps it out of its own result when dependencies form a
    // cycle. With a: [b, c] and b: [d, a], asking for a gives b, d, c.
    std::unordered_set<std::string> seen{bundleName};
    struct Frame {
        const std::vector<std::string>* deps;
        std::size_t next;
    };
    std::vector<Frame> stack;
    if (const auto* root = Find(bundleName)) stack.push_back({root, 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.deps->size()) {
            stack.pop_back();
            continue;
        }
        // Advances next before the push below, which may reallocate the stack and invalidate top.
        // dep stays valid because it refers into entries_.
        const std::string& dep = (*top.deps)[top.next++];
        if (!seen.insert(dep).second) continue;
        out.push_back(dep);
        // A dependency the manifest does not list is still reported, but has nothing to descend
        // into.
        if (const auto* child = Find(dep)) stack.push_back({child, 0});
    }
    return out;
}

}  // namespace Engine
