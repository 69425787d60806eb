/*
 * Runs the wizard window and keeps its state in one static object. WM_CREATE sizes the window and
 * loads its texts; kPageStepMessage then lays out the current page, advances the state and sends
 * itself again until kFinishedPage, where the window is destroyed and the quit message posted. A
 * button click advances the same state by one step. The state outlives the window, because
 * InstallerMain reads the page afterwards through SetupPageState to decide whether to install.
 */
#include "installer/win/setup_window.h"

#include <cstdio>
#include <string>

#include "installer/core/setup_pages.h"
#include "installer/win/module_resources.h"

namespace ostrel::installer {

namespace {

struct SetupWindowState {
  int page = kWelcomePage;
  HBITMAP side_picture = nullptr;
  wchar_t product[kTextChars + 1] = {};
  wchar_t version[kTextChars + 1] = {};
};

// One state for the whole process, built on first use, so the code supports a single wizard window
// at a time.
SetupWindowState& State() {
  static SetupWindowState state;
  return state;
}

HINSTANCE Module(HWND window) {
  return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

void CopyText(const std::optional<std::wstring>& text, wchar_t (&buffer)[kTextChars + 1]) {
  // A missing text becomes an empty string. The cut to kTextChars leaves the last element of the
  // buffer for the terminator, which copy does not write.
  std::wstring value = text.value_or(L"").substr(0, kTextChars);
  value.copy(buffer, value.size());
  buffer[value.size()] = L'\0';
}

// Centres the window on the screen with a client area of the wizard's size.
void PlaceCentred(HWND window) {
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  // Grows the client rectangle by the borders and caption of the window's own styles. The left and
  // top edges can turn negative, so the size is taken as a difference below.
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  int width = frame.right - frame.left;
  int height = frame.bottom - frame.top;
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs during WM_CREATE, before the dialog's controls exist, so it touches only the window itself;
// the controls are placed later by LayOut.
void OnCreate(HWND window) {
  SetupWindowState& state = State();
  HINSTANCE module = Module(window);
  ModuleResources resources(module);
  PlaceCentred(window);
  state.side_picture = LoadBitmapW(module, MAKEINTRESOURCEW(kSideBitmapId));
  CopyText(LoadResourceText(resources, kProductTextType, kTitleProductId, kTextChars), state.product);
  CopyText(LoadResourceText(resources, kProductTextType, kVersionId, kTextChars), state.version);
  // Room for the longest title: 8 characters of prefix, up to 256 of product and the terminator
  // make 265, within the 272 here.
  wchar_t title[kTextChars + 16];
  std::swprintf(title, std::size(title), L"Setup - %ls", state.product);
  SetWindowTextW(window, title);
}

void Place(HWND window, int id, const ControlPlace& place) {
  MoveWindow(GetDlgItem(window, id), place.x, place.y, place.width, place.height, TRUE);
}

// Applies the result of LayoutPage to the real controls, measuring the client area afresh on each
// call.
void LayOut(HWND window, const ResourceSource& resources, int page) {
  RECT client;
  GetClientRect(window, &client);
  PageLayout layout = LayoutPage(page, client.right, client.bottom);
  Place(window, kCancelButtonId, layout.cancel);
  Place(window, kNextButtonId, layout.next);
  Place(window, kBackButtonId, layout.back);
  Place(window, kTextBoxId, layout.text_box);
  SetDlgItemTextW(window, kNextButtonId, layout.next_label);
  SetDlgItemTextW(window, kCancelButtonId, layout.cancel_label);
  ShowWindow(GetDlgItem(window, kBackButtonId), layout.back_shown ? SW_SHOWNA : SW_HIDE);
  // Pages without a text leave the box's content as it was.
  if (layout.text_id) {
    auto bytes = resources.Find(kPageTextType, *layout.text_id);
    std::string_view text;
    if (bytes) {
      text = std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
      // Without a zero byte find returns npos and substr keeps the whole text. Unlike
      // LoadResourceText, this path sets no length limit, so long page texts are not cut.
      text = text.substr(0, text.find('\0'));
    }
    SetDlgItemTextW(window, kTextBoxId, resources.Widen(text).c_str());
  }
}

void Finish(HWND window) {
  SetupWindowState& state = State();
  if (state.side_picture) DeleteObject(state.side_picture);
  // Cleared so that the deleted bitmap is not deleted again or used through the static state.
  state.side_picture = nullptr;
  DestroyWindow(window);
}

// The page step: lays out the current page and passes it; closes at the
// finished state, else steps again.
void StepPage(HWND window) {
  ModuleResources resources(Module(window));
  SetupWindowState& state = State();
  // Layout comes before the advance, so the page shown is the one being left; the other way round
  // the welcome page would never be laid out.
  LayOut(window, resources, state.page);
  state.page = AdvancePage(state.page, resources);
  if (state.page == kFinishedPage) {
    Finish(window);
    return;
  }
  // SendMessageW runs the next step inside this one. With both texts present the calls nest for
  // pages 1, 2 and 3, and the third reaches kFinishedPage, all before the first send returns.
  SendMessageW(window, kPageStepMessage, 0, 0);
  InvalidateRect(window, nullptr, TRUE);
}

// A button pressed: on to the next page, or closed at the finished state.
void OnButton(HWND window) {
  ModuleResources resources(Module(window));
  SetupWindowState& state = State();
  // Advances before the layout, the reverse of StepPage, because the current page is already on
  // the screen.
  state.page = AdvancePage(state.page, resources);
  if (state.page == kFinishedPage) {
    Finish(window);
    return;
  }
  LayOut(window, resources, state.page);
  InvalidateRect(window, nullptr, TRUE);
}

}  // namespace

// Hands out a reference, so InstallerMain can set the first page before the window exists and read
// the last one after it is gone.
int& SetupPageState() { return State().page; }

LRESULT CALLBACK SetupWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      OnCreate(window);
      return 0;
    case kPageStepMessage:
      StepPage(window);
      return 0;
    case WM_COMMAND:
      // Clicks only: focus and change notifications of the controls are no
      // command of the user.
      if (HIWORD(wparam) == BN_CLICKED) OnButton(window);
      return 0;
    case WM_DESTROY:
      // Ends the message loop in InstallerMain; the 0 becomes its exit code.
      PostQuitMessage(0);
      return 0;
    default:
      // The window is made from a dialog template, so unhandled messages go to the dialog default
      // procedure, not DefWindowProcW; it provides the keyboard and focus handling of a dialog.
      return DefDlgProcW(window, message, wparam, lparam);
  }
}

}  // namespace ostrel::installer
