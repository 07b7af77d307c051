#include "resources/LoadImageTool.h"

#include <filesystem>
#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/RawImage.h"
#include "engine/web/WebRequest.h"
#include "resources/ImageLoader.h"

namespace Orvane {

void LoadImageTool::Start() {
    // Tested before PathOf, which would log an error for an empty name.
    if (imageNameInspector.empty()) return;
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(imageNameInspector);
    if (!file) return;
    if (Engine::Texture2D* loaded = ImageFile::Load(*file, imageNameInspector)) {
        Show(loaded);
        return;
    }
    StartTask(Download(imageNameInspector, imageUrlInspector));
}

Engine::Task LoadImageTool::Download(std::string name, std::string url) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(name);
    if (!file) co_return;
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(url);
    request->Send();
    co_await request;

    if (request->result() != Engine::WebRequestResult::Success) {
        Engine::Log::Error(request->error());
        co_return;
    }
    Engine::Texture2D* decoded = ImageFile::Decode(request->data(), name);
    if (decoded == nullptr) {
        Engine::Log::Error(ImageFile::kDecodeFailed);
        co_return;
    }
    // The result is ignored on purpose of display: a failed write is logged by Save and the
    // picture still appears.
    ImageFile::Save(*file, request->data());
    Show(decoded);
}

void LoadImageTool::OnDestroy() {
    if (Engine::Texture2D* texture = texture_.Get()) Engine::Destroy(texture);
}

void LoadImageTool::Show(Engine::Texture2D* texture) {
    if (Engine::Texture2D* previous = texture_.Get(); previous != nullptr && previous != texture)
        Engine::Destroy(previous);
    texture_ = texture;
    if (auto* rawImage = GetComponent<Engine::RawImage>()) rawImage->SetTexture(texture);
}

}  // namespace Orvane
