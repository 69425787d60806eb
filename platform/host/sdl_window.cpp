// The SDL2 window backend.
#include "platform/host/sdl_window.h"

#include <algorithm>
#include <cstdint>

#include "platform/win/win_constants.h"

#if defined(OSTREL_HAVE_SDL2)
#define OSTREL_SDL_WINDOW 1
#include <SDL2/SDL.h>
#include <dlfcn.h>
#endif

namespace ostrel::host {

#ifdef OSTREL_SDL_WINDOW

// The SDL functions the window calls. The program does not link SDL: the
// installed library (of the ABI it was built against) is loaded when a window
// is opened, so that a headless run maps none of SDL and the window system's,
// sound and message-bus libraries SDL itself links.
#define OSTREL_SDL_FUNCTIONS(X)                                                                                   \
  X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture)     \
  X(SDL_DestroyWindow) X(SDL_GetError) X(SDL_InitSubSystem) X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_QuitSubSystem) \
  X(SDL_RegisterEvents) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent) X(SDL_SetHint)                   \
  X(SDL_StartTextInput) X(SDL_UpdateTexture) X(SDL_WaitEventTimeout)

struct SdlApi {
#define OSTREL_SDL_POINTER(name) decltype(&::name) name = nullptr;
  OSTREL_SDL_FUNCTIONS(OSTREL_SDL_POINTER)
#undef OSTREL_SDL_POINTER
};

namespace {

// The functions of the loaded library; null until it has been loaded.
const SdlApi* gSdl = nullptr;

// Loads the library once (it stays loaded for the run). A failed load is
// tried again at the next window; `error` then says why it failed.
const SdlApi* LoadSdl(std::string& error) {
  static SdlApi api;
  if (gSdl != nullptr) return gSdl;
  void* library = dlopen(OSTREL_SDL2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : OSTREL_SDL2_LIBRARY " cannot be loaded";
    return nullptr;
  }
  SdlApi found;
  const char* missing = nullptr;
#define OSTREL_SDL_RESOLVE(name)                                                  \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr && missing == nullptr) missing = #name;
  OSTREL_SDL_FUNCTIONS(OSTREL_SDL_RESOLVE)
#undef OSTREL_SDL_RESOLVE
  if (missing != nullptr) {
    error = std::string(OSTREL_SDL2_LIBRARY " has no ") + missing;
    dlclose(library);
    return nullptr;
  }
  api = found;
  gSdl = &api;
  return gSdl;
}
#undef OSTREL_SDL_FUNCTIONS

struct KeyMapping {
  SDL_Keycode sdl;
  uint32_t vk;
};

constexpr uint32_t kVkNumpad0 = 0x60;  // the keypad digits follow in order

const KeyMapping kKeyMap[] = {
    {SDLK_BACKSPACE, win::kVkBack},     {SDLK_TAB, win::kVkTab},
    {SDLK_RETURN, win::kVkReturn},      {SDLK_KP_ENTER, win::kVkReturn},
    {SDLK_LSHIFT, win::kVkShift},       {SDLK_RSHIFT, win::kVkShift},
    {SDLK_LCTRL, win::kVkControl},      {SDLK_RCTRL, win::kVkControl},
    {SDLK_LALT, win::kVkMenu},          {SDLK_RALT, win::kVkMenu},
    {SDLK_CAPSLOCK, win::kVkCapital},   {SDLK_ESCAPE, win::kVkEscape},
    {SDLK_SPACE, win::kVkSpace},        {SDLK_PAGEUP, win::kVkPrior},
    {SDLK_PAGEDOWN, win::kVkNext},      {SDLK_END, win::kVkEnd},
    {SDLK_HOME, win::kVkHome},          {SDLK_LEFT, win::kVkLeft},
    {SDLK_UP, win::kVkUp},              {SDLK_RIGHT, win::kVkRight},
    {SDLK_DOWN, win::kVkDown},          {SDLK_INSERT, win::kVkInsert},
    {SDLK_DELETE, win::kVkDelete},      {SDLK_KP_MULTIPLY, win::kVkMultiply},
    {SDLK_KP_PLUS, win::kVkAdd},        {SDLK_KP_MINUS, win::kVkSubtract},
    {SDLK_KP_PERIOD, win::kVkDecimal},  {SDLK_KP_DIVIDE, win::kVkDivide},
};

}  // namespace

