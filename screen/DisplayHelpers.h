#pragma once
// Display helpers configured in the screens: objects shown or hidden with a toggle, an
// ordered list of transforms, children laid out in a row or slant, and a recoloured set
// of images. A missing reference set in the scene is logged as an error and the
// operation stops there.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace Engine {
class Image;
class SceneObject;
class Toggle;
class Transform;
}  // namespace Engine

/// Shows `isOnShow` and hides `isOnHide` while the toggle is on, the other way round
/// while it is off; follows the toggle from start.
class ToggleUtil : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Toggle> toggle;
    std::vector<Engine::Ref<Engine::SceneObject>> isOnShow;
    std::vector<Engine::Ref<Engine::SceneObject>> isOnHide;

    void OnToggleValueChange(bool ison);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    int listener_ = 0;
};

/// An ordered list of transforms for the scripts.
class UIList : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::Transform>> list;

    int GetLength() const noexcept { return static_cast<int>(list.size()); }
    /// The transform at `index`; null when `index` is not below the count. ArgumentError
    /// for a negative index.
    Engine::Transform* GetItem(int index) const;
    void Add(Engine::Transform* target);
    /// Removes the entry at `index` when it is below the count. ArgumentError when negative.
    void RemoveAt(int index);
};

/// Lays its children out at (xDistance * i, yDistance * i, 0), i in sibling order.
class ItemHeap : public Engine::Behaviour {
public:
    float xDistance = 0.0f;
    float yDistance = 0.0f;

    void RefreshItem();
    /// Destroys every child's scene object at once (not at the end of the frame).
    void ClearChild();
};

/// Recolours `images` to `target`, or back to opaque white.
class ChangeImageColor : public Engine::Behaviour {
public:
    std::vector<Engine::Ref<Engine::Image>> images;
    Engine::Color target;

    void ChangeColor();
    void Reset();

private:
    void Paint(const Engine::Color& color);
};
