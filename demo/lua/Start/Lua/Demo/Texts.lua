-- The demo's texts in English and Portuguese. The language is the local preference
-- "languageid" (1 English, 2 Portuguese), which ShowByLanguage reads too; labels with a
-- TxtCode component take their text from Texts.Get through TxtCode.OnGetLocalizeText.
local Texts = {}

local LANGUAGE_IDS = {en = 1, pt = 2}
local PREFERENCE = "languageid"

local tables = {
    en = {
        balance = "Balance",
        coins = "coins",
        play = "Play",
        back = "Back",
        settings = "Settings",
        music = "Music",
        sound = "Sound",
        language = "Language",
        close = "Close",
        game_slot = "Slots",
        game_plinko = "Plinko",
        game_keno = "Keno",
        game_wheel = "Lucky Wheel",
        downloading = "Downloading",
        offline = "Offline: no game server",
        connecting = "Connecting to the game server...",
        connected = "Connected",
        load_failed = "The game could not be loaded",
        welcome = "Welcome to Orvane",
    },
    pt = {
        balance = "Saldo",
        coins = "moedas",
        play = "Jogar",
        back = "Voltar",
        settings = "Ajustes",
        music = "Música",
        sound = "Som",
        language = "Idioma",
        close = "Fechar",
        game_slot = "Caça-níqueis",
        game_plinko = "Plinko",
        game_keno = "Keno",
        game_wheel = "Roda da Sorte",
        downloading = "Baixando",
        offline = "Sem conexão: nenhum servidor de jogo",
        connecting = "Conectando ao servidor de jogo...",
        connected = "Conectado",
        load_failed = "Não foi possível carregar o jogo",
        welcome = "Bem-vindo ao Orvane",
    },
}

-- "en" or "pt", from the stored preference (English when none is stored).
function Texts.Language()
    local id = Host.Engine.PlayerPrefs.GetInt(PREFERENCE, LANGUAGE_IDS.en)
    return id == LANGUAGE_IDS.pt and "pt" or "en"
end

function Texts.SetLanguage(language)
    Host.Engine.PlayerPrefs.SetInt(PREFERENCE, LANGUAGE_IDS[language] or LANGUAGE_IDS.en)
    Host.Engine.PlayerPrefs.Save()
end

-- The current language's text for `key` (the English one, then the key itself, when missing).
function Texts.Get(key)
    local language = Texts.Language()
    return tables[language][key] or tables.en[key] or key
end

-- Adds a game's own texts: {en = {...}, pt = {...}}.
function Texts.Add(more)
    for language, entries in pairs(more or {}) do
        if tables[language] ~= nil then
            for key, text in pairs(entries) do tables[language][key] = text end
        end
    end
end

-- Stores the language preference when none is stored (so ShowByLanguage agrees) and hands
-- the host's localised labels their source.
function Texts.Install()
    if not Host.Engine.PlayerPrefs.HasKey(PREFERENCE) then Texts.SetLanguage("en") end
    Host.TxtCode.OnGetLocalizeText = function(key) return Texts.Get(key) end
end

return Texts
