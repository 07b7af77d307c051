-- The demo's main module. For now it shows that the boot reached the scripts: a log line,
-- a label on the loading screen, and a timer that counts down and then quits the app.
GameMain = {}

local QUIT_AFTER_SECONDS = 3

local label = nil

-- A label on the loading screen: a copy of its percentage text, placed below the logo.
local function ShowLabel(text)
    local launch = Host.Orvane.UpdateManager.Instance.gameLaunch
    local loading = launch and launch.uiLoading
    if loading == nil or loading.textSliderValueShow == nil then
        Host.Engine.Debug.Log("demo: no loading screen to draw on")
        return
    end
    local copy = Host.Engine.Object.Instantiate(loading.textSliderValueShow, loading.transform)
    local rect = copy.transform
    rect.anchorMin = Host.Engine.Vector2(0.5, 0.5)
    rect.anchorMax = Host.Engine.Vector2(0.5, 0.5)
    rect.sizeDelta = Host.Engine.Vector2(1000, 100)
    rect.anchoredPosition = Host.Engine.Vector2(0, -400)
    copy.fontSize = 56
    copy.text = text
    label = copy
end

local function SetLabel(text)
    if label ~= nil and not label:IsNull() then label.text = text end
end

function GameMain.Start(param)
    Host.Engine.Debug.Log("GameMain.Start(" .. tostring(param) .. ")")
    ShowLabel("Scripts running")
    local left = QUIT_AFTER_SECONDS
    Host.LuaTimer.Add(1000, 1000, function(id)
        left = left - 1
        if left > 0 then
            SetLabel("Scripts running - quitting in " .. left)
            return true
        end
        Host.Engine.Debug.Log("demo: quitting")
        Host.Orvane.UpdateManager.Instance:QuitApp()
        return false
    end)
    SetLabel("Scripts running - quitting in " .. left)
end

function GameMain.OnApplicationQuit()
    Host.Engine.Debug.Log("GameMain.OnApplicationQuit")
end

function GameMain.OnApplicationFocus(focused)
end

function GameMain.OnReceivedMessage(text)
    Host.Engine.Debug.Log("GameMain.OnReceivedMessage " .. tostring(text))
end
