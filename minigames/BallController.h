#pragma once
// The keno ball draw: one ball per drawn number, released from `startPos` one after another
// with the "ballout" sound, rolling over `midPos` to its own place in a row ending at `endPos`.
//
// When created it asks ResourcesManager for the five ball looks keno_ball06 .. keno_ball010
// of bundle "game_keno/atalas" (requester "UIKeno"); `sprites` holds those delivered, in
// delivery order.
//
// Init() (once): `_backgroundLayer` = the first child of the object named "UIRoot" (a missing
// one raises NotFoundError), and `speed` = track length / (`time` / fixed frame time), the
// distance a ball moves per fixed step so that it covers the track in `time` seconds; logs
// "speed = " and "localScale = " (the background layer's x scale).
//
// RunALottery(lottery, onMoveEnd, isAuto, randomArray) replaces the previous draw: it stops
// the release task, destroys the earlier balls (no callback is made for them), then makes
// ball_0, ball_1, .. from `ballPrefab` under `ballParent` at `startPos`, ball i ending
// i ball widths (x the background scale) left of `endPos`, with the look and colour picked
// by randomArray[i], and starts StartMove(): after one frame it activates the children of
// `ballParent` in turn with the "ballout" sound of "game_keno/music", `intervals` seconds
// apart (`autoIntervals`, with speeds x `speedMultiple` / `rotateSpeedMultiple`, in
// automatic mode). The template is expected to be inactive, so balls wait hidden. The
// children released are those of `ballParent` after that frame, less any whose destruction
// is pending (a draw started between frames frees its predecessors only then).
// A randomArray too short, or an index with no loaded sprite or colour, raises ArgumentError
// naming the ball; the balls made before it stay and nothing is released. A draw of one or
// more balls without `ballPrefab` or `ballParent`, and the first Init with a track point
// unset, raise ArgumentError too.
#include <functional>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class BallController : public Engine::Behaviour {
public:
    using MoveEndCallback = std::function<void(int)>;

    static constexpr const char* kSpriteBundle = "game_keno/atalas";
    static constexpr const char* kRequester = "UIKeno";
    static constexpr const char* kSoundBundle = "game_keno/music";
    static constexpr const char* kReleaseSound = "ballout";
    static constexpr const char* kRootName = "UIRoot";

    Engine::Ref<Engine::Transform> startPos;
    Engine::Ref<Engine::Transform> midPos;
    Engine::Ref<Engine::Transform> endPos;
    Engine::Ref<Engine::SceneObject> ballPrefab;
    Engine::Ref<Engine::Transform> ballParent;
    float speed = 0.0f;
    std::vector<Engine::Ref<Engine::Sprite>> sprites;
    std::vector<Engine::Color> colors;
    Engine::Vector3 _targetPos;
    std::vector<Engine::Ref<Engine::SceneObject>> _ballList;
    bool _isAuto = false;
    Engine::Ref<Engine::Transform> _backgroundLayer;
    float time = 1.0f;
    float rotateSpeed = 0.0f;
    float speedMultiple = 2.0f;
    float rotateSpeedMultiple = 2.0f;
    float intervals = 0.3f;
    float autoIntervals = 0.1f;

    void Init();
    void RunALottery(const std::vector<int>& lottery, MoveEndCallback onMoveEnd, bool isAuto,
                     const std::vector<int>& randomArray);
    Engine::Task StartMove();

protected:
    void Awake() override;
};

}  // namespace Orvane
