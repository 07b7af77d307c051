/*
 * Creates scene objects, keeps their components and active flags in step with the hierarchy, and
 * finds objects by name or path. A new object enters the active scene's roots with its transform
 * at the front of components_, and is reparented from there if a parent was given. Components
 * added with the AddComponent template go through Attach, which lets the lifecycle driver act on
 * them, and activation changes run down the tree from the object that was switched. The last part
 * registers the class for reflection, where component types are looked up by name and then handed
 * to the same methods.
 */
#include "engine/core/SceneObject.h"

#include "engine/core/ComponentTypeName.h"
#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/StructureRevision.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeInfo.h"

namespace Engine {
SceneObject::SceneObject(PassKey, std::string name) : Object(std::move(name)) {}

SceneObject::~SceneObject() {
    // Components go in reverse order; the Transform (first) goes last and frees the children.
    while (!components_.empty()) components_.pop_back();
}

// The transform is installed by hand because Attach refuses one. It must be in place before
// AddRoot, which writes the slot index into it.
SceneObject* SceneObject::Create(std::string name, TransformKind kind) {
    Scene& scene = Runtime::Current().scenes().GetActiveScene();
    auto object = std::make_unique<SceneObject>(PassKey{}, std::move(name));
    SceneObject* raw = object.get();
    std::unique_ptr<Transform> t;
    if (kind == TransformKind::Rect) t = std::make_unique<RectTransform>();
    else t = std::make_unique<Transform>();
    t->owner_ = raw;
    t->Object::SetName(raw->name());
    raw->transform_ = t.get();
    raw->components_.push_back(std::move(t));
    raw->scene_ = &scene;
    raw->activeInHierarchy_ = true;
    scene.AddRoot(std::move(object));
    return raw;
}

SceneObject* SceneObject::Create(std::string name, Transform* parent, TransformKind kind) {
    // The object is first a root of the active scene, then moved; a null parent leaves it a root
    // there.
    SceneObject* object = Create(std::move(name), kind);
    if (parent != nullptr) object->transform_->SetParent(parent, false);
    return object;
}

RectTransform* SceneObject::rectTransform() const noexcept {
    return transform_ != nullptr && transform_->isRect_ ? static_cast<RectTransform*>(transform_) : nullptr;
}

RectTransform* SceneObject::UseRectTransform() {
    if (RectTransform* rect = rectTransform()) return rect;
    auto rect = std::make_unique<RectTransform>();
    Transform* old = transform_;
    old->InvalidateWorld();  // the children's cached placement was relative to the old transform
    NoteSceneStructureChanged();
    rect->owner_ = this;
    rect->Object::SetName(name());
    rect->localPosition_ = old->localPosition_;
    rect->localRotation_ = old->localRotation_;
    rect->localScale_ = old->localScale_;
    rect->parent_ = old->parent_;
    // The list that holds this object is indexed by its transform's slot, so the new transform
    // must carry the same number.
    rect->slot_ = old->slot_;
    // A transform frees its children when it is destroyed, so they must leave the old one before
    // it goes. The gap count travels with the list, which may hold empty slots.
    rect->children_ = std::move(old->children_);
    rect->emptySlots_ = old->emptySlots_;
    for (const auto& child : rect->children_)
        if (child != nullptr) child->transform_->parent_ = rect.get();
    // Switched before the loop frees the old transform, so the member doesn't point at freed
    // memory. Replacing the entry in place keeps the transform first in components_.
    transform_ = rect.get();
    for (auto& component : components_)
        if (component.get() == old) component = std::move(rect);  // the old transform goes here
    return rectTransform();
}

void SceneObject::SetName(std::string name) {
    for (auto& c : components_) c->Object::SetName(name);
    Object::SetName(std::move(name));
}

Scene* SceneObject::scene() const noexcept {
    const SceneObject* o = this;
    while (SceneObject* p = o->ParentObject()) o = p;
    // Only the root's scene_ is read, so moving a root to another scene needs no update in its
    // descendants.
    return o->scene_;
}

SceneObject* SceneObject::ParentObject() const noexcept {
    Transform* p = transform_ ? transform_->parent() : nullptr;
    return p ? p->sceneObject() : nullptr;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    SceneObject* parent = ParentObject();
    // Under an inactive parent, SetActive(true) changes activeSelf_ but the computed state stays
    // false, so no callbacks run.
    UpdateActiveInHierarchy(parent == nullptr || parent->activeInHierarchy_);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    // An unchanged result ends the descent: a child that was switched off itself is already false
    // when its parent goes inactive, and so is everything below it.
    if (now == activeInHierarchy_) return;
    // Stored before the driver is called, so callbacks see the new state and a nested SetActive
    // compares against it.
    activeInHierarchy_ = now;
    NoteSceneStructureChanged();
    LifecycleDriver& driver = Runtime::Current().lifecycle();
    if (now) driver.OnActivated(*this);
    else driver.OnDeactivated(*this);
    // Children follow; callbacks above may have changed the hierarchy, so re-read it.
    for (int i = 0; i < transform_->childCount(); ++i) {
        SceneObject* child = transform_->GetChild(i)->sceneObject();
        // Passes the member rather than the local result, since a callback may have switched this
        // object again.
        child->UpdateActiveInHierarchy(activeInHierarchy_);
    }
}

void SceneObject::Attach(std::unique_ptr<Component> component) {
    if (dynamic_cast<Transform*>(component.get()) != nullptr)
        throw ArgumentError("a scene object has exactly one Transform; cannot add another to '" + name() + "'");
    if (IsDestroyRequested())
        throw InvalidOperationError("cannot add a component to '" + name() + "': it is being destroyed");
    Component* raw = component.get();
    // Owner, name and list entry are all set before OnAttached, because Awake and OnEnable can run
    // inside this call.
    raw->owner_ = this;
    raw->Object::SetName(name());
    components_.push_back(std::move(component));
    NoteSceneStructureChanged();
    Runtime::Current().lifecycle().OnAttached(*raw);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    // The one transform becomes a rectangle transform: how script-made objects join UI.
    if (const TypeInfo* rect = Registry::Instance().Find<RectTransform>(); rect && &type == rect)
        return UseRectTransform();
    const auto& factory = type.AddComponentFactory();
    if (!factory) throw NotFoundError("type '" + type.name() + "' cannot be added as a component");
    Object* created = factory(*this);
    auto* component = dynamic_cast<Component*>(created);
    if (component == nullptr) throw ReflectionError("factory of '" + type.name() + "' did not make a component");
    return component;
}

void SceneObject::RemoveComponentNow(Component* component) {
    if (component == transform_) throw InvalidOperationError("cannot remove the Transform of '" + name() + "'");
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() == component) {
            // Taking ownership first lets the entry be erased before the destructor runs, so code
            // in it finds a list without the component. A component that isn't in the list is
            // ignored.
            std::unique_ptr<Component> owned = std::move(*it);
            components_.erase(it);
            NoteSceneStructureChanged();
            return;  // freed here
        }
    }
}

