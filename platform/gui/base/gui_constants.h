// The numbers of the GUI kit that the program relies on: message types, key
// codes, signals, standard widget ids, style bits, status bits, scroll modes
// and widget type codes. They are the kit's numbering, kept as the program's
// logic and its tests are written in them.
#pragma once
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel::gui {

class MessageType;

// Where a message type is written: the file of the code that calls
// MessageType's constructor (its default argument, taken where it is
// called). Only MessageType makes one, so no caller can pass another file's
// name.
class MessageHome {
  friend class MessageType;

  // The homes of the message numbers: the kit's own (this file), the
  // program's that its widgets and dialogs use, and those only the screens
  // use, as paths from the source root.
  static constexpr std::string_view kThisHeader = __FILE__;
  static constexpr std::string_view kHomes[] = {"platform/gui/base/gui_constants.h", "ui/base/program_messages.h",
                                                "screens/common/screen_messages.h"};

  constexpr explicit MessageHome(const char* file) : file_(file) {}
  // The caller's file is one of the homes: the root this header was found
  // under (its path without platform/gui/base/gui_constants.h) followed by
  // the home's path, exactly. A file elsewhere whose path merely ends in a
  // home's (under another folder, or through another include folder) is
  // none. A leading "./" aside: the compiler writes one for a header found
  // through the include folder ".", none for one found beside a source in
  // the current folder.
  consteval bool IsHome() const {
    const std::string_view file = WithoutDotSlash(file_);
    const std::string_view header = WithoutDotSlash(kThisHeader);
    static_assert(kThisHeader.ends_with(kHomes[0]), "gui_constants.h is included by its path from the source root");
    const std::string_view root = header.substr(0, header.size() - kHomes[0].size());
    for (const std::string_view home : kHomes) {
      if (file.size() == root.size() + home.size() && file.starts_with(root) && file.ends_with(home)) return true;
    }
    return false;
  }
  static consteval std::string_view WithoutDotSlash(std::string_view path) {
    while (path.starts_with("./")) path.remove_prefix(2);
    return path;
  }

  const char* file_;
};

// Message types (GuiMessage::type): a type of their own, so that a plain
// number never stands for one. The kit's own are named here, the program's
// (from kFirstProgramMessage up) in ui/base/program_messages.h and
// screens/common/screen_messages.h, and a widget's signal is SignalType. Its
// constructor from a number runs when the program is compiled and refuses to
// be called from any other file, so `MessageType{3}` or
// `static_cast<gui::MessageType>(n)` elsewhere does not compile, whatever
// alias names the type. MessageNumber gives the number back.
class MessageType {
  // What a switch on a message type compares (case kMsgKeyDown:); nothing
  // outside can name it or make a message type of it.
  enum class Case : uint16_t {};

 public:
  // No message (0).
  constexpr MessageType() = default;
  // A message number written in one of the homes; compile time only.
  consteval explicit MessageType(int number, MessageHome home = MessageHome(__builtin_FILE()))
      : number_(Checked(number, home)) {}

  constexpr operator Case() const { return static_cast<Case>(number_); }

  friend constexpr bool operator==(MessageType, MessageType) = default;
  friend constexpr std::strong_ordering operator<=>(MessageType, MessageType) = default;

 private:
  struct FromSignal {};
  constexpr MessageType(uint16_t number, FromSignal) : number_(number) {}
  static consteval uint16_t Checked(int number, MessageHome home) {
    if (!home.IsHome()) throw "a message type is made from a number only in its homes (gui_constants.h)";
    if (number < 0 || number > 0xFFFF) throw "a message number is 0 to 65535";
    return static_cast<uint16_t>(number);
  }
  friend consteval MessageType SignalType(int id, int signal);
  friend constexpr std::optional<MessageType> SignalTypeOf(int id, int signal);
  friend constexpr int MessageNumber(MessageType type);

  uint16_t number_ = 0;
};

// The number of a message type, for a record or a log.
constexpr int MessageNumber(MessageType type) { return type.number_; }

constexpr MessageType kMsgAddChild{1};        // add the source as a child of the target
constexpr MessageType kMsgRemoveChild{2};     // remove the source from the target
constexpr MessageType kMsgDestroy{3};         // delete the source (deferred delete)
constexpr MessageType kMsgResize{4};          // payload rect = the new rectangle
constexpr MessageType kMsgClose{6};           // close a window (modal result 1000)
constexpr MessageType kMsgHide{7};
constexpr MessageType kMsgShow{8};
constexpr MessageType kMsgPointerMove{9};
constexpr MessageType kMsgPointerDown{10};    // payload point; parameter = shift state
constexpr MessageType kMsgPointerUp{11};
constexpr MessageType kMsgDraw{14};
constexpr MessageType kMsgFocusGained{15};
constexpr MessageType kMsgFocusLost{16};
constexpr MessageType kMsgPointerEnter{17};
constexpr MessageType kMsgPointerLeave{18};
constexpr MessageType kMsgQuit{19};           // ends the execute loop and modal loops
constexpr MessageType kMsgResizeStart{21};
constexpr MessageType kMsgParentResized{22};
constexpr MessageType kMsgVScroll{23};        // parameter old position, payload new position and move
constexpr MessageType kMsgHScroll{24};
constexpr MessageType kMsgMaximize{25};
constexpr MessageType kMsgMinimize{26};
constexpr MessageType kMsgRestore{27};
constexpr MessageType kMsgPeriodic{29};       // kit timers (parameter = timer id) and the 700 ms tick
constexpr MessageType kMsgKeyDown{30};        // parameter = kit key code, payload word = shift state
constexpr MessageType kMsgKeyUp{31};
constexpr MessageType kMsgCut{32};
constexpr MessageType kMsgCopy{33};
constexpr MessageType kMsgPaste{34};
constexpr MessageType kMsgDialogResult{37};   // parameter = the button id that closed a dialog
constexpr MessageType kMsgDesktopRefocus{39};
constexpr MessageType kMsgMapCursor{41};      // payload word = x | y << 16
constexpr MessageType kMsgRepaintRequest{42};  // a page paints itself again, like the tick
constexpr MessageType kFirstSignalMessage{128};
constexpr MessageType kLastSignalMessage{16383};
constexpr MessageType kFirstProgramMessage{16384};

// Signals: a widget's signal reaches its parent as message type
// (id + 8) * 16 + signal, parameter = the widget id.
constexpr int kSignalFocus = 1;        // an item took the focus or was selected
constexpr int kSignalClicked = 8;
constexpr int kSignalTextChanged = 9;
constexpr int kSignalEditDone = 10;
constexpr int kSignalSelect = 13;      // a list's selection changed (parameter = row id)
constexpr int kLastSignal = 15;        // a signal is 0 to 15, the low four bits of its type
constexpr uint32_t SignalBit(int signal) { return uint32_t(1) << signal; }
// Whether the signal of a widget id has a message type of its own: an id
// from 0, a signal 0 to 15, and a type no higher than the last signal
// message (a large id would reach the program's messages, or beyond; a
// negative one the kit's own; a signal past 15 another id's signal).
constexpr bool SignalFits(int id, int signal) {
  return id >= 0 && signal >= 0 && signal <= kLastSignal &&
         (id + 8) * 16 + signal <= MessageNumber(kLastSignalMessage);
}
// The message type of the signal of a widget id written in the code (a named
// id and signal): compile time only, and a signal that does not fit
// (SignalFits) does not compile, so no SignalType is a kit or program
// message (SignalType(-8, 3) would be kMsgDestroy).
consteval MessageType SignalType(int id, int signal) {
  if (!SignalFits(id, signal)) throw "a signal is 0 to 15 of a widget id from 0 whose signals stay below 16384";
  return MessageType(static_cast<uint16_t>((id + 8) * 16 + signal), MessageType::FromSignal{});
}
// The same for an id known only when the program runs (a widget's own):
// nothing for a signal that does not fit.
constexpr std::optional<MessageType> SignalTypeOf(int id, int signal) {
  if (!SignalFits(id, signal)) return std::nullopt;
  return MessageType(static_cast<uint16_t>((id + 8) * 16 + signal), MessageType::FromSignal{});
}
constexpr bool IsSignalType(MessageType type) { return type >= kFirstSignalMessage && type <= kLastSignalMessage; }
constexpr int SignalIdOf(MessageType type) { return MessageNumber(type) / 16 - 8; }
constexpr int SignalNumberOf(MessageType type) { return MessageNumber(type) % 16; }

// Kit key codes (parameter of key messages). Printable characters are their
// own code; double-byte characters are codes of 256 and above.
constexpr int kKeyZoomIn = 2;
constexpr int kKeyZoomOut = 3;
constexpr int kKeyPage = 5;
constexpr int kKeyLeft = 6;
constexpr int kKeyRight = 7;
constexpr int kKeyMenu = 8;
constexpr int kKeyLog = 9;
constexpr int kKeyUp = 10;
constexpr int kKeyDown = 11;
constexpr int kKeyClose = 12;  // closes the window that takes it, without an answer
constexpr int kKeyEnter = 13;
constexpr int kKeyMark = 17;
constexpr int kKeyEsc = 27;
constexpr int kKeyDelete = 300;
constexpr int kKeyInsert = 301;
constexpr int kKeyHome = 302;
constexpr int kKeyEnd = 303;
constexpr int kKeyPageUp = 304;
constexpr int kKeyPageDown = 305;
constexpr int kKeyBackspace = 306;
// Modifier bits in the payload word of key messages.
constexpr uintptr_t kModifierShift = 0x3;
constexpr uintptr_t kModifierAny = 0x7;  // Shift, Ctrl, Alt
constexpr uintptr_t kShiftStateDown = 3;
// Set in the payload word of the key messages of a typed character: such a
// key is only ever typed, never taken for a function, navigation or device
// key of the same number.
constexpr uintptr_t kKeyCharacterMark = 0x100;

// Standard widget ids. The clicked signal of 1000 and 1002..1008 (not 1004)
// closes the window holding the button with that id as its modal result.
constexpr uint16_t kIdClose = 1000;        // title bar close button
constexpr uint16_t kIdScrollUp = 1000;     // scroll bar arrows (left / right for horizontal bars)
constexpr uint16_t kIdScrollDown = 1001;
constexpr uint16_t kIdOk = 1002;
constexpr uint16_t kIdCancel = 1003;
constexpr uint16_t kIdApply = 1004;        // its click never closes a window
constexpr uint16_t kIdYes = 1006;
constexpr uint16_t kIdNo = 1007;
constexpr uint16_t kFirstCloseId = 1000;
constexpr uint16_t kLastCloseId = 1008;
constexpr bool IsCloseId(int id) { return id == kIdClose || (id >= kIdOk && id <= kLastCloseId && id != kIdApply); }

// Style word. The low five bits are the frame style.
constexpr uint16_t kFrameMask = 0x001F;
constexpr uint16_t kFrameNone = 0x0001;
constexpr uint16_t kFrameThin = 0x0002;    // 1 pixel
constexpr uint16_t kFrameRaised = 0x0004;  // 2 pixels
constexpr uint16_t kFrameSunk = 0x0008;    // 2 pixels
constexpr uint16_t kFrameWide = 0x0010;    // 5 pixels
// Text justification (prompts, title bars, text boxes).
constexpr uint16_t kJustifyMask = 0x00E0;
constexpr uint16_t kJustifyRight = 0x0020;
constexpr uint16_t kJustifyLeft = 0x0040;
constexpr uint16_t kJustifyCenter = 0x0080;
constexpr uint16_t kStyleNotSelectable = 0x0100;  // list rows
constexpr uint16_t kStyleEditable = 0x0100;       // string edits (also owns the text)
constexpr uint16_t kStyleWordWrap = 0x0400;       // text boxes
constexpr uint16_t kStyleCloseButton = 0x0800;    // title bars
constexpr uint16_t kStyleOwnText = 0x2000;        // prompts, title bars, text boxes, string edits
constexpr uint16_t kStyleWrapAround = 0x2000;     // lists
constexpr uint16_t kStyleTransparent = 0x4000;    // prompts: no background
constexpr uint16_t kStyleEnabled = 0x8000;        // buttons, rows, prompts: can take the focus

// Status bits.
constexpr uint16_t kStatusVisible = 0x0001;
constexpr uint16_t kStatusFocus = 0x0002;          // on the focus chain ("current")
constexpr uint16_t kStatusHidden = 0x0020;         // a list row that is skipped
constexpr uint16_t kStatusAcceptsFocus = 0x0200;   // tab stop

// Scroll modes of windows. A window with kScrollOnDemand shows a bar only
// while the content does not fit.
constexpr uint8_t kScrollVertical = 0x01;
constexpr uint8_t kScrollHorizontal = 0x02;
constexpr uint8_t kScrollOnDemand = 0x80;
constexpr uint8_t kScrollAutoVertical = kScrollOnDemand | kScrollVertical;  // 0x81
constexpr uint8_t kTextBoxScrollToStart = 0x02;  // a text box's scroll mode 2: back to the start
constexpr int kScrollBarWidth = 16;

// Kit timers count 50 ms ticks.
constexpr int kTimerTickMs = 50;

// Widget type codes (stored only; nothing dispatches on them).
constexpr uint16_t kTypeWidget = 0;
constexpr uint16_t kTypeStringEdit = 22;
constexpr uint16_t kTypeTextBox = 154;

}  // namespace ostrel::gui
