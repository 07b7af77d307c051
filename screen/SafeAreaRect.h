#pragma once
// A panel kept inside the usable screen area: while enabled it is registered with the
// ScreenAdapter (by `order`, set in the scene) and its anchors span what the adapter leaves
// of the screen for this panel's range of aspect ratios (m_operatorMaxRate ..
// m_opeartorMinRate, default 20:9 .. 4:3), at least clear of the cut-out inset:
//   (a, b) = ScreenAdapter.GetSafeLimitRange(maxRate, minRate)
//   landscape: anchors (a, b) .. (1 - a, 1 - b); portrait: (b, a) .. (1 - b, 1 - a).
// m_clipUnsafe asks the adapter to mask the cut-out inset while this panel is the last
// registered one. Setting a rate re-applies at once; setting ClipUnSafeArea to a new value
// updates the adapter's bars. Main thread only.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/RectTransform.h"
#include "engine/ui/CanvasScaler.h"

namespace Orvane {

class SafeAreaRect : public Engine::Behaviour {
public:
    Engine::Ref<Engine::RectTransform> _rect;  ///< found lazily (rectTransform)
    int order = 0;
    Engine::Ref<Engine::CanvasScaler> scaler;  ///< the canvas's scaler, taken when created
    bool m_clipUnsafe = false;
    float m_operatorMaxRate = 2.2222223f;
    float m_opeartorMinRate = 1.3333334f;

    /// This panel's UI rectangle (null on an object without one).
    Engine::RectTransform* rectTransform();
    float OperatorMaxRate() const { return m_operatorMaxRate; }
    void SetOperatorMaxRate(float value);
    float OperatorMinRate() const { return m_opeartorMinRate; }
    void SetOperatorMinRate(float value);
    bool ClipUnSafeArea() const { return m_clipUnsafe; }
    void SetClipUnSafeArea(bool value);
    void ApplySafeArea();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Orvane
