#pragma once
// One keno ball: rolls from where it is released to the middle point, then to its end place,
// spinning as it goes, and reports its number when it has arrived.
//
// Enabling the component starts the ball (`_isMove`). On every fixed step while it moves it
// goes at most `_speed` towards `_targetPos` (a distance per step, not scaled by time; it
// lands exactly on the target), turns about its own forward axis by `_rotateSpeed` x the
// fixed frame time, switches its target to `_endPos` on reaching `_midPos`, and on reaching
// `_endPos` stops and calls `_onMoveEnd(_num)` (when set). Positions are world positions;
// "reaching" is the engine's vector equality.
#include <functional>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Orvane {

class BallMovement : public Engine::Behaviour {
public:
    using MoveEndCallback = std::function<void(int)>;

    Engine::Ref<Engine::RichTextLabel> numberLabel;
    Engine::Ref<Engine::Image> image;
    Engine::Vector3 _midPos;
    Engine::Vector3 _endPos;
    float _rotateSpeed = 0.0f;
    float _speed = 0.0f;
    bool _isMove = false;
    Engine::Vector3 _targetPos;
    MoveEndCallback _onMoveEnd;
    int _num = 0;

    /// Stores the number, callback, points and speeds; shows the number in `color` and the
    /// sprite; aims at the middle point. A label or image left unset is skipped.
    void Init(int num, MoveEndCallback onMoveEnd, const Engine::Vector3& midPos, const Engine::Vector3& endPos,
              float rotateSpeed, float speed, Engine::Sprite* sprite, const Engine::Color& color);

protected:
    void OnEnable() override;
    void FixedUpdate() override;
};

}  // namespace Orvane
