#pragma once
// Text files written a line at a time: each line is appended with its own
// open and close, so that an abort loses at most the line being written.

#include <string>

#include "recording/FormatProfile.h"

// fileName with date inserted before its extension (at the end when it has
// none), the date in the profile's short date format with "_" between its
// parts: "TextExport.Txt" → "TextExport08_12_2026.Txt".
std::string DatedFileName(const std::string& fileName, double date,
                          const TFormatProfile& fp = TFormatProfile::Current());

// A bare name (no folder) taken in folder; other names stay.
std::string NameInFolder(const std::string& fileName, const std::string& folder);

// Creates the file anew (or empties it) holding `bytes`. False with the reason
// in error.
bool CreateLineFile(const std::string& fileName, const std::string& bytes, std::string& error);
// Appends bytes to a regular file, creating it when it does not exist. Other
// kinds of files (devices, pipes) are refused.
bool AppendToLineFile(const std::string& fileName, const std::string& bytes, std::string& error);
