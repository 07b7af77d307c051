/*
 * Moves one ball along two straight legs: Init stores the route and look, OnEnable sets it going,
 * and FixedUpdate advances it until the end callback.
 */
#include "minigames/BallMovement.h"

#include <string>
#include <utility>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Orvane {

void BallMovement::Init(int num, MoveEndCallback onMoveEnd, const Engine::Vector3& midPos,
                        const Engine::Vector3& endPos, float rotateSpeed, float speed, Engine::Sprite* sprite,
                        const Engine::Color& color) {
    _num = num;
    _onMoveEnd = std::move(onMoveEnd);
    _midPos = midPos;
    _endPos = endPos;
    _rotateSpeed = rotateSpeed;
    _speed = speed;
    if (Engine::RichTextLabel* label = numberLabel.Get()) label->SetText(std::to_string(num));
    _targetPos = _midPos;
    if (Engine::Image* picture = image.Get()) picture->SetSprite(sprite);
    if (Engine::RichTextLabel* label = numberLabel.Get()) label->SetColor(color);
}

void BallMovement::OnEnable() { _isMove = true; }

void BallMovement::FixedUpdate() {
    if (!_isMove) return;
    Engine::Transform* t = transform();
    t->SetPosition(Engine::Vector3::MoveTowards(t->position(), _targetPos, _speed));
    t->Rotate(Engine::Vector3(0.0f, 0.0f, 1.0f), _rotateSpeed * Engine::Time::fixedDeltaTime(), Engine::Space::Self);
    const Engine::Vector3 now = t->position();
    // Tested before the end point, so when both points coincide the ball still finishes in this
    // same step.
    if (now == _midPos) _targetPos = _endPos;
    if (now == _endPos) {
        // Cleared before the callback, so the arrival is reported once and a callback that sets
        // the ball moving again is not overridden.
        _isMove = false;
        if (_onMoveEnd) _onMoveEnd(_num);
    }
}

}  // namespace Orvane
