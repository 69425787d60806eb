// The SDL2 window backend.
#include "platform/host/sdl_window.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win/win_constants.h"

#if defined(OSTREL_HAVE_SDL2)
#define OSTREL_SDL_WINDOW 1
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <sys/socket.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#define OSTREL_X11_PUT 1
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
#endif

namespace ostrel::host {

#ifdef OSTREL_SDL_WINDOW

// The SDL functions the window calls. The program does not link SDL: the
// installed library (of the ABI it was built against) is loaded when a window
// is opened, so that a headless run maps none of SDL and the window system's,
// sound and message-bus libraries SDL itself links.
#define OSTREL_SDL_FUNCTIONS(X)                                                                                   \
  X(SDL_CreateRenderer) X(SDL_CreateTexture) X(SDL_CreateWindow) X(SDL_DestroyRenderer) X(SDL_DestroyTexture)     \
  X(SDL_DestroyWindow) X(SDL_GetError) X(SDL_GetWindowWMInfo) X(SDL_InitSubSystem) X(SDL_PeepEvents)           \
  X(SDL_PumpEvents) X(SDL_PushEvent) X(SDL_QuitSubSystem) X(SDL_RegisterEvents) X(SDL_RenderClear)              \
  X(SDL_RenderCopy)                                                                                              \
  X(SDL_RenderPresent) X(SDL_SetHint) X(SDL_StartTextInput) X(SDL_UpdateTexture) X(SDL_WaitEventTimeout)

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

// The window's presenting (named: the window's state holds it).
namespace present {

// The part of the display that differs from what the window shows:
// columns left..right and rows top..bottom (inclusive); empty when nothing
// differs.
struct ChangedRect {
  int left = gui::kScreenWidth, top = gui::kScreenHeight, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};

ChangedRect FindChange(const uint32_t* now, const uint32_t* shown) {
  ChangedRect r;
  constexpr int w = gui::kScreenWidth;
  for (int y = 0; y < gui::kScreenHeight; ++y) {
    const uint32_t* a = now + size_t(y) * w;
    const uint32_t* b = shown + size_t(y) * w;
    if (std::memcmp(a, b, w * sizeof(uint32_t)) == 0) continue;
    int first = 0, last = w - 1;
    while (a[first] == b[first]) ++first;
    while (a[last] == b[last]) --last;
    r.left = std::min(r.left, first);
    r.right = std::max(r.right, last);
    r.top = std::min(r.top, y);
    r.bottom = y;
  }
  return r;
}

#ifdef OSTREL_X11_PUT
// On an X server the window's pixels are put with Xlib itself (SDL has
// loaded it already): only the changed rectangle, scaled, goes to the
// server, and nothing waits for its answer. SDL's own presenting would put
// the whole window and wait for the server's reply, a wake-up of the
// program at every change.
#define OSTREL_XLIB_FUNCTIONS(X) \
  X(XCreateGC) X(XCreateImage) X(XFlush) X(XFreeGC) X(XGetWindowAttributes) X(XPutImage)

struct XlibApi {
#define OSTREL_XLIB_POINTER(name) decltype(&::name) name = nullptr;
  OSTREL_XLIB_FUNCTIONS(OSTREL_XLIB_POINTER)
#undef OSTREL_XLIB_POINTER
};

// The functions of the Xlib already in the process; null when it is not.
const XlibApi* LoadedXlib() {
  static XlibApi api;
  static const XlibApi* loaded = []() -> const XlibApi* {
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    bool complete = true;
#define OSTREL_XLIB_RESOLVE(name)                                          \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
  complete = complete && api.name != nullptr;
    OSTREL_XLIB_FUNCTIONS(OSTREL_XLIB_RESOLVE)
#undef OSTREL_XLIB_RESOLVE
    return complete ? &api : nullptr;
  }();
  return loaded;
}
#undef OSTREL_XLIB_FUNCTIONS

class X11Put {
 public:
  X11Put() = default;
  X11Put(const X11Put&) = delete;
  X11Put& operator=(const X11Put&) = delete;
  ~X11Put() {
    if (image_ != nullptr) {
      image_->data = nullptr;  // the pixels are scaled_'s
      XDestroyImage(image_);
    }
    if (gc_ != nullptr) x_->XFreeGC(display_, gc_);
  }

