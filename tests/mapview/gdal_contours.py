#!/usr/bin/env python3
"""Traces contour lines of a grid with GDAL's own tool, as an independent
check of the elevation layer's contours.

Arguments: samples (raw little-endian int16, rows from south to north),
width, height, the longitude and latitude of the first (south-west) sample,
the sample spacing in degrees, the contour interval and offset.

The grid becomes a GeoTIFF whose pixel centres are the samples (Python's
GDAL bindings write it), gdal_contour traces it into GeoJSON, and the lines
are printed one vertex a line ("longitude latitude level"), each line ended
by "end".
"""
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from osgeo import gdal


def main():
    source, width, height, lon0, lat0, spacing, interval, offset = sys.argv[1:9]
    width, height = int(width), int(height)
    lon0, lat0, spacing = float(lon0), float(lat0), float(spacing)
    samples = np.fromfile(source, dtype="<i2", count=width * height).reshape(height, width)
    with tempfile.TemporaryDirectory() as folder:
        tif = os.path.join(folder, "grid.tif")
        out = os.path.join(folder, "lines.geojson")
        raster = gdal.GetDriverByName("GTiff").Create(tif, width, height, 1, gdal.GDT_Int16)
        # Row 0 of the GeoTIFF is the northern row; pixel centres on samples.
        top = lat0 + (height - 1) * spacing
        raster.SetGeoTransform((lon0 - spacing / 2, spacing, 0, top + spacing / 2, 0, -spacing))
        raster.GetRasterBand(1).WriteArray(samples[::-1, :])
        raster.GetRasterBand(1).SetNoDataValue(-16192)
        raster.FlushCache()
        raster = None
        subprocess.run(["gdal_contour", "-q", "-a", "level", "-i", interval, "-off", offset, "-f", "GeoJSON", tif,
                        out], check=True)
        with open(out) as f:
            lines = json.load(f)["features"]
    for feature in lines:
        level = feature["properties"]["level"]
        geometry = feature["geometry"]
        parts = geometry["coordinates"] if geometry["type"] == "MultiLineString" else [geometry["coordinates"]]
        for part in parts:
            for lon, lat in part:
                print(f"{lon!r} {lat!r} {level!r}")
            print("end")


if __name__ == "__main__":
    main()
