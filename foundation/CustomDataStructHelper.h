#pragma once
// CustomDataStruct::CustomDataStructHelper: the persistent component that stands for the
// custom data structures in the scene (made by Helper::Startup). It listens to the
// scene-loaded event (without acting on it) from creation until it is destroyed.
#include "engine/core/Scene.h"
#include "foundation/MonoSingleton.h"

namespace CustomDataStruct {

class CustomDataStructHelper : public MonoSingleton<CustomDataStructHelper> {
public:
    /// Whether the scene-loaded subscription is held.
    bool subscribed() const noexcept { return token_ != 0; }

protected:
    void Init() override;
    void OnDestroy() override;

private:
    Engine::SceneManager::SceneLoadedToken token_ = 0;
};

}  // namespace CustomDataStruct
