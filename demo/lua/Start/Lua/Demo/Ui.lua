-- Small builders of UI objects: every object made here is a RectTransform under `parent`.
local E = Host.Engine

local Ui = {}

local localized = {}  -- every TxtCode label made here, for a language switch

function Ui.V2(x, y) return E.Vector2(x, y) end
function Ui.Color(r, g, b, a) return E.Color(r, g, b, a or 1) end

-- An empty UI object. `layout` places it:
--   {anchor = {x, y}} or {anchorMin = {x, y}, anchorMax = {x, y}}, pos = {x, y}, size = {w, h}, pivot = {x, y}
function Ui.Node(parent, name, layout)
    local go = E.SceneObject(name)
    go:AddComponent("RectTransform")
    local rect = go.transform
    if parent ~= nil then rect:SetParent(parent, false) end
    layout = layout or {}
    local amin = layout.anchorMin or layout.anchor or {0.5, 0.5}
    local amax = layout.anchorMax or layout.anchor or {0.5, 0.5}
    rect.anchorMin = E.Vector2(amin[1], amin[2])
    rect.anchorMax = E.Vector2(amax[1], amax[2])
    if layout.pivot then rect.pivot = E.Vector2(layout.pivot[1], layout.pivot[2]) end
    local size = layout.size or {0, 0}
    rect.sizeDelta = E.Vector2(size[1], size[2])
    local pos = layout.pos or {0, 0}
    rect.anchoredPosition = E.Vector2(pos[1], pos[2])
    return go, rect
end

-- A node stretched over its parent.
function Ui.Fill(parent, name)
    return Ui.Node(parent, name, {anchorMin = {0, 0}, anchorMax = {1, 1}})
end

-- An image: a sprite (9-sliced when `sliced`), or a plain colour block when sprite is nil.
function Ui.Image(parent, name, sprite, layout, color, sliced)
    local go, rect = Ui.Node(parent, name, layout)
    local image = go:AddComponent("Image")
    if sprite ~= nil then image.sprite = sprite end
    if sliced then image.type = E.UI.Image.Type.Sliced end
    if color ~= nil then image.color = color end
    return image, go, rect
end

-- A label; `key` makes it a TxtCode label (its text follows the language).
function Ui.Text(parent, name, text, layout, fontSize, color, key)
    local go, rect = Ui.Node(parent, name, layout)
    local label = go:AddComponent("Text")
    label.fontSize = fontSize or 48
    label.alignment = E.TextAnchor.MiddleCenter
    label.horizontalOverflow = E.UI.HorizontalWrapMode.Overflow
    label.raycastTarget = false
    label.color = color or Ui.Color(1, 1, 1, 1)
    label.text = text or ""
    if key ~= nil then
        local code = go:AddComponent("TxtCode")
        code.label = label
        code.key = key
        code:Localize()
        localized[#localized + 1] = code
    end
    return label, go, rect
end

-- A button on an image; onClick() runs on a click.
function Ui.Button(parent, name, sprite, layout, onClick, color, sliced)
    local image, go, rect = Ui.Image(parent, name, sprite, layout, color, sliced)
    local button = go:AddComponent("Button")
    button.targetGraphic = image
    button.onClick:AddListener(function() onClick() end)
    return button, go, rect, image
end

-- Gives every living TxtCode label the current language's text.
function Ui.Relocalize()
    local alive = {}
    for _, code in ipairs(localized) do
        if not code:IsNull() then
            code:Localize()
            alive[#alive + 1] = code
        end
    end
    localized = alive
end

function Ui.Destroy(go)
    if go ~= nil and not go:IsNull() then E.Object.Destroy(go) end
end

return Ui
