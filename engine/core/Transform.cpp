/*
 * Keeps a tree in which a parent owns its children's scene objects, and turns local position,
 * rotation and scale into world values on demand. The local setters store a value and mark the
 * subtree stale; the next read of a matrix rebuilds it, ancestors first. World setters convert
 * their argument through the parent and end in the local setters, so both kinds of write share one
 * way of invalidating. Detaching a child leaves an empty slot in its parent's list, so code that
 * needs true indices goes through Children() or Container(), which close the gaps first. Changes
 * of parent or sibling order also move the structure revision on. The last part registers the
 * class and its Space enum for access by name.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"

namespace Engine {
namespace {

// A divisor within 1e-12 of zero returns the dividend unchanged, so a parent flattened on one axis
// gives a finite local scale instead of infinity or NaN.
float SafeDivide(float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; }

/// Bit-for-bit equality: a cached matrix stays only when the value is exactly the same.
template <class T>
bool SameBits(const T& a, const T& b) noexcept {
    // Unlike ==, this treats 0.0 and -0.0 as different, and a NaN as equal to the same NaN, so
    // writing that NaN again does not mark the subtree stale each time.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

/// Stores `value` in `field`; true when it differs.
template <class T>
bool Store(T& field, const T& value) noexcept {
    if (SameBits(field, value)) return false;
    field = value;
    return true;
}

}  // namespace

Transform::~Transform() {
    // Children go last-first so that sibling indices stay valid during their teardown.
    while (!children_.empty()) children_.pop_back();
}

// ---- hierarchy ------------------------------------------------------------------------

std::vector<std::unique_ptr<SceneObject>>& Transform::Children() const noexcept {
    // Closing up shifts later children down: [A, empty, C] becomes [A, C] and C's slot goes from 2
    // to 1. It runs even on const reads, which is why the list, the count and the slots are
    // mutable.
    if (emptySlots_ > 0) {
        std::erase_if(children_, [](const std::unique_ptr<SceneObject>& c) { return c == nullptr; });
        emptySlots_ = 0;
        RenumberChildren(0);
    }
    return children_;
}

// Dereferences every entry from `from` on, so the list must have no empty slots there; callers get
// it through Children() or Container() first.
void Transform::RenumberChildren(std::size_t from) const noexcept {
    for (std::size_t i = from; i < children_.size(); ++i) children_[i]->transform()->slot_ = i;
}

std::vector<std::unique_ptr<SceneObject>>& Transform::Container() const {
    if (parent_ != nullptr) return parent_->Children();
    return sceneObject()->scene()->roots();
}

// Hands ownership to the caller and leaves parent_ as it was, so the caller must set the new
// parent and store the object again, or it is destroyed with the returned pointer.
std::unique_ptr<SceneObject> Transform::DetachFromContainer() {
    if (parent_ != nullptr) {
        // The parent keeps this transform's slot up to date: no search, and no shifting
        // of the later siblings (the slot stays empty until the children are looked at).
        auto& siblings = parent_->children_;
        // The slot is trusted only if it really holds this object; on a mismatch nothing is moved
        // and control falls through to the throw.
        if (slot_ < siblings.size() && siblings[slot_].get() == sceneObject()) {
            std::unique_ptr<SceneObject> owned = std::move(siblings[slot_]);
            ++parent_->emptySlots_;
            // Empty slots at the end are dropped at once and uncounted. From [A, B, C], detaching
            // B gives [A, empty, C] with a count of 1; detaching C then empties slot 2 and pops
            // both, leaving [A] and a count of 0.
            while (!siblings.empty() && siblings.back() == nullptr) {
                siblings.pop_back();
                --parent_->emptySlots_;
            }
            return owned;
        }
    }
    if (parent_ == nullptr) {
        if (std::unique_ptr<SceneObject> owned = sceneObject()->scene()->TakeRoot(sceneObject())) return owned;
    }
    throw InvalidOperationError("scene object '" + name() + "' is missing from its parent");
}

// The steps depend on their order: the object is detached while parent_ still names the old
// container, and the hook and the active state are handled only once the new links are in place.
void Transform::Reattach(Transform* newParent, int index) {
    SceneObject* self = sceneObject();
    Scene* scene = self->scene();
    std::unique_ptr<SceneObject> owned = DetachFromContainer();
    parent_ = newParent;
    if (newParent == nullptr) self->scene_ = scene;
    if (newParent == nullptr) {
        scene->AddRoot(std::move(owned), index);
    } else {
        auto& container = newParent->Children();
        // Any index outside 0 to size means "append", which is how -1 puts the object last.
        if (index < 0 || index > static_cast<int>(container.size())) index = static_cast<int>(container.size());
        container.insert(container.begin() + index, std::move(owned));
        // Gives the moved object its slot and shifts the numbers of the siblings behind it; those
        // before the index keep theirs.
        newParent->RenumberChildren(static_cast<std::size_t>(index));
    }
    // Marked stale before the hook runs, so a subclass that asks for world values in
    // OnParentChanged gets them computed under the new parent.
    InvalidateWorld();
    NoteSceneStructureChanged();
    OnParentChanged();
    // A root counts as having an active parent; elsewhere the new parent's state in the hierarchy
    // is passed down.
    self->UpdateActiveInHierarchy(newParent == nullptr || newParent->sceneObject()->activeInHierarchy());
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    // Setting the current parent again changes nothing, so the sibling index stays too.
    if (newParent == parent_) return;
    // IsChildOf is true for the transform itself, so this also rejects self-parenting. Without the
    // check the objects would own each other in a ring cut off from the scene.
    if (newParent != nullptr && newParent->IsChildOf(this))
        throw ArgumentError("cannot make '" + name() + "' a child of its own descendant '" + newParent->name() + "'");
    if (!worldPositionStays) {
        Reattach(newParent, -1);
        return;
    }
    // World values are computed through parent_, so they must be read before Reattach replaces it;
    // the setters below then convert them back through the new parent.
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    Reattach(newParent, -1);
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    if (newParent != nullptr) {
        // Divides out the new parent's scale per axis: a world scale of 2 under a parent scale of
        // 4 gives a local scale of 0.5.
        const Vector3 ps = newParent->lossyScale();
        SetLocalScale(Vector3(SafeDivide(worldScale.x, ps.x), SafeDivide(worldScale.y, ps.y),
                              SafeDivide(worldScale.z, ps.z)));
    } else {
        SetLocalScale(worldScale);
    }
}

Transform* Transform::root() const noexcept {
    const Transform* t = this;
    while (t->parent_ != nullptr) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw ArgumentError("child index " + std::to_string(index) + " out of range for '" + name() + "' with " +
                            std::to_string(childCount()) + " children");
    return Children()[static_cast<std::size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    Container();  // closes up the slots, so slot_ is the index
    return static_cast<int>(slot_);
}

// The index is clamped and means the final position: moving A to 2 in [A, B, C, D] erases it,
// giving [B, C, D], then inserts it at 2, giving [B, C, A, D].
void Transform::SetSiblingIndex(int index) {
    auto& container = Container();
    const int last = static_cast<int>(container.size()) - 1;
    if (index < 0) index = 0;
    if (index > last) index = last;
    const int current = GetSiblingIndex();
    if (current < 0 || current == index) return;
    // Ownership is taken out before the erase; erasing a slot that still held the object would
    // destroy it.
    std::unique_ptr<SceneObject> owned = std::move(container[static_cast<std::size_t>(current)]);
    container.erase(container.begin() + current);
    container.insert(container.begin() + index, std::move(owned));
    // Entries before the lower of the two positions have not moved, so numbering starts there.
    const auto from = static_cast<std::size_t>(std::min(current, index));
    if (parent_ != nullptr) parent_->RenumberChildren(from);
    else sceneObject()->scene()->RenumberRoots(from);
    NoteSceneStructureChanged();
}

void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(Container().size()) - 1); }

// Walks one path segment per level. An empty path gives null, while a trailing slash is ignored,
// so "a/" finds "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty() && current != nullptr) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const auto& child : current->Children()) {
            // The first live match wins and there is no backtracking: with two children named "a",
            // "a/b" is looked up only under the first, even if just the second has a "b".
            if (child->name() == segment && !child->IsDestroyRequested()) {
                next = child->transform();
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

// A null ancestor gives false, because the walk ends before comparing against null.
bool Transform::IsChildOf(const Transform* ancestor) const noexcept {
    for (const Transform* t = this; t != nullptr; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

// ---- local values -----------------------------------------------------------------------

void Transform::SetLocalPosition(const Vector3& value) {
    if (Store(localPosition_, value)) InvalidateWorld();
}
void Transform::SetLocalRotation(const Quaternion& value) {
    // Normalised before the comparison, so what is stored and compared is the rotation actually
    // used.
    if (Store(localRotation_, Quaternion::Normalize(value))) InvalidateWorld();
}
void Transform::SetLocalScale(const Vector3& value) {
    if (Store(localScale_, value)) InvalidateWorld();
}
Vector3 Transform::localEulerAngles() const { return localRotation_.eulerAngles(); }
void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    if (Store(localRotation_, Quaternion::Euler(degrees))) InvalidateWorld();
}

// ---- world values -----------------------------------------------------------------------

void Transform::InvalidateWorld() const noexcept {
    // This shortcut relies on Refresh bringing ancestors up to date first: a valid transform
    // cannot sit below a stale one. Code that set worldValid_ without doing so would leave
    // descendants with old matrices.
    if (!worldValid_) return;  // its descendants are stale already
    worldValid_ = false;
    inverseValid_ = false;
    // Reads children_ directly instead of through Children(), so invalidating never compacts the
    // list; hence the null test for empty slots.
    for (const auto& child : children_)
        if (child != nullptr) child->transform()->InvalidateWorld();
}

void Transform::Refresh() const {
    // Recurses up to the nearest valid ancestor. It must come first, since the layout hook and the
    // product below use the parent's cached state without checking it.
    if (parent_ != nullptr) parent_->World();
    RefreshCachedLayout();
    // The position comes from the virtual getter, after the layout hook, so a subclass can supply
    // a computed one. With a parent at x 10 and scale 2, a local x of 3 ends at world x 16.
    const Matrix4x4 local = Matrix4x4::TRS(localPosition(), localRotation_, localScale_);
    world_ = parent_ != nullptr ? parent_->world_ * local : local;
    worldValid_ = true;
    inverseValid_ = false;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    // Called before the flag is tested, because a refresh clears inverseValid_. The inverse is
    // computed only when asked for and then kept until the next refresh.
    const Matrix4x4& world = World();
    if (!inverseValid_) {
        worldInverse_ = world.inverse();
        inverseValid_ = true;
    }
    return worldInverse_;
}

// Needs only the parent's matrix, so reading a position does not rebuild this transform's own.
Vector3 Transform::position() const {
    return parent_ != nullptr ? parent_->World().MultiplyPoint3x4(localPosition()) : localPosition();
}

void Transform::SetPosition(const Vector3& value) {
    // Reverses position(): under a parent at x 10 with scale 2, world x 16 becomes local x 3.
    SetLocalPosition(parent_ != nullptr ? parent_->worldToLocalMatrix().MultiplyPoint3x4(value) : value);
}

// Multiplies quaternions up the parent chain rather than reading them from the matrix, so scale
// cannot distort the result. Nothing is cached; the cost grows with depth.
Quaternion Transform::rotation() const {
    return parent_ != nullptr ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(const Quaternion& value) {
    // World rotation is parent times local, so the parent's inverse goes on the left. With the
    // parent at 90 degrees about y, a world value of 120 about y stores 30.
    SetLocalRotation(parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * value : value);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& r) {
    SetPosition(p);
    SetRotation(r);
}

Vector3 Transform::eulerAngles() const { return rotation().eulerAngles(); }
void Transform::SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }

Vector3 Transform::lossyScale() const {
    return parent_ != nullptr ? Vector3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const { return worldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(const Vector3& t, Space relativeTo) {
    // In Self space the offset is turned by the rotation but not scaled, then added in world
    // space, so a length of 1 moves one world unit whatever the scale.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(t) : t));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
    const Quaternion r = Quaternion::Euler(eulers);
    // Quaternion order chooses the axes: multiplying on the right turns about the transform's own
    // axes, on the left about the world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * r);
    else SetRotation(r * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 dir = worldPosition - position();
    // A target closer than 1e-6 gives no usable direction, so the rotation is left as it is.
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace Engine

// ---- reflection ---------------------------------------------------------------------------

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"

namespace Engine {

void RegisterTransformTypes(Registry& r) {
    r.Add<Space>("Engine::Space", TypeKind::Enum)
        .ScriptPath("Host.Engine.Space")
        .EnumValue("World", Space::World)
        .EnumValue("Self", Space::Self);

    // A member pointer carries no default arguments, so the short overloads are lambdas that let
    // C++ fill them in; the static_casts pick one of several overloads. Assigning the "parent"
    // property therefore keeps the world placement, as SetParent does by default.
    r.Add<Transform>("Engine::Transform", TypeKind::Class)
        .ScriptPath("Host.Engine.Transform")
        .Base<Component>()
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); }, {"parent"})
        .Method("SetParent", &Transform::SetParent, {"parent", "worldPositionStays"})
        .Property("root", &Transform::root)
        .Property("childCount", &Transform::childCount)
        .Method("GetChild", &Transform::GetChild, {"index"})
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex, {"index"})
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("Find", [](const Transform& t, const std::string& n) { return t.Find(n); }, {"n"})
        .Method("IsChildOf", [](const Transform& t, const Transform* p) { return t.IsChildOf(p); }, {"parent"})
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("right", &Transform::right)
        .Property("up", &Transform::up)
        .Property("forward", &Transform::forward)
        .Method("SetPositionAndRotation", &Transform::SetPositionAndRotation, {"position", "rotation"})
        .Method("TransformPoint", &Transform::TransformPoint, {"position"})
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint, {"position"})
        .Method("TransformDirection", &Transform::TransformDirection, {"direction"})
        .Method("InverseTransformDirection", &Transform::InverseTransformDirection, {"direction"})
        .Method("TransformVector", &Transform::TransformVector, {"vector"})
        .Method("InverseTransformVector", &Transform::InverseTransformVector, {"vector"})
        .Method("Translate", [](Transform& t, const Vector3& v) { t.Translate(v); }, {"translation"})
        .Method("Translate", static_cast<void (Transform::*)(const Vector3&, Space)>(&Transform::Translate),
                {"translation", "relativeTo"})
        .Method("Rotate", [](Transform& t, const Vector3& e) { t.Rotate(e); }, {"eulers"})
        .Method("Rotate", static_cast<void (Transform::*)(const Vector3&, Space)>(&Transform::Rotate),
                {"eulers", "relativeTo"})
        .Method("Rotate", [](Transform& t, const Vector3& axis, float angle) { t.Rotate(axis, angle); },
                {"axis", "angle"})
        .Method("LookAt", [](Transform& t, const Vector3& p) { t.LookAt(p); }, {"worldPosition"})
        .Method("LookAt", static_cast<void (Transform::*)(const Vector3&, const Vector3&)>(&Transform::LookAt),
                {"worldPosition", "worldUp"});
}

}  // namespace Engine
