/*
 * Indexes a symbol's configured images, objects and labels by name, so that callers can fetch a
 * part without searching for it. Awake records the scene object's instance id and calls Register,
 * which rebuilds four maps from four config arrays; the getters read those maps and give null for
 * an unknown name. Later changes to the arrays reach the lookups only when Register runs again.
 */
#include "slots/CommonSlotSymbol.h"

#include "engine/core/Transform.h"
#include "slots/SlotErrors.h"

namespace Orvane {

namespace {

// The return type is deduced from what the map's values give for Get(), so one template serves all
// four maps.
template <class Map, class Key>
auto Lookup(const Map& map, const Key& name) -> decltype(map.begin()->second.Get()) {
    const auto it = map.find(name);
    return it == map.end() ? nullptr : it->second.Get();
}

/// Adds every record to `map` under its name; false (after logging) at the first repeat.
template <class Record, class Map, class Name, class Element>
bool Fill(const CommonSlotSymbol& owner, const char* array, const std::vector<Record>& records, Map& map,
          Name Record::*name, Element Record::*element) {
    for (const Record& record : records) {
        // emplace leaves an existing entry alone, so the first record with a given name stays
        // registered.
        if (!map.emplace(record.*name, record.*element).second) {
            SlotError("CommonSlotSymbol", owner,
                      std::string("repeated name \"") + record.*name + "\" in " + array +
                          "; it and the records after it are not registered");
            return false;
        }
    }
    return true;
}

}  // namespace

void CommonSlotSymbol::Awake() {
    commonSlotSymblId = sceneObject()->GetInstanceID();
    Register();
}

void CommonSlotSymbol::Register() {
    // All four maps are emptied first; otherwise a second Register would meet its own earlier
    // names and report them as repeats.
    imageDict.clear();
    gameObjectDict.clear();
    txtDict.clear();
    textOldDict.clear();
    // The && chain stops at the first false, so a repeat also leaves the later maps empty: one in
    // gameObjectsConfig keeps all images and the objects before it, but registers nothing from
    // txtsConfig or textsOldConfig.
    Fill(*this, "imagesConfig", imagesConfig, imageDict, &SymbolIconTemplate::iconName, &SymbolIconTemplate::icon) &&
        Fill(*this, "gameObjectsConfig", gameObjectsConfig, gameObjectDict, &SymbolGameObjectTemplate::gameObjectName,
             &SymbolGameObjectTemplate::_gameoObject) &&
        Fill(*this, "txtsConfig", txtsConfig, txtDict, &SymbolTxtTemplate::txtName, &SymbolTxtTemplate::txt) &&
        Fill(*this, "textsOldConfig", textsOldConfig, textOldDict, &SymbolTextOldTemplate::textOldName,
             &SymbolTextOldTemplate::textOld);
}

Engine::Image* CommonSlotSymbol::GetImage(const std::string& name) const { return Lookup(imageDict, name); }
Engine::RichTextLabel* CommonSlotSymbol::GetTxt(const std::string& name) const { return Lookup(txtDict, name); }
Engine::SceneObject* CommonSlotSymbol::GetGameObject(const std::string& name) const {
    return Lookup(gameObjectDict, name);
}
Engine::Text* CommonSlotSymbol::GetTextOld(const std::string& name) const { return Lookup(textOldDict, name); }

Engine::Transform* CommonSlotSymbol::GetTransform(const std::string& name) const {
    Engine::SceneObject* object = GetGameObject(name);
    return object ? object->transform() : nullptr;
}

}  // namespace Orvane
