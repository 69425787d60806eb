// Device functions of the screen: the splash picture, the stored raster map,
// and the system taskbar. GUI thread only. (The map redraw draws the raster
// map through DrawRasterMapLayer, mapview/raster/raster_layer.h.)
#pragma once

namespace ostrel {

// Draws the program's splash picture (bitmap resource 102) 1:1 at the top
// left of the screen, after ending every open drawing bracket of the display.
// Nothing happens before the display over the main window exists.
void ShowSplashBitmap();

// Closes the raster map layer, then opens the file named by the RasterMapFile
// setting on the RasterMapStorage root when the name is not empty, and in
// every case asks the map view for a full redraw.
void OpenStoredRasterMap();

// Shows the system taskbar while the UI language is Japanese (its text entry
// needs the system's input panel button) and hides it otherwise.
void ApplyTaskBarVisibility();

}  // namespace ostrel
