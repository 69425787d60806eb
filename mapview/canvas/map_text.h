// Map text: a text at the text position in the current text style (font,
// colours, halo, box mode, horizontal or reading upward), glyph pixels drawn
// as one-point requests, and the filled box behind it.
#pragma once
#include <cstdint>

namespace ostrel {

// Draws the first n bytes of the text (up to its NUL; double-byte pairs are
// one character where double-byte text is active). 1 when drawn; 0 when the
// text position lies outside the current surface, n is 0, there is no font,
// or the text box would leave the surface at the bottom (horizontal text)
// or the right (vertical text). Text running past the right edge (or the
// top, for vertical text) is cut there.
int DrawMapText(const char* text, int n);
// Fills the box x0..x1 x y0..y1 (surface-relative) with one-pixel lines along
// its longer side, solid, in the colour and raster mode.
void FillTextBox(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint8_t color, uint8_t rasterMode);

}  // namespace ostrel
