-- Loads a game on first entry: the host checks its package (the art bundle game_<name> and
-- the script module Game_<Name>, luabytes/game_<name>) against the content server's
-- manifest, downloads what differs while `progress(done, total)` shows it, then the game's
-- module bundle is opened and its main script required. In package mode (the package folder holds every game) the check
-- finds nothing to fetch.
--
--   GameLoader.Load("slot", function(done, total) end, function(game, err) end)
local GameLoader = {}

local loaded = {}  -- name -> game table

local function ModuleName(name)
    return "Game_" .. string.upper(string.sub(name, 1, 1)) .. string.sub(name, 2)
end

local function RequireGame(name)
    -- The module's bundle (luabytes/game_<name>) is opened for require; nothing when simulating.
    Host.Orvane.LuaManager.Instance:LoadLuaAssetBundle(ModuleName(name))
    local path = ModuleName(name) .. ".Lua.Main"
    local ok, game = pcall(require, path)
    if not ok then return nil, "the game module " .. path .. " did not load: " .. tostring(game) end
    if type(game) ~= "table" or type(game.Enter) ~= "function" or type(game.Leave) ~= "function"
        or type(game.PlayRound) ~= "function" then
        return nil, path .. " returned no game table (Enter, Leave, PlayRound)"
    end
    return game
end

-- onDone(game) or onDone(nil, reason), once.
function GameLoader.Load(name, progress, onDone)
    if loaded[name] then
        onDone(loaded[name])
        return
    end
    local package = "game_" .. name
    local manager = Host.Orvane.UpdateManager.Instance
    local phase = "check"  -- the downloader checks again after a download: only the first answer counts
    local function Finish()
        phase = "done"
        local game, err = RequireGame(name)
        loaded[name] = game
        onDone(game, err)
    end
    manager:StartCheckOneGameUpdate(package, function(_, size)
        if phase ~= "check" then return end
        if size == nil or size == 0 then
            Finish()
            return
        end
        phase = "download"
        Host.Engine.Debug.Log("demo: downloading " .. package .. " (" .. tostring(size) .. " bytes)")
        progress(0, size)
        manager:StartDownLoadGame(package, function(_, current, total)
            progress(current, total)
        end, function(_, success)
            if phase ~= "download" then return end
            if success then
                progress(size, size)
                Finish()
            else
                phase = "done"
                onDone(nil, "the download of " .. package .. " failed")
            end
        end)
    end)
end

return GameLoader
