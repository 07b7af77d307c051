#pragma once
// Downloads one picture by URL, keeps it as a file in the data folder under its image
// name and decodes it into a texture; failed downloads are retried at once up to
// retryCount attempts per image name, each with a warning line "第<n>次重新请求<name>".
// A response that does not decode ends the attempt with the error line
// "Failed to load image data into Texture2D." and no retry.
//
// The resources facade makes one loader per picture (ResourcesManager::LoadImageFromLocalOrURL
// and LoadImageOnly); its tasks run on the loader's own scene object, so destroying the
// object ends them.
//
// ImageFile holds the picture-file helpers shared with the facade and LoadImageTool. The
// picture file of an image is the data folder joined with the image name; a name that
// would leave the folder (empty, ".", "..", holding '/', '\' or NUL, or absolute) is
// refused with an error line naming it, and nothing is read, written or requested for it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"

namespace Orvane {

namespace ImageFile {

/// The error line of a response or file that does not decode as a picture.
inline constexpr const char* kDecodeFailed = "Failed to load image data into Texture2D.";

/// The picture file of `imageName` in the runtime's data folder; none, with an error line
/// naming the image, for a refused name or when the runtime has no data folder.
std::optional<std::filesystem::path> PathOf(const std::string& imageName);
/// Whether the picture file exists (as a regular file).
bool Exists(const std::filesystem::path& file);
/// A new texture named after the image, decoded from `bytes` and owned by the engine's
/// asset registry; null when the bytes are not a picture the engine decodes (no log line).
Engine::Texture2D* Decode(std::span<const std::uint8_t> bytes, const std::string& imageName);
/// The picture file decoded into a new texture; null when it is missing, unreadable or
/// does not decode (no log line).
Engine::Texture2D* Load(const std::filesystem::path& file, const std::string& imageName);
/// Replaces the picture file with `bytes` (crash-safe); an error line when that fails.
bool Save(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

}  // namespace ImageFile

class ImageLoader : public Engine::Behaviour {
public:
    using TextureCallback = std::function<void(Engine::Texture2D*)>;
    using NameCallback = std::function<void(const std::string& imageName)>;

    /// Failed attempts per image name.
    std::map<std::string, int> retryLoadImage;
    /// Attempt limit per image name.
    int retryCount = 100;
    /// Request time-out in seconds (0: none).
    int timeOut = 0;
    std::string imageUrl;
    /// Image name, also the picture's file name in the data folder.
    std::string imageName;
    /// Called with the image name after a successful download (download-only loads).
    NameCallback onImageLoaded;
    /// The last decoded picture.
    Engine::Ref<Engine::Texture2D> texture;

    /// Stores name, URL and time-out, then starts StartLoadImage with `callback`.
    void LoadImageFromLocalOrURL(const std::string& name, const std::string& url, int timeOutSeconds,
                                 TextureCallback callback);
    /// Stores name, URL, time-out and `callback` (as onImageLoaded); calls it with the name
    /// at once when the picture file exists, otherwise starts LoadImageFromURL.
    void LoadImageOnly(const std::string& name, const std::string& url, int timeOutSeconds, NameCallback callback);

    /// The picture from its file when that decodes (into `texture`), else LoadImageFromURL
    /// as a nested task.
    Engine::Task StartLoadImage(std::string name, std::string url, TextureCallback callback);
    /// One download attempt: on success the bytes are decoded (into `texture`), written to
    /// the picture file, handed to `callback` and onImageLoaded, and the texture goes to
    /// the facade's catchImage; on a request error the attempt is counted and, below
    /// retryCount, StartLoadImage starts again at once.
    Engine::Task LoadImageFromURL(std::string name, std::string url, TextureCallback callback);
};

}  // namespace Orvane
