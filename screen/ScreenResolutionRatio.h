#pragma once
// The orientation switch of the SafeArea family (single instance): landscape (HengPing)
// or portrait (ShuPing) with the matching rotation permissions, reference resolution of
// every listed canvas scaler and limits of every listed SafeArea.
//
// On start every scaler gets reference (standardHight, standardWidth) and match 1, every
// SafeArea SetLand(false); then HengPing() when InitStateHengping, else ShuPing().
//   HengPing  orientation 3; rotation only into the two landscapes; never sleep;
//             (height, width) = (testHight, testWidth); scalers (standardHight,
//             standardWidth) match 1; SafeArea SetLand(false)
//   ShuPing   orientation 1; rotation only into the two portraits; never sleep;
//             (height, width) = (testWidth, testHight); scalers (standardWidth,
//             standardHight) match 0; SafeArea SetLand(true)
//   OpenAutoRoation   orientation 5 with all four rotations allowed
//   CloseAutoRoation  orientation 1 with only the two portraits allowed
//   ChangeScreen      nothing
// Unset entries of the two lists are skipped.
#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/CanvasScaler.h"
#include "foundation/MonoSingleton.h"
#include "screen/SafeArea.h"

namespace Orvane {

class ScreenResolutionRatio : public MonoSingleton<ScreenResolutionRatio> {
public:
    int testHight = 1080;
    int testWidth = 1920;
    int height = 1080;
    int width = 1920;
    int standardHight = 1920;
    int standardWidth = 1080;
    std::vector<Engine::Ref<Engine::CanvasScaler>> canvasScalers;
    std::vector<Engine::Ref<SafeArea>> safeAreas;
    bool InitStateHengping = true;

    void HengPing();
    void ShuPing();
    void OpenAutoRoation();
    void CloseAutoRoation();
    void ChangeScreen() {}

protected:
    void Start() override;

private:
    void SetScalers(float referenceWidth, float referenceHeight, float match);
    void SetLand(bool island);
};

}  // namespace Orvane
