// The three script services together, driven from Lua through the binder the way the game's
// scripts use them: the resources facade (fetches from a real bundle, the cache, the clock),
// the images-by-URL service (a real HTTP server on 127.0.0.1) and the sound player.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SoundTestSupport.h"
#include "effects/EffectsTypes.h"
#include "effects/SoundPlayerManager.h"
#include "engine/audio/AudioSource.h"
#include "resources/FacadeTestSupport.h"
#include "script/LuaEnv.h"

namespace {

// Runs Lua chunks against real bundles, a local picture server and a sound player with a single
// game channel. The constructor writes the bundle and points the bundle manager at it; the test
// then starts the fetches in one chunk, steps frames until their callbacks have filled Lua
// globals, and checks the results in a second chunk. The bundle manager's path and requesters are
// static, so the destructor resets them for the next test.
class ServicesScriptTest : public ResourcesTest::ImageTest {
protected:
    ServicesScriptTest() {
        Orvane::RegisterEffectsTypes();
        Engine::SceneObject::Create("Pump")->AddComponent<ResourcesTest::Pump>();  // the bundle manager's frame
        Orvane::AssetBundleMgr::LoadABPath = bundles.path().string();
        // One bundle with a text asset and a sound clip.
        const std::string index =
            R"({"name": "lua/bundle", "assets": [)"
            R"({"path": "assets/lua/bundle/note.txt", "kind": "text", "entry": "note.txt"}, )"
            R"({"path": "assets/lua/bundle/click.wav", "kind": "sound", "entry": "click.wav"}]})";
        // The bundle name contains a slash, so "lua/bundle" is the file `bundle` in the folder
        // `lua` under LoadABPath.
        std::filesystem::create_directories(bundles.path() / "lua");
        ResourcesTest::WriteZip(bundles.path() / "lua" / "bundle",
                                {{"note.txt", "hello"}, {"click.wav", SoundTest::SilentWav(1.0f)}, {"bundle.json", index}});
        Engine::SceneObject* root = Engine::SceneObject::Create("SoundPlayer");
        player = root->AddComponent<Orvane::SoundPlayerManager>();
        auto* channel = Engine::SceneObject::Create("Game0", root->transform())->AddComponent<Engine::AudioSource>();
        // The channel has to be idle when the script calls PlayGameSound, because a busy one would
        // make the player drop the sound.
        channel->playOnAwake = false;
        player->gameSourceList.emplace_back(channel);
    }
    ~ServicesScriptTest() override {
        Orvane::AssetBundleMgr::ReleaseRequester("LuaTest");
        Orvane::AssetBundleMgr::ReleaseRequester(Orvane::SoundPlayerManager::kRequesterName);
        Orvane::AssetBundleMgr::LoadABPath.clear();
    }

    // A failed `assert` in a chunk surfaces as a C++ exception. It is recorded as a test failure
    // with the Lua message, and the test goes on, so later checks still run.
    void Run(const std::string& chunk) {
        try {
            env->DoString(chunk, "services");
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Reads a Lua global by truthiness, so an unset one counts as false. The pop balances the push
    // and keeps the Lua stack from growing while the test polls.
    bool Global(const char* name) {
        lua_getglobal(env->L(), name);
        const bool set = lua_toboolean(env->L(), -1);
        lua_pop(env->L(), 1);
        return set;
    }

    TestSupport::TempDir bundles{"orvane-services"};
    Orvane::SoundPlayerManager* player = nullptr;
    // Member initialisers run before the constructor body, so this environment already exists when
    // the effects types are registered.
    std::unique_ptr<Orvane::LuaEnv> env = Orvane::LuaEnv::Create();
};

TEST_F(ServicesScriptTest, ScriptsFetchAssetsLoadPicturesAndPlaySounds) {
    ASSERT_NE(env, nullptr);
    // No build manifest is loaded, so the bundle comes through the asynchronous fallback.
    Run(R"lua(
        local rm = Host.Orvane.ResourcesManager.Instance
        got = {}
        rm:GetTextSync("lua/bundle", "note", function(asset, name) got.text = asset.text; got.name = name end, "LuaTest")
        assert(rm:GetMillonTicks() > 1700000000000, "milliseconds since 1970")
        rm.LoadtImageTimeOut = 5
        rm:LoadImageFromLocalOrURL("face.png", ")lua" +
        server.Url("/pic/3") + R"lua(", function(texture) picture = texture end)
    )lua");
    // The callbacks store their results in the globals `got` and `picture`, and the condition asks
    // Lua whether both are there. Neither fetch is expected to finish inside the call that started
    // it.
    const bool arrived = StepUntil([&] {
        Run("done = got.text ~= nil and picture ~= nil");
        return Global("done");
    });
    // On a timeout the captured log is reported before the assertion below ends the test, since it
    // may tell which fetch went wrong. Entries that mention "Initialize" are left out.
    if (!arrived) {
        for (const auto& e : log.Sink().Entries())
            if (e.message.find("Initialize") == std::string::npos) ADD_FAILURE() << e.message;
    }
    ASSERT_TRUE(arrived) << "the bundle and the picture arrive";
    // Globals survive from the first chunk but locals do not, so `rm` is looked up again. The
    // cache entry's holders are traced in order: LuaTest files the clip, Other joins through
    // GetCatch, and the player's fetch adds SoundPlayerManger. Releasing LuaTest leaves two
    // holders, and releasing those two removes the entry. The picture is 3 pixels wide because
    // "/pic/3" was requested, and the second picture request gives an unused address to show that
    // the name "face.png" alone finds it.
    Run(R"lua(
        local rm = Host.Orvane.ResourcesManager.Instance
        assert(got.text == "hello" and got.name == "note")
        assert(picture.width == 3 and picture.height == 1)
        assert(#rm.list == 0, "text fetches are not cached")
        assert(rm:GetText("lua/bundle", "note", "LuaTest").text == "hello", "the bundle is open now")
        local clip = nil
        rm:GetSoundSync("lua/bundle", "click", function(c) clip = c end, "LuaTest")
        assert(clip ~= nil, "from the open bundle before the call returns")
        rm:AddCatch("lua/bundle", "click", "LuaTest", clip)
        assert(rm:GetCatch("lua/bundle", "click", "Other") == clip)
        local player = Host.Orvane.SoundPlayerManager.Instance
        player:PlayGameSound("lua/bundle", "click")
        local channel = player.gameSourceList[1]
        assert(player.dict["lua/bundle"]["click"] == clip, "the player's cache, as scripts see it")
        assert(channel.isPlaying and channel.clip.name == "click", "the player played what arrived")
        local again = nil
        rm:LoadImageFromLocalOrURL("face.png", "http://127.0.0.1:1/unused", function(texture) again = texture end)
        assert(again == picture, "answered from the picture cache")
        rm:ReleaseRequester("LuaTest")
        -- The player's fetch was answered from that entry and holds it too.
        local holders = rm.list[1].holders
        assert(#rm.list == 1 and #holders == 2 and holders[1] == "Other" and holders[2] == "SoundPlayerManger")
        rm:ReleaseRequester("Other")
        rm:ReleaseRequester("SoundPlayerManger")
        assert(#rm.list == 0, "an entry nobody holds is gone")
        rm:Rest()
    )lua");
    EXPECT_TRUE(std::filesystem::is_regular_file(PictureFile("face.png")));
    EXPECT_EQ(server.pictureHits.load(), 1);
    // The player keeps its own cache, which still holds the clip after the facade's entry has
    // gone.
    EXPECT_FALSE(player->dict.empty()) << "the sound player cached the clip it fetched";
}

}  // namespace
