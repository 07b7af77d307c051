// Cloning of live object trees (see Instantiate.h).
#include <exception>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/TemplateReader.h"

namespace Engine {
namespace {

using CloneMap = std::unordered_map<const Object*, Object*>;

// CloneTree fills this completely before any value is copied, so a reference to an object later in
// the tree already has its clone in the map when CopyMember looks it up. The caller owns the
// state, which lets InstantiateComponent search the map after Clone has returned.
struct CloneState {
    CloneMap map;  // original -> clone, for scene objects and components (Transforms included)
    struct ObjectPair {
        const SceneObject* original;
        SceneObject* clone;
    };
    std::vector<ObjectPair> objects;  // pre-order
    struct ComponentPair {
        Component* original;
        Component* clone;
        const TypeInfo* type;
    };
    std::vector<ComponentPair> components;
};

// Walks up through the parents, putting each name in front, so "Slot" under "Panel" under "Menu"
// gives "Menu/Panel/Slot".
std::string PathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* p = object.ParentObject(); p != nullptr; p = p->ParentObject())
        path = p->name() + "/" + path;
    return path;
}

// Lists and structs both add to the depth, but it is tested only for structs: one at depth 16 or
// deeper counts as unchanged, so references inside it still point to the originals.
constexpr int kMaxStructDepth = 16;

/// `in` with every object of the cloned tree replaced by its clone; false (and `out`
/// untouched) when nothing needed replacing. Struct values read from a getter are copies,
/// so they are updated in place.
bool Remap(const Value& in, const CloneMap& map, Value& out, int depth = 0) {
    switch (in.kind()) {
        case ValueKind::Object: {
            // A null reference is never a key in the map, so it takes the same path as a reference
            // outside the tree and is copied as it is.
            const auto it = map.find(in.ObjectOrNull());
            if (it == map.end()) return false;
            out = Value(it->second);
            return true;
        }
        case ValueKind::List: {
            const Value::List& list = in.AsList();
            Value::List copy;
            // The copy starts only at the first changed item. For [a, b, c] where only b is in the
            // tree, i = 1 copies [a] and appends b's clone, then i = 2 appends c unchanged.
            bool changed = false;
            for (std::size_t i = 0; i < list.size(); ++i) {
                Value item;
                if (Remap(list[i], map, item, depth + 1)) {
                    if (!changed) copy.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                    copy.push_back(std::move(item));
                } else if (changed) {
                    copy.push_back(list[i]);
                }
            }
            if (!changed) return false;
            out = Value(std::move(copy));
            return true;
        }
        case ValueKind::Boxed: {
            const TypeInfo* type = in.BoxedType();
            if (type == nullptr || type->kind() != TypeKind::Struct || depth >= kMaxStructDepth) return false;
            bool changed = false;
            for (const FieldInfo* field : type->AllFields()) {
                // A field that cannot be written back is skipped, since a replacement found in it
                // could not be stored.
                if (field->readOnly || !field->setter) continue;
                Value replaced;
                if (Remap(field->Get(in), map, replaced, depth + 1)) {
                    // A nested struct arrives from Get as a separate value, so its updated form
                    // has to be set on the outer struct again.
                    field->Set(in, replaced);
                    changed = true;
                }
            }
            if (changed) out = in;
            return changed;
        }
        default:
            return false;
    }
}

/// Members the cloner copies: everything but the object's name and the Transform (which
/// is copied by value below).
bool IsCloneMember(const InstanceMemberInfo& member, const detail::CoreTypes& core) {
    // AllFields also yields inherited members. Comparing the declaring type keeps out those of the
    // core types, while members declared by the component's own classes pass.
    const TypeInfo* d = member.declaringType;
    return d != core.object && d != core.component && d != core.sceneObject && d != core.transform &&
           d != core.rectTransform && !member.readOnly && member.setter;
}

// A std::exception from a getter or setter costs only this one member: it is logged with the
// clone's path and copying goes on. Template instantiation is stricter and gives up the whole
// tree.
void CopyMember(const InstanceMemberInfo& member, const CloneState::ComponentPair& pair, const CloneMap& map) {
    try {
        const Value value = member.Get(Value(pair.original));
        Value remapped;
        // `remapped` is used only when Remap returns true, because otherwise it is still an empty
        // Value.
        member.Set(Value(pair.clone), Remap(value, map, remapped) ? remapped : value);
    } catch (const std::exception& e) {
        Log::Warning("Instantiate: '" + PathOf(*pair.clone->sceneObject()) + "': " + pair.type->DisplayName() +
                     ": cannot copy '" + member.name + "': " + e.what());
    }
}

// All fields are copied before any property, so a property setter runs on a component whose fields
// already hold the copied values.
void CopyComponent(const CloneState::ComponentPair& pair, const CloneMap& map, const detail::CoreTypes& core) {
    for (const FieldInfo* field : pair.type->AllFields())
        if (IsCloneMember(*field, core)) CopyMember(*field, pair, map);
    std::vector<const TypeInfo*> chain;  // base first, as AllFields
    // Inserting at the front reverses the walk up the bases: for C derived from B derived from A
    // the chain is A, B, C.
    for (const TypeInfo* t = pair.type; t != nullptr; t = t->base()) chain.insert(chain.begin(), t);
    for (const TypeInfo* t : chain)
        for (const PropertyInfo& property : t->properties())
            if (IsCloneMember(property, core)) CopyMember(property, pair, map);
}