uint32_t VirtualKeyOfSdlKey(int sdlKey) {
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return win::kVkA + uint32_t(sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return win::kVk0 + uint32_t(sdlKey - SDLK_0);
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return kVkNumpad0 + 1 + uint32_t(sdlKey - SDLK_KP_1);
  if (sdlKey == SDLK_KP_0) return kVkNumpad0;
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return win::kVkF1 + uint32_t(sdlKey - SDLK_F1);
  for (const KeyMapping& m : kKeyMap) {
    if (m.sdl == sdlKey) return m.vk;
  }
  return 0;
}

struct SdlWindow::Impl {
  const gui::GuiDisplay& display;
  HostSink& sink;
  const SdlApi* sdl = nullptr;  // set once the library is loaded
  bool sdlStarted = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  uint64_t shownGeneration = ~uint64_t(0);
  bool exposed = true;
  uint32_t wakeEvent = 0;  // a user event that only ends a wait

  Impl(const gui::GuiDisplay& d, HostSink& s) : display(d), sink(s) {}
  ~Impl() {
    if (sdl == nullptr) return;
    if (texture) sdl->SDL_DestroyTexture(texture);
    if (renderer) sdl->SDL_DestroyRenderer(renderer);
    if (window) sdl->SDL_DestroyWindow(window);
    if (sdlStarted) sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Pen(const SDL_MouseButtonEvent& b, bool down) {
    if (b.button != SDL_BUTTON_LEFT) return;
    const int x = std::clamp(b.x / kWindowScale, 0, gui::kScreenWidth - 1);
    const int y = std::clamp(b.y / kWindowScale, 0, gui::kScreenHeight - 1);
    if (!down) {
      sink.Post(win::kWmLButtonUp, 0, PenLParam(x, y));
    } else {
      sink.Post(b.clicks == 2 ? win::kWmLButtonDblClk : win::kWmLButtonDown, kLeftButton, PenLParam(x, y));
    }
  }

  void Key(const SDL_KeyboardEvent& k, bool down) {
    const uint32_t vk = VirtualKeyOfSdlKey(k.keysym.sym);
    if (vk == 0) return;
    sink.Post(down ? win::kWmKeyDown : win::kWmKeyUp, vk, down ? kKeyDownLParam : kKeyUpLParam);
  }

  // Each character of the typed UTF-8 text becomes one character message
  // (UTF-16 units, as the device's window system delivers them).
  void Text(const char* utf8) {
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
      uint32_t cp = *p;
      int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
      cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
      ++p;
      for (; extra > 0 && (*p & 0xC0) == 0x80; --extra, ++p) cp = cp << 6 | (*p & 0x3F);
      if (cp >= 0x10000) {
        cp -= 0x10000;
        sink.Post(win::kWmChar, 0xD800 + (cp >> 10), kKeyDownLParam);
        sink.Post(win::kWmChar, 0xDC00 + (cp & 0x3FF), kKeyDownLParam);
      } else {
        sink.Post(win::kWmChar, cp, kKeyDownLParam);
      }
    }
  }

  void Present() {
    if (!exposed && display.Generation() == shownGeneration) return;
    shownGeneration = display.Generation();
    exposed = false;
    sdl->SDL_UpdateTexture(texture, nullptr, display.Surface(), gui::kScreenWidth * 4);
    sdl->SDL_RenderClear(renderer);
    sdl->SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    sdl->SDL_RenderPresent(renderer);
  }
};

SdlWindow::SdlWindow(const gui::GuiDisplay& display, HostSink& sink) : impl_(std::make_unique<Impl>(display, sink)) {}
SdlWindow::~SdlWindow() = default;

bool SdlWindow::Available() { return true; }

bool SdlWindow::Open(std::string* error) {
  Impl& s = *impl_;
  std::string why;
  if (s.sdl == nullptr) s.sdl = LoadSdl(why);
  if (s.sdl == nullptr) {
    if (error) *error = "cannot open the window: " + why;
    return false;
  }
  const SdlApi& sdl = *s.sdl;
  // The 240 x 320 display, scaled x2, is drawn in software straight into the
  // window: a GPU renderer (or SDL's GPU-backed window surface) would load
  // the system's OpenGL (under a virtual X server, a JIT and a worker thread
  // per core that wake at each frame) for nothing this small needs.
  sdl.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s.sdlStarted = sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (s.sdlStarted) {
    s.window = sdl.SDL_CreateWindow("Ostrel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                gui::kScreenWidth * kWindowScale, gui::kScreenHeight * kWindowScale, 0);
  }
  if (s.window) s.renderer = sdl.SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    s.texture = sdl.SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  gui::kScreenWidth, gui::kScreenHeight);
  }
  if (!s.texture) {
    if (error) *error = std::string("cannot open the window: ") + sdl.SDL_GetError();
    return false;
  }
  const uint32_t wake = sdl.SDL_RegisterEvents(1);
  s.wakeEvent = wake == uint32_t(-1) ? 0 : wake;
  sdl.SDL_StartTextInput();
  s.Present();
  return true;
}

void SdlWindow::Pump() {
  Impl& s = *impl_;
  if (!s.texture) return;
  SDL_Event e;
  while (s.sdl->SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: s.sink.RequestQuit(); break;
      case SDL_MOUSEBUTTONDOWN: s.Pen(e.button, true); break;
      case SDL_MOUSEBUTTONUP: s.Pen(e.button, false); break;
      case SDL_KEYDOWN: s.Key(e.key, true); break;
      case SDL_KEYUP: s.Key(e.key, false); break;
      case SDL_TEXTINPUT: s.Text(e.text.text); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) s.exposed = true;
        break;
      default: break;
    }
  }
  s.Present();
}

void SdlWindow::WaitForEvent(int64_t timeoutMs) {
  Impl& s = *impl_;
  if (!s.texture) return;
  // SDL sleeps on the window system's connection (and wakes for an event
  // pushed from another thread); it keeps the event for Pump.
  const int timeout = timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, INT32_MAX));
  s.sdl->SDL_WaitEventTimeout(nullptr, timeout);
}

void SdlWindow::Wake() {
  Impl& s = *impl_;
  if (!s.texture || s.wakeEvent == 0) return;
  SDL_Event e{};
  e.type = s.wakeEvent;
  s.sdl->SDL_PushEvent(&e);
}

#else  // built without SDL2: the window cannot be opened

uint32_t VirtualKeyOfSdlKey(int) { return 0; }
struct SdlWindow::Impl {};
SdlWindow::SdlWindow(const gui::GuiDisplay&, HostSink&) {}
SdlWindow::~SdlWindow() = default;
bool SdlWindow::Available() { return false; }
bool SdlWindow::Open(std::string* error) {
  if (error) *error = "built without SDL2: use --headless";
  return false;
}
void SdlWindow::Pump() {}
void SdlWindow::WaitForEvent(int64_t) {}
void SdlWindow::Wake() {}

#endif

}  // namespace ostrel::host
