-- Sprites of the demo's bundles, fetched through the resources facade.
local Assets = {}

local REQUESTER = "Demo"
local missingBundles = {}

-- The sprite `name` of `bundle`, or nil (logged once per bundle and name).
function Assets.Sprite(bundle, name)
    local sprite = Host.Orvane.ResourcesManager.Instance:GetSprite(bundle, name, REQUESTER)
    if sprite == nil then
        local key = bundle .. "/" .. name
        if not missingBundles[key] then
            missingBundles[key] = true
            Host.Engine.Debug.LogError("demo: no sprite '" .. name .. "' in the bundle " .. bundle)
        end
    end
    return sprite
end

function Assets.Common(name) return Assets.Sprite("demo_common", name) end
function Assets.Lobby(name) return Assets.Sprite("demo_lobby", name) end

return Assets
