#pragma once
// Shows one picture fetched by URL on the raw-image display element of its own scene
// object. On start: the picture file in the data folder when it decodes, otherwise one
// GET of the URL (no time-out, no retry); a downloaded picture is kept as the file. A
// response that does not decode writes "Failed to load image data into Texture2D.", a
// failed request writes the request's error text, both as error lines. The image name
// follows the same rule as the resources facade's (a name that would leave the data
// folder is refused with an error line). The tool owns the texture it decoded: it is freed
// with the tool.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Orvane {

class LoadImageTool : public Engine::Behaviour {
public:
    /// Image name, also the picture's file name; empty: the component does nothing.
    std::string imageNameInspector;
    std::string imageUrlInspector;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Task Download(std::string name, std::string url);
    /// Sets the texture on this object's raw image, when it has one.
    void Show(Engine::Texture2D* texture);

    Engine::Ref<Engine::Texture2D> texture_;
};

}  // namespace Orvane
