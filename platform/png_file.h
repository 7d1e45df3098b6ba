// 5-6-5 frames written as 8-bit RGB PNG files, and PNG files read back.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Writes width x height 5-6-5 pixels (rows top to bottom) as an 8-bit RGB
// PNG; each component is widened by repeating its top bits. false when the
// file cannot be written (no partial file is left).
bool writePng565(const std::string& path, const uint16_t* pixels, int width, int height);
// The same PNG written to an open file, from where it stands; the file stays
// open (its close may still fail). false when a write (or the flush at the
// end) fails. Neither prints anything: the caller says what went wrong.
bool writePng565(std::FILE* file, const uint16_t* pixels, int width, int height);
// Reads any PNG as 8-bit RGB triples, rows top to bottom; false when it cannot.
bool readPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb);

}  // namespace platform
