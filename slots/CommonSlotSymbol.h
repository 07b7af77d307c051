#pragma once
// The symbol of the reel grid: its named sub-elements (images, scene objects, rich-text
// and plain text labels) looked up by name, its identity and the reel it stands on.
//
// When it first becomes active (Awake) the symbol takes its scene object's instance id as
// `commonSlotSymblId` and registers imagesConfig, gameObjectsConfig, txtsConfig and
// textsOldConfig, in that order, each under its name field. Each instance fills maps of
// its own (a clone never shares or inherits the template's). A name repeated within one
// map is logged as an error and registration stops there: that record and every later one
// stay unregistered. Look-ups by an unknown name return null.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "slots/SymbolTemplates.h"

namespace Orvane {

class CommonSlotSymbol : public Engine::Behaviour {
public:
    int commonSlotSymblId = 0;
    int reelIndex = 0;
    std::vector<SymbolIconTemplate> imagesConfig;
    std::vector<SymbolGameObjectTemplate> gameObjectsConfig;
    std::vector<SymbolTxtTemplate> txtsConfig;
    std::vector<SymbolTextOldTemplate> textsOldConfig;

    std::map<std::string, Engine::Ref<Engine::Image>> imageDict;
    std::map<std::string, Engine::Ref<Engine::SceneObject>> gameObjectDict;
    std::map<std::string, Engine::Ref<Engine::RichTextLabel>> txtDict;
    std::map<std::string, Engine::Ref<Engine::Text>> textOldDict;

    Engine::Image* GetImage(const std::string& name) const;
    Engine::RichTextLabel* GetTxt(const std::string& name) const;
    Engine::SceneObject* GetGameObject(const std::string& name) const;
    Engine::Text* GetTextOld(const std::string& name) const;
    /// The transform of the scene object registered under `name` (scene-object records only).
    Engine::Transform* GetTransform(const std::string& name) const;
    int GetId() const { return commonSlotSymblId; }
    void SetReelIndex(int index) { reelIndex = index; }
    int GetReelIndex() const { return reelIndex; }

protected:
    void Awake() override;

private:
    void Register();
};

}  // namespace Orvane