  // Set up for the window when it is on an X server of 24-bit true colour;
  // false (and nothing made) otherwise.
  bool Open(const SdlApi& sdl, SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    x_ = LoadedXlib();
    if (x_ == nullptr) return false;
    display_ = info.info.x11.display;
    window_ = info.info.x11.window;
    XWindowAttributes attributes;
    if (x_->XGetWindowAttributes(display_, window_, &attributes) == 0 || attributes.depth != 24 ||
        attributes.visual == nullptr || attributes.visual->red_mask != 0xFF0000 ||
        attributes.visual->green_mask != 0xFF00 || attributes.visual->blue_mask != 0xFF) {
      return false;
    }
    scaled_.assign(size_t(kWidth) * kHeight, 0);
    image_ = x_->XCreateImage(display_, attributes.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(scaled_.data()),
                              kWidth, kHeight, 32, kWidth * 4);
    if (image_ == nullptr || image_->bits_per_pixel != 32) return false;
    // The pixels are 0x00RRGGBB words in this machine's byte order; Xlib
    // turns them into the server's where that differs.
    const uint32_t one = 1;
    image_->byte_order = *reinterpret_cast<const uint8_t*>(&one) == 1 ? LSBFirst : MSBFirst;
    gc_ = x_->XCreateGC(display_, window_, 0, nullptr);
    // Room in the connection for a whole window's pixels (twice over), so
    // that a large change is handed to the system at once rather than in
    // turns of waiting for the server to take the last part (where the
    // system allows that much; it keeps its own limit otherwise).
    const int room = 2 * kWidth * kHeight * 4;
    setsockopt(ConnectionNumber(display_), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    return gc_ != nullptr;
  }

  // Puts the rectangle of the display's pixels into the window, scaled.
  void Put(const uint32_t* pixels, const ChangedRect& r) {
    for (int y = r.top; y <= r.bottom; ++y) {
      const uint32_t* from = pixels + size_t(y) * gui::kScreenWidth;
      uint32_t* row = scaled_.data() + size_t(y) * kWindowScale * kWidth;
      for (int x = r.left; x <= r.right; ++x) {
        for (int k = 0; k < kWindowScale; ++k) row[x * kWindowScale + k] = from[x];
      }
      for (int k = 1; k < kWindowScale; ++k) {
        std::memcpy(row + size_t(k) * kWidth + r.left * kWindowScale, row + r.left * kWindowScale,
                    size_t(r.right - r.left + 1) * kWindowScale * sizeof(uint32_t));
      }
    }
    const int x = r.left * kWindowScale, y = r.top * kWindowScale;
    x_->XPutImage(display_, window_, gc_, image_, x, y, x, y, unsigned((r.right - r.left + 1) * kWindowScale),
                  unsigned((r.bottom - r.top + 1) * kWindowScale));
    x_->XFlush(display_);
  }

 private:
  static constexpr int kWidth = gui::kScreenWidth * kWindowScale, kHeight = gui::kScreenHeight * kWindowScale;
  const XlibApi* x_ = nullptr;
  Display* display_ = nullptr;
  ::Window window_ = 0;
  GC gc_ = nullptr;
  XImage* image_ = nullptr;
  std::vector<uint32_t> scaled_;
};
#endif

}  // namespace present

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
#ifdef OSTREL_X11_PUT
  std::unique_ptr<present::X11Put> x11;  // on an X server, in place of the renderer
#endif
  bool open = false;
  std::vector<uint32_t> shown;  // what the window shows
  uint64_t shownGeneration = ~uint64_t(0);
  bool exposed = true;
  uint32_t wakeEvent = 0;  // a user event that only ends a wait
  // The connection was read by a wait since the last pump, and when a pump
  // last read it.
  bool waited = false;
  std::chrono::steady_clock::time_point readAt{};

  Impl(const gui::GuiDisplay& d, HostSink& s) : display(d), sink(s) {}
  ~Impl() {
    if (sdl == nullptr) return;
#ifdef OSTREL_X11_PUT
    x11.reset();
#endif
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

  // Shows what changed since the last time: nothing when the display's
  // pixels are as shown (a screen drawn again the same), the whole window
  // when it was exposed.
  void Present() {
    if (!exposed && display.Generation() == shownGeneration) return;
    shownGeneration = display.Generation();
    const uint32_t* pixels = display.Surface();
    present::ChangedRect changed;
    if (exposed || shown.empty()) {
      changed = present::ChangedRect{0, 0, gui::kScreenWidth - 1, gui::kScreenHeight - 1};
      shown.assign(pixels, pixels + size_t(gui::kScreenWidth) * gui::kScreenHeight);
    } else {
      changed = present::FindChange(pixels, shown.data());
      if (changed.Empty()) return;
      for (int y = changed.top; y <= changed.bottom; ++y) {
        const size_t row = size_t(y) * gui::kScreenWidth;
        std::memcpy(shown.data() + row + changed.left, pixels + row + changed.left,
                    size_t(changed.right - changed.left + 1) * sizeof(uint32_t));
      }
    }
    exposed = false;
#ifdef OSTREL_X11_PUT
    if (x11) return x11->Put(pixels, changed);
#endif
    const SDL_Rect rect{changed.left, changed.top, changed.right - changed.left + 1, changed.bottom - changed.top + 1};
    sdl->SDL_UpdateTexture(texture, &rect, pixels + size_t(rect.y) * gui::kScreenWidth + rect.x,
                           gui::kScreenWidth * 4);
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
#ifdef OSTREL_X11_PUT
  if (s.window) {
    s.x11 = std::make_unique<present::X11Put>();
    if (!s.x11->Open(sdl, s.window)) s.x11.reset();
  }
  s.open = s.x11 != nullptr;
#endif
  if (s.window && !s.open) s.renderer = sdl.SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (s.renderer) {
    s.texture = sdl.SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  gui::kScreenWidth, gui::kScreenHeight);
    s.open = s.texture != nullptr;
  }
  if (!s.open) {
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
  if (!s.open) return;
  // The window system's connection is read by the wait for events (SDL takes
  // in what came); a pump without a wait before it (a message loop busy with
  // posts, an operation that only peeks for keys) reads it itself, at most
  // every kReadEveryMs. Then every event is taken (each SDL_PollEvent would
  // read the connection again).
  constexpr auto kReadEveryMs = std::chrono::milliseconds(20);
  const auto now = std::chrono::steady_clock::now();
  if (s.waited) {
    s.readAt = now;
  } else if (now - s.readAt >= kReadEveryMs) {
    s.sdl->SDL_PumpEvents();
    s.readAt = now;
  }
  s.waited = false;
  SDL_Event e;
  while (s.sdl->SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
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
  if (!s.open) return;
  // SDL sleeps on the window system's connection (and wakes for an event
  // pushed from another thread); it keeps the event for Pump.
  const int timeout = timeoutMs < 0 ? -1 : int(std::min<int64_t>(timeoutMs, INT32_MAX));
  s.sdl->SDL_WaitEventTimeout(nullptr, timeout);
  s.waited = true;
}

void SdlWindow::Wake() {
  Impl& s = *impl_;
  if (!s.open || s.wakeEvent == 0) return;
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
