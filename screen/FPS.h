#pragma once
// An on-screen frame-rate counter: counts frames and, every f_UpdateInterval seconds of
// real time, takes the rate over that stretch; draws "FPS:<rate>" (whole number) as an
// overlay label in the rectangle at (100, 5), 125 x 40, from the screen's top-left corner.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/PixelImage.h"

/// How the counter's label is drawn (set on start: red, size 40).
struct LabelStyle {
    Engine::Color textColor{0.0f, 0.0f, 0.0f, 1.0f};
    int fontSize = 0;
};

class FPS : public Engine::Behaviour {
public:
    /// The overlay draw order (over the UI at 0, under the log viewer at 1000).
    static constexpr int kDrawOrder = 900;

    float f_UpdateInterval = 0.5f;
    float f_LastInterval = 0.0f;
    int i_Frames = 0;
    float f_Fps = 0.0f;
    LabelStyle style;

    /// The label's text: "FPS:" and f_Fps rounded to a whole number.
    std::string Label() const;
    /// Appends the label's quad (screen pixels) to `list`; its pixels stay valid until the next call.
    void EmitQuads(Engine::DrawList& list);

    ~FPS() override;

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StopDrawing();

    int drawSource_ = 0;
    std::shared_ptr<const Engine::PixelImage> frameImage_;
};
