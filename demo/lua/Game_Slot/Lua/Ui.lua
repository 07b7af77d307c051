-- Small builders of the slot's UI objects: every object is a RectTransform centred in its
-- parent (anchors and pivot in the middle), placed by its offset from the parent's centre.
local Ui = {}

local E = Host.Engine

local function Vec2(x, y) return E.Vector2(x, y) end

-- An empty UI object of size w x h at (x, y) from the parent's centre.
function Ui.Node(name, parent, w, h, x, y)
    local go = E.SceneObject(name)
    go:AddComponent("RectTransform")
    local rect = go.transform
    rect:SetParent(parent, false)
    rect.anchorMin = Vec2(0.5, 0.5)
    rect.anchorMax = Vec2(0.5, 0.5)
    rect.sizeDelta = Vec2(w or 0, h or 0)
    rect.anchoredPosition = Vec2(x or 0, y or 0)
    return go
end

-- An image showing `sprite` (a plain white quad when the sprite is missing), tinted `color`.
function Ui.Image(name, parent, sprite, w, h, x, y, color)
    local go = Ui.Node(name, parent, w, h, x, y)
    local image = go:AddComponent("Image")
    if sprite ~= nil then image.sprite = sprite end
    if color ~= nil then image.color = color end
    image.raycastTarget = false
    return image
end

-- A centred text label.
function Ui.Label(name, parent, text, fontSize, w, h, x, y, color)
    local go = Ui.Node(name, parent, w, h, x, y)
    local label = go:AddComponent("Text")
    label.text = text
    label.fontSize = fontSize
    label.alignment = E.TextAnchor.MiddleCenter
    label.horizontalOverflow = E.UI.HorizontalWrapMode.Overflow
    label.color = color or E.Color(1, 1, 1, 1)
    label.raycastTarget = false
    return label
end

-- A button with a sprite and a caption; returns the Button and its caption label.
function Ui.Button(name, parent, sprite, caption, w, h, x, y, onClick)
    local go = Ui.Node(name, parent, w, h, x, y)
    local image = go:AddComponent("Image")
    if sprite ~= nil then image.sprite = sprite end
    image.type = E.UI.Image.Type.Sliced
    local button = go:AddComponent("Button")
    button.onClick:AddListener(onClick)
    local label = Ui.Label("Caption", go.transform, caption, 56, w, h, 0, 0)
    return button, label
end

return Ui
