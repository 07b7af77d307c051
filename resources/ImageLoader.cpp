/*
 * Obtains a picture by name, using its file in the data folder as a cache in front of the network.
 * The name is turned into a checked path before any disk or web access. A file that decodes makes
 * the download unnecessary; otherwise the response is decoded, stored and handed out. A failed
 * request starts over at the file step as a new task, counted per name in state shared by the
 * loader's tasks.
 */
#include "resources/ImageLoader.h"

#include <exception>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/assets/AssetBundleRegistry.h"
#include "engine/assets/ImageDecoder.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/web/WebRequest.h"
#include "foundation/FileIo.h"
#include "resources/ResourcesManager.h"

namespace Orvane {

// ---- picture files ----------------------------------------------------------------------------

namespace ImageFile {

namespace {

/// A single file name inside the folder: not empty, not "." or "..", no separator, no NUL,
/// nothing absolute.
bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the
    // string would end before it.
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) return false;
    const std::filesystem::path path(name);
    // On Windows "C:a.png" has no separator and is not absolute, yet joining it could replace the
    // folder, so the root name is tested separately.
    return !path.is_absolute() && !path.has_root_name() && !path.has_root_directory();
}

}  // namespace

std::optional<std::filesystem::path> PathOf(const std::string& imageName) {
    if (!IsPlainFileName(imageName)) {
        Engine::Log::Error("Refused image name outside the data folder: \"" + imageName + "\"");
        return std::nullopt;
    }
    const std::string folder = Engine::Application::persistentDataPath();
    // Joined to an empty folder, the name would resolve against the current working directory.
    if (folder.empty()) {
        Engine::Log::Error("No data folder to keep the image \"" + imageName + "\" in");
        return std::nullopt;
    }
    return std::filesystem::path(folder) / imageName;
}

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    // With the error_code overload a failed query reads as "no file" instead of throwing.
    return std::filesystem::is_regular_file(file, error);
}

Engine::Texture2D* Decode(std::span<const std::uint8_t> bytes, const std::string& imageName) {
    Engine::DecodedImage image;
    std::string error;
    if (!Engine::DecodeImage(bytes, image, error)) return nullptr;
    return Engine::Runtime::Current().bundles().Adopt(
        std::make_unique<Engine::Texture2D>(imageName, image.width, image.height, std::move(image.rgba)));
}

Engine::Texture2D* Load(const std::filesystem::path& file, const std::string& imageName) {
    if (!Exists(file)) return nullptr;
    std::vector<std::uint8_t> bytes;
    // The file can vanish or become unreadable after the check above, so the read may still throw.
    try {
        bytes = FileIo::ReadAllBytes(file);
    } catch (const std::exception&) {
        return nullptr;  // unreadable: treated like a picture that does not decode
    }
    return Decode(bytes, imageName);
}

bool Save(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (Engine::WriteFileAtomically(file, text, &error)) return true;
    Engine::Log::Error("Could not write the image file " + file.string() + ": " + error);
    return false;
}

}  // namespace ImageFile

// ---- loader -------------------------------------------------------------------------------

void ImageLoader::LoadImageFromLocalOrURL(const std::string& name, const std::string& url, int timeOutSeconds,
                                          TextureCallback callback) {
    imageName = name;
    imageUrl = url;
    timeOut = timeOutSeconds;
    StartTask(StartLoadImage(name, url, std::move(callback)));
}

void ImageLoader::LoadImageOnly(const std::string& name, const std::string& url, int timeOutSeconds,
                                NameCallback callback) {
    imageName = name;
    imageUrl = url;
    timeOut = timeOutSeconds;
    onImageLoaded = std::move(callback);
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(name);
    if (!file) return;
    // Existence alone decides here: the file is not decoded and texture keeps its value.
    if (ImageFile::Exists(*file)) {
        // Calls a copy, so a callback that replaces onImageLoaded does not destroy the function
        // while it is running.
        if (NameCallback loaded = onImageLoaded) loaded(name);
        return;
    }
    StartTask(LoadImageFromURL(name, url, nullptr));
}

// The parameters are taken by value so that they live in the coroutine frame and outlast the
// caller's arguments across a suspension.
Engine::Task ImageLoader::StartLoadImage(std::string name, std::string url, TextureCallback callback) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(name);
    if (!file) co_return;
    if (Engine::Texture2D* loaded = ImageFile::Load(*file, name)) {
        texture = loaded;
        if (callback) callback(loaded);
        co_return;
    }
    // Made first, so that only the task itself crosses the co_await.
    Engine::Task download = LoadImageFromURL(std::move(name), std::move(url), std::move(callback));
    co_await std::move(download);
}

Engine::Task ImageLoader::LoadImageFromURL(std::string name, std::string url, TextureCallback callback) {
    const std::optional<std::filesystem::path> file = ImageFile::PathOf(name);
    if (!file) co_return;

    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(url);
    request->SetTimeout(timeOut);
    request->Send();
    co_await request;

    if (request->result() == Engine::WebRequestResult::Success) {
        // Decoding precedes saving, so a response that is not a picture never replaces the cached
        // file.
        Engine::Texture2D* decoded = ImageFile::Decode(request->data(), name);
        if (decoded == nullptr) {
            Engine::Log::Error(ImageFile::kDecodeFailed);
            co_return;
        }
        texture = decoded;
        // A picture that could not be kept is still shown; the next request downloads it again.
        ImageFile::Save(*file, request->data());
        if (callback) callback(decoded);
        if (NameCallback loaded = onImageLoaded) loaded(name);
        ResourcesManager::Instance()->AddCatchImage(name, decoded);
        co_return;
    }

    // A name's first failure creates its entry at 0 and makes it 1. With retryCount at 100,
    // failures 1 to 99 each start another attempt and the 100th starts none. A success does not
    // reset the count, so later loads of that name on this loader continue it.
    const int count = ++retryLoadImage[name];
    if (count < retryCount) {
        Engine::Log::Warning("第" + std::to_string(count) + "次重新请求" + name);
        // Started as a separate task rather than awaited, so this attempt ends and repeated
        // failures do not nest.
        StartTask(StartLoadImage(name, url, callback));
    }
}

}  // namespace Orvane