SceneObject* SceneObject::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    SceneManager& scenes = Runtime::Current().scenes();
    std::vector<Scene*> all = scenes.loadedScenes();
    // The persistent scene is searched last, so an equal name in a loaded scene wins.
    all.push_back(&scenes.persistentScene());
    const bool rooted = name.front() == '/';
    if (rooted) name.remove_prefix(1);
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) {
        SceneObject* found = nullptr;
        for (Scene* scene : all) {
            for (SceneObject* root : scene->GetRootGameObjects()) {
                if (rooted) {
                    if (root->activeInHierarchy_ && !root->IsDestroyRequested() && root->name() == name) return root;
                    continue;
                }
                root->VisitSubtree(false, [&](const SceneObject& o) {
                    if (o.name() == name) found = const_cast<SceneObject*>(&o);
                    return found == nullptr;
                });
                if (found) return found;
            }
        }
        return nullptr;
    }
    // A path: its first segment names a root, the rest walks down through active children.
    const std::string_view head = name.substr(0, slash);
    // For "/A/B/C" the leading slash is already gone, so head is "A" and rest is "B/C". "A/B/C"
    // gives the same split: a path starts at a root either way.
    const std::string_view rest = name.substr(slash + 1);
    for (Scene* scene : all) {
        for (SceneObject* root : scene->GetRootGameObjects()) {
            // Roots can share a name, so when the path fails under one, the search goes on to the
            // next match.
            if (!root->activeInHierarchy_ || root->IsDestroyRequested() || root->name() != head) continue;
            Transform* t = root->transform_->Find(rest);
            // Checking the end of the path is enough, since it is active in the hierarchy only
            // when its ancestors are.
            if (t && t->sceneObject()->activeInHierarchy_) return t->sceneObject();
        }
    }
    return nullptr;
}

