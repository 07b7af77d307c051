/*
 * Decides whether a schema can lead back to itself without moving to a nested value. It treats the
 * schema as a directed graph: CollectObjects finds the nodes, SameValueSchemas lists where each
 * one leads for the same instance, and HasSameValueCycle numbers the nodes and searches for a
 * loop. The pointers refer into the caller's document, which must stay unchanged during the call.
 * Both walks keep their own stacks, so deep nesting does not deepen the call stack.
 */
#include "script/modules/luajson/SchemaCycles.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Orvane::LuaRapidJson {

namespace {

const JsonValue* Member(const JsonValue& object, const char* name) {
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

/// Every object of the document, each once.
std::vector<const JsonValue*> CollectObjects(const JsonValue& root) {
    std::vector<const JsonValue*> objects;
    std::vector<const JsonValue*> pending{&root};
    while (!pending.empty()) {
        const JsonValue* v = pending.back();
        pending.pop_back();
        if (v->IsObject()) {
            objects.push_back(v);
            for (auto m = v->MemberBegin(); m != v->MemberEnd(); ++m) pending.push_back(&m->value);
        } else if (v->IsArray()) {
            for (auto e = v->Begin(); e != v->End(); ++e) pending.push_back(&*e);
        }
    }
    return objects;
}

/// The schemas that apply to the same instance as `schema`.
void SameValueSchemas(const JsonValue& root, const JsonValue& schema, std::vector<const JsonValue*>& out) {
    for (const char* name : {"allOf", "anyOf", "oneOf"})
        if (const JsonValue* list = Member(schema, name); list && list->IsArray())
            for (auto e = list->Begin(); e != list->End(); ++e)
                if (e->IsObject()) out.push_back(&*e);
    if (const JsonValue* n = Member(schema, "not"); n && n->IsObject()) out.push_back(n);
    // A dependency given as an array of property names adds no edge; only a schema object does.
    if (const JsonValue* deps = Member(schema, "dependencies"); deps && deps->IsObject())
        for (auto m = deps->MemberBegin(); m != deps->MemberEnd(); ++m)
            if (m->value.IsObject()) out.push_back(&m->value);
    // Only references beginning with # are followed, since a target must lie within root to be a
    // node.
    if (const JsonValue* ref = Member(schema, "$ref"); ref && ref->IsString() && ref->GetStringLength() > 0 &&
                                                       ref->GetString()[0] == '#') {
        const JsonPointer pointer(ref->GetString(), ref->GetStringLength());
        if (pointer.IsValid())
            if (const JsonValue* target = pointer.Get(root); target && target->IsObject()) out.push_back(target);
    }
}

}  // namespace

bool HasSameValueCycle(const JsonValue& root) {
    const std::vector<const JsonValue*> objects = CollectObjects(root);
    std::unordered_map<const JsonValue*, std::size_t> index;
    for (std::size_t i = 0; i < objects.size(); ++i) index.emplace(objects[i], i);

    std::vector<std::vector<std::size_t>> edges(objects.size());
    std::vector<const JsonValue*> targets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        targets.clear();
        SameValueSchemas(root, *objects[i], targets);
        // The lookup with at() finds each target, because CollectObjects took every object inside
        // root, schema or not.
        for (const JsonValue* t : targets) edges[i].push_back(index.at(t));
    }

    // Depth-first search for a back edge, without recursion.
    enum : unsigned char { kNew, kOnPath, kDone };
    std::vector<unsigned char> state(objects.size(), kNew);
    std::vector<std::pair<std::size_t, std::size_t>> path;  // node, next edge
    for (std::size_t start = 0; start < objects.size(); ++start) {
        if (state[start] != kNew) continue;
        path.emplace_back(start, 0);
        state[start] = kOnPath;
        while (!path.empty()) {
            auto& [node, next] = path.back();
            if (next == edges[node].size()) {
                state[node] = kDone;
                path.pop_back();
                continue;
            }
            // The edge is copied and next advanced before emplace_back, which may reallocate path
            // and leave node and next dangling.
            const std::size_t to = edges[node][next++];
            // For {"allOf": [{"$ref": "#"}]} the root is 0 and the inner object 1, with edges 0 to
            // 1 and 1 to 0: the search enters 0, then 1, and meets 0 still on the path. A kDone
            // node was searched without finding a loop and is skipped.
            if (state[to] == kOnPath) return true;
            if (state[to] == kNew) {
                state[to] = kOnPath;
                path.emplace_back(to, 0);
            }
        }
    }
    return false;
}

}  // namespace Orvane::LuaRapidJson
