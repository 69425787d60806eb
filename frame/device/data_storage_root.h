// The data storage root: the root every data file of GIS data collection and
// raw-data recording is opened on (the room that logging and recording leave
// free on it: gis/job/data_storage_room.h). Called from the GUI, receiver
// and PC-link threads.
#pragma once

namespace ostrel {

// Reads DataStorage: 1 (the SD card) gives root 2 when the card's folder
// exists; when it does not, DataStorage becomes 0, the no-SD-card alarm is
// shown and root 0 is returned. Any other value gives root 0 (internal
// memory).
int GetStorageRoot();

}  // namespace ostrel