void DontDestroyOnLoad(SceneObject* object) {
    if (object == nullptr) return;
    if (object->ParentObject() != nullptr) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + object->name() + "'");
        return;
    }
    SceneManager& scenes = Runtime::Current().scenes();
    Scene* from = object->scene();
    Scene& to = scenes.persistentScene();
    if (from == &to) return;
    if (std::unique_ptr<SceneObject> owned = from->TakeRoot(object)) {
        owned->scene_ = &to;
        to.AddRoot(std::move(owned));
    }
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

/// The first live component whose reflected type is, or derives from, the type named
/// `typeName` (any name ComponentTypeName.h accepts).
Component* FindComponentByTypeName(const SceneObject& object, std::string_view typeName) {
    std::string problem;
    const TypeInfo* wanted = FindTypeByAnyName(typeName, false, problem);
    // An unknown type name raises an error, while a known type with no live match returns null.
    if (wanted == nullptr) throw NotFoundError("GetComponent: " + problem);
    for (std::size_t i = 0; i < object.componentCount(); ++i) {
        Component* c = object.componentAt(i);
        if (c->IsDestroyRequested()) continue;
        const TypeInfo* type = NearestType(*c);
        if (type != nullptr && type->IsA(*wanted)) return c;
    }
    return nullptr;
}

void RegisterSceneObjectType(Registry& r) {
    // The lambdas pick one overload of Create and let its default arguments apply, which a
    // function pointer would not carry. Objects constructed through reflection therefore join the
    // active scene like any others.
    r.Add<SceneObject>("Engine::SceneObject", TypeKind::Class)
        .ScriptPath("Host.Engine.SceneObject")
        .Base<Object>()
        .ConstructWith([] { return SceneObject::Create(); })
        .ConstructWith([](const std::string& name) { return SceneObject::Create(name); }, {"name"})
        .Property("transform", &SceneObject::transform)
        .Property("activeSelf", &SceneObject::activeSelf)
        .Property("activeInHierarchy", &SceneObject::activeInHierarchy)
        .Method("SetActive", &SceneObject::SetActive, {"value"})
        .Method("GetComponent",
                [](const SceneObject& o, const std::string& type) { return FindComponentByTypeName(o, type); },
                {"type"})
        .Method("AddComponent",
                [](SceneObject& o, const std::string& type) {
                    std::string problem;
                    const TypeInfo* info = FindTypeByAnyName(type, true, problem);
                    if (info == nullptr) throw NotFoundError("AddComponent: " + problem);
                    return o.AddComponent(*info);
                },
                {"type"})
        .StaticMethod("Find", [](const std::string& name) { return SceneObject::Find(name); }, {"name"})
        .StaticMethod("DontDestroyOnLoad", [](SceneObject* o) { DontDestroyOnLoad(o); }, {"target"});
}

}  // namespace Engine
