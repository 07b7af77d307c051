// The desktop clipboard through SDL (the only SDL use of the services).
#include <SDL.h>

#include "services/DesktopClients.h"

namespace Orvane {
namespace {

bool VideoReady(std::string& error) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return true;
    // Kept initialised: on X11 the clipboard is served by this process while it runs.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    error = std::string("no clipboard: ") + SDL_GetError();
    return false;
}

}  // namespace

bool CopyToClipboard(const std::string& text, std::string& error) {
    if (!VideoReady(error)) return false;
    if (SDL_SetClipboardText(text.c_str()) == 0) return true;
    error = std::string("clipboard: ") + SDL_GetError();
    return false;
}

std::string ClipboardText() {
    std::string error;
    if (!VideoReady(error)) return {};
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

}  // namespace Orvane
