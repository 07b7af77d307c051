#include "engine/anim/StandIns.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Errors.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"

namespace Engine {

// A negative count is treated as 0. Growing keeps the existing points and appends default ones:
// going from 2 to 4 leaves points 0 and 1 unchanged.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<std::size_t>(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, const Vector3& position) {
    // Indices run from 0 to count - 1; writing never extends the line, so with a count of 3, index
    // 3 throws.
    if (index < 0 || index >= positionCount())
        throw ArgumentError("line position index " + std::to_string(index) + " out of range (count " +
                            std::to_string(positionCount()) + ")");
    positions_[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount())
        throw ArgumentError("line position index " + std::to_string(index) + " out of range (count " +
                            std::to_string(positionCount()) + ")");
    return positions_[static_cast<std::size_t>(index)];
}

// Goes through every asset name in the bundle and keeps the sprites cut from the given texture.
// The atlas takes the texture's own name, not the name passed in.
std::shared_ptr<SpriteAtlas> SpriteAtlas::FromBundle(AssetBundle& bundle, const std::string& textureName) {
    Texture2D* texture = bundle.LoadAsset<Texture2D>(textureName);
    if (texture == nullptr) return nullptr;
    std::vector<Ref<Sprite>> sprites;
    for (const std::string& path : bundle.GetAllAssetNames()) {
        Sprite* sprite = bundle.LoadAsset<Sprite>(path);
        // Compares texture identity, not names; names that yield no sprite are skipped.
        if (sprite != nullptr && sprite->texture().Get() == texture) sprites.emplace_back(sprite);
    }
    return std::make_shared<SpriteAtlas>(texture->name(), std::move(sprites));
}

// Counts only references that still resolve, so the result can drop below the number stored when
// the atlas was built.
int SpriteAtlas::spriteCount() const {
    return static_cast<int>(std::count_if(sprites_.begin(), sprites_.end(), [](const Ref<Sprite>& s) { return s.Get() != nullptr; }));
}

Sprite* SpriteAtlas::GetSprite(const std::string& name) const {
    // Returns the first live sprite with exactly this name, in the bundle's listing order; later
    // duplicates cannot be reached by name.
    for (const Ref<Sprite>& s : sprites_)
        if (Sprite* sprite = s.Get(); sprite != nullptr && sprite->name() == name) return sprite;
    return nullptr;
}

namespace {
/// The profile's value, or `fallback` when it is empty.
std::string Or(const std::string& value, const char* fallback) { return value.empty() ? std::string(fallback) : value; }
const DeviceProfile& ReadDevice() { return Runtime::Current().device(); }
}  // namespace

std::string SystemInfo::deviceModel() { return Or(ReadDevice().deviceModel, "Generic Desktop PC"); }
std::string SystemInfo::deviceName() { return Or(ReadDevice().name, "desktop"); }
std::string SystemInfo::deviceUniqueIdentifier() {
    return Or(ReadDevice().deviceUniqueIdentifier, "c2d4e6f8a0b1c3d5e7f9a1b3c5d7e9f0");
}
std::string SystemInfo::operatingSystem() { return Or(ReadDevice().operatingSystem, "Linux 6.1 64bit"); }
int SystemInfo::systemMemorySize() { return ReadDevice().IsMobilePlatform() ? 4096 : 16384; }
int SystemInfo::processorCount() { return 8; }
std::string SystemInfo::graphicsDeviceName() { return "Orvane Renderer"; }

// Yields null for every path, so callers must handle a missing asset.
Object* Resources::Load(const std::string&) { return nullptr; }

}  // namespace Engine
