-- The table a game gets in Game.Enter(ctx): what it may use of the demo (see
-- demo/README.md, "The game table").
local Assets = require("Start.Lua.Demo.Assets")
local Sound = require("Start.Lua.Demo.Sound")
local Texts = require("Start.Lua.Demo.Texts")

local GameContext = {}

-- `app` is the demo (App.lua): its connection, balance, top bar and lobby.
function GameContext.New(app, name, root)
    local ctx = {
        root = root,
        name = name,
        fast = app.options.play ~= nil,
        seedText = "every result comes from the game server",
    }
    function ctx.request(kind, fields, onReply) app.connection:Request(kind, fields, onReply) end
    function ctx.balance() return app.balance end
    function ctx.setBalance(n) app:SetBalance(n) end
    function ctx.balanceTarget() return app.screen.balanceRect end
    function ctx.sprite(sprite) return Assets.Sprite("game_" .. name, sprite) end
    function ctx.commonSprite(sprite) return Assets.Common(sprite) end
    function ctx.playSound(sound) Sound.Play(sound) end
    function ctx.text(key) return Texts.Get(key) end
    function ctx.addTexts(texts) Texts.Add(texts) end
    function ctx.back() app:BackToLobby() end
    return ctx
end

return GameContext
