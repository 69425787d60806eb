// Byte-order and text-field readers for receiver frames.
//
// Binary payloads are big-endian. The handlers copy a whole payload reversed
// (CopyReversed): every field becomes little-endian, but the fields then lie
// in reverse order: a field at wire offset k (from the first data byte) of
// width w lands at offset n - k - w of the copy, and a text field in it must
// be turned back with ReverseBytes.
//
// The text readers read at most the stated number of characters and stop at
// the first character that does not belong (a frame's NUL included); end
// receives where they stopped.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

void ReverseBytes(void* buffer, size_t n);
void CopyReversed(const void* source, void* destination, size_t n);

// Up to n digits '0'..'9' as an unsigned decimal.
uint32_t ParseDigits(const char* text, int n, const char** end);
// ".ddd": up to n digits after the point, digit k worth 10^-k; 0 without
// moving when the text does not start with '.'.
double ParseFraction(const char* text, int n, const char** end);
// ParseDigits with n, then ParseFraction with m.
double ParseDecimal(const char* text, int n, int m, const char** end);
// -1 for signs[0] (consumed), +1 for signs[1] (consumed), +1 otherwise.
double ParseSignChar(const char* text, const char* signs, const char** end);
double ParseSignedDecimal(const char* text, int n, int m, const char** end);
// hhmmss.ss as seconds of the day.
double ParseTimeOfDay(const char* text, const char** end);
// ddmm.mmmmmm[,S|N] in degrees, south negative.
double ParseLatitude(const char* text, const char** end);
// dddmm.mmmmmm[,W|E] in degrees, west negative.
double ParseLongitude(const char* text, const char** end);
// Up to n characters '0'..'9', 'A'..'F' as an unsigned hexadecimal number.
uint32_t ParseHex(const char* text, int n, const char** end);

}  // namespace ostrel
