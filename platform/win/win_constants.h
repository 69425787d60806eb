// Message and virtual-key numbers of the device's window system. The program's
// input translation and its tests are written in these numbers, so they keep
// the device's values.
#pragma once
#include <cstdint>

namespace ostrel::win {

// Window messages.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmTimer = 0x0113;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmUser = 0x0400;
// Registered (named) messages are numbered from here up.
constexpr uint32_t kFirstRegisteredMessage = 0xC000;

// Virtual keys.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkNext = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVk0 = 0x30;  // '0'..'9' and 'A'..'Z' are their ASCII codes
constexpr uint32_t kVk3 = 0x33;
constexpr uint32_t kVkA = 0x41;
constexpr uint32_t kVkMultiply = 0x6A;
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkDecimal = 0x6E;
constexpr uint32_t kVkDivide = 0x6F;
constexpr uint32_t kVkF1 = 0x70;

// Error codes the program tests, and those our device services report.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorPathNotFound = 3;
constexpr uint32_t kErrorAccessDenied = 5;
constexpr uint32_t kErrorGenFailure = 31;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorInvalidName = 123;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;

// Beep kinds.
constexpr uint32_t kMbIconExclamation = 0x30;

// Code pages of the program's texts.
constexpr uint32_t kCodePageWestern = 1252;
constexpr uint32_t kCodePageJapanese = 932;

// Soft input panel flags.
constexpr uint32_t kSipfOff = 0x0;
constexpr uint32_t kSipfOn = 0x1;

// Show commands.
constexpr int kSwHide = 0;
constexpr int kSwShow = 5;

}  // namespace ostrel::win
