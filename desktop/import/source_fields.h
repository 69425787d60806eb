// How a source's field comes to the device: its kind, its range, its
// default and its domain, read from OGR's definition of it, and how
// messages name layers and fields; the encoding of texts that are not
// UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/import/import_source.h"

class GDALDataset;
class OGRFieldDefn;

namespace ostrel::desktop {

std::string Quoted(const std::string& text);
// "layer "L"" and "field "F" of layer "L"", as messages name them.
std::string LayerPlace(const std::string& layer);
std::string FieldPlace(const std::string& layer, const std::string& field);

// The field `defn` of `layer` (its domain looked up in `dataset`) as the
// device carries it; what the device does not check goes to `notes`.
// False with the reason where the device cannot hold it (too many codes,
// a default too long).
bool ReadSourceField(const OGRFieldDefn& defn, GDALDataset& dataset, const std::string& layer, ImportField& out,
                     std::vector<std::string>& notes, std::string& error);

// A text that is not UTF-8 in the encoding given (empty: Windows-1252,
// else Latin-1, which takes every byte); nothing when it cannot be read so.
std::optional<std::string> Utf8From(std::string_view text, const std::string& encoding);
// The encoding's name as messages give it (empty: Windows-1252).
std::string EncodingName(const std::string& encoding);
// A Shapefile layer that names no encoding (GDAL's SOURCE_ENCODING empty:
// no .cpg, no code page in the .dbf) with a field name or text that is not
// UTF-8.
bool ShapefileTextsNeedAnEncoding(GDALDataset& dataset);

}  // namespace ostrel::desktop
