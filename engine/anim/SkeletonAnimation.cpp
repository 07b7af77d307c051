/*
 * Drives the shared skeleton instance from component events: waking starts the starting animation,
 * and frames advance its tracks.
 */
#include "engine/anim/SkeletonAnimation.h"

#include "engine/anim/Renderer.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace Engine {

void SkeletonComponentBase::Awake() { instance_.Start(name(), startingAnimation, startingLoop); }

void SkeletonComponentBase::Update() { instance_.Update(Time::deltaTime() * timeScale); }

void SkeletonAnimation::Awake() {
    // Done before the base Awake, so the renderer exists when the starting animation begins.
    if (GetComponent<MeshRenderer>() == nullptr) sceneObject()->AddComponent<MeshRenderer>();
    SkeletonComponentBase::Awake();
}

}  // namespace Engine