/// Local values, or (for a clone root that leaves its original's parent) world values
/// taken while the clone is still a root, where local and world coincide.
void CopyTransform(const Transform& from, Transform& to, bool worldValues) {
    const auto* fromRect = dynamic_cast<const RectTransform*>(&from);
    auto* toRect = dynamic_cast<RectTransform*>(&to);
    if (fromRect && toRect) {
        toRect->SetAnchorMin(fromRect->anchorMin());
        toRect->SetAnchorMax(fromRect->anchorMax());
        toRect->SetPivot(fromRect->pivot());
        toRect->SetSizeDelta(fromRect->sizeDelta());
    }
    // The clone has no parent at this point, so world values can go through the local setters. An
    // original at local x 2, under an unrotated, unscaled parent at x 10, gives the clone local x
    // 12.
    if (worldValues) {
        to.SetLocalRotation(from.rotation());
        to.SetLocalScale(from.lossyScale());
        to.SetLocalPosition(from.position());
        return;
    }
    to.SetLocalRotation(from.localRotation());
    to.SetLocalScale(from.localScale());
    to.SetLocalPosition(from.localPosition());
    if (fromRect && toRect) toRect->SetAnchoredPosition(fromRect->anchoredPosition());
}

// Builds the structure only and records the pairs; transforms and members are copied later by
// Clone.
void CloneTree(const SceneObject& original, SceneObject& clone, CloneState& state) {
    state.map.emplace(&original, &clone);
    state.map.emplace(original.transform(), clone.transform());
    state.objects.push_back({&original, &clone});
    // Index 0 is left out because the Transform came with the new object and was mapped above.
    for (std::size_t i = 1; i < original.componentCount(); ++i) {
        Component* component = original.componentAt(i);
        // A component awaiting destruction gets no map entry, so references to it are not
        // remapped.
        if (component->IsDestroyRequested()) continue;
        const TypeInfo* type = component->GetTypeInfo();
        if (type == nullptr || !type->AddComponentFactory()) {
            Log::Warning("Instantiate: '" + PathOf(original) + "': component " +
                         (type ? type->DisplayName() : DemangledTypeName(typeid(*component))) +
                         " has no registered factory; not cloned");
            continue;
        }
        Component* copy = clone.AddComponent(*type);
        state.map.emplace(component, copy);
        state.components.push_back({component, copy, type});
    }
    const Transform* t = original.transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const SceneObject* child = t->GetChild(i)->sceneObject();
        if (child->IsDestroyRequested()) continue;
        // The kinds must match, since CopyTransform copies the rectangle values only when both
        // sides are RectTransforms.
        const auto kind = child->rectTransform() ? SceneObject::TransformKind::Rect : SceneObject::TransformKind::Plain;
        SceneObject* childClone = SceneObject::Create(child->name(), clone.transform(), kind);
        childClone->SetActive(child->activeSelf());  // under an inactive root: no callbacks yet
        CloneTree(*child, *childClone, state);
    }
}

SceneObject* Clone(SceneObject& original, Transform* parent, bool worldPositionStays, CloneState& state) {
    const auto kind = original.rectTransform() ? SceneObject::TransformKind::Rect : SceneObject::TransformKind::Plain;
    SceneObject* root = SceneObject::Create(original.name() + "(Clone)", kind);
    // Must come before CloneTree adds components, so that none of them wakes with default values.
    root->SetActive(false);
    try {
        CloneTree(original, *root, state);
        // World values matter only if the original has a parent. With no new parent, or with
        // worldPositionStays, the clone keeps its world placement; with a new parent and no
        // worldPositionStays, the original's local values are reused under that parent.
        const bool worldValues = original.ParentObject() != nullptr && (parent == nullptr || worldPositionStays);
        // Only the root may take world values. Each descendant has its parent cloned along with
        // it, so its local values still hold.
        for (const CloneState::ObjectPair& pair : state.objects)
            CopyTransform(*pair.original->transform(), *pair.clone->transform(), pair.clone == root && worldValues);
        const detail::CoreTypes core = detail::FindCoreTypes();
        for (const CloneState::ComponentPair& pair : state.components) CopyComponent(pair, state.map, core);
        // Parenting follows the transform copy because worldPositionStays preserves whatever world
        // placement the root has at this moment.
        if (parent != nullptr) root->transform()->SetParent(parent, worldPositionStays);
    } catch (...) {
        // The descendants hang under the root, so destroying it removes the partial clone.
        DestroyImmediate(root);
        throw;
    }
    root->SetActive(original.activeSelf());
    return root;
}

}  // namespace

SceneObject* Instantiate(SceneObject& original, Transform* parent, bool worldPositionStays) {
    CloneState state;
    return Clone(original, parent, worldPositionStays, state);
}

Component* InstantiateComponent(Component& component, Transform* parent, bool worldPositionStays) {
    CloneState state;
    Clone(*component.sceneObject(), parent, worldPositionStays, state);
    const auto it = state.map.find(&component);
    // No entry means CloneTree skipped the component, for lack of a type or factory or because it
    // was being destroyed.
    return it == state.map.end() ? nullptr : dynamic_cast<Component*>(it->second);
}

}  // namespace Engine
