// The recent site descriptions of the survey: SiteDescriptionList, 100 texts
// of at most 21 characters, most recent first, an empty text ending the
// list; kept for the whole run and in "sitedesc.dat" on the internal memory
// (whatever the data-storage setting). The file is read once, on first use
// (a missing file leaves the list empty and is not read again), and written
// when the survey settings are confirmed.
//
// "sitedesc.dat": one line per text, most recent first, each followed by
// CR LF. Reading takes up to 22 characters per line ended by the line end
// (the first 21 kept; a longer line goes on as the next text), for at most
// 100 lines; an empty line gives no text.
//
// GUI thread only.
#pragma once
#include <string_view>

#include "frame/storage/storage_files.h"

namespace ostrel {

inline constexpr int kSiteDescriptions = 100;
inline constexpr size_t kSiteDescriptionSize = 22;  // at most 21 characters and a zero

// Reads "sitedesc.dat" unless it was read (or found missing) before.
void LoadSiteDescriptions();
// Entry i (0..99; "" outside), after LoadSiteDescriptions.
const char* GetSiteDescription(int i);
// The texts before the first empty one.
int CountSiteDescriptions();
// Writes "sitedesc.dat" from the non-empty texts: kStorageOk, or the
// failure (see WriteSurveyFile), with the list and the old file unchanged.
StorageError SaveSiteDescriptions();
// Moves the text (cut to 21 characters) to the front: from where it stands
// in the list, else from the first empty entry, else the oldest entry is
// dropped. An empty text is ignored. Loads the list first.
void PromoteSiteDescription(std::string_view text);

// Empties the list and forgets that the file was read.
void ResetSiteDescriptions();

}  // namespace ostrel
