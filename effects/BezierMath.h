#pragma once
// Quadratic and cubic Bezier points, pure functions. With u = 1 - t:
//   Bezier_2 = (1-t)^2 p0 + 2t(1-t) p1 + t^2 p2          (de Casteljau: u*a + t*b)
//   Bezier_3 = (1-t)^3 p0 + 3t(1-t)^2 p1 + 3t^2(1-t) p2 + t^3 p3
// `t` is not clamped: values outside 0..1 extrapolate the curve. The *ref forms write the
// point into `outValue` (scripts pass a Vector3 that is changed in place).
#include "engine/math/Vector3.h"

namespace Orvane {

class BezierMath {
public:
    BezierMath() = delete;

    static Engine::Vector3 Bezier_2(const Engine::Vector3& p0, const Engine::Vector3& p1, const Engine::Vector3& p2,
                                    float t);
    static void Bezier_2ref(Engine::Vector3& outValue, const Engine::Vector3& p0, const Engine::Vector3& p1,
                            const Engine::Vector3& p2, float t);
    static Engine::Vector3 Bezier_3(const Engine::Vector3& p0, const Engine::Vector3& p1, const Engine::Vector3& p2,
                                    const Engine::Vector3& p3, float t);
    static void Bezier_3ref(Engine::Vector3& outValue, const Engine::Vector3& p0, const Engine::Vector3& p1,
                            const Engine::Vector3& p2, const Engine::Vector3& p3, float t);
};

}  // namespace Orvane
